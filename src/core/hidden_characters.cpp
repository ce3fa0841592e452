#include "core/hidden_characters.h"

#include <unicode/uchar.h>

namespace tarven::hidden_characters {
namespace {

constexpr bool isEmojiSelector(char32_t c) noexcept {
    return c == 0xFE0E || c == 0xFE0F;
}

constexpr bool isIdeographicSelector(char32_t c) noexcept {
    return c >= 0xE0100 && c <= 0xE01EF;
}

}  // namespace

bool isHidden(char32_t c, char32_t previous) noexcept {
    if (c < 0x80) {
        return (c < 0x20 && c != U'\t' && c != U'\n') || c == 0x7F;
    }
    // Only a character that takes a selector shows it; a second selector in a run, or one
    // after any other character, changes nothing on screen and can carry data unseen.
    if (isEmojiSelector(c)) {
        return !u_hasBinaryProperty(UChar32(previous), UCHAR_EMOJI);
    }
    if (isIdeographicSelector(c)) {
        return !u_hasBinaryProperty(UChar32(previous), UCHAR_UNIFIED_IDEOGRAPH);
    }
    // Shown as what they are not: a line or paragraph break, a frame's edge, an object, a blank
    // cell of braille.
    if (c == 0x2028 || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1 || c == 0xFFFC || c == 0x2800) {
        return true;
    }
    const auto type = UCharCategory(u_charType(UChar32(c)));
    if (type == U_SPACE_SEPARATOR) {
        return false;
    }
    return type == U_FORMAT_CHAR || type == U_CONTROL_CHAR ||
           u_hasBinaryProperty(UChar32(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

bool dependsOnPrevious(char32_t c) noexcept {
    return isEmojiSelector(c) || isIdeographicSelector(c);
}

}  // namespace tarven::hidden_characters
