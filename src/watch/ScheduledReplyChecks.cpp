#include "watch/ScheduledReplyChecks.h"

#include "app/SettingsKeys.h"
#include "app/SettingsStore.h"
#include "watch/ReplyChecker.h"

QList<int> ScheduledReplyChecks::choices()
{
    return {0, 5, 10, 15, 30, 60};
}

ScheduledReplyChecks::ScheduledReplyChecks(ReplyChecker *checker, QObject *parent)
    : QObject(parent)
    , m_checker(checker)
{
    connect(&m_timer, &QTimer::timeout, this, &ScheduledReplyChecks::onTimeout);
    // Every run begins by clearing the list; one the user starts meanwhile
    // takes the scheduled one's place, and its result is the user's.
    connect(m_checker, &ReplyChecker::newRepliesCleared, this, [this] { m_foundInRun.clear(); });
    connect(m_checker, &ReplyChecker::newReplyFound, this,
            [this](const QString &address) { m_foundInRun.insert(address); });
    connect(m_checker, &ReplyChecker::finished, this,
            [this](int count, const QList<ReplyCheckFailure> &, ReplyChecker::RunOrigin origin) {
        // Only what was not listed before the run is news; whichever run it
        // was (the user's too), New Replies now lists what it found.
        const QSet<QString> fresh = m_foundInRun - m_listed;
        m_listed = m_foundInRun;
        if (origin != ReplyChecker::RunOrigin::Schedule)
            return;
        if (!fresh.isEmpty())
            Q_EMIT newRepliesFound(int(fresh.size()));
        Q_EMIT scheduledRunFinished(count);
    });
    // A run the user stops reports nothing; the list shows what it found.
    connect(m_checker, &ReplyChecker::stopped, this, [this] { m_listed = m_foundInRun; });
}

void ScheduledReplyChecks::loadSetting()
{
    bool isNumber = false;
    const int stored = readSetting(SettingsKeys::settingsSection, SettingsKeys::replyCheckMinutes, QStringLiteral("0")).toInt(&isNumber);
    m_minutes = isNumber && choices().contains(stored) ? stored : 0;
    applyInterval();
}

void ScheduledReplyChecks::setMinutes(int minutes)
{
    m_minutes = choices().contains(minutes) ? minutes : 0;
    writeSetting(SettingsKeys::settingsSection, SettingsKeys::replyCheckMinutes, QString::number(m_minutes));
    applyInterval();
}

void ScheduledReplyChecks::setListed(const QStringList &addresses)
{
    m_listed = QSet<QString>(addresses.cbegin(), addresses.cend());
}

void ScheduledReplyChecks::setMinuteLength(std::chrono::milliseconds length)
{
    m_minuteLength = length;
    applyInterval();
}

void ScheduledReplyChecks::applyInterval()
{
    if (m_minutes <= 0) {
        m_timer.stop();
        return;
    }
    m_timer.start(m_minuteLength * m_minutes);
}

void ScheduledReplyChecks::onTimeout()
{
    // Never two runs at once: a run still under way (the user's or the last
    // scheduled one) is left to finish.
    if (m_checker->isRunning())
        return;
    m_checker->startReplyCheck(ReplyChecker::RunOrigin::Schedule);
}
