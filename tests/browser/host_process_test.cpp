// The host program as a browser runs it: one message on standard input, one reply on standard
// output, and a review sheet started detached. A stand-in for tarven-share records what reached it.
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "browser/browser_config.h"

namespace {

constexpr int kPatienceMs = 20000;  // only a broken host ever uses it up

std::string framed(const std::string& body) {
    const auto length = static_cast<std::uint32_t>(body.size());
    std::string bytes(sizeof length, '\0');
    std::memcpy(bytes.data(), &length, sizeof length);
    return bytes + body;
}

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20U) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string messageOf(const std::string& text) {
    return framed(R"({"text":)" + jsonString(text) + "}");
}

std::string refusal(const std::string& sentence) {
    return R"({"ok":false,"error":")" + sentence + R"("})";
}

struct Outcome {
    int status = -1;
    std::string reply;  // the reply's JSON, after its length was checked
    bool timedOut = false;
    bool inputTaken = false;  // the host read every byte written to it
};

// A scratch folder with the stand-in's FIFOs in it.
class HostProcessTest : public testing::Test {
protected:
    void SetUp() override {
        std::signal(SIGPIPE, SIG_IGN);
        char pattern[] = "/tmp/tarven-host-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        for (const int fd : open_) {
            ::close(fd);
        }
        std::filesystem::remove_all(folder_);
    }

    // Makes a FIFO named `name`.
    std::string makeFifo(const std::string& name) {
        std::string path = folder_ + "/" + name;
        EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
        return path;
    }

    // Makes a FIFO named `name` and opens its reading end without waiting for a writer.
    int fifo(const std::string& name) {
        const int fd = ::open(makeFifo(name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        open_.push_back(fd);
        return fd;
    }

    // Runs `host` with `arguments`, feeds it `input` and collects its reply and status.
    Outcome run(const char* host, const std::vector<std::string>& arguments,
                const std::string& input, const std::string& record = "record",
                const std::string& gate = "") {
        int in[2];
        int out[2];
        EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
        std::vector<char*> argv{const_cast<char*>(host)};
        for (const auto& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        const std::string recordPath = folder_ + "/" + record;
        const std::string gatePath = folder_ + "/" + gate;
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(in[0], STDIN_FILENO);
            ::dup2(out[1], STDOUT_FILENO);
            ::setenv("TARVEN_STAND_IN_RECORD", recordPath.c_str(), 1);
            if (!gate.empty()) {
                ::setenv("TARVEN_STAND_IN_GATE", gatePath.c_str(), 1);
            }
            ::execv(host, argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        // The host may stop reading early; the writer then sees a broken pipe and ends.
        bool inputTaken = false;
        std::thread writer([fd = in[1], &input, &inputTaken] {
            std::size_t done = 0;
            while (done < input.size()) {
                const ssize_t n = ::write(fd, input.data() + done, input.size() - done);
                if (n <= 0) {
                    break;
                }
                done += static_cast<std::size_t>(n);
            }
            inputTaken = done == input.size();
            ::close(fd);
        });
        Outcome outcome;
        std::string bytes;
        for (;;) {
            pollfd readable{out[0], POLLIN, 0};
            if (::poll(&readable, 1, kPatienceMs) == 0) {
                outcome.timedOut = true;
                ::kill(child, SIGKILL);
                break;
            }
            char buffer[4096];
            const ssize_t n = ::read(out[0], buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(out[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        writer.join();
        outcome.inputTaken = inputTaken;
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::uint32_t length = 0;
        if (bytes.size() >= sizeof length) {
            std::memcpy(&length, bytes.data(), sizeof length);
            outcome.reply = bytes.substr(sizeof length);
            EXPECT_EQ(length, outcome.reply.size());
        }
        return outcome;
    }

    // What the stand-in wrote into the FIFO read by `fd`, once it closes it.
    static std::string recorded(int fd) {
        std::string bytes;
        bool opened = false;
        for (;;) {
            pollfd readable{fd, POLLIN, 0};
            if (::poll(&readable, 1, kPatienceMs) == 0) {
                ADD_FAILURE() << "no sheet recorded anything";
                return bytes;
            }
            char buffer[65536];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                opened = true;
                bytes.append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 && (opened || (readable.revents & POLLHUP) != 0)) {
                return bytes;
            } else if (n < 0 && errno != EAGAIN) {
                ADD_FAILURE() << std::strerror(errno);
                return bytes;
            }
        }
    }

    // Whether a sheet has opened the FIFO read by `fd` for writing.
    static bool anySheet(int fd) {
        pollfd readable{fd, POLLIN, 0};
        return ::poll(&readable, 1, 0) != 0;
    }

    std::string folder_;
    std::vector<int> open_;
};

const char* const origin = tarven::browser_config::chromiumOrigin.data();
const char* const addon = tarven::browser_config::firefoxAddonId.data();
const char* const manifest = "/home/u/.mozilla/native-messaging-hosts/org.tarven.share.json";

struct RefusedCase {
    const char* name;
    const char* host;
    std::vector<std::string> arguments;
    std::string input;
    std::string reply;
};

// NOLINTNEXTLINE(readability-identifier-naming): the name GoogleTest looks for
void PrintTo(const RefusedCase& c, std::ostream* out) {
    *out << c.name;
}

class RefusedMessageTest : public HostProcessTest,
                           public testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedMessageTest, RepliesWithTheReasonAndStartsNoSheet) {
    const auto& c = GetParam();
    const int record = fifo("record");
    const Outcome outcome = run(c.host, c.arguments, c.input);
    ASSERT_FALSE(outcome.timedOut);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.reply, c.reply);
    // A browser whose write of the message fails drops the reply.
    EXPECT_TRUE(outcome.inputTaken);
    EXPECT_FALSE(anySheet(record));
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedMessageTest,
    testing::Values(
        RefusedCase{"oversized_length",
                    HOST_WITH_STAND_IN,
                    {origin},
                    framed(std::string(393228, ' ')),
                    refusal("The selection is too long for TARVEN to receive from the browser.")},
        RefusedCase{"truncated_message",
                    HOST_WITH_STAND_IN,
                    {origin},
                    messageOf("hello").substr(0, 12),
                    refusal("The browser's message ended before all of it arrived.")},
        RefusedCase{"no_message",
                    HOST_WITH_STAND_IN,
                    {manifest, addon},
                    "",
                    refusal("The browser's message ended before all of it arrived.")},
        RefusedCase{"invalid_json",
                    HOST_WITH_STAND_IN,
                    {origin},
                    framed(R"({"text":"a",})"),
                    refusal("The browser's message is not a JSON object holding one text "
                            "string.")},
        RefusedCase{"lone_surrogate",
                    HOST_WITH_STAND_IN,
                    {origin},
                    framed(R"({"text":"\ud83d"})"),
                    refusal("The browser's message is not a JSON object holding one text "
                            "string.")},
        RefusedCase{"unknown_source",
                    HOST_WITH_STAND_IN,
                    {origin},
                    framed(R"({"selection":"--help"})"),
                    refusal("The browser's message is not a JSON object holding one text "
                            "string.")},
        RefusedCase{"wrong_chromium_caller",
                    HOST_WITH_STAND_IN,
                    {"chrome-extension://abcdefghijklmnopabcdefghijklmnop/"},
                    messageOf("hello"),
                    refusal("Only the TARVEN browser extension may use this program.")},
        RefusedCase{"wrong_firefox_caller",
                    HOST_WITH_STAND_IN,
                    {manifest, "x@example.org"},
                    messageOf("hello"),
                    refusal("Only the TARVEN browser extension may use this program.")},
        RefusedCase{"missing_tarven_share",
                    HOST_WITHOUT_SHARE,
                    {origin},
                    messageOf("hello"),
                    refusal("The review sheet could not be started from " ABSENT_SHARE
                            ": No such file or directory.")}),
    [](const testing::TestParamInfo<RefusedCase>& param) { return param.param.name; });

struct DeliveredCase {
    const char* name;
    std::string text;
};

// NOLINTNEXTLINE(readability-identifier-naming): the name GoogleTest looks for
void PrintTo(const DeliveredCase& c, std::ostream* out) {
    *out << c.name;
}

class DeliveredTextTest : public HostProcessTest,
                          public testing::WithParamInterface<DeliveredCase> {};

TEST_P(DeliveredTextTest, TheSheetReceivesTheExactBytesAndNothingElse) {
    const auto& text = GetParam().text;
    const int record = fifo("record");
    const Outcome outcome = run(HOST_WITH_STAND_IN, {origin}, messageOf(text));
    ASSERT_FALSE(outcome.timedOut);
    EXPECT_EQ(outcome.reply, R"({"ok":true})");
    EXPECT_EQ(outcome.status, 0);
    const std::string got = recorded(record);
    const std::size_t newline = got.find('\n');
    ASSERT_NE(newline, std::string::npos);
    const std::string facts = got.substr(0, newline);
    EXPECT_TRUE(facts.starts_with("arguments= session=")) << facts;
    EXPECT_TRUE(facts.ends_with(" stdout-null=1 sigpipe=default")) << facts;
    EXPECT_FALSE(facts.starts_with("arguments= session=" + std::to_string(::getsid(0)) + " "))
        << "the sheet shares the browser's session";
    const std::string bytes = got.substr(newline + 1);
    EXPECT_EQ(bytes.size(), text.size());
    EXPECT_TRUE(bytes == text) << "the bytes differ";
}

std::string sixtyKiB() {
    std::string text;
    const std::string line = "line \xC3\xA9\xE2\x80\x8B\xF3\xA0\x81\x81\t\xF0\x9F\x98\x80\r\n";
    while (text.size() + line.size() <= 60 * std::size_t{1024}) {
        text += line;
    }
    return text + std::string(60 * std::size_t{1024} - text.size(), 'x');
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DeliveredTextTest,
    testing::Values(DeliveredCase{"ascii", "hello"},
                    DeliveredCase{"non_ascii",
                                  "Gr\xC3\xBC\xC3\x9F\xE2\x80\x94\xE6\x97\xA5\xE6\x9C\xAC"},
                    DeliveredCase{"tag_characters", "see\xF3\xA0\x81\x89\xF3\xA0\x81\x87 this"},
                    DeliveredCase{"nul_for_the_sheet_to_refuse", std::string("a\0b", 3)},
                    DeliveredCase{"sixty_KiB_with_line_breaks", sixtyKiB()},
                    DeliveredCase{"the_longest", std::string(65536, 'y')}),
    [](const testing::TestParamInfo<DeliveredCase>& param) { return param.param.name; });

struct SourceCase {
    const char* name;
    std::string message;
    std::string arguments;  // as the sheet receives them, joined by commas
};

// NOLINTNEXTLINE(readability-identifier-naming): the name GoogleTest looks for
void PrintTo(const SourceCase& c, std::ostream* out) {
    *out << c.name;
}

class SelectionSourceTest : public HostProcessTest,
                            public testing::WithParamInterface<SourceCase> {};

// Where the browser lets no extension read the page, the sheet reads the desktop's selection
// or says why there is nothing to read; either way no text comes with the message.
TEST_P(SelectionSourceTest, TheSheetIsToldWhereToLookAndGetsNoText) {
    const auto& c = GetParam();
    const int record = fifo("record");
    const Outcome outcome = run(HOST_WITH_STAND_IN, {origin}, framed(c.message));
    ASSERT_FALSE(outcome.timedOut);
    EXPECT_EQ(outcome.reply, R"({"ok":true})");
    EXPECT_EQ(outcome.status, 0);
    const std::string got = recorded(record);
    EXPECT_TRUE(got.starts_with("arguments=" + c.arguments + " session=")) << got;
    EXPECT_TRUE(got.ends_with(" stdout-null=1 sigpipe=default\n")) << got;
}

INSTANTIATE_TEST_SUITE_P(
    Sources, SelectionSourceTest,
    testing::Values(SourceCase{"desktop_selection", R"({"selection":"desktop"})", "--selection"},
                    SourceCase{"unreadable", R"({"selection":"unreadable"})",
                               "--unreadable-selection"}),
    [](const testing::TestParamInfo<SourceCase>& param) { return param.param.name; });

TEST_F(HostProcessTest, FirefoxCallsLikeChromium) {
    const int record = fifo("record");
    EXPECT_EQ(run(HOST_WITH_STAND_IN, {manifest, addon}, messageOf("hi")).reply, R"({"ok":true})");
    EXPECT_TRUE(recorded(record).ends_with("\nhi"));
}

TEST_F(HostProcessTest, ALongerTextReachesTheSheetAsFarAsItReads) {
    const int record = fifo("record");
    const std::string text(70000, 'z');
    EXPECT_EQ(run(HOST_WITH_STAND_IN, {origin}, messageOf(text)).reply, R"({"ok":true})");
    const std::string got = recorded(record);
    EXPECT_TRUE(got.substr(got.find('\n') + 1) == std::string(65537, 'z'))
        << "the sheet got other bytes";
}

TEST_F(HostProcessTest, TheHostRepliesAndEndsBeforeTheSheetReadsAnything) {
    const int record = fifo("record");
    // The stand-in waits for a writer on the gate; only the test ever opens one.
    const std::string gatePath = makeFifo("gate");
    const std::string text(65537, 'g');
    const Outcome outcome = run(HOST_WITH_STAND_IN, {origin}, messageOf(text), "record", "gate");
    ASSERT_FALSE(outcome.timedOut) << "the host waited for the sheet";
    EXPECT_EQ(outcome.reply, R"({"ok":true})");
    EXPECT_FALSE(anySheet(record));
    const int gate = ::open(gatePath.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(gate, 0);
    ASSERT_EQ(::write(gate, "!", 1), 1);
    ::close(gate);
    const std::string got = recorded(record);
    EXPECT_TRUE(got.substr(got.find('\n') + 1) == text) << "the sheet got other bytes";
}

TEST_F(HostProcessTest, TwoActionsInARowOpenTwoSheets) {
    const int first = fifo("first");
    const int second = fifo("second");
    EXPECT_EQ(run(HOST_WITH_STAND_IN, {origin}, messageOf("one"), "first").reply, R"({"ok":true})");
    EXPECT_EQ(run(HOST_WITH_STAND_IN, {origin}, messageOf("two"), "second").reply,
              R"({"ok":true})");
    EXPECT_TRUE(recorded(first).ends_with("\none"));
    EXPECT_TRUE(recorded(second).ends_with("\ntwo"));
}

}  // namespace
