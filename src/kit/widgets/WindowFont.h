#pragma once

#include "kit/widgets/TextScale.h"

#include <QFont>

// The font of the skin, which every window is designed in: DejaVu Sans, the
// free face drawn on Verdana's wide proportions, at 8 points on a desktop of
// the designed text size, larger by textScale on one with larger text. Every
// caption fits its control's designed place in it.
inline QFont windowFont()
{
    QFont font(QStringLiteral("DejaVu Sans"), 8);
    if (textScale() != 1.0)
        font.setPointSizeF(8 * textScale());
    font.setStyleHint(QFont::SansSerif);
    return font;
}
