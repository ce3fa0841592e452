// Any text is refused with the one message, or accepted as itself, trimmed, and stays accepted.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/packet_error.h"
#include "core/packet_policy.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view candidate(reinterpret_cast<const char*>(data), size);
    std::string accepted;
    try {
        accepted = std::string(tarven::PacketPolicy::officialURL(candidate).buffer());
    } catch (const tarven::PacketError&) {
        return 0;
    }
    if (candidate.find(accepted) == std::string_view::npos ||
        tarven::PacketPolicy::officialURL(accepted).buffer() != accepted) {
        std::abort();
    }
    return 0;
}
