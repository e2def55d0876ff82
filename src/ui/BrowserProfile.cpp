#include "ui/BrowserProfile.h"

#include <QCoreApplication>
#include <QWebEngineProfile>

QWebEngineProfile *browserProfile()
{
    // Owned by the application object so it outlives every page using it.
    static QWebEngineProfile *profile = new QWebEngineProfile(QStringLiteral("Quorvant"), qApp);
    return profile;
}
