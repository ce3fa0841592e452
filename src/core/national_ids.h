#pragma once

#include <cstdint>
#include <string_view>

// The format and check of each national identity number the detector knows. Each function takes
// the number's characters as written, without the spaces, dots or hyphens that group them, and
// says whether they are such a number: the right length, alphabet and structure, and a valid
// check where the scheme has one.
namespace tarven::national_ids {

// The schemes, in the order of schemeText.
enum class Scheme : std::uint8_t {
    usSsn,
    ukNino,
    caSin,
    frNir,
    esDniNie,
    itFiscalCode,
    inAadhaar,
    brCpf,
    nlBsn,
    deTaxId,
};

struct SchemeText {
    std::string_view id;     // stable identifier, e.g. "us-ssn"
    std::string_view words;  // what the user reads, e.g. "Looks like a US social security number"
};

// The identifier and the words of a scheme.
[[nodiscard]] SchemeText schemeText(Scheme scheme);

// The scheme of identifier `id`, or nullptr.
[[nodiscard]] const SchemeText* findScheme(std::string_view id);

// US social security number, nine digits: area not 000, 666 or 900-999, group not 00, serial
// not 0000.
[[nodiscard]] bool usSocialSecurityNumber(std::string_view digits);

// UK National Insurance number: two letters HMRC allocates, six digits, a suffix A to D.
[[nodiscard]] bool ukNationalInsuranceNumber(std::string_view chars);

// Canadian social insurance number: nine digits passing the Luhn check.
[[nodiscard]] bool canadianSocialInsuranceNumber(std::string_view digits);

// French NIR: sex, year, month, department (2A and 2B for Corsica), commune, order, and the
// mod-97 key; fifteen characters.
[[nodiscard]] bool frenchNir(std::string_view chars);

// Spanish DNI (eight digits) or NIE (X, Y or Z and seven digits), then the control letter.
[[nodiscard]] bool spanishDniOrNie(std::string_view chars);

// Italian codice fiscale: sixteen characters of name, birth date and place (digits possibly
// replaced by letters to tell homonyms apart), then the check letter.
[[nodiscard]] bool italianFiscalCode(std::string_view chars);

// Indian Aadhaar number: twelve digits, the first 2 to 9, the last a Verhoeff check digit.
[[nodiscard]] bool aadhaarNumber(std::string_view digits);

// Brazilian CPF: eleven digits, the last two its check digits, not one digit repeated.
[[nodiscard]] bool brazilianCpf(std::string_view digits);

// Dutch BSN: nine digits passing the eleven-test.
[[nodiscard]] bool dutchBsn(std::string_view digits);

// German tax identification number: eleven digits, the first not 0, one digit of the first ten
// twice or three times (never three in a row) and the rest at most once, then the ISO 7064
// MOD 11,10 check digit.
[[nodiscard]] bool germanTaxId(std::string_view digits);

}  // namespace tarven::national_ids
