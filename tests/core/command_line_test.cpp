// The GNU command line that tarven, tarven-share and the browser host all read.
#include "core/command_line.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace tarven {
namespace {

// What a program printed while reading its command line.
struct Printed {
    CommandLine line;
    std::string out;
    std::string err;
};

// A stream into memory whose text is taken when it is done.
class MemoryStream {
public:
    MemoryStream() : file_(::open_memstream(&data_, &size_)) {}
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;
    ~MemoryStream() {
        if (file_ != nullptr) {
            std::fclose(file_);
        }
        std::free(data_);  // NOLINT(*-no-malloc): open_memstream allocates
    }
    [[nodiscard]] std::FILE* file() const { return file_; }
    std::string text() {
        std::fflush(file_);
        return {data_, size_};
    }

private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* file_;
};

const ProgramInfo kInfo{"prog", "1.2.3", "Usage: prog [--flag] [FILE...]\nhelp text\n",
                        "Usage: prog ORIGIN"};
constexpr std::string_view kOptions[] = {"--flag", "--other"};

// Reads `words` as the arguments after the program's name; the views in the answer point into
// `words`.
Printed read(std::vector<std::string>& words, Operands operands) {
    std::vector<char*> argv{const_cast<char*>(kInfo.name.data())};
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    MemoryStream out;
    MemoryStream err;
    Printed printed{
        readCommandLine(argv, kInfo, kOptions, operands, out.file(), err.file()), {}, {}};
    printed.out = out.text();
    printed.err = err.text();
    return printed;
}

struct Case {
    std::string_view name;
    std::vector<std::string> words;
    Operands operands;
    std::optional<int> status;
    std::string out;
    std::string err;
    std::vector<std::string> options{};
    std::vector<std::string> operandsGiven{};
};

const std::string kTry = "Try 'prog --help' for more information.\n";

TEST(CommandLineTest, AnswersTheGnuWayAndSaysWhatIsLeft) {
    for (const Case& c : {
             Case{"nothing", {}, Operands::any, std::nullopt, "", ""},
             Case{"--help", {"--help"}, Operands::none, 0, kInfo.help, ""},
             Case{"--version", {"--version"}, Operands::none, 0, "prog 1.2.3\n", ""},
             Case{"--help wins over a mistake after it",
                  {"--help", "--bogus"},
                  Operands::none,
                  0,
                  kInfo.help,
                  ""},
             Case{"a mistake before --help is answered",
                  {"--bogus", "--help"},
                  Operands::none,
                  2,
                  "",
                  "prog: unrecognized option '--bogus'\n" + kTry},
             Case{"a short option not known",
                  {"-x"},
                  Operands::any,
                  2,
                  "",
                  "prog: invalid option '-x'\n" + kTry},
             Case{"an argument where none is taken",
                  {"file.txt"},
                  Operands::none,
                  2,
                  "",
                  "prog: unexpected argument 'file.txt'\n" + kTry},
             Case{"options and files in any order",
                  {"a.txt", "--flag", "-", "b.txt", "--other"},
                  Operands::any,
                  std::nullopt,
                  "",
                  "",
                  {"--flag", "--other"},
                  {"a.txt", "-", "b.txt"}},
             Case{"\"--\" ends the options",
                  {"--flag", "--", "--help", "--bogus"},
                  Operands::any,
                  std::nullopt,
                  "",
                  "",
                  {"--flag"},
                  {"--help", "--bogus"}},
             Case{"a caller's arguments are all its own",
                  {"chrome-extension://id/", "--help", "-x"},
                  Operands::required,
                  std::nullopt,
                  "",
                  "",
                  {},
                  {"chrome-extension://id/", "--help", "-x"}},
             Case{"--help before a caller's arguments",
                  {"--help", "chrome-extension://id/"},
                  Operands::required,
                  0,
                  kInfo.help,
                  ""},
             Case{"a caller's arguments missing",
                  {},
                  Operands::required,
                  2,
                  "",
                  "Usage: prog ORIGIN\n"},
             Case{"a caller's arguments missing after an option",
                  {"--flag"},
                  Operands::required,
                  2,
                  "",
                  "Usage: prog ORIGIN\n"},
         }) {
        std::vector<std::string> words = c.words;
        const Printed printed = read(words, c.operands);
        EXPECT_EQ(printed.line.status, c.status) << c.name;
        EXPECT_EQ(printed.out, c.out) << c.name;
        EXPECT_EQ(printed.err, c.err) << c.name;
        if (!c.status) {
            EXPECT_EQ(
                std::vector<std::string>(printed.line.options.begin(), printed.line.options.end()),
                c.options)
                << c.name;
            EXPECT_EQ(std::vector<std::string>(printed.line.operands.begin(),
                                               printed.line.operands.end()),
                      c.operandsGiven)
                << c.name;
        }
    }
}

}  // namespace
}  // namespace tarven
