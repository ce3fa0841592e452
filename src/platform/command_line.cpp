#include "platform/command_line.h"

#include <cstdio>

namespace tarven {
namespace {

int fail(const ProgramInfo& info, const std::string& problem) {
    std::fprintf(stderr, "%.*s: %s\nTry '%.*s --help' for more information.\n",
                 int(info.name.size()), info.name.data(), problem.c_str(), int(info.name.size()),
                 info.name.data());
    return 2;
}

}  // namespace

std::optional<int> readCommandLine(std::span<char* const> argv, const ProgramInfo& info,
                                   std::span<const std::string_view> options, bool arguments) {
    bool optionsEnded = false;
    for (std::size_t i = 1; i < argv.size(); ++i) {
        const std::string_view word = argv[i];
        if (!optionsEnded && word == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && word == "--help") {
            std::fwrite(info.help.data(), 1, info.help.size(), stdout);
            return 0;
        } else if (!optionsEnded && word == "--version") {
            std::printf("%.*s %.*s\n", int(info.name.size()), info.name.data(),
                        int(info.version.size()), info.version.data());
            return 0;
        } else if (!optionsEnded && word.size() > 1 && word.front() == '-') {
            bool known = false;
            for (const std::string_view option : options) {
                known = known || option == word;
            }
            if (!known) {
                return fail(info, word.starts_with("--")
                                      ? "unrecognized option '" + std::string(word) + "'"
                                      : "invalid option '" + std::string(word) + "'");
            }
        } else if (!arguments) {
            return fail(info, "unexpected argument '" + std::string(word) + "'");
        }
    }
    return std::nullopt;
}

}  // namespace tarven
