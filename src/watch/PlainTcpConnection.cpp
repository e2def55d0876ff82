/*
 * Runs one plain TCP connection at a time on a non-blocking socket, driven by a read and a write
 * notifier. A host name is looked up, then its addresses are tried in order until one connects.
 * Queued data is sent as far as the socket takes it, and arriving data is handed out by read()
 * during readyRead(). Handlers may abort or start again inside a signal, so code that resumes
 * after one compares m_generation, which abort() raises, before it touches the connection further.
 */
#include "watch/PlainTcpConnection.h"

#include "app/SystemError.h"

#include <QAbstractSocket>
#include <QHostInfo>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Most reads of a page end in the first notification; a fast server sending
// a large page must still let the event loop run now and then.
constexpr qint64 readBudgetPerNotification = 256 * 1024;
constexpr qsizetype firstChunkSize = 64 * 1024;

// The errors and texts QTcpSocket gives when a socket cannot be made.
PlainTcpConnection::Failure creationFailure(int errorNumber)
{
    switch (errorNumber) {
    case EPROTONOSUPPORT:
    case EAFNOSUPPORT:
    case EINVAL:
        return {QAbstractSocket::UnsupportedSocketOperationError, QStringLiteral("Protocol type not supported")};
    case ENFILE:
    case EMFILE:
    case ENOBUFS:
    case ENOMEM:
        return {QAbstractSocket::SocketResourceError, QStringLiteral("Out of resources")};
    case EACCES:
        return {QAbstractSocket::SocketAccessError, QStringLiteral("Permission denied")};
    default:
        return {QAbstractSocket::UnknownSocketError, systemErrorText(errorNumber)};
    }
}

// The errors and texts QTcpSocket gives when a connection attempt fails.
PlainTcpConnection::Failure connectFailure(int errorNumber)
{
    switch (errorNumber) {
    case ECONNREFUSED:
    case EINVAL:
        return {QAbstractSocket::ConnectionRefusedError, QStringLiteral("Connection refused")};
    case ETIMEDOUT:
        return {QAbstractSocket::NetworkError, QStringLiteral("Connection timed out")};
    case EHOSTUNREACH:
        return {QAbstractSocket::NetworkError, QStringLiteral("Host unreachable")};
    case ENETUNREACH:
        return {QAbstractSocket::NetworkError, QStringLiteral("Network unreachable")};
    case EADDRINUSE:
        return {QAbstractSocket::NetworkError, QStringLiteral("Address already in use")};
    case EACCES:
    case EPERM:
        return {QAbstractSocket::SocketAccessError, QStringLiteral("Permission denied")};
    default:
        return {QAbstractSocket::NetworkError, systemErrorText(errorNumber)};
    }
}

// The socket address for address:port; false for anything but IPv4 and IPv6.
bool toSocketAddress(const QHostAddress &address, quint16 port, sockaddr_storage &storage, socklen_t &length)
{
    std::memset(&storage, 0, sizeof storage);
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        auto *ipv4 = reinterpret_cast<sockaddr_in *>(&storage);
        ipv4->sin_family = AF_INET;
        ipv4->sin_port = htons(port);
        ipv4->sin_addr.s_addr = htonl(address.toIPv4Address());
        length = sizeof *ipv4;
        return true;
    }
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        auto *ipv6 = reinterpret_cast<sockaddr_in6 *>(&storage);
        ipv6->sin6_family = AF_INET6;
        ipv6->sin6_port = htons(port);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&ipv6->sin6_addr, bytes.c, sizeof bytes.c);
        const QString scope = address.scopeId();
        if (!scope.isEmpty()) {
            bool numeric = false;
            // A scope is an index or an interface name: "2" is used as 2, while "eth0" fails
            // toUInt() and is looked up, giving 0 when there is no such interface.
            ipv6->sin6_scope_id = scope.toUInt(&numeric);
            if (!numeric)
                ipv6->sin6_scope_id = if_nametoindex(scope.toLatin1().constData());
        }
        length = sizeof *ipv6;
        return true;
    }
    return false;
}

} // namespace

PlainTcpConnection::PlainTcpConnection(QObject *parent)
    : QObject(parent)
    , m_readNotifier(new QSocketNotifier(QSocketNotifier::Read, this))
    , m_writeNotifier(new QSocketNotifier(QSocketNotifier::Write, this))
{
    connect(m_readNotifier, &QSocketNotifier::activated, this, &PlainTcpConnection::onReadable);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &PlainTcpConnection::onWritable);
}

PlainTcpConnection::~PlainTcpConnection()
{
    abort();
}

void PlainTcpConnection::connectToHost(const QString &host, quint16 port)
{
    QHostAddress literal;
    // A numeric address needs no lookup, so the attempt starts inside this call and
    // errorOccurred() may be emitted before it returns; PageSizeProbe's m_starting flag catches
    // such an early error.
    if (literal.setAddress(host)) {
        connectToAddresses({literal}, port);
        return;
    }
    startOver(port);
    m_state = State::LookingUp;
    m_lookupId = QHostInfo::lookupHost(host, this, &PlainTcpConnection::onLookedUp);
}

void PlainTcpConnection::connectToAddresses(const QList<QHostAddress> &addresses, quint16 port)
{
    startOver(port);
    m_addresses = addresses;
    connectToNextAddress();
}

void PlainTcpConnection::startOver(quint16 port)
{
    abort();
    m_port = port;
    m_lastFailure.reset();
}

void PlainTcpConnection::onLookedUp(const QHostInfo &info)
{
    // If lookup 7 is running when a new host starts lookup 8, the answer to 7 still arrives in
    // state LookingUp, and only its number keeps it from being used for the wrong host.
    if (m_state != State::LookingUp || info.lookupId() != m_lookupId)
        return;
    m_lookupId = -1;
    m_addresses = info.addresses();
    if (info.error() != QHostInfo::NoError || m_addresses.isEmpty()) {
        fail({QAbstractSocket::HostNotFoundError, QStringLiteral("Host not found")});
        return;
    }
    connectToNextAddress();
}

void PlainTcpConnection::connectToNextAddress()
{
    while (!m_addresses.isEmpty()) {
        const QHostAddress address = m_addresses.takeFirst();
        sockaddr_storage target{};
        socklen_t targetLength = 0;
        if (!toSocketAddress(address, m_port, target, targetLength)) {
            m_lastFailure = Failure{QAbstractSocket::UnsupportedSocketOperationError,
                                    QStringLiteral("Protocol type not supported")};
            continue;
        }
        const int fd = ::socket(target.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
        if (fd < 0) {
            m_lastFailure = creationFailure(errno);
            continue;
        }
        int result;
        do {
            result = ::connect(fd, reinterpret_cast<const sockaddr *>(&target), targetLength);
        } while (result != 0 && errno == EINTR);
        if (result != 0 && errno != EINPROGRESS) {
            // errno is read before close(), which may overwrite it.
            m_lastFailure = connectFailure(errno);
            ::close(fd);
            continue;
        }
        m_fd = fd;
        // setSocket() leaves a notifier disabled, so each is switched on below only when the state
        // needs it.
        m_readNotifier->setSocket(fd);
        m_writeNotifier->setSocket(fd);
        if (result == 0) {
            m_state = State::Connected;
            m_readNotifier->setEnabled(true);
            Q_EMIT connected();
            return;
        }
        m_state = State::Connecting;
        m_writeNotifier->setEnabled(true);
        // The limit is for this address alone: three silent addresses take three times
        // m_connectLimit before the failure is reported.
        m_connectTimeout.start(m_connectLimit);
        return;
    }
    // The error reported is that of the last address tried; the fallback serves an empty list
    // given to connectToAddresses(), where nothing was tried.
    fail(m_lastFailure.value_or(
        Failure{QAbstractSocket::ConnectionRefusedError, QStringLiteral("Connection refused")}));
}

void PlainTcpConnection::onConnectTimeout()
{
    // Not abort(), which would also drop the addresses still to try and the data already queued
    // for sending.
    closeSocket();
    if (m_addresses.isEmpty()) {
        fail({QAbstractSocket::SocketTimeoutError, QStringLiteral("Connection timed out")});
        return;
    }
    connectToNextAddress();
}

void PlainTcpConnection::onWritable()
{
    if (m_state == State::Connected) {
        sendPending();
        return;
    }
    if (m_state != State::Connecting)
        return;
    int socketError = 0;
    socklen_t length = sizeof socketError;
    // The socket becomes writable whether the connection attempt succeeded or failed; SO_ERROR
    // tells which, with 0 meaning connected.
    if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &socketError, &length) != 0)
        socketError = errno;
    if (socketError != 0) {
        m_lastFailure = connectFailure(socketError);
        closeSocket();
        connectToNextAddress();
        return;
    }
    m_state = State::Connected;
    m_connectTimeout.stop();
    m_addresses.clear();
    // A connected socket is writable nearly all the time, so with nothing queued the notifier
    // would fire over and over.
    if (m_pending.size() == m_pendingOffset)
        m_writeNotifier->setEnabled(false);
    m_readNotifier->setEnabled(true);
    const quint64 generation = m_generation;
    Q_EMIT connected();
    if (generation == m_generation && m_state == State::Connected)
        sendPending();
}

void PlainTcpConnection::write(const QByteArray &data)
{
    // Once everything is sent, new data replaces the buffer; otherwise it is appended and the
    // offset stays valid. Data written before connectToHost() is dropped by the abort() in
    // startOver().
    if (m_pendingOffset == m_pending.size()) {
        m_pending = data;
        m_pendingOffset = 0;
    } else {
        m_pending += data;
    }
    if (m_state == State::Connected)
        sendPending();
}

// Returns false when the connection failed or a handler ended or replaced it. True means that
// everything was sent, that the rest waits for onWritable(), or that the server takes no more.
bool PlainTcpConnection::sendPending()
{
    while (m_pendingOffset < m_pending.size()) {
        ssize_t sent;
        do {
            // MSG_NOSIGNAL makes a send to a closed connection return EPIPE instead of raising
            // SIGPIPE, which by default ends the process.
            sent = ::send(m_fd, m_pending.constData() + m_pendingOffset, size_t(m_pending.size() - m_pendingOffset),
                          MSG_NOSIGNAL);
        } while (sent < 0 && errno == EINTR);
        if (sent < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                m_writeNotifier->setEnabled(true);
                return true;
            }
            if (errno == EPIPE || errno == ECONNRESET) {
                // The server closed before taking the whole request: whatever
                // it sent first is still read, then the end is reported.
                m_pending.clear();
                m_pendingOffset = 0;
                m_writeNotifier->setEnabled(false);
                return true;
            }
            fail({QAbstractSocket::NetworkError, systemErrorText(errno)});
            return false;
        }
        // The offset moves before bytesWritten() is emitted, because a handler may call write(),
        // which sends from this offset in a nested call; the loop then goes on with the members as
        // that call left them.
        m_pendingOffset += sent;
        const quint64 generation = m_generation;
        Q_EMIT bytesWritten(sent);
        if (generation != m_generation)
            return false;
    }
    m_pending.clear();
    m_pendingOffset = 0;
    m_writeNotifier->setEnabled(false);
    return true;
}

// A result of 0 means either no data now or the end of the connection, and m_state tells them
// apart. A reset counts as a normal end; other errors are kept in m_readErrorNumber for
// onReadable() to report. maxSize must be above 0, since recv() also returns 0 for an empty
// request, which would look like a close.
qint64 PlainTcpConnection::receive(char *data, qint64 maxSize)
{
    ssize_t got;
    do {
        got = ::recv(m_fd, data, size_t(maxSize), 0);
    } while (got < 0 && errno == EINTR);
    if (got > 0)
        return got;
    if (got == 0 || errno == ECONNRESET) {
        m_state = State::PeerClosed;
    } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
        m_readErrorNumber = errno;
        m_state = State::PeerClosed;
    }
    return 0;
}

qint64 PlainTcpConnection::read(char *data, qint64 maxSize)
{
    if (maxSize <= 0)
        return 0;
    if (m_firstChunkOffset < m_firstChunkLength) {
        const qint64 count = qMin(maxSize, qint64(m_firstChunkLength - m_firstChunkOffset));
        std::memcpy(data, m_firstChunk.constData() + m_firstChunkOffset, size_t(count));
        m_firstChunkOffset += count;
        return count;
    }
    // A spent budget returns 0 though more data may be waiting, which ends the caller's loop until
    // the notifier fires again. With full 64 KiB reads, the first chunk leaves 256 - 64 = 192 KiB,
    // so three more reads succeed and the next gives 0.
    if (m_state != State::Connected || m_readBudget <= 0)
        return 0;
    const qint64 got = receive(data, qMin(maxSize, m_readBudget));
    m_readBudget -= got;
    return got;
}

void PlainTcpConnection::onReadable()
{
    if (m_state != State::Connected)
        return;
    // The first read is made here, so that a close with nothing before it
    // ends the connection without a readyRead(), as QTcpSocket does.
    if (m_firstChunk.size() != firstChunkSize)
        m_firstChunk.resize(firstChunkSize);
    const qint64 got = receive(m_firstChunk.data(), firstChunkSize);
    const quint64 generation = m_generation;
    if (got > 0) {
        m_firstChunkLength = got;
        m_firstChunkOffset = 0;
        m_readBudget = readBudgetPerNotification - got;
        Q_EMIT readyRead();
        if (generation != m_generation)
            return;
        // Bytes the handler left in the first chunk are dropped here, so it must read until read()
        // returns 0 while readyRead() is being emitted.
        m_firstChunkLength = 0;
    }
    // The end may have been met by receive() above or by a read() inside the handler; it is
    // reported only after readyRead() has offered the bytes before it.
    if (m_state != State::PeerClosed)
        return;
    if (m_readErrorNumber != 0) {
        fail({QAbstractSocket::NetworkError, systemErrorText(m_readErrorNumber)});
        return;
    }
    closeSocket();
    // Set before the signal, because a handler may start the next connection from it, as
    // PageSizeProbe does for a thread's next page.
    m_state = State::Idle;
    Q_EMIT disconnected();
}

void PlainTcpConnection::abort()
{
    ++m_generation;
    // A lookup in flight is left to finish and its answer ignored
    // (onLookedUp() checks its number): aborting it would leak the object
    // QHostInfo keeps for delivering the answer.
    m_lookupId = -1;
    closeSocket();
    m_state = State::Idle;
    m_addresses.clear();
    m_pending.clear();
    m_pendingOffset = 0;
    m_firstChunkLength = 0;
    m_firstChunkOffset = 0;
}

void PlainTcpConnection::closeSocket()
{
    m_connectTimeout.stop();
    m_readErrorNumber = 0;
    if (m_fd < 0)
        return;
    // Taken off the event loop before the descriptor goes, so that it never
    // watches a closed (or reused) number.
    m_readNotifier->setEnabled(false);
    m_writeNotifier->setEnabled(false);
    ::close(m_fd);
    m_fd = -1;
}

void PlainTcpConnection::fail(const Failure &failure)
{
    // Closing comes first, so that a handler finds the connection idle and can start another,
    // which nothing here touches afterwards.
    abort();
    Q_EMIT errorOccurred(failure.error, failure.description);
}
