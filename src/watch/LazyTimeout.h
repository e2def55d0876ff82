#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <utility>

// A time limit watched by one single-shot timer that is kept running and
// looks at the deadline when it fires, instead of being stopped and armed
// again for every request: arming a timer for each post of a check run cost
// more than the run's own work.
class LazyTimeout
{
public:
    explicit LazyTimeout(std::function<void()> expired)
        : m_expired(std::move(expired))
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { onTimer(); });
    }

    // The limit runs from now, replacing any earlier one.
    void start(std::chrono::milliseconds limit)
    {
        restart(limit);
        if (!m_timer.isActive() || m_timer.remainingTimeAsDuration() > limit)
            m_timer.start(limit);
    }
    // The same within a running limit, for every sign of life: only the
    // deadline moves; the timer, firing early, waits again for the rest.
    void restart(std::chrono::milliseconds limit)
    {
        m_deadline.setRemainingTime(limit);
        m_watching = true;
    }
    // Nothing is reported for the limit running now.
    void stop() { m_watching = false; }

private:
    void onTimer()
    {
        if (!m_watching)
            return;
        if (!m_deadline.hasExpired()) {
            m_timer.start(std::chrono::ceil<std::chrono::milliseconds>(m_deadline.remainingTimeAsDuration()));
            return;
        }
        m_watching = false;
        m_expired();
    }

    std::function<void()> m_expired;
    QTimer m_timer;
    QDeadlineTimer m_deadline;
    bool m_watching = false;
};
