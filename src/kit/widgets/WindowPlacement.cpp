#include "kit/widgets/WindowPlacement.h"

#include "app/SettingsKeys.h"
#include "app/SettingsStore.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

bool restoreWindowPlacement(QWidget *window, const QString &key)
{
    const QString stored = readSetting(SettingsKeys::settingsSection, key, QString());
    if (stored.isEmpty())
        return false;
    // Qt's own record: it holds the normal place, the maximised state and
    // the screen, and moves a place that no screen shows back onto one.
    if (!window->restoreGeometry(QByteArray::fromBase64(stored.toLatin1())))
        return false;
    // A window larger than every screen now (saved on a bigger one) is made
    // to fit the screen it is on.
    if (const QScreen *screen = window->screen()) {
        const QRect room = screen->availableGeometry();
        if (window->width() > room.width() || window->height() > room.height())
            window->resize(qMin(window->width(), room.width()), qMin(window->height(), room.height()));
    }
    return true;
}

void saveWindowPlacement(const QWidget *window, const QString &key)
{
    writeSetting(SettingsKeys::settingsSection, key, QString::fromLatin1(window->saveGeometry().toBase64()));
}
