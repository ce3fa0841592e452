#pragma once

#include <cstdint>
#include <string_view>

namespace tarven::checksums {

// CRC-32 as in zlib and PNG (reflected, polynomial 0xEDB88320).
[[nodiscard]] std::uint32_t crc32(std::string_view bytes);

// Whether `encoded` is `value` in base 62, zero-padded to its width, in either of the two digit
// orders in use: 0-9A-Za-z or 0-9a-zA-Z.
[[nodiscard]] bool isBase62Of(std::string_view encoded, std::uint32_t value);

// Whether a string of ASCII digits passes the Luhn check.
[[nodiscard]] bool luhnValid(std::string_view digits);

// Whether an IBAN of upper-case letters and digits, without spaces, passes its mod-97 check.
[[nodiscard]] bool ibanValid(std::string_view iban);

// Whether a string of ASCII digits ends in its Verhoeff check digit.
[[nodiscard]] bool verhoeffValid(std::string_view digits);

// Whether a string of ASCII digits ends in its ISO 7064 MOD 11,10 check digit.
[[nodiscard]] bool mod11And10Valid(std::string_view digits);

}  // namespace tarven::checksums
