#include "watch/ReplyChecker.h"

#include "watch/PageSizeProbe.h"
#include "watch/WatchListRules.h"
#include "watch/WatchLists.h"

ReplyChecker::ReplyChecker(WatchLists &lists, quint16 remotePort, QObject *parent)
    : QObject(parent)
    , m_lists(lists)
    , m_probe(new PageSizeProbe(remotePort, this))
{
    connect(m_probe, &PageSizeProbe::completed, this, &ReplyChecker::comparePostSize);
    connect(m_probe, &PageSizeProbe::failed, this, &ReplyChecker::onProbeFailed);
}

bool ReplyChecker::isRunning() const
{
    return m_probe->isBusy();
}

void ReplyChecker::startReplyCheck()
{
    m_probe->abandon();
    Q_EMIT newRepliesCleared();
    m_checkIndex = 0;
    m_newReplyCount = 0;
    checkReplies();
}

void ReplyChecker::checkReplies()
{
    Q_EMIT statusText(QStringLiteral("checking post ") + QString::number(m_checkIndex + 1));
    if (m_checkIndex > m_lists.postCount() - 1) {
        Q_EMIT statusText(QStringLiteral("finished - ") + QString::number(m_newReplyCount)
                          + QStringLiteral(" new replies found"));
        Q_EMIT finished(m_newReplyCount);
        return;
    }
    m_probe->start(m_lists.postAt(m_checkIndex));
}

void ReplyChecker::comparePostSize(qint32 measured)
{
    // The post may have been removed while its page was fetched: a position
    // that no longer exists is not compared.
    if (m_checkIndex < m_lists.postCount() && hasNewReplies(measured, m_lists.sizeAt(m_checkIndex))) {
        Q_EMIT newReplyFound(m_lists.postAt(m_checkIndex));
        ++m_newReplyCount;
    }
    ++m_checkIndex;
    checkReplies();
}

void ReplyChecker::onProbeFailed(const QString &message)
{
    // The run stops here; the first panel keeps "checking post" and its number.
    Q_EMIT failed(message);
}
