#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QObject>
#include <QTest>
#include <QTimer>

#include <functional>

// Runs the event loop until done() holds or the time is up; true when it
// holds. Chromium does its browser-side work on this thread, between the
// events of the Qt event loop. QTest::qWaitFor (and so QTRY_* and
// QTest::qWait) sleeps between its rounds, and that work waits with it: a
// page of a few requests then takes seconds to load instead of a fraction of
// one, more on a busy machine. A real QEventLoop wakes for the browser's work
// as it comes; it runs in short rounds, between which the condition is looked
// at and, as QTest::qWait does, the objects handed to deleteLater at the
// caller's level are deleted (a loop started here leaves those alone).
inline bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QEventLoop round;
        QTimer::singleShot(10, &round, &QEventLoop::quit);
        round.exec();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// QTRY_COMPARE_WITH_TIMEOUT and QTRY_VERIFY_WITH_TIMEOUT, waiting in the
// event loop as waitUntil does. A comparison that still fails when the time
// is up is reported by QCOMPARE, with the actual value and the expected one.
#define WAIT_COMPARE(actual, expected, timeoutMs)                                  \
    do {                                                                           \
        if (!waitUntil([&] { return (actual) == (expected); }, (timeoutMs)))      \
            QCOMPARE(actual, expected);                                            \
    } while (false)

#define WAIT_VERIFY(condition, timeoutMs)                                          \
    QVERIFY2(waitUntil([&] { return bool(condition); }, (timeoutMs)),              \
             "Still false after " #timeoutMs " ms: " #condition)
