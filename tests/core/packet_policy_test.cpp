#include "core/packet_policy.h"

#include <cctype>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "core/core_texts.h"
#include "core/packet_error.h"

namespace tarven {
namespace {

std::string messageOf(auto&& call) {
    try {
        call();
    } catch (const PacketError& error) {
        return error.message();
    }
    return "accepted";
}

std::string repeated(std::string_view unit, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        out += unit;
    }
    return out;
}

struct TextCase {
    std::string name;
    std::string text;
    std::string expected;  // "accepted" or the message
    friend void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }
};

class TextRuleTest : public testing::TestWithParam<TextCase> {};

TEST_P(TextRuleTest, AppliesChecksInOrder) {
    const TextCase& c = GetParam();
    EXPECT_EQ(messageOf([&] { PacketPolicy::text(c.text); }), c.expected);
}

const std::string kAllWhiteSpace =
    " \t\n\v\f\r\u0085\u00A0\u1680\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008\u2009"
    "\u200A\u2028\u2029\u202F\u205F\u3000";

INSTANTIATE_TEST_SUITE_P(
    Cases, TextRuleTest,
    testing::Values(
        TextCase{"Empty", "", core_texts::blankText},
        TextCase{"SpacesTabsBreaks", " \t\r\n  \n", core_texts::blankText},
        TextCase{"EveryWhiteSpaceCharacter", kAllWhiteSpace, core_texts::blankText},
        TextCase{"WhiteSpaceOverLimitIsBlankFirst", std::string(70000, ' '), core_texts::blankText},
        TextCase{"NulOnly", std::string(1, '\0'), core_texts::nulCharacter},
        TextCase{"NulInside", std::string("a\0b", 3), core_texts::nulCharacter},
        TextCase{"NulBeyondLimit", std::string(70000, 'a') + '\0', core_texts::nulCharacter},
        TextCase{"ExactlyLimit", std::string(65536, 'a'), "accepted"},
        TextCase{"OneOverLimit", std::string(65537, 'a'), core_texts::tooLong},
        TextCase{"TwoByteCharactersAtLimit", repeated("\u00e9", 32768), "accepted"},
        TextCase{"TwoByteCharactersOneByteOver", repeated("\u00e9", 32768) + "a",
                 core_texts::tooLong},
        TextCase{"SurroundingSpacesKept", "  hello \n", "accepted"},
        TextCase{"NextLineAndLineSeparatorAround", "\u0085x\u2028", "accepted"},
        TextCase{"ZeroWidthSpaceIsVisible", "\u200B", "accepted"},
        TextCase{"InvalidUtf8IsVisible", "\xff", "accepted"},
        // The blank test looks at both ends first and skips white space in blocks:
        // a visible character anywhere, at any offset into a block, still counts.
        TextCase{"LetterBetweenLongRunsOfSpaces",
                 std::string(1000, ' ') + "x" + std::string(1000, '\t'), "accepted"},
        TextCase{"LetterAtTheEndOfABlock", std::string(63, ' ') + "x" + "  ", "accepted"},
        TextCase{"LetterBetweenNoBreakSpaces",
                 repeated("\u00a0", 300) + "x" + repeated("\u3000", 300), "accepted"},
        TextCase{"MixedWhiteSpaceAcrossBlocks", repeated(" \u00a0\t\u2028\u3000\n", 200),
                 core_texts::blankText},
        TextCase{"StrayContinuationByteAtTheEnd", std::string(200, ' ') + "\x80", "accepted"},
        TextCase{"TruncatedCharacterInTheMiddle",
                 std::string(100, ' ') + "\xe3\x80" + std::string(100, ' '), "accepted"}),
    [](const auto& testCase) { return testCase.param.name; });

TEST(TextRuleTest, ReturnsTheSameTextUnchanged) {
    const std::string text = " \u2028 keep me \t\n";
    const std::string_view result = PacketPolicy::text(text);
    EXPECT_EQ(result.data(), text.data());
    EXPECT_EQ(result.size(), text.size());
}

TEST(DestinationsTest, SixInPickerOrderAndEachPassesUnchanged) {
    const auto& table = PacketPolicy::destinations();
    const std::vector<std::pair<std::string, std::string>> expected{
        {"ChatGPT", "https://chatgpt.com/"},
        {"Claude", "https://claude.ai/new"},
        {"Grok", "https://grok.com/"},
        {"Gemini", "https://gemini.google.com/app"},
        {"Kimi", "https://www.kimi.com/"},
        {"Microsoft Copilot", "https://copilot.microsoft.com/"}};
    ASSERT_EQ(table.size(), expected.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].name, expected[i].first);
        EXPECT_EQ(table[i].url, expected[i].second);
        EXPECT_EQ(PacketPolicy::officialURL(table[i].url).buffer(), table[i].url);
    }
    EXPECT_EQ(&PacketPolicy::destinations(), &table);
}

struct URLCase {
    std::string input;
    std::string expected;  // the returned buffer, or core_texts::unofficialURL
    friend void PrintTo(const URLCase& c, std::ostream* out) {
        *out << testing::PrintToString(c.input);
    }
};

// A case's name is its input with everything but letters and digits dropped, after its index,
// so a failing row reads as the address it checks.
std::string urlCaseName(const testing::TestParamInfo<URLCase>& info) {
    std::string name = std::to_string(info.index) + "_";
    for (const char c : info.param.input) {
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
            name += c;
        }
    }
    return name;
}

class OfficialURLTest : public testing::TestWithParam<URLCase> {};

TEST_P(OfficialURLTest, AcceptsOnlyOfficialHTTPS) {
    const URLCase& c = GetParam();
    std::string result;
    try {
        result = std::string(PacketPolicy::officialURL(c.input).buffer());
    } catch (const PacketError& error) {
        result = error.message();
    }
    EXPECT_EQ(result, c.expected) << "input: " << c.input;
}

INSTANTIATE_TEST_SUITE_P(
    Accepted, OfficialURLTest,
    testing::Values(URLCase{" \t\nhttps://claude.ai/chat/abc \r\n", "https://claude.ai/chat/abc"},
                    URLCase{"\u3000https://grok.com/\u2028", "https://grok.com/"},
                    URLCase{"HTTPS://CHATGPT.COM/c/1", "HTTPS://CHATGPT.COM/c/1"},
                    URLCase{"hTTpS://Gemini.Google.Com/app", "hTTpS://Gemini.Google.Com/app"},
                    URLCase{"https://kimi.com/", "https://kimi.com/"},
                    URLCase{"https://chatgpt.com:443/c/x", "https://chatgpt.com:443/c/x"},
                    URLCase{"https://chatgpt.com:000443/", "https://chatgpt.com:000443/"},
                    URLCase{"https://chatgpt.com:/", "https://chatgpt.com:/"},
                    URLCase{"https://chatgpt.com", "https://chatgpt.com"},
                    URLCase{"https://copilot.microsoft.com/a/b?q=1&r=%20#frag",
                            "https://copilot.microsoft.com/a/b?q=1&r=%20#frag"}),
    urlCaseName);

INSTANTIATE_TEST_SUITE_P(
    Refused, OfficialURLTest,
    testing::Values(URLCase{"", core_texts::unofficialURL},
                    URLCase{" \n\t", core_texts::unofficialURL},
                    URLCase{"chatgpt.com/c/1", core_texts::unofficialURL},
                    URLCase{"//chatgpt.com/", core_texts::unofficialURL},
                    URLCase{"http://chatgpt.com/", core_texts::unofficialURL},
                    URLCase{"ftp://chatgpt.com/", core_texts::unofficialURL},
                    URLCase{"https://example.com/", core_texts::unofficialURL},
                    URLCase{"https://evil.chatgpt.com/", core_texts::unofficialURL},
                    URLCase{"https://chatgpt.com./", core_texts::unofficialURL},
                    URLCase{"https://www.chatgpt.com/", core_texts::unofficialURL},
                    URLCase{"https://www.claude.ai/", core_texts::unofficialURL},
                    URLCase{"https://www.grok.com/", core_texts::unofficialURL},
                    URLCase{"https://www.gemini.google.com/", core_texts::unofficialURL},
                    URLCase{"https://www.copilot.microsoft.com/", core_texts::unofficialURL},
                    URLCase{"https://google.com/", core_texts::unofficialURL},
                    URLCase{"https://user@chatgpt.com/", core_texts::unofficialURL},
                    URLCase{"https://user:pw@chatgpt.com/", core_texts::unofficialURL},
                    URLCase{"https://@chatgpt.com/", core_texts::unofficialURL},
                    URLCase{"https://:x@chatgpt.com/", core_texts::unofficialURL},
                    URLCase{"https://chatgpt.com:80/", core_texts::unofficialURL},
                    URLCase{"https://chatgpt.com:8443/", core_texts::unofficialURL},
                    URLCase{"https://chatgpt.com:443443/", core_texts::unofficialURL},
                    URLCase{"https://chatgpt.com:1114555/", core_texts::unofficialURL},
                    URLCase{"https://chatgpt.com:000000000000000000000443000/",
                            core_texts::unofficialURL},
                    URLCase{"https://chatgpt.com:0/", core_texts::unofficialURL},
                    URLCase{"https://grok.com:+443", core_texts::unofficialURL},
                    URLCase{"https://chatgpt.com:443x", core_texts::unofficialURL},
                    URLCase{"https:///chatgpt.com/", core_texts::unofficialURL},
                    URLCase{"https://chat gpt.com/", core_texts::unofficialURL},
                    URLCase{"https://%FF.com/", core_texts::unofficialURL},
                    URLCase{"https://chatgpt%2Ecom%00/", core_texts::unofficialURL},
                    URLCase{"https://[::1]/", core_texts::unofficialURL},
                    URLCase{"https://\u0130.com/", core_texts::unofficialURL},
                    URLCase{"javascript:alert(1)", core_texts::unofficialURL},
                    // A host written with percent-encoding would be checked as one host and opened
                    // as another, or not at all.
                    URLCase{"https://claude%2Eai/", core_texts::unofficialURL},
                    URLCase{"https://%63laude.ai/new", core_texts::unofficialURL},
                    URLCase{"https://gro%E2%84%AA.com/", core_texts::unofficialURL},
                    URLCase{"https://%6Bimi.com/", core_texts::unofficialURL}),
    urlCaseName);

}  // namespace
}  // namespace tarven
