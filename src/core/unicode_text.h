#pragma once

#include <optional>
#include <string>
#include <string_view>

// The Unicode rules behind the text rule and the URL check, for callers that must trim or
// validate exactly as those do.
namespace tarven::unicode {

// Removes from both ends every white-space or line-break character (Unicode category Z,
// U+0009..U+000D and U+0085). Bytes that are not UTF-8 count as visible characters.
std::string_view trimmed(std::string_view text) noexcept;

// Whether trimmed(`text`) is empty. Looks at both ends first, so that text with any visible
// character at either end is judged at once, and skips runs of ASCII white space in blocks.
bool isBlank(std::string_view text) noexcept;

// Whether `text` is well-formed UTF-8 (no overlongs, surrogates or values above U+10FFFF).
bool isValidUtf8(std::string_view text) noexcept;

// Full, locale-independent lower-casing of UTF-8 text; nullopt when it is not UTF-8.
std::optional<std::string> lowercased(std::string_view text);

}  // namespace tarven::unicode
