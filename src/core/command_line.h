#pragma once

#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarven {

// What a program says of itself on its command line.
struct ProgramInfo {
    std::string_view name;     // as it is run: "tarven"
    std::string_view version;  // "0.1.0"
    std::string help;          // the whole --help text, ending in a line break
    std::string_view usage{};  // the line shown alone when required arguments are missing
};

// How a program takes the arguments that are not its options.
enum class Operands {
    none,      // it takes none: each is refused
    any,       // any number, among the options, as GNU programs take files
    required,  // one or more, its caller's: options are read only before the first of them
};

// What a command line asks for.
struct CommandLine {
    std::optional<int> status;               // set when it was answered: end with this
    std::vector<std::string_view> options;   // the program's own options given, in order
    std::vector<std::string_view> operands;  // the other arguments, in order, "--" left out

    // Whether `option` was given.
    [[nodiscard]] bool has(std::string_view option) const;
};

// Reads the command line the GNU way: --help and --version print to `out` and set status 0;
// an option not in `options`, or an argument that `operands` does not take, prints one line
// and a hint to `err` and sets status 2, as does a missing required argument, with the usage
// line. The first of these to come is answered. "--" ends the options.
CommandLine readCommandLine(std::span<char* const> argv, const ProgramInfo& info,
                            std::span<const std::string_view> options, Operands operands,
                            std::FILE* out = stdout, std::FILE* err = stderr);

}  // namespace tarven
