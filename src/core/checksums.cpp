#include "core/checksums.h"

#include <array>
#include <cstddef>

namespace tarven::checksums {

namespace {

constexpr std::array<std::uint32_t, 256> crcTable = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit) {
            c = (c & 1U) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
        }
        table[i] = c;
    }
    return table;
}();

// The value of a base-62 digit, or -1; `upperFirst` picks the digit order.
int base62Digit(char c, bool upperFirst) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return (upperFirst ? 10 : 36) + (c - 'A');
    if (c >= 'a' && c <= 'z')
        return (upperFirst ? 36 : 10) + (c - 'a');
    return -1;
}

bool decodesTo(std::string_view encoded, std::uint32_t value, bool upperFirst) {
    std::uint64_t decoded = 0;
    for (const char c : encoded) {
        const int digit = base62Digit(c, upperFirst);
        if (digit < 0)
            return false;
        decoded = decoded * 62 + static_cast<std::uint64_t>(digit);
        if (decoded > 0xFFFFFFFFULL)
            return false;
    }
    return decoded == value;
}

}  // namespace

std::uint32_t crc32(std::string_view bytes) {
    std::uint32_t crc = 0xFFFFFFFFU;
    for (const char c : bytes) {
        crc = crcTable[(crc ^ static_cast<unsigned char>(c)) & 0xFFU] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFU;
}

bool isBase62Of(std::string_view encoded, std::uint32_t value) {
    return decodesTo(encoded, value, true) || decodesTo(encoded, value, false);
}

bool luhnValid(std::string_view digits) {
    // Digits in odd places from the right count as they are, the others doubled, digits summed;
    // taken in pairs from the right so that no step waits on a branch.
    constexpr std::array<unsigned, 10> doubled{0, 2, 4, 6, 8, 1, 3, 5, 7, 9};
    if (digits.empty())
        return false;
    unsigned sum = 0;
    unsigned bad = 0;
    std::size_t i = digits.size();
    for (; i >= 2; i -= 2) {
        const auto asIs = static_cast<unsigned>(digits[i - 1] - '0');
        const auto twice = static_cast<unsigned>(digits[i - 2] - '0');
        bad |= static_cast<unsigned>(asIs > 9) | static_cast<unsigned>(twice > 9);
        sum += asIs + doubled[twice % 10];
    }
    if (i == 1) {
        const auto asIs = static_cast<unsigned>(digits[0] - '0');
        bad |= static_cast<unsigned>(asIs > 9);
        sum += asIs;
    }
    return bad == 0 && sum % 10 == 0;
}

bool ibanValid(std::string_view iban) {
    if (iban.size() < 5)
        return false;
    unsigned remainder = 0;
    const auto feed = [&remainder](char c) {
        if (c >= '0' && c <= '9') {
            remainder = (remainder * 10 + static_cast<unsigned>(c - '0')) % 97;
            return true;
        }
        if (c >= 'A' && c <= 'Z') {
            remainder = (remainder * 100 + static_cast<unsigned>(c - 'A') + 10) % 97;
            return true;
        }
        return false;
    };
    // The country code and check digits count after the account number.
    for (const char c : iban.substr(4)) {
        if (!feed(c))
            return false;
    }
    for (const char c : iban.substr(0, 4)) {
        if (!feed(c))
            return false;
    }
    return remainder == 1;
}

bool verhoeffValid(std::string_view digits) {
    // The dihedral group D5: its multiplication table, and the permutation applied at each
    // place from the right.
    constexpr std::array<std::array<std::uint8_t, 10>, 10> multiply{{
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
        {1, 2, 3, 4, 0, 6, 7, 8, 9, 5},
        {2, 3, 4, 0, 1, 7, 8, 9, 5, 6},
        {3, 4, 0, 1, 2, 8, 9, 5, 6, 7},
        {4, 0, 1, 2, 3, 9, 5, 6, 7, 8},
        {5, 9, 8, 7, 6, 0, 4, 3, 2, 1},
        {6, 5, 9, 8, 7, 1, 0, 4, 3, 2},
        {7, 6, 5, 9, 8, 2, 1, 0, 4, 3},
        {8, 7, 6, 5, 9, 3, 2, 1, 0, 4},
        {9, 8, 7, 6, 5, 4, 3, 2, 1, 0},
    }};
    constexpr std::array<std::array<std::uint8_t, 10>, 8> permute{{
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
        {1, 5, 7, 6, 2, 8, 3, 0, 9, 4},
        {5, 8, 0, 3, 7, 9, 6, 1, 4, 2},
        {8, 9, 1, 6, 0, 4, 3, 5, 2, 7},
        {9, 4, 5, 3, 1, 2, 6, 8, 7, 0},
        {4, 2, 8, 6, 5, 7, 3, 9, 0, 1},
        {2, 7, 9, 3, 8, 0, 6, 4, 1, 5},
        {7, 0, 4, 6, 9, 1, 3, 2, 5, 8},
    }};
    if (digits.empty())
        return false;
    unsigned check = 0;
    for (std::size_t place = 0; place < digits.size(); ++place) {
        const auto d = static_cast<unsigned>(digits[digits.size() - 1 - place] - '0');
        if (d > 9)
            return false;
        check = multiply[check][permute[place % 8][d]];
    }
    return check == 0;
}

bool mod11And10Valid(std::string_view digits) {
    if (digits.size() < 2)
        return false;
    unsigned product = 10;
    for (const char c : digits.substr(0, digits.size() - 1)) {
        const auto d = static_cast<unsigned>(c - '0');
        if (d > 9)
            return false;
        unsigned sum = (d + product) % 10;
        if (sum == 0)
            sum = 10;
        product = sum * 2 % 11;
    }
    const unsigned check = (11 - product) % 10;
    return static_cast<unsigned>(digits.back() - '0') == check;
}

}  // namespace tarven::checksums
