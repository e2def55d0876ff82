#pragma once

#include <QFont>

// The font every window is designed in: Verdana where the machine has it,
// otherwise the closest sans-serif font.
inline QFont windowFont()
{
    QFont font(QStringLiteral("Verdana"), 8);
    font.setStyleHint(QFont::SansSerif);
    return font;
}
