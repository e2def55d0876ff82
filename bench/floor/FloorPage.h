#pragma once

// Shared by the floor benchmarks that drive a page: waiting for the browser's
// callbacks and running a script in the page.

#include <QEventLoop>
#include <QTimer>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <functional>

namespace FloorPage {

// Runs the event loop (sleeping, not polling) until start's done() is called.
inline void runUntilDone(const std::function<void(const std::function<void()> &done)> &start)
{
    QEventLoop loop;
    bool finished = false;
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    start([&] {
        finished = true;
        loop.quit();
    });
    if (!finished)
        loop.exec();
}

inline QVariant runScript(QWebEngineView &view, const QString &script)
{
    QVariant value;
    runUntilDone([&](const std::function<void()> &done) {
        view.page()->runJavaScript(script, [&value, done](const QVariant &result) {
            value = result;
            done();
        });
    });
    return value;
}

} // namespace FloorPage
