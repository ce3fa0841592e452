#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "core/uuid.h"

namespace tarven {

// The one pending text handed from the share target to the main app. Immutable by use:
// made by save or by decoding, then only read.
struct PendingPacket {
    Uuid id;
    std::string text;
    double createdAt = 0;  // seconds since 2001-01-01T00:00:00Z

    friend bool operator==(const PendingPacket&, const PendingPacket&) = default;
};

// The JSON reader's error: the stored document breaks the packet's reading rules.
class JsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The compact JSON document of `packet`. `packet.text` must be UTF-8.
std::string encode(const PendingPacket& packet);

// The packet that `document` holds; throws JsonError if it is no such document.
PendingPacket decode(std::string_view document);

}  // namespace tarven
