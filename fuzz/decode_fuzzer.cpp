// Any bytes either fail in the reader or give a packet that survives a round trip.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/pending_packet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view document(reinterpret_cast<const char*>(data), size);
    tarven::PendingPacket packet;
    try {
        packet = tarven::decode(document);
    } catch (const tarven::JsonError&) {
        return 0;
    }
    if (!(tarven::decode(tarven::encode(packet)) == packet)) {
        std::abort();
    }
    return 0;
}
