#pragma once

#include <string_view>

#include "core/pending_packet.h"

// Internal to the handoff core.
namespace tarven::detail {

// Extra bytes that must be readable after a document handed to decodePadded.
std::size_t readerPadding() noexcept;

// decode() without the copy: `document.data()` must be followed by readerPadding() readable
// bytes, as in a buffer the caller sized for it.
PendingPacket decodePadded(std::string_view document);

}  // namespace tarven::detail
