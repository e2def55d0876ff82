#pragma once

// Page loads a test starts and waits for, without taking another load's end
// for its own, and waits for a condition of the page; all in a real event
// loop (see WaitUntil.h). A page can already show what a test waited for (a
// text, an element) while its load still runs, and a forum's page may begin
// another by itself (a redirect page). A navigation started then first sees
// that older load end, finished or stopped by the new one. So a load here
// waits for the page before it to settle, then for the end of the load that
// it started.

#include "PageScript.h"
#include "WaitUntil.h"

#include <QDebug>
#include <QDeadlineTimer>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <functional>
#include <memory>
#include <optional>

// Waits until the script's answer is true (the script may throw while the
// page is still being built: that counts as false).
inline bool waitForPageCondition(QWebEngineView *view, const QString &condition, int timeoutMs)
{
    const QString script =
        QStringLiteral("(function () { try { return !!(%1); } catch (e) { return false; } })()").arg(condition);
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const int left = int(qMax<qint64>(0, deadline.remainingTime()));
        if (evaluateInPage(view, script, qMax(left, 1)).toBool())
            return true;
        if (deadline.hasExpired())
            return false;
        // A short rest in the event loop before asking again.
        waitUntil([] { return false; }, int(qMin<qint64>(50, deadline.remainingTime())));
    }
}

// Waits until the page shown has ended loading.
inline bool waitUntilPageSettled(QWebEngineView *view, int timeoutMs)
{
    return waitUntil([view] { return !view->page()->isLoading(); }, timeoutMs);
}

// Starts a navigation with start() (a load, a click on a form's button) once
// the page before has settled, and waits for the end of the load it started;
// true when that page loaded. With an address, only a load of that address
// counts as the one started, not one the page before begins by itself (a
// redirect page, a script). endedAt, when given, is set to the address the
// load ended at (a script of the page may change the address shown later).
// On failure the loads seen are printed.
inline bool startAndWaitForLoad(QWebEngineView *view, const std::function<void()> &start, int timeoutMs,
                                const QUrl &address = {}, QUrl *endedAt = nullptr)
{
    if (!waitUntilPageSettled(view, timeoutMs)) {
        qWarning() << "the page before" << view->url() << "did not end loading in" << timeoutMs << "ms";
        return false;
    }
    struct Loads {
        bool started = false;
        std::optional<QWebEngineLoadingInfo::LoadStatus> end;
        QUrl endedAt;
        QStringList seen;
    };
    const auto loads = std::make_shared<Loads>();
    QObject context;
    QObject::connect(view->page(), &QWebEnginePage::loadingChanged, &context,
                     [loads, address](const QWebEngineLoadingInfo &info) {
                         loads->seen.append(QStringLiteral("%1 %2").arg(int(info.status())).arg(info.url().toString()));
                         if (!loads->started) {
                             loads->started = info.status() == QWebEngineLoadingInfo::LoadStartedStatus
                                 && (address.isEmpty()
                                     || info.url().matches(address,
                                                           QUrl::StripTrailingSlash | QUrl::NormalizePathSegments));
                             return;
                         }
                         if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus && !loads->end) {
                             loads->end = info.status();
                             loads->endedAt = info.url();
                         }
                     });
    start();
    const bool ended = waitUntil([&loads] { return loads->end.has_value(); }, timeoutMs);
    if (!ended || *loads->end != QWebEngineLoadingInfo::LoadSucceededStatus) {
        qWarning() << "the load of" << (address.isEmpty() ? QStringLiteral("the page") : address.toString())
                   << (ended ? "failed" : "did not end in time") << "; loads seen (status, address):" << loads->seen;
        return false;
    }
    if (endedAt)
        *endedAt = loads->endedAt;
    return true;
}
