#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tarven {

// What a program says of itself on its command line.
struct ProgramInfo {
    std::string_view name;     // as it is run: "tarven"
    std::string_view version;  // "0.1.0"
    std::string help;          // the whole --help text, ending in a line break
};

// Reads the command line the GNU way, before any window or display connection: --help and
// --version print to standard output and end with status 0; an option not in `options`, or
// an argument where `arguments` is false, prints one line and a hint to standard error and
// ends with status 2. Returns the status to end with, or nothing when the program goes on.
// "--" ends the options.
std::optional<int> readCommandLine(std::span<char* const> argv, const ProgramInfo& info,
                                   std::span<const std::string_view> options, bool arguments);

}  // namespace tarven
