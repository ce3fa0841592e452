// The checksums behind the detector's card, IBAN and token checks, on published vectors: a
// wrong doubling position or digit order would only show there as a finding missed or made up.
#include "core/checksums.h"

#include <cstdint>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace tarven::checksums {
namespace {

struct Crc32Case {
    std::string_view name;
    std::string_view bytes;
    std::uint32_t crc;
};

TEST(ChecksumsTest, Crc32GivesTheCheckValuesOfZlib) {
    for (const Crc32Case& c : {
             Crc32Case{"nothing", "", 0x00000000U},
             Crc32Case{"one letter", "a", 0xE8B7BE43U},
             Crc32Case{"the check string", "123456789", 0xCBF43926U},
             Crc32Case{"a pangram", "The quick brown fox jumps over the lazy dog", 0x414FA339U},
             Crc32Case{"bytes above 0x7F", "\xff\x80", 0x3F456CADU},
         }) {
        EXPECT_EQ(crc32(c.bytes), c.crc) << c.name;
    }
}

struct Base62Case {
    std::string_view name;
    std::string_view encoded;
    std::uint32_t value;
    bool matches;
};

TEST(ChecksumsTest, Base62ReadsBothDigitOrdersZeroPadded) {
    for (const Base62Case& c : {
             Base62Case{"zero", "000000", 0, true},
             Base62Case{"ten, upper case first", "00000A", 10, true},
             Base62Case{"ten, lower case first", "00000a", 10, true},
             Base62Case{"the last digit, upper case first", "00000z", 61, true},
             Base62Case{"the last digit, lower case first", "00000Z", 61, true},
             Base62Case{"the largest value, upper case first", "4gfFC3", 0xFFFFFFFFU, true},
             Base62Case{"the largest value, lower case first", "4GFfc3", 0xFFFFFFFFU, true},
             Base62Case{"the check string's CRC", "3jZRME", 0xCBF43926U, true},
             Base62Case{"the orders mixed in one string", "3jzrME", 0xCBF43926U, false},
             Base62Case{"one digit off", "3jZRMF", 0xCBF43926U, false},
             Base62Case{"past 32 bits", "zzzzzz", 0xFFFFFFFFU, false},
             Base62Case{"not a digit", "3jZR-E", 0xCBF43926U, false},
         }) {
        EXPECT_EQ(isBase62Of(c.encoded, c.value), c.matches) << c.name;
    }
}

struct DigitsCase {
    std::string_view name;
    std::string_view digits;
    bool valid;
};

TEST(ChecksumsTest, LuhnDoublesEverySecondDigitFromTheRight) {
    for (const DigitsCase& c : {
             DigitsCase{"the textbook number", "79927398713", true},
             DigitsCase{"its check digit changed", "79927398710", false},
             DigitsCase{"the second from the right doubled", "18", true},
             DigitsCase{"the last doubled instead", "81", false},
             DigitsCase{"one zero", "0", true},
             DigitsCase{"sixteen digits", "4539578763621486", true},
             DigitsCase{"sixteen digits, one off", "4539578763621487", false},
             DigitsCase{"fifteen digits", "378282246310005", true},
             DigitsCase{"two digits swapped", "378282246310050", false},
             DigitsCase{"nothing", "", false},
             DigitsCase{"a letter", "7992739871a", false},
             DigitsCase{"a space", "7992 7398713", false},
         }) {
        EXPECT_EQ(luhnValid(c.digits), c.valid) << c.name;
    }
}

TEST(ChecksumsTest, IbanMod97MovesTheCountryAndCheckToTheEnd) {
    for (const DigitsCase& c : {
             DigitsCase{"British, published example", "GB82WEST12345698765432", true},
             DigitsCase{"the last digit off", "GB82WEST12345698765431", false},
             DigitsCase{"the check digits off", "GB28WEST12345698765432", false},
             DigitsCase{"German", "DE89370400440532013000", true},
             DigitsCase{"French, a letter in the account", "FR1420041010050500013M02606", true},
             DigitsCase{"Norwegian, the shortest", "NO9386011117947", true},
             DigitsCase{"lower case", "gb82west12345698765432", false},
             DigitsCase{"grouped with spaces", "GB82 WEST 1234 5698 7654 32", false},
             DigitsCase{"too short to hold a check", "GB82", false},
         }) {
        EXPECT_EQ(ibanValid(c.digits), c.valid) << c.name;
    }
}

TEST(ChecksumsTest, VerhoeffFindsEverySingleDigitError) {
    // 2363 is the scheme's textbook example.
    EXPECT_TRUE(verhoeffValid("2363"));
    for (char c = '0'; c <= '9'; ++c) {
        if (c != '3') {
            EXPECT_FALSE(verhoeffValid(std::string("236") + c)) << c;
        }
    }
    EXPECT_FALSE(verhoeffValid("3263"));  // two digits swapped
    EXPECT_FALSE(verhoeffValid(""));
    EXPECT_FALSE(verhoeffValid("23a3"));
}

TEST(ChecksumsTest, Mod11And10ChecksTheLastDigit) {
    // A German tax ID, whose check digit is computed this way.
    EXPECT_TRUE(mod11And10Valid("47036892816"));
    EXPECT_FALSE(mod11And10Valid("47036892817"));
    EXPECT_FALSE(mod11And10Valid("4"));
    EXPECT_FALSE(mod11And10Valid("4703689281x"));
}

}  // namespace
}  // namespace tarven::checksums
