#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <boost/url/url.hpp>

namespace tarven {

// One official destination: its display name and the address of its official page.
struct Destination {
    std::string name;
    std::string url;
};

// The rules every text and every URL must pass before the system keeps or opens them.
class PacketPolicy {
public:
    PacketPolicy() = delete;

    // The largest accepted text, in bytes of UTF-8.
    static constexpr std::size_t maxBytes = 65536;

    // Returns `text` unchanged if it is nonblank, NUL-free and at most maxBytes long;
    // throws PacketError naming the first rule it breaks.
    static std::string_view text(std::string_view text);

    // The six official destinations in picker order; built once, never changed.
    static const std::vector<Destination>& destinations();

    // Returns the trimmed URL as parsed if it is HTTPS on an official host without
    // credentials and on port 443 at most; throws PacketError otherwise.
    static boost::urls::url officialURL(std::string_view candidate);
};

}  // namespace tarven
