#include "core/command_line.h"

#include <algorithm>

namespace tarven {
namespace {

int fail(const ProgramInfo& info, const std::string& problem, std::FILE* err) {
    std::fprintf(err, "%.*s: %s\nTry '%.*s --help' for more information.\n", int(info.name.size()),
                 info.name.data(), problem.c_str(), int(info.name.size()), info.name.data());
    return 2;
}

}  // namespace

bool CommandLine::has(std::string_view option) const {
    return std::ranges::find(options, option) != options.end();
}

CommandLine readCommandLine(std::span<char* const> argv, const ProgramInfo& info,
                            std::span<const std::string_view> options, Operands operands,
                            std::FILE* out, std::FILE* err) {
    CommandLine line;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < argv.size(); ++i) {
        const std::string_view word = argv[i];
        if (!optionsEnded && word == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && word == "--help") {
            std::fwrite(info.help.data(), 1, info.help.size(), out);
            line.status = 0;
            return line;
        } else if (!optionsEnded && word == "--version") {
            std::fprintf(out, "%.*s %.*s\n", int(info.name.size()), info.name.data(),
                         int(info.version.size()), info.version.data());
            line.status = 0;
            return line;
        } else if (!optionsEnded && word.size() > 1 && word.front() == '-') {
            if (std::ranges::find(options, word) == options.end()) {
                line.status =
                    fail(info,
                         word.starts_with("--") ? "unrecognized option '" + std::string(word) + "'"
                                                : "invalid option '" + std::string(word) + "'",
                         err);
                return line;
            }
            line.options.push_back(word);
        } else if (operands == Operands::none) {
            line.status = fail(info, "unexpected argument '" + std::string(word) + "'", err);
            return line;
        } else {
            line.operands.push_back(word);
            // What follows a caller's first argument is the caller's too.
            optionsEnded = optionsEnded || operands == Operands::required;
        }
    }
    if (operands == Operands::required && line.operands.empty()) {
        std::fprintf(err, "%.*s\n", int(info.usage.size()), info.usage.data());
        line.status = 2;
    }
    return line;
}

}  // namespace tarven
