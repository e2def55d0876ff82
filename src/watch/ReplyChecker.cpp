#include "watch/ReplyChecker.h"

#include "watch/PageSizeProbe.h"
#include "watch/WatchListRules.h"
#include "watch/WatchLists.h"
#include "watch/WatchedLogins.h"

#include <QTimer>

ReplyChecker::ReplyChecker(WatchLists &lists, quint16 remotePort, QObject *parent)
    : QObject(parent)
    , m_lists(lists)
    , m_probe(new PageSizeProbe(remotePort, this))
{
    connect(m_probe, &PageSizeProbe::completed, this, &ReplyChecker::comparePostSize);
    connect(m_probe, &PageSizeProbe::failed, this, &ReplyChecker::onProbeFailed);
}

void ReplyChecker::setRunning(bool running)
{
    if (m_running == running)
        return;
    m_running = running;
    Q_EMIT runningChanged(running);
}

void ReplyChecker::startReplyCheck(RunOrigin origin)
{
    m_probe->abandon();
    ++m_runNumber;
    m_origin = origin;
    Q_EMIT newRepliesCleared(origin);
    m_checkIndex = 0;
    m_newReplyCount = 0;
    m_failures.clear();
    setRunning(true);
    checkReplies();
}

void ReplyChecker::stopReplyCheck()
{
    if (!m_running)
        return;
    m_probe->abandon();
    ++m_runNumber;
    Q_EMIT statusText(QStringLiteral("stopped - ") + QString::number(m_newReplyCount)
                      + QStringLiteral(" new replies found"));
    setRunning(false);
    Q_EMIT stopped(m_newReplyCount, m_origin);
}

void ReplyChecker::checkReplies()
{
    // "checking post N of M" for each post there is; past the last one the
    // run ends ("checking post M+1" would only flash before "finished").
    if (m_checkIndex < m_lists.postCount())
        Q_EMIT statusText(QStringLiteral("checking post %1 of %2").arg(m_checkIndex + 1).arg(m_lists.postCount()));
    if (m_checkIndex > m_lists.postCount() - 1) {
        Q_EMIT statusText(QStringLiteral("finished - ") + QString::number(m_newReplyCount)
                          + QStringLiteral(" new replies found"));
        setRunning(false);
        Q_EMIT finished(m_newReplyCount, m_failures, m_origin);
        return;
    }
    m_probe->start(m_lists.postAt(m_checkIndex));
}

void ReplyChecker::comparePostSize(qint32 measured)
{
    // The post may have been removed while its page was fetched: a position
    // that no longer exists is not compared.
    if (m_checkIndex < m_lists.postCount()) {
        if (m_lists.sizeAt(m_checkIndex) == QLatin1String(placeholderSize)) {
            // Never measured: there is nothing to compare with yet, so this
            // size becomes the one later runs compare with.
            const int stored = storeWatchedSize(m_lists, m_checkIndex, m_probe->address(), measured);
            if (stored >= 0) {
                if (m_logins)
                    m_logins->record(m_probe->address(), m_probe->sentCookies());
                Q_EMIT sizeStored(stored);
            }
        } else if (hasNewReplies(measured, m_lists.sizeAt(m_checkIndex))) {
            Q_EMIT newReplyFound(m_lists.postAt(m_checkIndex));
            ++m_newReplyCount;
        } else if (looksLoggedOut(measured, m_lists.sizeAt(m_checkIndex))
                   || (m_logins && m_logins->loginGone(m_probe->address(), m_probe->sentCookies()))) {
            Q_EMIT loginNeeded(m_lists.postAt(m_checkIndex));
        }
    }
    ++m_checkIndex;
    checkReplies();
}

void ReplyChecker::onProbeFailed(const QString &, const QString &reason)
{
    const QString address = m_probe->address();
    m_failures.append({address, reason});
    Q_EMIT postFailed(address, reason);
    ++m_checkIndex;
    // A request can fail inside start(): go on from the event loop, so that a
    // long list of such posts does not nest one call per post.
    const quint64 run = m_runNumber;
    QTimer::singleShot(0, this, [this, run] {
        if (m_running && run == m_runNumber)
            checkReplies();
    });
}
