#include "core/unicode_text.h"

#include <cstdint>
#include <memory>

#include <unicode/ucasemap.h>
#include <unicode/utypes.h>

namespace tarven::unicode {
namespace {

constexpr char32_t invalid = 0xFFFFFFFF;

constexpr bool isWhiteSpaceOrNewline(char32_t c) noexcept {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

constexpr bool isContinuation(unsigned char b) noexcept {
    return (b & 0xC0U) == 0x80U;
}

// Decodes the scalar starting at text[i]; sets `length` to its byte count (1 when invalid).
char32_t decodeAt(std::string_view text, std::size_t i, std::size_t& length) noexcept {
    const auto lead = static_cast<unsigned char>(text[i]);
    length = 1;
    if (lead < 0x80U) {
        return lead;
    }
    std::size_t need = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if (lead >= 0xC2U && lead <= 0xDFU) {
        need = 1, value = lead & 0x1FU, minimum = 0x80;
    } else if (lead >= 0xE0U && lead <= 0xEFU) {
        need = 2, value = lead & 0x0FU, minimum = 0x800;
    } else if (lead >= 0xF0U && lead <= 0xF4U) {
        need = 3, value = lead & 0x07U, minimum = 0x10000;
    } else {
        return invalid;
    }
    if (text.size() - i <= need) {
        return invalid;
    }
    for (std::size_t k = 1; k <= need; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if (!isContinuation(b)) {
            return invalid;
        }
        value = (value << 6U) | (b & 0x3FU);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return invalid;
    }
    length = need + 1;
    return value;
}

// Skips whole 64-byte blocks of ASCII white space from `i`; the loop over one block has a
// fixed length and no early exit, so the compiler turns it into vector code.
std::size_t skipAsciiWhiteSpaceBlocks(std::string_view text, std::size_t i) noexcept {
    constexpr std::size_t kBlock = 64;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    while (i + kBlock <= text.size()) {
        unsigned char visible = 0;
        for (std::size_t k = 0; k < kBlock; ++k) {
            const unsigned char b = bytes[i + k];
            visible |= static_cast<unsigned char>((b != 0x20U) &
                                                  (static_cast<unsigned char>(b - 0x09U) > 4U));
        }
        if (visible != 0) {
            break;
        }
        i += kBlock;
    }
    return i;
}

// The start of the last character of text[0, end): its lead byte, or a stray byte of its own.
std::size_t lastCharacterStart(std::string_view text, std::size_t begin, std::size_t end) noexcept {
    std::size_t start = end - 1;
    while (start > begin && end - start < 4 &&
           isContinuation(static_cast<unsigned char>(text[start]))) {
        --start;
    }
    return start;
}

}  // namespace

std::string_view trimmed(std::string_view text) noexcept {
    std::size_t begin = 0;
    while (begin < text.size()) {
        begin = skipAsciiWhiteSpaceBlocks(text, begin);
        if (begin == text.size()) {
            break;
        }
        std::size_t length = 0;
        if (!isWhiteSpaceOrNewline(decodeAt(text, begin, length))) {
            break;
        }
        begin += length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        // Step back to the lead byte of the last character; a stray continuation byte is
        // a character of its own.
        const std::size_t start = lastCharacterStart(text, begin, end);
        std::size_t length = 0;
        const char32_t c = decodeAt(text, start, length);
        if (start + length != end) {
            break;  // malformed tail: visible
        }
        if (!isWhiteSpaceOrNewline(c)) {
            break;
        }
        end = start;
    }
    return text.substr(begin, end - begin);
}

bool isBlank(std::string_view text) noexcept {
    if (text.empty()) {
        return true;
    }
    std::size_t length = 0;
    if (!isWhiteSpaceOrNewline(decodeAt(text, 0, length))) {
        return false;
    }
    const std::size_t last = lastCharacterStart(text, 0, text.size());
    if (!isWhiteSpaceOrNewline(decodeAt(text, last, length)) || last + length != text.size()) {
        return false;
    }
    return trimmed(text).empty();
}

bool isValidUtf8(std::string_view text) noexcept {
    std::size_t i = 0;
    while (i < text.size()) {
        if (static_cast<unsigned char>(text[i]) < 0x80U) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        if (decodeAt(text, i, length) == invalid) {
            return false;
        }
        i += length;
    }
    return true;
}

std::optional<std::string> lowercased(std::string_view text) {
    if (!isValidUtf8(text)) {
        return std::nullopt;
    }
    UErrorCode status = U_ZERO_ERROR;
    // The root locale gives the locale-independent full case mapping.
    const std::unique_ptr<UCaseMap, decltype(&ucasemap_close)> map(
        ucasemap_open("", U_FOLD_CASE_DEFAULT, &status), &ucasemap_close);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    std::string out(text.size() * 3 + 4, '\0');
    const auto run = [&] {
        status = U_ZERO_ERROR;
        return ucasemap_utf8ToLower(map.get(), out.data(), static_cast<int32_t>(out.size()),
                                    text.data(), static_cast<int32_t>(text.size()), &status);
    };
    int32_t length = run();
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.resize(static_cast<std::size_t>(length));
        length = run();
    }
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    out.resize(static_cast<std::size_t>(length));
    return out;
}

}  // namespace tarven::unicode
