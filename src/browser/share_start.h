#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tarven::browser {

// How much of a text tarven-share reads: one byte past the longest text it accepts, so that it
// sees a longer one is too long. Handing over more would only keep a writer waiting.
inline constexpr std::size_t shareReadBytes = 65537;

// The review sheet did not start; what() is the one sentence the extension shows.
class StartError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The sheet a host starts: an absolute `program` as it is; a relative one taken from the folder
// of the running executable, as the system reports it (symbolic links resolved), so that an
// installed tree finds its own tarven-share wherever it was installed or moved. Throws
// StartError when that folder cannot be read.
std::string locateProgram(const char* program);

// Starts `program` (an absolute path, never looked up) detached from the caller: in a session
// of its own, from the root folder, with `option` as its one argument unless it is null, the
// first shareReadBytes of `text` on its standard input and the null device as its other
// streams, so that the browser ending the host ends nothing of it. Returns once the program's
// image has replaced the child; throws StartError when it could not. Never waits for the text
// to be read: a detached writer hands it over.
void startDetached(const char* program, const char* option, std::string_view text);

}  // namespace tarven::browser
