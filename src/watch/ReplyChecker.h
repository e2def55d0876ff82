#pragma once

#include <QObject>
#include <QString>

class PageSizeProbe;
class WatchLists;

// Walks the watch list from the first post to the last, one request at a
// time on its own probe, and reports every post whose page is more than 500
// bytes larger than its stored size. The lists are read as they are at each
// step, so the user may change them during a run. A failed request stops the
// run at that post; starting again begins from the first post.
class ReplyChecker : public QObject
{
    Q_OBJECT
public:
    ReplyChecker(WatchLists &lists, quint16 remotePort = 80, QObject *parent = nullptr);

    PageSizeProbe *probe() const { return m_probe; }
    // A run is under way exactly while its request is outstanding.
    bool isRunning() const;
    int checkIndex() const { return m_checkIndex; }
    int newReplyCount() const { return m_newReplyCount; }

public Q_SLOTS:
    // Starts a run from the first post, discarding a run in progress.
    void startReplyCheck();

Q_SIGNALS:
    // A run starts: the list of posts with new replies is to be emptied.
    void newRepliesCleared();
    // The run's progress and result (first status panel).
    void statusText(const QString &text);
    void newReplyFound(const QString &address);
    void finished(int newReplyCount);
    // The request for the post at checkIndex() failed and the run stopped;
    // the text is the probe's message box.
    void failed(const QString &message);

private:
    void checkReplies();
    void comparePostSize(qint32 measured);
    void onProbeFailed(const QString &message);

    WatchLists &m_lists;
    PageSizeProbe *m_probe;
    int m_checkIndex = 0;
    int m_newReplyCount = 0;
};
