#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/pending_packet.h"

namespace tarven {

// The one pending packet, kept as "pending-share.json" in the app-group container
// ($XDG_STATE_HOME/<app group>/). Holds nothing in memory: every call goes to the file.
// Failures: PacketError with the user's sentence; std::system_error from the file system
// and JsonError from the reader, passed on unchanged.
class PacketStore {
public:
    PacketStore() = delete;

    // The largest file load accepts, and the most it ever reads (one byte more).
    static constexpr std::size_t fileLimit = 6 * 65536 + 1024;
    static constexpr std::size_t readLimit = fileLimit + 1;

    // The app group the build was configured with: "group." followed by the base identifier.
    static std::string appGroup();

    // Checks `text` against the text rule and atomically replaces the pending file with a
    // fresh packet holding it; a failure leaves any earlier file as it was.
    static PendingPacket save(std::string_view text);

    // The stored packet, or nullopt when there is none; never changes the file.
    static std::optional<PendingPacket> load();

    // Removes the pending file if there is one.
    static void clear();
};

}  // namespace tarven
