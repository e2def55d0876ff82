#pragma once

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <functional>

// Runs the event loop until done() holds or the time is up; true when it
// holds. Chromium does its browser-side work on this thread, between the
// events of the Qt event loop. QTest::qWaitFor (and so QTRY_* and
// QTest::qWait) sleeps between its rounds, and that work waits with it: a
// page of a few requests then takes seconds to load instead of a fraction of
// one, more on a busy machine. A real QEventLoop wakes for the browser's work
// as it comes; the condition is looked at on a short timer.
inline bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    if (done())
        return true;
    const QDeadlineTimer deadline(timeoutMs);
    QEventLoop loop;
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done() || deadline.hasExpired())
            loop.quit();
    });
    look.start();
    loop.exec();
    return done();
}
