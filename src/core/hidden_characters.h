#pragma once

// Which characters a review shows as marks: those that show nothing of their own, or show as
// something they are not.
namespace tarven::hidden_characters {

// Whether `c`, standing right after `previous` (U+0000 at the start of a text), is shown as a
// mark: control and format characters, every default-ignorable code point (assigned or not),
// line and paragraph separators, U+FFFC, U+2800 and the noncharacters a document breaks at.
// A variation selector right after a character that takes it (U+FE0E or U+FE0F after an emoji,
// U+E0100..U+E01EF after a unified ideograph) is shown as itself; tab, line feed and spaces
// are never marks.
[[nodiscard]] bool isHidden(char32_t c, char32_t previous) noexcept;

// Whether isHidden(`c`, previous) depends on `previous`: an edit just before such a character
// may change how it is shown.
[[nodiscard]] bool dependsOnPrevious(char32_t c) noexcept;

}  // namespace tarven::hidden_characters
