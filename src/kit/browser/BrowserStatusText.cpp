/*
 * Turns a page's loading and link-hover signals into calls of one show callback; the latest signal
 * wins, so hovering a link during a load replaces the loading text.
 */
#include "kit/browser/BrowserStatusText.h"

#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>

void followBrowserStatusText(QWebEnginePage *page, QObject *context, std::function<void(const QString &)> show)
{
    QObject::connect(page, &QWebEnginePage::loadingChanged, context, [show](const QWebEngineLoadingInfo &info) {
        // The address being loaded, not the one still shown.
        show(info.status() == QWebEngineLoadingInfo::LoadStartedStatus
                 ? QStringLiteral("Loading ") + info.url().toDisplayString()
                 : QString());
    });
    // Leaving a link reports an empty address, which clears the line.
    QObject::connect(page, &QWebEnginePage::linkHovered, context, show);
}
