#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <utility>

// Brings a widget up to date at once, then at most once per interval while
// changes keep coming, and once more after the last of them: for widgets
// that changes reach faster than anyone can read, where each update would be
// laid out and drawn again for nothing (a check run's status texts, the
// replies it finds).
class PacedUpdate
{
public:
    PacedUpdate(std::chrono::milliseconds interval, std::function<void()> update)
        : m_update(std::move(update))
    {
        m_pause.setSingleShot(true);
        m_pause.setInterval(interval);
        QObject::connect(&m_pause, &QTimer::timeout, &m_pause, [this] { flush(); });
    }

    // Something changed: updates now, or when the pause after the last
    // update ends.
    void request()
    {
        if (m_pause.isActive()) {
            m_waiting = true;
            return;
        }
        update();
    }
    // Updates now if a change is still waiting.
    void flush()
    {
        if (m_waiting)
            update();
    }

private:
    void update()
    {
        m_waiting = false;
        m_update();
        m_pause.start();
    }

    std::function<void()> m_update;
    QTimer m_pause;
    bool m_waiting = false;
};
