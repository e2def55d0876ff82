#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace QKeychain {
class Job;
}

// The password key as an entry of the desktop's keyring (the Secret Service:
// GNOME Keyring, KWallet), reached through QtKeychain. Every call is
// asynchronous and never holds the window: its answer comes through the
// event loop, and a keyring that gives none within the time limit is
// answered NoAnswer. A keyring that answers later still (an unlock prompt
// the user took time over, a daemon that was stopped and goes on) gets its
// answer through as well: the answer function then runs a second time.
class SecretServiceKey : public QObject
{
    Q_OBJECT
public:
    enum class Status {
        Ok,        // done; for read, the key is in key
        Missing,   // the keyring answers but holds no key for us
        NoService, // no keyring answers on the session bus
        Refused,   // the keyring is locked or refused (no unlock, access denied, ...)
        NoAnswer,  // nothing came back within the time limit
    };
    using Answer = std::function<void(Status status, const QByteArray &key, const QString &error)>;

    explicit SecretServiceKey(QObject *parent = nullptr);

    // Whether a keyring service is on the session bus (running or startable).
    // Asks only the bus itself.
    static bool serviceAvailable();

    // The time an answer may take, in milliseconds.
    static constexpr int defaultTimeLimit = 5000;
    void setTimeLimit(int milliseconds) { m_timeLimit = milliseconds; }
    int timeLimit() const { return m_timeLimit; }

    // Whether the collection that keeps our entry is unlocked now, asked in a
    // way that never prompts: a locked one stays locked, and no answer in
    // time, or no such collection (KWallet), counts as locked.
    void askUnlocked(std::function<void(bool unlocked)> answer);

    void read(Answer answer);
    void write(const QByteArray &key, Answer answer);
    void remove(Answer answer);

    // The entry's service and key names, as keyring browsers show them.
    static QString serviceName();
    static QString entryName();

private:
    struct Call;
    void run(QKeychain::Job *job, Answer answer, bool lookForLockedEntry);
    void lookForLockedEntry(const std::shared_ptr<Call> &call);

    int m_timeLimit = defaultTimeLimit;
};
