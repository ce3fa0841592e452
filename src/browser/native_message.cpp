#include "browser/native_message.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <simdjson.h>
#include <unistd.h>

#include "browser/browser_texts.h"
#include "core/json_string.h"

namespace tarven::browser {
namespace {

// Reads exactly `size` bytes, or throws `shortSentence` when the input ends first.
void readExactly(const ReadSome& read, char* into, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const std::size_t got = read(into + done, size - done);
        if (got == 0) {
            throw MessageError(browser_texts::truncated);
        }
        done += got;
    }
}

std::string framed(std::string_view json) {
    const auto length = static_cast<std::uint32_t>(json.size());
    std::string out(sizeof length, '\0');
    std::memcpy(out.data(), &length, sizeof length);
    out.append(json);
    return out;
}

}  // namespace

ReadSome fileReader(int fd) {
    return [fd](char* into, std::size_t size) -> std::size_t {
        for (;;) {
            const ssize_t got = ::read(fd, into, size);
            if (got >= 0) {
                return static_cast<std::size_t>(got);
            }
            if (errno != EINTR) {
                throw MessageError(browser_texts::unreadable(std::strerror(errno)));
            }
        }
    };
}

OversizedMessage::OversizedMessage(std::uint32_t declared)
    : MessageError(browser_texts::tooLong), length(declared) {}

std::string readMessage(const ReadSome& read) {
    std::uint32_t length = 0;
    char header[sizeof length];
    readExactly(read, header, sizeof header);
    std::memcpy(&length, header, sizeof length);
    if (length > maxMessageBytes) {
        throw OversizedMessage(length);
    }
    std::string body(length, '\0');
    readExactly(read, body.data(), body.size());
    return body;
}

void discardBody(const ReadSome& read, std::uint32_t length) {
    char buffer[65536];
    std::size_t left = length;
    while (left > 0) {
        const std::size_t got = read(buffer, std::min(left, sizeof buffer));
        if (got == 0) {
            return;
        }
        left -= got;
    }
}

Request decodeRequest(std::string_view message) {
    // simdjson refuses malformed UTF-8, lone surrogate escapes, raw control characters and
    // anything after the document.
    const simdjson::padded_string padded(message);
    simdjson::dom::parser parser;
    simdjson::dom::object object;
    if (parser.parse(padded).get_object().get(object) != simdjson::SUCCESS || object.size() != 1) {
        throw MessageError(browser_texts::notText);
    }
    const auto member = *object.begin();
    std::string_view value;
    if (member.value.get_string().get(value) != simdjson::SUCCESS) {
        throw MessageError(browser_texts::notText);
    }
    if (member.key == "text") {
        return {Source::text, std::string(value)};
    }
    if (member.key == "selection" && value == "desktop") {
        return {Source::desktop, {}};
    }
    if (member.key == "selection" && value == "unreadable") {
        return {Source::unreadable, {}};
    }
    throw MessageError(browser_texts::notText);
}

std::string okReply() {
    return framed(R"({"ok":true})");
}

std::string errorReply(std::string_view sentence) {
    std::string json = R"({"ok":false,"error":")";
    json::appendString(json, sentence);
    json += "\"}";
    return framed(json);
}

}  // namespace tarven::browser
