#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

// The browser's native messaging protocol as the host speaks it: one message in, one reply out,
// each a 4-byte length in native byte order followed by that many bytes of UTF-8 JSON.
namespace tarven::browser {

// The longest message read: the JSON of a 65,536-byte text escaped at worst, six bytes for
// each byte, plus {"text":""}. The sheet refuses any longer text itself, so nothing it could
// show is cut off by this bound.
inline constexpr std::size_t maxMessageBytes = 6 * 65536 + 11;

// A message that is refused; what() is the one sentence the extension shows.
class MessageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A message longer than maxMessageBytes; `length` is the length its header declared.
class OversizedMessage : public MessageError {
public:
    explicit OversizedMessage(std::uint32_t declared);
    std::uint32_t length;
};

// Reads at most `size` bytes into `into` and returns how many; 0 only at the end of input.
// Throws MessageError when reading fails.
using ReadSome = std::function<std::size_t(char* into, std::size_t size)>;

// A ReadSome on a file descriptor that retries interrupted reads.
ReadSome fileReader(int fd);

// Reads one framed message and returns its body: the length is checked against
// maxMessageBytes before any byte of the body is read, then exactly that many bytes are read
// and nothing after them. Throws MessageError for a short message, OversizedMessage for an
// oversized one.
std::string readMessage(const ReadSome& read);

// Reads and drops up to `length` bytes, stopping early at the end of input. A browser that is
// still writing a refused message reads no reply until its write is done.
void discardBody(const ReadSome& read, std::uint32_t length);

// Where the sheet takes the text that the user asked to review.
enum class Source {
    text,        // the message's own text
    desktop,     // the desktop's selection, where the browser let no extension read the page
    unreadable,  // nowhere: the browser keeps the selection from extensions and the desktop
};

// What one message asks for: `text` is set only with Source::text.
struct Request {
    Source source = Source::text;
    std::string text;
};

// Decodes a message that is exactly {"text": string}, {"selection": "desktop"} or
// {"selection": "unreadable"}. The text is unescaped with whatever it holds (NUL, any
// length): judging it is the sheet's work. Throws MessageError for anything else: malformed
// JSON or UTF-8, a lone surrogate escape, another member or value, or bytes after the object.
Request decodeRequest(std::string_view message);

// The framed reply that the review sheet started.
std::string okReply();

// The framed reply that refuses, with `sentence` as its error.
std::string errorReply(std::string_view sentence);

}  // namespace tarven::browser
