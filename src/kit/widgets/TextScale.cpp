#include "kit/widgets/TextScale.h"

#include <QFont>

#include <algorithm>

namespace {

// The desktop text size the designs are made for, and the factor's bounds.
constexpr double designedDesktopPoints = 9.0;
constexpr double smallestScale = 1.0;
constexpr double largestScale = 2.0;

double &currentScale()
{
    static double scale = 1.0;
    return scale;
}

} // namespace

double textScale()
{
    return currentScale();
}

double textScaleFor(const QFont &desktopFont)
{
    double points = desktopFont.pointSizeF();
    if (points <= 0 && desktopFont.pixelSize() > 0)
        points = desktopFont.pixelSize() * 72.0 / 96.0;
    if (points <= 0)
        return smallestScale;
    return std::clamp(points / designedDesktopPoints, smallestScale, largestScale);
}

void followDesktopTextSize(const QFont &desktopFont)
{
    currentScale() = textScaleFor(desktopFont);
}
