#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QObject>
#include <QTimer>

#include <chrono>

class ReplyChecker;

// "Check for new replies every N minutes": a timer that starts an ordinary
// reply check run every N minutes, and says how a run it started ended. Off
// by default; N comes from a short list and is kept in the settings store
// (section "Settings", key "replyCheckMinutes", "0" for off).
class ScheduledReplyChecks : public QObject
{
    Q_OBJECT
public:
    // The minutes offered, 0 meaning off.
    static QList<int> choices();

    // Starts the checker's runs as the schedule's own; the checker tells
    // whether one is under way, who started it and how it ended.
    explicit ScheduledReplyChecks(ReplyChecker *checker, QObject *parent = nullptr);

    // Reads the stored choice; anything not in choices() is off.
    void loadSetting();
    int minutes() const { return m_minutes; }
    // Stores the choice and restarts the timer from now.
    void setMinutes(int minutes);

    // The posts New Replies lists before any run (those kept from the last
    // start): a scheduled run does not tell them again.
    void setListed(const QStringList &addresses);

    // How long a minute lasts; tests make it short.
    void setMinuteLength(std::chrono::milliseconds length);
    bool isActive() const { return m_timer.isActive(); }
    // Ticks every N minutes while on; a tick during a run starts nothing.
    const QTimer *timer() const { return &m_timer; }

Q_SIGNALS:
    // A run started by the schedule found posts with new replies that were
    // not listed in New Replies already (count: those posts only). A thread
    // that stays listed run after run is told once.
    void newRepliesFound(int count);
    // A run started by the schedule ended (count of posts with new replies).
    void scheduledRunFinished(int count);

private:
    void applyInterval();
    void onTimeout();

    ReplyChecker *m_checker;
    QTimer m_timer;
    std::chrono::milliseconds m_minuteLength = std::chrono::minutes(1);
    int m_minutes = 0;
    // The posts New Replies lists after the last run, and those the run
    // under way has found so far.
    QSet<QString> m_listed;
    QSet<QString> m_foundInRun;
};
