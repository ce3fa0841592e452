// The host's reading of one message, its decoding of the text, its replies and its caller check.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "browser/browser_config.h"
#include "browser/browser_texts.h"
#include "browser/caller.h"
#include "browser/native_message.h"
#include "browser/share_start.h"
#include "core/packet_policy.h"

namespace tarven::browser {
namespace {

static_assert(shareReadBytes == PacketPolicy::maxBytes + 1,
              "the host hands over as much as tarven-share reads");

std::string lengthOf(std::uint32_t length) {
    std::string bytes(sizeof length, '\0');
    std::memcpy(bytes.data(), &length, sizeof length);
    return bytes;
}

std::string framed(const std::string& body) {
    return lengthOf(static_cast<std::uint32_t>(body.size())) + body;
}

// Input that arrives in pieces of at most `piece` bytes, as a pipe may deliver it, and that
// counts what was taken from it.
struct PipeLikeInput {
    std::string bytes;
    std::size_t piece = 3;
    std::size_t taken = 0;

    ReadSome reader() {
        return [this](char* into, std::size_t size) {
            const std::size_t n = std::min({size, piece, bytes.size() - taken});
            std::memcpy(into, bytes.data() + taken, n);
            taken += n;
            return n;
        };
    }
};

std::string refusalOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const MessageError& refusal) {
        return refusal.what();
    }
    return "(accepted)";
}

TEST(ReadMessageTest, ReadsExactlyTheAnnouncedBodyAndNothingAfterIt) {
    PipeLikeInput input{framed(R"({"text":"a"})") + "next message"};
    EXPECT_EQ(readMessage(input.reader()), R"({"text":"a"})");
    EXPECT_EQ(input.taken, 4U + 12U);
}

TEST(ReadMessageTest, TheLongestAllowedMessageIsRead) {
    PipeLikeInput input{framed(std::string(maxMessageBytes, ' ')), 65536};
    EXPECT_EQ(readMessage(input.reader()).size(), maxMessageBytes);
}

TEST(ReadMessageTest, AnOversizedLengthIsRefusedBeforeAnyOfTheBodyIsRead) {
    for (const std::uint32_t length : {std::uint32_t(maxMessageBytes + 1), 0xFFFFFFFFU}) {
        PipeLikeInput input{lengthOf(length) + std::string(64, 'x')};
        EXPECT_EQ(refusalOf([&] { readMessage(input.reader()); }), browser_texts::tooLong);
        EXPECT_EQ(input.taken, 4U) << "length " << length;
    }
}

TEST(ReadMessageTest, InputThatEndsEarlyIsTruncated) {
    const std::vector<std::string> cases = {"", std::string("\x05\x00", 2),
                                            lengthOf(12) + R"({"text":")"};
    for (const auto& bytes : cases) {
        PipeLikeInput input{bytes};
        EXPECT_EQ(refusalOf([&] { readMessage(input.reader()); }), browser_texts::truncated)
            << bytes.size() << " bytes";
    }
}

TEST(ReadMessageTest, AFailedReadSaysWhy) {
    const ReadSome closed = fileReader(-1);
    EXPECT_EQ(refusalOf([&] { readMessage(closed); }),
              "The browser's message could not be read: Bad file descriptor.");
}

struct DecodeCase {
    const char* name;
    std::string message;
    std::string text;  // empty with `refused`
    bool refused = false;
};

// NOLINTNEXTLINE(readability-identifier-naming): the name GoogleTest looks for
void PrintTo(const DecodeCase& c, std::ostream* out) {
    *out << c.name;
}

class DecodeTextTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTextTest, GivesTheExactTextOrRefuses) {
    const auto& c = GetParam();
    if (c.refused) {
        EXPECT_EQ(refusalOf([&] { decodeRequest(c.message); }), browser_texts::notText);
    } else {
        const Request request = decodeRequest(c.message);
        EXPECT_EQ(request.source, Source::text);
        EXPECT_EQ(request.text, c.text);
    }
}

constexpr char tagged[] = "ok\xF3\xA0\x81\x81\xF3\xA0\x81\x82";  // "ok" + TAG A, TAG B

INSTANTIATE_TEST_SUITE_P(
    Messages, DecodeTextTest,
    testing::Values(
        DecodeCase{"plain", R"({"text":"hello"})", "hello"},
        DecodeCase{"spaced", " {\n\"text\" : \"a\"\t} \n", "a"},
        DecodeCase{"empty", R"({"text":""})", ""},
        DecodeCase{"escapes", R"({"text":"a\nb\tc\"d\\e\/"})", "a\nb\tc\"d\\e/"},
        DecodeCase{"nul kept for the sheet to judge", R"({"text":"a\u0000b"})",
                   std::string("a\0b", 3)},
        DecodeCase{"non ascii raw", "{\"text\":\"Gr\xC3\xBC\xC3\x9F \xE6\x97\xA5\"}",
                   "Gr\xC3\xBC\xC3\x9F \xE6\x97\xA5"},
        DecodeCase{"tag characters raw", std::string(R"({"text":")") + tagged + "\"}", tagged},
        DecodeCase{"tag characters escaped", R"({"text":"ok\udb40\udc41\udb40\udc42"})", tagged},
        DecodeCase{"lone high surrogate", R"({"text":"a\ud800b"})", "", true},
        DecodeCase{"lone low surrogate", R"({"text":"\udc41"})", "", true},
        DecodeCase{"malformed utf8", "{\"text\":\"\xC3(\"}", "", true},
        DecodeCase{"raw control character", "{\"text\":\"a\nb\"}", "", true},
        DecodeCase{"missing text", R"({})", "", true},
        DecodeCase{"other name", R"({"txt":"a"})", "", true},
        DecodeCase{"another member", R"({"text":"a","url":"b"})", "", true},
        DecodeCase{"text twice", R"({"text":"a","text":"b"})", "", true},
        DecodeCase{"number", R"({"text":1})", "", true},
        DecodeCase{"null", R"({"text":null})", "", true},
        DecodeCase{"array", R"({"text":["a"]})", "", true},
        DecodeCase{"bare string", R"("a")", "", true},
        DecodeCase{"trailing data", R"({"text":"a"}x)", "", true},
        DecodeCase{"second document", R"({"text":"a"}{"text":"b"})", "", true},
        DecodeCase{"unterminated", R"({"text":"a)", "", true}, DecodeCase{"nothing", "", "", true},
        DecodeCase{"unknown source", R"({"selection":"clipboard"})", "", true},
        DecodeCase{"source not a string", R"({"selection":true})", "", true},
        DecodeCase{"source with a text", R"({"selection":"desktop","text":"a"})", "", true}),
    [](const testing::TestParamInfo<DecodeCase>& param) {
        std::string name = param.param.name;
        for (char& c : name) {
            c = std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
        }
        return name;
    });

TEST(DecodeTextTest, TheLongestTextEscapedAtWorstFitsTheBound) {
    std::string message = R"({"text":")";
    for (std::size_t i = 0; i < PacketPolicy::maxBytes; ++i) {
        message += "\\u0001";
    }
    message += "\"}";
    EXPECT_EQ(message.size(), maxMessageBytes);
    EXPECT_EQ(decodeRequest(message).text, std::string(PacketPolicy::maxBytes, '\x01'));
}

TEST(DecodeRequestTest, TheSelectionSourcesCarryNoText) {
    const Request desktop = decodeRequest(R"({"selection":"desktop"})");
    EXPECT_EQ(desktop.source, Source::desktop);
    EXPECT_EQ(desktop.text, "");
    EXPECT_EQ(decodeRequest(R"( {"selection" : "unreadable"} )").source, Source::unreadable);
}

TEST(ReplyTest, RepliesAreFramedJsonWithTheSentenceEscaped) {
    EXPECT_EQ(okReply(), framed(R"({"ok":true})"));
    EXPECT_EQ(errorReply(browser_texts::wrongCaller),
              framed(R"({"ok":false,"error":"Only the TARVEN browser extension may use this )"
                     R"(program."})"));
    // Written as the pending file's text is: a control character the short way where JSON has
    // one, any other as \u00xx.
    EXPECT_EQ(errorReply("Say \"no\" \\ now.\n\x01"),
              framed(R"({"ok":false,"error":"Say \"no\" \\ now.\n\u0001"})"));
}

struct CallerCase {
    const char* name;
    std::vector<std::string> arguments;
    bool ours;
};

// NOLINTNEXTLINE(readability-identifier-naming): the name GoogleTest looks for
void PrintTo(const CallerCase& c, std::ostream* out) {
    *out << c.name;
}

class CallerTest : public testing::TestWithParam<CallerCase> {};

TEST_P(CallerTest, OnlyOurExtensionIsACaller) {
    std::vector<char*> argv;
    for (const auto& argument : GetParam().arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    EXPECT_EQ(calledByOurExtension(argv), GetParam().ours);
}

const char* const origin = browser_config::chromiumOrigin.data();
const char* const addon = browser_config::firefoxAddonId.data();
const char* const manifest = "/usr/lib/mozilla/native-messaging-hosts/org.tarven.share.json";

INSTANTIATE_TEST_SUITE_P(
    Arguments, CallerTest,
    testing::Values(
        CallerCase{"chromium", {origin}, true}, CallerCase{"firefox", {manifest, addon}, true},
        CallerCase{
            "another_extension", {"chrome-extension://abcdefghijklmnopabcdefghijklmnop/"}, false},
        CallerCase{"origin_without_slash",
                   {std::string(browser_config::chromiumOrigin.substr(
                       0, browser_config::chromiumOrigin.size() - 1))},
                   false},
        CallerCase{"origin_and_more", {origin, "--parent-window=0"}, false},
        CallerCase{"another_addon", {manifest, "other@example.org"}, false},
        CallerCase{"relative_manifest", {"org.tarven.share.json", addon}, false},
        CallerCase{
            "another_manifest", {"/usr/lib/mozilla/native-messaging-hosts/x.json", addon}, false},
        CallerCase{"addon_alone", {addon}, false}, CallerCase{"nothing", {}, false},
        CallerCase{"three", {manifest, addon, addon}, false}),
    [](const testing::TestParamInfo<CallerCase>& param) { return param.param.name; });

}  // namespace
}  // namespace tarven::browser
