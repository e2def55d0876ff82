#pragma once

#include "kit/widgets/TextScale.h"

#include <QRect>

#include <cmath>

// The window designs are measured in twips (1440 to the inch): 15 twips are
// one pixel at 96 dpi, at the designed text size. A desktop with larger text
// gives fewer twips to the pixel (textScale); Qt scales pixels for high-dpi
// screens itself.
inline constexpr int twipsPerPixel = 15;

// Twips of a document (the help text), whose sizes are its own: always 15 to
// the pixel, rounded to nearest, symmetric for negative values.
constexpr int documentTwipsToPixels(int twips)
{
    return twips >= 0 ? (twips + twipsPerPixel / 2) / twipsPerPixel
                      : -((-twips + twipsPerPixel / 2) / twipsPerPixel);
}

inline int twipsToPixels(int twips)
{
    // Round to nearest, symmetric for negative values. At the designed size
    // no twips value lies halfway between two pixels.
    return static_cast<int>(std::lround(twips * textScale() / twipsPerPixel));
}

// The fewest pixels that cover at least the given (non-negative) twips: a
// minimum size rounded to the nearest pixel can fall a few twips short of it.
inline int twipsToPixelsRoundedUp(int twips)
{
    // A whole number of pixels computed inexactly must not become one more.
    return static_cast<int>(std::ceil(twips * textScale() / twipsPerPixel - 1e-9));
}

inline int pixelsToTwips(int pixels)
{
    return static_cast<int>(std::lround(pixels * twipsPerPixel / textScale()));
}

inline QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}
