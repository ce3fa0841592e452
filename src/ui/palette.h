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

}  // namespace tarven::palette
