#include "core/packet_policy.h"

#include <algorithm>
#include <cstring>

#include <boost/url/parse.hpp>

#include "core/core_texts.h"
#include "core/packet_error.h"
#include "core/unicode_text.h"

namespace tarven {
namespace {

// The seven official hosts: each destination's host, plus Kimi's host without "www.".
const std::vector<std::string>& officialHosts() {
    static const std::vector<std::string> hosts = [] {
        std::vector<std::string> result;
        for (const Destination& d : PacketPolicy::destinations()) {
            std::string host = boost::urls::parse_uri(d.url).value().host();
            if (d.name == "Kimi" && host.starts_with("www.")) {
                result.push_back(host.substr(4));
            }
            result.push_back(std::move(host));
        }
        return result;
    }();
    return hosts;
}

bool equalsIgnoringASCIICase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// Compares the port's digits by value, so that no length of leading zeros or digits can
// overflow into a false match.
bool isPort443(std::string_view digits) {
    const auto first = digits.find_first_not_of('0');
    return first != std::string_view::npos && digits.substr(first) == "443";
}

}  // namespace

std::string_view PacketPolicy::text(std::string_view text) {
    if (unicode::isBlank(text)) {
        throw PacketError(core_texts::blankText);
    }
    if (std::memchr(text.data(), '\0', text.size()) != nullptr) {
        throw PacketError(core_texts::nulCharacter);
    }
    if (text.size() > maxBytes) {
        throw PacketError(core_texts::tooLong);
    }
    return text;
}

const std::vector<Destination>& PacketPolicy::destinations() {
    static const std::vector<Destination> table{
        {"ChatGPT", "https://chatgpt.com/"},
        {"Claude", "https://claude.ai/new"},
        {"Grok", "https://grok.com/"},
        {"Gemini", "https://gemini.google.com/app"},
        {"Kimi", "https://www.kimi.com/"},
        {"Microsoft Copilot", "https://copilot.microsoft.com/"},
    };
    return table;
}

boost::urls::url PacketPolicy::officialURL(std::string_view candidate) {
    const auto refuse = [] { return PacketError(core_texts::unofficialURL); };

    const auto parsed = boost::urls::parse_uri_reference(unicode::trimmed(candidate));
    if (!parsed) {
        throw refuse();
    }
    const boost::urls::url_view& u = *parsed;
    if (!u.has_scheme() || !equalsIgnoringASCIICase(u.scheme(), "https")) {
        throw refuse();
    }
    if (!u.has_authority()) {
        throw refuse();
    }
    // A percent-encoded host is refused: browsers do not decode it as this check would, so
    // what was checked would not be what opens.
    if (u.encoded_host().find('%') != boost::urls::pct_string_view::npos) {
        throw refuse();
    }
    const auto host = unicode::lowercased(u.host());
    const auto& hosts = officialHosts();
    if (!host || std::ranges::find(hosts, *host) == hosts.end()) {
        throw refuse();
    }
    // Any userinfo, even an empty one ("https://@host/"), counts as a user name.
    if (u.has_userinfo()) {
        throw refuse();
    }
    if (u.has_port() && !u.port().empty() && !isPort443(u.port())) {
        throw refuse();
    }
    // After an authority the path must be empty or absolute; the parser lets
    // "https://host:+443" through as port "" and path "+443", which no browser opens.
    const auto path = u.encoded_path();
    if (!path.empty() && path.front() != '/') {
        throw refuse();
    }
    return boost::urls::url(u);
}

}  // namespace tarven
