#pragma once

#include <QString>

class QWidget;

// A top-level window's size, position and maximised state, kept in the
// settings file (settingsSection, under the key given) from one run to the
// next. Restoring puts the window on a screen it fits: a place saved on a
// screen that is gone, or larger than the screens now, is brought inside the
// available area.

// True when a placement was stored and applied; otherwise the window keeps
// its designed size and place.
bool restoreWindowPlacement(QWidget *window, const QString &key);
void saveWindowPlacement(const QWidget *window, const QString &key);

// The keys of the program's windows.
namespace WindowPlacementKeys {
inline const QString mainWindow = QStringLiteral("mainWindowPlacement");
inline const QString browser = QStringLiteral("browserPlacement");
inline const QString help = QStringLiteral("helpPlacement");
}
