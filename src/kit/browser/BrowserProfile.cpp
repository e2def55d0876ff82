#include "kit/browser/BrowserProfile.h"

#include <QCoreApplication>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

QWebEngineProfile *browserProfile()
{
    // Owned by the application object so it outlives every page using it.
    static QWebEngineProfile *profile = [] {
        auto *created = new QWebEngineProfile(QStringLiteral("Quorvant"), qApp);
        // A local HTML file opened in the browser must not read other local
        // files (the password key, the forum list) and send them away: a
        // file: page reaches nothing but itself.
        QWebEngineSettings *settings = created->settings();
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        return created;
    }();
    return profile;
}
