#pragma once

#include <QFont>

// The font of the skin, which every window is designed in: DejaVu Sans, the
// free face drawn on Verdana's wide proportions, at 8 points. Every caption
// fits its control's designed place in it.
inline QFont windowFont()
{
    QFont font(QStringLiteral("DejaVu Sans"), 8);
    font.setStyleHint(QFont::SansSerif);
    return font;
}
