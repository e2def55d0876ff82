#pragma once

#include "watch/LazyTimeout.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

class QHostInfo;
class QSocketNotifier;

// One outgoing TCP connection at a time over a non-blocking socket of its
// own, for the probe's plain-http requests: connect, send one request, read
// until the server closes.
//
// QTcpSocket does the same with twice the system calls per request (it asks
// the socket for its addresses, type and waiting bytes at every step, and
// creates and deletes its objects each time), which left a check run of many
// small pages far behind a bare client. This class keeps QTcpSocket's observable behaviour where the probe relies on
// it: the host is looked up unless it is an address, each address found is
// tried in turn with a limit of 30 seconds each, and failures carry
// QAbstractSocket's error numbers and texts ("Connection refused", "Host not
// found", "Out of resources"...). An error found while connectToHost() runs
// is reported before it returns; every later event comes from the event
// loop.
//
// The notifiers are made once and pointed at each new socket.
class PlainTcpConnection : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultConnectLimit{30000};

    // A QAbstractSocket::SocketError number and its text.
    struct Failure {
        int error;
        QString description;
    };

    explicit PlainTcpConnection(QObject *parent = nullptr);
    ~PlainTcpConnection() override;

    // Drops any connection in flight and connects to host (a name or an
    // address) on port. The bytes given to write() before the connection
    // stands are sent once it does.
    void connectToHost(const QString &host, quint16 port);
    // The same with the addresses already known: each is tried in turn.
    void connectToAddresses(const QList<QHostAddress> &addresses, quint16 port);
    void write(const QByteArray &data);
    // Up to maxSize bytes that have arrived; 0 when none is waiting now. The
    // end of the stream shows as disconnected() once the readyRead() handler
    // has returned.
    qint64 read(char *data, qint64 maxSize);
    // Closes at once; nothing more is reported.
    void abort();

    bool isOpen() const { return m_state != State::Idle; }

    // How long one address may take to answer before the next is tried.
    void setConnectLimit(std::chrono::milliseconds limit) { m_connectLimit = limit; }

Q_SIGNALS:
    void connected();
    void bytesWritten(qint64 count);
    void readyRead();
    // A QAbstractSocket::SocketError number and its text. The connection is
    // closed when this is emitted.
    void errorOccurred(int error, const QString &description);
    // The server closed (or reset) the connection and every byte has been read.
    void disconnected();

private:
    enum class State { Idle, LookingUp, Connecting, Connected, PeerClosed };

    void startOver(quint16 port);
    void onLookedUp(const QHostInfo &info);
    void connectToNextAddress();
    void onWritable();
    void onReadable();
    void onConnectTimeout();
    bool sendPending();
    qint64 receive(char *data, qint64 maxSize);
    void closeSocket();
    void fail(const Failure &failure);

    State m_state = State::Idle;
    int m_fd = -1;
    // Tells a handler that the connection it was called for was replaced or
    // closed while a signal was being delivered.
    quint64 m_generation = 0;
    int m_lookupId = -1;
    quint16 m_port = 0;
    QList<QHostAddress> m_addresses;
    // Why the last address tried failed: what is reported when none is left.
    std::optional<Failure> m_lastFailure;
    QByteArray m_pending;
    qsizetype m_pendingOffset = 0;
    // What arrived with the read notification, handed out by read() first.
    QByteArray m_firstChunk;
    qint64 m_firstChunkLength = 0;
    qint64 m_firstChunkOffset = 0;
    // What read() may still take before the event loop gets its turn.
    qint64 m_readBudget = 0;
    // A read failed otherwise than by the server closing: reported once the
    // readyRead() handler has returned.
    int m_readErrorNumber = 0;
    QSocketNotifier *m_readNotifier;
    QSocketNotifier *m_writeNotifier;
    std::chrono::milliseconds m_connectLimit = defaultConnectLimit;
    LazyTimeout m_connectTimeout{[this] { onConnectTimeout(); }};
};
