#pragma once

#include <QRect>

// The window designs are measured in twips (1440 to the inch): 15 twips are
// one pixel at 96 dpi. Qt scales pixels for high-dpi screens itself.
inline constexpr int twipsPerPixel = 15;

constexpr int twipsToPixels(int twips)
{
    // Round to nearest, symmetric for negative values.
    return twips >= 0 ? (twips + twipsPerPixel / 2) / twipsPerPixel
                      : -((-twips + twipsPerPixel / 2) / twipsPerPixel);
}

// The fewest pixels that cover at least the given (non-negative) twips: a
// minimum size rounded to the nearest pixel can fall a few twips short of it.
constexpr int twipsToPixelsRoundedUp(int twips)
{
    return (twips + twipsPerPixel - 1) / twipsPerPixel;
}

constexpr int pixelsToTwips(int pixels)
{
    return pixels * twipsPerPixel;
}

constexpr QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}
