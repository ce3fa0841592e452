#include "core/national_ids.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "core/checksums.h"

namespace tarven::national_ids {

namespace {

constexpr bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
constexpr bool isUpper(char c) {
    return c >= 'A' && c <= 'Z';
}

bool allDigits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), isDigit);
}

// The value of the decimal digits s[from, from + count).
unsigned value(std::string_view s, std::size_t from, std::size_t count) {
    unsigned v = 0;
    for (std::size_t i = from; i < from + count; ++i)
        v = v * 10 + static_cast<unsigned>(s[i] - '0');
    return v;
}

bool oneDigitRepeated(std::string_view digits) {
    return std::all_of(digits.begin(), digits.end(),
                       [&digits](char c) { return c == digits.front(); });
}

constexpr std::array<SchemeText, 10> schemes{{
    {"us-ssn", "Looks like a US social security number"},
    {"uk-nino", "Looks like a UK National Insurance number"},
    {"ca-sin", "Looks like a Canadian social insurance number"},
    {"fr-nir", "Looks like a French social security number (NIR)"},
    {"es-dni", "Looks like a Spanish identity number (DNI or NIE)"},
    {"it-codice-fiscale", "Looks like an Italian tax code (codice fiscale)"},
    {"in-aadhaar", "Looks like an Indian Aadhaar number"},
    {"br-cpf", "Looks like a Brazilian taxpayer number (CPF)"},
    {"nl-bsn", "Looks like a Dutch citizen service number (BSN)"},
    {"de-steuer-id", "Looks like a German tax ID (Steuer-ID)"},
}};

}  // namespace

SchemeText schemeText(Scheme scheme) {
    return schemes[static_cast<std::size_t>(scheme)];
}

const SchemeText* findScheme(std::string_view id) {
    for (const SchemeText& scheme : schemes) {
        if (scheme.id == id)
            return &scheme;
    }
    return nullptr;
}

bool usSocialSecurityNumber(std::string_view digits) {
    if (digits.size() != 9 || !allDigits(digits))
        return false;
    const unsigned area = value(digits, 0, 3);
    const unsigned group = value(digits, 3, 2);
    const unsigned serial = value(digits, 5, 4);
    return area != 0 && area != 666 && area < 900 && group != 0 && serial != 0;
}

bool ukNationalInsuranceNumber(std::string_view chars) {
    if (chars.size() != 9 || !isUpper(chars[0]) || !isUpper(chars[1]) ||
        !allDigits(chars.substr(2, 6)) || chars[8] < 'A' || chars[8] > 'D') {
        return false;
    }
    constexpr std::string_view neverFirst = "DFIQUV";
    constexpr std::string_view neverSecond = "DFIOQUV";
    if (neverFirst.find(chars[0]) != std::string_view::npos ||
        neverSecond.find(chars[1]) != std::string_view::npos) {
        return false;
    }
    const std::string_view prefix = chars.substr(0, 2);
    constexpr std::array<std::string_view, 7> unallocated{"BG", "GB", "KN", "NK", "NT", "TN", "ZZ"};
    return std::find(unallocated.begin(), unallocated.end(), prefix) == unallocated.end();
}

bool canadianSocialInsuranceNumber(std::string_view digits) {
    return digits.size() == 9 && allDigits(digits) && !oneDigitRepeated(digits) &&
           checksums::luhnValid(digits);
}

bool frenchNir(std::string_view chars) {
    constexpr std::string_view sexes = "123478";
    if (chars.size() != 15 || sexes.find(chars[0]) == std::string_view::npos)
        return false;
    // Corsica's departments 2A and 2B count as 19 and 18 in the key.
    const std::string_view department = chars.substr(5, 2);
    const bool corsica = department == "2A" || department == "2B";
    unsigned long long number = 0;
    for (std::size_t i = 0; i < 15; ++i) {
        auto digit = static_cast<unsigned>(chars[i] - '0');
        if (corsica && i == 5)
            digit = 1;
        else if (corsica && i == 6)
            digit = chars[6] == 'A' ? 9 : 8;
        else if (digit > 9)
            return false;
        if (i < 13)
            number = number * 10 + digit;
    }
    // A month 20 or over stands for one unknown at registration; 13 to 19 are never used.
    const unsigned month = value(chars, 3, 2);
    if (month == 0 || (month > 12 && month < 20) || department == "00")
        return false;
    return value(chars, 13, 2) == 97 - number % 97;
}

bool spanishDniOrNie(std::string_view chars) {
    constexpr std::string_view letters = "TRWAGMYFPDXBNJZSQVHLCKE";
    if (chars.size() != 9 || !isUpper(chars[8]))
        return false;
    unsigned number = 0;
    if (chars[0] == 'X' || chars[0] == 'Y' || chars[0] == 'Z') {
        if (!allDigits(chars.substr(1, 7)))
            return false;
        number = static_cast<unsigned>(chars[0] - 'X') * 10000000 + value(chars, 1, 7);
    } else {
        if (!allDigits(chars.substr(0, 8)))
            return false;
        number = value(chars, 0, 8);
    }
    return chars[8] == letters[number % 23];
}

bool italianFiscalCode(std::string_view chars) {
    if (chars.size() != 16)
        return false;
    // Places that hold a digit, or in a code told apart from a homonym's, a letter standing
    // for one.
    constexpr std::string_view digitLetters = "LMNPQRSTUV";
    const auto digitAt = [chars, digitLetters](std::size_t i) -> int {
        if (isDigit(chars[i]))
            return chars[i] - '0';
        const std::size_t letter = digitLetters.find(chars[i]);
        return letter == std::string_view::npos ? -1 : static_cast<int>(letter);
    };
    for (std::size_t i = 0; i < 6; ++i) {
        if (!isUpper(chars[i]))
            return false;
    }
    constexpr std::string_view months = "ABCDEHLMPRST";
    if (months.find(chars[8]) == std::string_view::npos || !isUpper(chars[11]) ||
        !isUpper(chars[15])) {
        return false;
    }
    for (const std::size_t i : {6, 7, 9, 10, 12, 13, 14}) {
        if (digitAt(i) < 0)
            return false;
    }
    // Women's days count from 41.
    const int day = digitAt(9) * 10 + digitAt(10);
    if (day == 0 || (day > 31 && day < 41) || day > 71)
        return false;
    // Characters in odd places (from 1) weigh by this table, those in even places by their
    // value; the check letter is the sum mod 26.
    constexpr std::array<unsigned, 26> oddWeights{1,  0,  5, 7, 9, 13, 15, 17, 19, 21, 2,  4,  18,
                                                  20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23};
    unsigned sum = 0;
    for (std::size_t i = 0; i < 15; ++i) {
        const char c = chars[i];
        const auto index = static_cast<std::size_t>(isDigit(c) ? c - '0' : c - 'A');
        sum += i % 2 == 0 ? oddWeights[index] : static_cast<unsigned>(index);
    }
    return chars[15] == static_cast<char>('A' + sum % 26);
}

bool aadhaarNumber(std::string_view digits) {
    return digits.size() == 12 && allDigits(digits) && digits[0] >= '2' &&
           checksums::verhoeffValid(digits);
}

bool brazilianCpf(std::string_view digits) {
    if (digits.size() != 11 || !allDigits(digits) || oneDigitRepeated(digits))
        return false;
    const auto check = [digits](std::size_t count) {
        unsigned sum = 0;
        for (std::size_t i = 0; i < count; ++i)
            sum += static_cast<unsigned>(digits[i] - '0') * static_cast<unsigned>(count + 1 - i);
        return sum * 10 % 11 % 10;
    };
    return check(9) == static_cast<unsigned>(digits[9] - '0') &&
           check(10) == static_cast<unsigned>(digits[10] - '0');
}

bool dutchBsn(std::string_view digits) {
    if (digits.size() != 9 || !allDigits(digits) || oneDigitRepeated(digits))
        return false;
    int sum = 0;
    for (std::size_t i = 0; i < 8; ++i)
        sum += (digits[i] - '0') * static_cast<int>(9 - i);
    sum -= digits[8] - '0';
    return sum % 11 == 0;
}

bool germanTaxId(std::string_view digits) {
    if (digits.size() != 11 || !allDigits(digits) || digits[0] == '0')
        return false;
    std::array<int, 10> counts{};
    for (const char c : digits.substr(0, 10))
        ++counts[static_cast<std::size_t>(c - '0')];
    int repeated = -1;
    for (int d = 0; d < 10; ++d) {
        const int count = counts[static_cast<std::size_t>(d)];
        if (count > 3 || (count > 1 && repeated >= 0))
            return false;
        if (count > 1)
            repeated = d;
    }
    if (repeated < 0)
        return false;
    if (counts[static_cast<std::size_t>(repeated)] == 3) {
        const char c = static_cast<char>('0' + repeated);
        for (std::size_t i = 0; i + 2 < 10; ++i) {
            if (digits[i] == c && digits[i + 1] == c && digits[i + 2] == c)
                return false;
        }
    }
    return checksums::mod11And10Valid(digits);
}

}  // namespace tarven::national_ids
