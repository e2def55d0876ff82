#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// A second start on the same data folder brings the running copy forward
// instead of starting again. The copy that holds the data folder's lock
// listens on a local socket in the user's private runtime folder
// ($XDG_RUNTIME_DIR, 0700), named after the data folder; the second copy
// asks it to come forward and ends. The lock stays what keeps two copies off
// one folder: the socket only carries the request.
class RunningCopy : public QObject
{
    Q_OBJECT

public:
    explicit RunningCopy(const QString &dataFolder, QObject *parent = nullptr);
    ~RunningCopy() override;

    // The socket's path for a data folder.
    static QString socketPath(const QString &dataFolder);

    // For the copy that holds the lock: listens, replacing a socket a copy
    // that crashed left behind; the socket is this user's only. False when
    // it cannot listen (the second start then says the program is running).
    bool listen();

    // For a second copy: asks the running one to come forward and waits for
    // its answer. False when no copy answered in time (an older version, or
    // one that is starting or hanging).
    static bool askToComeForward(const QString &dataFolder, int timeoutMs = 5000);

Q_SIGNALS:
    // A second start asked this copy to come forward.
    void comeForwardRequested();

private:
    QString m_path;
    QLocalServer *m_server = nullptr;
};
