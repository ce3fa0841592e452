#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "core/national_ids.h"

// Where national identity numbers stand in a text, as people write them.
namespace tarven::national_ids {

struct IdMatch {
    std::size_t start = 0;  // byte offset
    std::size_t end = 0;    // byte offset, exclusive
    Scheme scheme = Scheme::usSsn;

    friend bool operator==(const IdMatch&, const IdMatch&) = default;
};

// The number whose first digit is `d`, a digit that follows no digit, in one of its usual
// groupings: digits first (123-45-6789, 1 85 05 78 006 084 36, 111.444.777-35, 12345678Z), or
// letters then digits (AB 12 34 56 C, X1234567L, RSSMRA85T10A562S). Reads a bounded number
// of bytes.
[[nodiscard]] std::optional<IdMatch> numberAt(std::string_view text, std::size_t d);

// The number of digits [d, end) (nine, eleven or twelve of them, no digit on either side) when
// a word that names its scheme (BSN, burgerservicenummer, Steuer-ID, Steuerliche
// Identifikationsnummer, IdNr, CPF, Aadhaar; in any case) ends within 40 characters before it
// and the digits pass the scheme's check. Reads a bounded number of bytes.
[[nodiscard]] std::optional<IdMatch> namedNumberAt(std::string_view text, std::size_t d,
                                                   std::size_t end);

}  // namespace tarven::national_ids
