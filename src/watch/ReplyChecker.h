#pragma once

#include <QList>
#include <QObject>
#include <QString>

class PageSizeProbe;
class WatchLists;
class WatchedLogins;

// A post a run could not check, and why (one line).
struct ReplyCheckFailure {
    QString address;
    QString reason;
    bool operator==(const ReplyCheckFailure &) const = default;
};

// Walks the watch list from the first post to the last, one request at a
// time on its own probe, and reports every post whose page is more than 500
// bytes larger than its stored size. The lists are read as they are at each
// step, so the user may change them during a run. A post that cannot be
// fetched is noted and the run goes on with the next one; a post never
// measured before (its size still the placeholder) gets the size measured now
// and is not reported.
class ReplyChecker : public QObject
{
    Q_OBJECT
public:
    // Who started a run: the user (the button, the tray's "check now") or
    // the schedule. Every signal of a run carries it.
    enum class RunOrigin { User, Schedule };
    Q_ENUM(RunOrigin)

    ReplyChecker(WatchLists &lists, quint16 remotePort = 80, QObject *parent = nullptr);

    PageSizeProbe *probe() const { return m_probe; }
    // Where the login each size was stored with is kept; none by default.
    void setWatchedLogins(WatchedLogins *logins) { m_logins = logins; }
    bool isRunning() const { return m_running; }
    int checkIndex() const { return m_checkIndex; }
    int newReplyCount() const { return m_newReplyCount; }
    // Who started the run under way, or the last one.
    RunOrigin runOrigin() const { return m_origin; }
    QList<ReplyCheckFailure> failures() const { return m_failures; }

public Q_SLOTS:
    // Starts a run from the first post, discarding a run in progress.
    void startReplyCheck(ReplyChecker::RunOrigin origin = RunOrigin::User);
    // Ends a run in progress; posts found so far stay found. Nothing happens
    // when no run is going.
    void stopReplyCheck();

Q_SIGNALS:
    // A run starts or ends (finished or stopped).
    void runningChanged(bool running);
    // A run starts: the list of posts with new replies is to be emptied. A
    // run that starts while another is under way takes its place.
    void newRepliesCleared(ReplyChecker::RunOrigin origin);
    // The run's progress and result (first status panel).
    void statusText(const QString &text);
    void newReplyFound(const QString &address);
    // The post's page looks like it was seen without the login it was
    // watched with.
    void loginNeeded(const QString &address);
    // A post never measured before got the size measured now.
    void sizeStored(int index);
    // The post at checkIndex() could not be checked; the run goes on.
    void postFailed(const QString &address, const QString &reason);
    // Every post has been tried.
    void finished(int newReplyCount, const QList<ReplyCheckFailure> &failures, ReplyChecker::RunOrigin origin);
    // The run was ended by stopReplyCheck().
    void stopped(int newReplyCount, ReplyChecker::RunOrigin origin);

private:
    void checkReplies();
    void comparePostSize(qint32 measured);
    void onProbeFailed(const QString &message, const QString &reason);
    void setRunning(bool running);

    WatchLists &m_lists;
    PageSizeProbe *m_probe;
    WatchedLogins *m_logins = nullptr;
    bool m_running = false;
    RunOrigin m_origin = RunOrigin::User;
    // Tells a step queued by an earlier run that it is stale.
    quint64 m_runNumber = 0;
    int m_checkIndex = 0;
    int m_newReplyCount = 0;
    QList<ReplyCheckFailure> m_failures;
};
