#pragma once

// The design's colours, as sRGB components from 0 to 1: the one place they are written down.
// Plain constants, so a view model can name them without the toolkit.
namespace tarven::palette {

struct Rgb {
    double red;
    double green;
    double blue;
};

// Fills every window's background and the share sheet's view.
inline constexpr Rgb paper{0.957, 0.949, 0.929};
// Tints the main action button.
inline constexpr Rgb lime{0.769, 0.957, 0.11};
// Underline a finding of high confidence (solid) and a possible one (dotted); each stands out
// at 4.5:1 and more from the paper and from the editor's white.
inline constexpr Rgb findingHigh{194 / 255.0, 65 / 255.0, 12 / 255.0};
inline constexpr Rgb findingPossible{126 / 255.0, 34 / 255.0, 206 / 255.0};

}  // namespace tarven::palette
