#include "core/email_addresses.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include <unicode/uchar.h>

namespace tarven {

namespace {

constexpr std::size_t maxLocalPart = 64;  // characters
constexpr std::size_t maxDomain = 254;    // bytes
constexpr std::size_t maxLabel = 63;      // bytes

// Classes of ASCII bytes, one bit each: letters, digits, what people put before the '@' (A-Z
// a-z 0-9 . _ % + -) and what a domain label holds (A-Z a-z 0-9 -).
enum : std::uint8_t { letter = 1U, number = 2U, local = 4U, label = 8U };

constexpr std::array<std::uint8_t, 256> classes = [] {
    std::array<std::uint8_t, 256> table{};
    for (unsigned c = 0; c < 128; ++c) {
        const bool isLetter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        const bool isNumber = c >= '0' && c <= '9';
        std::uint8_t bits = 0;
        if (isLetter)
            bits |= letter;
        if (isNumber)
            bits |= number;
        if (isLetter || isNumber || c == '.' || c == '_' || c == '%' || c == '+' || c == '-')
            bits |= local;
        if (isLetter || isNumber || c == '-')
            bits |= label;
        table[c] = bits;
    }
    return table;
}();

constexpr bool isAsciiAlnum(unsigned char c) {
    return (classes[c] & (letter | number)) != 0;
}
constexpr bool isAsciiAlpha(unsigned char c) {
    return (classes[c] & letter) != 0;
}
constexpr bool isLocalAscii(unsigned char c) {
    return (classes[c] & local) != 0;
}
constexpr bool isLabelAscii(unsigned char c) {
    return (classes[c] & label) != 0;
}

// A letter, digit or combining mark of any script: what a name is written with. Punctuation,
// spaces (U+00A0 among them) and symbols end an address.
bool isWordCharacter(UChar32 c) {
    if (u_isalnum(c))
        return true;
    const auto category = static_cast<UCharCategory>(u_charType(c));
    return category == U_NON_SPACING_MARK || category == U_COMBINING_SPACING_MARK;
}

bool isLetter(UChar32 c) {
    return u_isalpha(c) || u_charType(c) == U_NON_SPACING_MARK ||
           u_charType(c) == U_COMBINING_SPACING_MARK;
}

// The code point of the well-formed UTF-8 sequence of `length` bytes at `bytes`, or -1.
UChar32 decode(const unsigned char* bytes, std::size_t length) {
    const unsigned char lead = bytes[0];
    std::uint32_t c = 0;
    std::uint32_t least = 0;
    if (length == 2 && (lead & 0xE0U) == 0xC0U) {
        c = lead & 0x1FU;
        least = 0x80;
    } else if (length == 3 && (lead & 0xF0U) == 0xE0U) {
        c = lead & 0x0FU;
        least = 0x800;
    } else if (length == 4 && (lead & 0xF8U) == 0xF0U) {
        c = lead & 0x07U;
        least = 0x10000;
    } else {
        return -1;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((bytes[i] & 0xC0U) != 0x80U)
            return -1;
        c = (c << 6U) | (bytes[i] & 0x3FU);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return -1;
    return static_cast<UChar32>(c);
}

class Reader {
public:
    explicit Reader(std::string_view text)
        : p_(reinterpret_cast<const unsigned char*>(text.data())), n_(text.size()) {}

    // The length of the non-ASCII character starting at i that is a letter, digit or mark (or
    // with `lettersOnly`, a letter or mark), or 0.
    [[nodiscard]] std::size_t wideAt(std::size_t i, bool lettersOnly = false) const {
        const unsigned char lead = p_[i];
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        if (length == 0 || i + length > n_)
            return 0;
        const UChar32 c = decode(p_ + i, length);
        if (c < 0)
            return 0;
        return (lettersOnly ? isLetter(c) : isWordCharacter(c)) ? length : 0;
    }

    // The length of the non-ASCII letter, digit or mark that ends at `end`, or 0.
    [[nodiscard]] std::size_t wideBefore(std::size_t end) const {
        for (std::size_t length = 2; length <= 4 && length <= end; ++length) {
            const unsigned char lead = p_[end - length];
            if ((lead & 0xC0U) == 0x80U)
                continue;
            return wideAt(end - length) == length ? length : 0;
        }
        return 0;
    }

    // Where the local part before the '@' at `sign` starts, or `sign` when it is too long.
    [[nodiscard]] std::size_t localStart(std::size_t sign) const {
        std::size_t start = sign;
        for (std::size_t characters = 0; start > 0; ++characters) {
            const unsigned char c = p_[start - 1];
            const std::size_t length = isLocalAscii(c) ? 1 : c >= 0x80 ? wideBefore(start) : 0;
            if (length == 0)
                return start;
            if (characters == maxLocalPart)
                return sign;
            start -= length;
        }
        return start;
    }

    // The end of the domain label at i (ASCII letters, digits and '-', or letters, digits and
    // marks of any script), reading at most maxLabel + 1 bytes.
    [[nodiscard]] std::size_t labelEnd(std::size_t i) const {
        const std::size_t start = i;
        while (i < n_ && i - start <= maxLabel) {
            if (isLabelAscii(p_[i])) {
                ++i;
            } else if (const std::size_t length = p_[i] >= 0x80 ? wideAt(i) : 0; length > 0) {
                i += length;
            } else {
                break;
            }
        }
        return i;
    }

    // Whether a top-level domain is letters (in any script), or an encoded one (xn--p1ai).
    [[nodiscard]] bool isTopLevel(std::size_t start, std::size_t end) const {
        if (end - start >= 5 && view(start, start + 4) == "xn--")
            return true;
        std::size_t characters = 0;
        for (std::size_t i = start; i < end; ++characters) {
            if (isAsciiAlpha(p_[i])) {
                ++i;
            } else if (const std::size_t length = p_[i] >= 0x80 ? wideAt(i, true) : 0; length > 0) {
                i += length;
            } else {
                return false;
            }
        }
        return characters >= 2;
    }

    [[nodiscard]] std::string_view view(std::size_t start, std::size_t end) const {
        return {reinterpret_cast<const char*>(p_) + start, end - start};
    }
    [[nodiscard]] unsigned char at(std::size_t i) const { return i < n_ ? p_[i] : 0; }
    [[nodiscard]] std::size_t size() const { return n_; }

private:
    const unsigned char* p_;
    std::size_t n_;
};

}  // namespace

std::optional<TextSpan> emailAddressAround(std::string_view text, std::size_t sign) {
    const Reader r(text);
    std::size_t start = r.localStart(sign);
    while (start < sign && r.at(start) == '.')
        ++start;
    if (start == sign || r.at(sign - 1) == '.')
        return std::nullopt;
    // An address after "//" is the user of a URL, not an e-mail.
    if (start >= 2 && r.at(start - 1) == '/' && r.at(start - 2) == '/')
        return std::nullopt;

    std::size_t i = sign + 1;
    int labels = 0;
    std::size_t lastLabel = i;
    std::size_t end = i;
    while (i < r.size() && i - sign <= maxDomain) {
        const std::size_t label = i;
        i = r.labelEnd(i);
        if (i == label || i - label > maxLabel || r.at(label) == '-' || r.at(i - 1) == '-')
            return std::nullopt;
        ++labels;
        lastLabel = label;
        end = i;
        if (r.at(i) == '.' &&
            (isAsciiAlnum(r.at(i + 1)) || (r.at(i + 1) >= 0x80 && r.wideAt(i + 1) > 0))) {
            ++i;
            continue;
        }
        break;
    }
    if (labels < 2 || end - lastLabel < 2 || !r.isTopLevel(lastLabel, end))
        return std::nullopt;
    // Image names at a pixel density (icon@2x.png) and the user of an SSH remote.
    constexpr std::array<std::string_view, 8> fileTypes{"png", "jpg",  "jpeg", "gif",
                                                        "svg", "webp", "ico",  "bmp"};
    const std::string_view tld = r.view(lastLabel, end);
    if (std::find(fileTypes.begin(), fileTypes.end(), tld) != fileTypes.end())
        return std::nullopt;
    if (r.at(end) == ':' && r.view(start, sign) == "git")
        return std::nullopt;
    return TextSpan{start, end};
}

}  // namespace tarven
