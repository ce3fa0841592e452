// Any bytes from the browser are refused by the host's reader, or give a text that reads back
// the same from its own JSON; the reader never takes a byte past the announced length.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "browser/native_message.h"

namespace {

std::string jsonOf(const std::string& text) {
    std::string json = R"({"text":")";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (static_cast<unsigned char>(c) < 0x20U) {
            static constexpr char hex[] = "0123456789abcdef";
            json += "\\u00";
            json += hex[static_cast<unsigned char>(c) >> 4U];
            json += hex[static_cast<unsigned char>(c) & 0x0FU];
        } else {
            json += c;
        }
    }
    return json + "\"}";
}

}  // namespace

// NOLINTNEXTLINE(readability-identifier-naming): the name libFuzzer calls
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tarven::browser;
    if (size == 0) {
        return 0;
    }
    // The first byte chooses how the pipe splits the input into reads.
    const std::size_t piece = data[0] % 7U + 1U;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const std::size_t available = size - 1;
    std::size_t taken = 0;
    const ReadSome read = [&](char* into, std::size_t most) {
        const std::size_t n = std::min({most, piece, available - taken});
        std::memcpy(into, bytes + taken, n);
        taken += n;
        return n;
    };
    std::string body;
    try {
        body = readMessage(read);
    } catch (const MessageError&) {
        return 0;
    }
    std::uint32_t length = 0;
    std::memcpy(&length, bytes, sizeof length);
    if (body.size() != length || taken != sizeof length + length) {
        std::abort();
    }
    std::string text;
    try {
        text = decodeRequest(body).text;
    } catch (const MessageError&) {
        return 0;
    }
    if (decodeRequest(jsonOf(text)).text != text) {
        std::abort();
    }
    return 0;
}
