/*
 * Checks the identifier type, the packet's JSON encoding and the rules for reading it back. The
 * encoder is held to one exact byte sequence, then encode and decode are run against each other on
 * random times and on the largest text the policy allows. For reading, a table of documents goes
 * through decode in one parameterised test, which compares either the text or the error sentence.
 */
#include "core/pending_packet.h"

#include <bit>
#include <cmath>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "core/packet_policy.h"
#include "core/packet_store.h"

namespace tarven {
namespace {

const Uuid kId = *Uuid::parse("0F1E2D3C-4B5A-4978-8796-A5B4C3D2E1F0");

TEST(UuidTest, CanonicalUpperCaseFormAndParsing) {
    EXPECT_EQ(kId.toString(), "0F1E2D3C-4B5A-4978-8796-A5B4C3D2E1F0");
    EXPECT_EQ(Uuid::parse("0f1e2d3c-4b5a-4978-8796-a5b4c3d2e1f0"), kId);
    // Four of the seven strings have the right length of 36, so only a check of each position
    // rejects them: missing dashes, an underscore for a dash, a G for a hex digit, and braces at
    // both ends.
    for (const char* bad :
         {"", "0F1E2D3C4B5A497887 96A5B4C3D2E1F0000", "0F1E2D3C-4B5A-4978-8796-A5B4C3D2E1F",
          "0F1E2D3C-4B5A-4978-8796-A5B4C3D2E1F00", "0F1E2D3C_4B5A-4978-8796-A5B4C3D2E1F0",
          "GF1E2D3C-4B5A-4978-8796-A5B4C3D2E1F0", "{F1E2D3C-4B5A-4978-8796-A5B4C3D2E1F}"}) {
        EXPECT_FALSE(Uuid::parse(bad)) << bad;
    }
}

TEST(UuidTest, RandomIsVersionFourAndFresh) {
    const Uuid a = Uuid::random();
    const Uuid b = Uuid::random();
    EXPECT_NE(a, b);
    EXPECT_EQ(a.bytes()[6] >> 4U, 4);
    // The top two bits of byte 8 are binary 10, so the byte lies between 0x80 and 0xBF. In the
    // text the version digit has 8 + 1 + 4 + 1 = 14 characters before it.
    EXPECT_EQ(a.bytes()[8] & 0xC0U, 0x80U);
    EXPECT_EQ(a.toString()[14], '4');
}

TEST(PendingPacketCodecTest, EncodesCompactlyWithEscapes) {
    const PendingPacket packet{kId, "a\"\\/\b\f\n\r\t\x01\x1f\u00e9\u2028", 1.5};
    EXPECT_EQ(encode(packet),
              R"({"id":"0F1E2D3C-4B5A-4978-8796-A5B4C3D2E1F0","text":"a\"\\/\b\f\n\r\t\u0001\u001f)"
              "\u00e9\u2028"
              R"(","createdAt":1.5})");
}

TEST(PendingPacketCodecTest, RoundTripIsExactForTextAndEveryDouble) {
    std::mt19937_64 random(20261217);
    std::string allBytes;
    for (int c = 1; c < 0x80; ++c) {
        allBytes.push_back(static_cast<char>(c));
    }
    allBytes += " \u00e9\u4e2d\U0001F600 ";
    for (int i = 0; i < 2000; ++i) {
        double createdAt = std::bit_cast<double>(random());
        // A pattern with all exponent bits set is an infinity or a NaN, which JSON numbers cannot
        // express; about one pattern in 2048 is skipped for this.
        if (!std::isfinite(createdAt)) {
            continue;
        }
        const PendingPacket packet{Uuid::random(), allBytes, createdAt};
        const PendingPacket back = decode(encode(packet));
        EXPECT_EQ(back, packet);
        // Comparing bits also tells -0.0 from 0.0, which are equal as doubles.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(back.createdAt),
                  std::bit_cast<std::uint64_t>(createdAt));
    }
}

TEST(PendingPacketCodecTest, WorstCaseTextFitsTheFileLimit) {
    const PendingPacket packet{kId, std::string(PacketPolicy::maxBytes, '\x01'),
                               -std::numeric_limits<double>::max()};
    const std::string document = encode(packet);
    EXPECT_LE(document.size(), PacketStore::fileLimit);
    EXPECT_EQ(decode(document), packet);
}

struct ReadCase {
    std::string name;
    std::string document;
    std::string expectedText;  // or "error: <sentence>"
    friend void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }
};

class PendingPacketReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(PendingPacketReadTest, FollowsTheReadingRules) {
    const ReadCase& c = GetParam();
    std::string result;
    try {
        // Only JsonError becomes a result; any other exception fails the test. Just the text is
        // compared, so a row says nothing about the id or time that was decoded.
        result = decode(c.document).text;
    } catch (const JsonError& error) {
        result = std::string("error: ") + error.what();
    }
    EXPECT_EQ(result, c.expectedText);
}

#define ID "\"id\":\"0F1E2D3C-4B5A-4978-8796-A5B4C3D2E1F0\""
const std::string kInvalidJson = "error: The pending shared packet is not a valid JSON document.";

INSTANTIATE_TEST_SUITE_P(
    Cases, PendingPacketReadTest,
    testing::Values(
        ReadCase{"WholeNumberTime", "{" ID R"(,"text":"hi","createdAt":700000000})", "hi"},
        ReadCase{"ExponentTime", "{" ID R"(,"text":"hi","createdAt":-1.5e3})", "hi"},
        ReadCase{"LowerCaseId",
                 R"({"id":"0f1e2d3c-4b5a-4978-8796-a5b4c3d2e1f0","text":"hi","createdAt":1})",
                 "hi"},
        ReadCase{"ExtraMemberIgnored", "{" ID R"(,"text":"hi","createdAt":1,"more":[1,{}]})", "hi"},
        ReadCase{"OtherOrder", R"({"createdAt":1,"text":"hi",)" ID "}", "hi"},
        ReadCase{"SurroundingWhiteSpace",
                 " \n{" ID R"(,"text":"hi","createdAt":1} )"
                 "\n",
                 "hi"},
        ReadCase{"FirstDuplicateWins", "{" ID R"(,"text":"one","text":"two","createdAt":1})",
                 "one"},
        ReadCase{"EscapedNulReads", "{" ID R"(,"text":"a\u0000b","createdAt":1})",
                 std::string("a\0b", 3)},
        ReadCase{"SurrogatePair", "{" ID R"(,"text":"\ud83d\ude00","createdAt":1})", "\U0001F600"},
        ReadCase{"MissingTime", "{" ID R"(,"text":"hi"})",
                 "error: The pending shared packet has no \"createdAt\" number."},
        ReadCase{"NullText", "{" ID R"(,"text":null,"createdAt":1})",
                 "error: The pending shared packet has no \"text\" string."},
        ReadCase{"TimeAsString", "{" ID R"(,"text":"hi","createdAt":"1"})",
                 "error: The pending shared packet has no \"createdAt\" number."},
        ReadCase{"MissingId", R"({"text":"hi","createdAt":1})",
                 "error: The pending shared packet has no \"id\" string."},
        ReadCase{"IdNotUuid",
                 R"({"id":"0F1E2D3C4B5A49788796A5B4C3D2E1F0","text":"hi","createdAt":1})",
                 "error: The pending shared packet's \"id\" is not a UUID."},
        ReadCase{"Empty", "", kInvalidJson}, ReadCase{"OnlySpaces", "   ", kInvalidJson},
        ReadCase{"Array", "[1]", "error: The pending shared packet is not a JSON object."},
        ReadCase{"TrailingData", "{" ID R"(,"text":"hi","createdAt":1}x)", kInvalidJson},
        ReadCase{"TwoDocuments", "{" ID R"(,"text":"hi","createdAt":1}{})", kInvalidJson},
        ReadCase{"LoneHighSurrogate", "{" ID R"(,"text":"\ud800","createdAt":1})", kInvalidJson},
        ReadCase{"LoneLowSurrogate", "{" ID R"(,"text":"\udc00x","createdAt":1})", kInvalidJson},
        ReadCase{"BytesNotUtf8", "{" ID ",\"text\":\"\xff\",\"createdAt\":1}", kInvalidJson},
        ReadCase{"RawControlCharacter", "{" ID ",\"text\":\"a\nb\",\"createdAt\":1}", kInvalidJson},
        ReadCase{"ByteOrderMark", "\xEF\xBB\xBF{" ID R"(,"text":"hi","createdAt":1})",
                 kInvalidJson}),
    [](const auto& testCase) { return testCase.param.name; });

}  // namespace
}  // namespace tarven
