#include "core/pending_packet.h"

#include "core/json_string.h"
#include "core/pending_packet_reader.h"

#include <array>
#include <charconv>
#include <cmath>

#include <simdjson.h>

namespace tarven {
namespace {

[[noreturn]] void fail(const char* sentence) {
    throw JsonError(sentence);
}

template <typename T>
T valueOrFail(simdjson::simdjson_result<T>&& result, const char* sentence) {
    T value{};
    if (std::move(result).get(value) != simdjson::SUCCESS) {
        fail(sentence);
    }
    return value;
}

}  // namespace

std::string encode(const PendingPacket& packet) {
    std::string out;
    out.reserve(packet.text.size() + 96);
    out += R"({"id":")";
    out += packet.id.toString();
    out += R"(","text":")";
    json::appendString(out, packet.text);
    out += R"(","createdAt":)";
    // The shortest form that reads back as the same double. Huge whole numbers are written
    // with an exponent: as bare integers they would exceed what a JSON reader takes as one.
    std::array<char, 32> number{};
    char* const first = number.data();
    char* last = std::to_chars(first, first + number.size(), packet.createdAt).ptr;
    if (std::fabs(packet.createdAt) >= 1e15 &&
        std::string_view(first, last).find_first_of(".e") == std::string_view::npos) {
        last = std::to_chars(first, first + number.size(), packet.createdAt,
                             std::chars_format::scientific)
                   .ptr;
    }
    out.append(first, last);
    out += '}';
    return out;
}

PendingPacket decode(std::string_view document) {
    const simdjson::padded_string padded(document);
    return detail::decodePadded(padded);
}

namespace detail {

std::size_t readerPadding() noexcept {
    return simdjson::SIMDJSON_PADDING;
}

PendingPacket decodePadded(std::string_view document) {
    // simdjson rejects malformed UTF-8, lone surrogate escapes, raw control characters and
    // trailing data. Of duplicate keys, the first member wins.
    // One parser per thread keeps its buffers for documents of the usual size, so that the
    // load on every layout pass allocates nothing. A large document gets a parser of its own,
    // freed at once: its buffers are eight times the document, too much to keep for good.
    constexpr std::size_t kKeptCapacity = std::size_t{16} * 1024;
    thread_local simdjson::dom::parser kept;
    std::optional<simdjson::dom::parser> own;
    simdjson::dom::parser& parser = document.size() <= kKeptCapacity ? kept : own.emplace();
    const auto root = valueOrFail(parser.parse(document.data(), document.size(), false),
                                  "The pending shared packet is not a valid JSON document.");
    const auto object =
        valueOrFail(root.get_object(), "The pending shared packet is not a JSON object.");

    const auto idText =
        valueOrFail(object["id"].get_string(), "The pending shared packet has no \"id\" string.");
    const auto id = Uuid::parse(idText);
    if (!id) {
        fail("The pending shared packet's \"id\" is not a UUID.");
    }
    const auto text = valueOrFail(object["text"].get_string(),
                                  "The pending shared packet has no \"text\" string.");
    const auto createdAt = valueOrFail(object["createdAt"].get_double(),
                                       "The pending shared packet has no \"createdAt\" number.");
    return PendingPacket{*id, std::string(text), createdAt};
}

}  // namespace detail
}  // namespace tarven
