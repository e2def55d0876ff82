#include "watch/PageSizeProbe.h"

#include "watch/CertificateExceptions.h"
#include "watch/PlainTcpConnection.h"

#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QUrl>

#include <limits>

namespace {

// Head bytes are read through this buffer; body bytes are only counted.
constexpr qsizetype readChunkSize = 64 * 1024;
// Bounds what the socket keeps for us between two reads, so that a fast
// server cannot make it hold more than this however large the page is.
constexpr qint64 socketBufferSize = 256 * 1024;

QString durationText(std::chrono::milliseconds limit)
{
    const auto ms = limit.count();
    if (ms % 1000 == 0)
        return QString::number(ms / 1000) + (ms == 1000 ? QStringLiteral(" second") : QStringLiteral(" seconds"));
    return QString::number(ms) + QStringLiteral(" ms");
}

QString sizeText(qint64 bytes)
{
    if (bytes % (1024 * 1024) == 0)
        return QString::number(bytes / (1024 * 1024)) + QStringLiteral(" MiB");
    return QString::number(bytes) + QStringLiteral(" bytes");
}

} // namespace

PageSizeProbe::PageSizeProbe(quint16 remotePort, QObject *parent)
    : QObject(parent)
    , m_remotePort(remotePort)
    , m_plain(new PlainTcpConnection(this))
{
    connect(m_plain, &PlainTcpConnection::connected, this, &PageSizeProbe::onConnected);
    connect(m_plain, &PlainTcpConnection::bytesWritten, this, &PageSizeProbe::onBytesWritten);
    connect(m_plain, &PlainTcpConnection::readyRead, this, &PageSizeProbe::onReadyRead);
    connect(m_plain, &PlainTcpConnection::errorOccurred, this, &PageSizeProbe::onSocketError);
    connect(m_plain, &PlainTcpConnection::disconnected, this, &PageSizeProbe::onDisconnected);
}

PageSizeProbe::~PageSizeProbe()
{
    dropSocket();
}

bool PageSizeProbe::isBusy() const
{
    return m_tlsSocket != nullptr || m_plain->isOpen();
}

void PageSizeProbe::start(const QString &address)
{
    m_address = address;
    m_pagesDone = 0;
    m_total = 0;
    m_pagesFetched.clear();
    startPage(address);
}

void PageSizeProbe::startPage(const QString &pageAddress)
{
    dropSocket();
    ++m_requestNumber;
    m_pageAddress = pageAddress;
    m_nextPage.reset(pageAddress);
    const ProbeAddress target = splitProbeAddress(pageAddress);
    const QList<QNetworkCookie> cookies = cookiesFor(target);
    if (m_pagesDone == 0)
        m_sentCookies = cookies;
    QByteArray cookieValue;
    for (const QNetworkCookie &cookie : cookies) {
        if (!cookieValue.isEmpty())
            cookieValue += "; ";
        cookieValue += cookie.toRawForm(QNetworkCookie::NameAndValueOnly);
    }
    m_request = probeRequestText(target, cookieValue);
    m_requestWritten = 0;
    m_meter.reset();
    m_tlsErrorText.clear();
    Q_EMIT progressChanged(QString());
    Q_EMIT stageChanged(QStringLiteral("Connecting to the web server"));

    m_inactivity.start(m_inactivityLimit);
    m_pageTime.start(m_pageTimeLimit);
    m_starting = true;
    m_startErrorNumber = -1;
    if (target.tls)
        startTls(target);
    else
        m_plain->connectToHost(target.host, m_remotePort);
    m_starting = false;
    if (m_startErrorNumber >= 0) {
        finishWithFailure(probeStartFailureText(m_startErrorNumber, m_startErrorText),
                          m_startErrorText + QStringLiteral(" (Error #: ") + QString::number(m_startErrorNumber)
                              + QLatin1Char(')'));
    }
}

void PageSizeProbe::startTls(const ProbeAddress &target)
{
    auto *socket = new QSslSocket(this);
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    if (!m_authorities.isEmpty())
        config.setCaCertificates(m_authorities);
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    socket->setSslConfiguration(config);
    socket->setReadBufferSize(socketBufferSize);
    connect(socket, &QSslSocket::sslErrors, this, &PageSizeProbe::onSslErrors);
    // The request goes out once the handshake has checked the server.
    connect(socket, &QSslSocket::encrypted, this, &PageSizeProbe::onConnected);
    connect(socket, &QSslSocket::bytesWritten, this, &PageSizeProbe::onBytesWritten);
    connect(socket, &QSslSocket::readyRead, this, &PageSizeProbe::onReadyRead);
    connect(socket, &QSslSocket::errorOccurred, this, &PageSizeProbe::onTlsError);
    connect(socket, &QSslSocket::disconnected, this, &PageSizeProbe::onTlsDisconnected);
    m_tlsSocket = socket;
    m_tlsTarget = target;
    socket->connectToHostEncrypted(target.host, target.port);
}

QList<QNetworkCookie> PageSizeProbe::cookiesFor(const ProbeAddress &target) const
{
    if (!m_cookieJar)
        return {};
    // The cookies a browser would send to this address: its host (cookies
    // ignore the port), its path, and Secure ones only over TLS; never
    // expired ones.
    QUrl url;
    url.setScheme(target.tls ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(target.host, QUrl::StrictMode);
    const qsizetype query = target.path.indexOf(QLatin1Char('?'));
    url.setPath(target.path.left(query), QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    return m_cookieJar->cookiesForUrl(url);
}

void PageSizeProbe::abandon()
{
    dropSocket();
}

void PageSizeProbe::dropSocket()
{
    m_inactivity.stop();
    m_pageTime.stop();
    m_plain->abort();
    if (!m_tlsSocket)
        return;
    QSslSocket *socket = m_tlsSocket;
    m_tlsSocket = nullptr;
    // Closing from our side reports nothing: cut the socket off first.
    disconnect(socket, nullptr, this, nullptr);
    socket->abort();
    socket->deleteLater();
}

void PageSizeProbe::finishWithSocketError(int number, const QString &description)
{
    finishWithFailure(probeSocketErrorText(number, description),
                      description + QStringLiteral(" (Error #: ") + QString::number(number) + QLatin1Char(')'));
}

void PageSizeProbe::finishWithFailure(const QString &message, const QString &reason)
{
    // The request is over before anyone hears of it, so a handler that shows
    // a modal box or starts the next request finds the probe idle.
    dropSocket();
    if (m_pagesDone == 0) {
        Q_EMIT failed(message, reason);
        return;
    }
    // A later page of the thread failed: say which, since the thread's own
    // address is the one listed.
    const QString page = QStringLiteral("page ") + QString::number(m_pagesDone + 1) + QStringLiteral(" of the thread, ")
        + m_pageAddress;
    Q_EMIT failed(message + QStringLiteral("\r\n(") + page + QLatin1Char(')'),
                  reason + QStringLiteral(" (") + page + QLatin1Char(')'));
}

void PageSizeProbe::onInactivityTimer()
{
    finishWithSocketError(int(QAbstractSocket::SocketTimeoutError),
                          QStringLiteral("The web server sent nothing for ") + durationText(m_inactivityLimit));
}

void PageSizeProbe::onPageTimer()
{
    finishWithSocketError(int(QAbstractSocket::SocketTimeoutError),
                          QStringLiteral("The page did not arrive within ") + durationText(m_pageTimeLimit));
}

void PageSizeProbe::onConnected()
{
    m_inactivity.restart(m_inactivityLimit);
    if (m_tlsSocket)
        m_tlsSocket->write(m_request);
    else
        m_plain->write(m_request);
}

void PageSizeProbe::onBytesWritten(qint64 count)
{
    const quint64 request = m_requestNumber;
    m_requestWritten += count;
    Q_EMIT stageChanged(QStringLiteral("Sending request"));
    if (request == m_requestNumber && isBusy() && m_requestWritten >= m_request.size())
        Q_EMIT stageChanged(QStringLiteral("Request completed"));
}

void PageSizeProbe::onReadyRead()
{
    if (!isBusy())
        return;
    const quint64 request = m_requestNumber;
    m_inactivity.restart(m_inactivityLimit);
    Q_EMIT stageChanged(QStringLiteral("Receiving response"));
    if (request != m_requestNumber || !isBusy())
        return;
    // The progress is shown only for arrivals after the one that completed
    // the head.
    const bool showProgress = m_meter.headerDone();
    readAvailable();
    if (m_meter.headTooLong()) {
        finishWithSocketError(int(QAbstractSocket::UnknownSocketError),
                              QStringLiteral("The response head did not end within 1 MiB"));
        return;
    }
    if (m_meter.bodyBytes() > m_pageSizeLimit) {
        finishWithSocketError(int(QAbstractSocket::UnknownSocketError),
                              QStringLiteral("The page is larger than ") + sizeText(m_pageSizeLimit));
        return;
    }
    if (showProgress)
        Q_EMIT progressChanged(m_meter.progressText());
}

qint64 PageSizeProbe::readSome(char *data, qint64 maxSize)
{
    return m_tlsSocket ? m_tlsSocket->read(data, maxSize) : m_plain->read(data, maxSize);
}

void PageSizeProbe::readAvailable()
{
    if (m_readBuffer.size() != readChunkSize)
        m_readBuffer.resize(readChunkSize);
    for (;;) {
        const qint64 got = readSome(m_readBuffer.data(), readChunkSize);
        if (got <= 0)
            return;
        const QByteArrayView chunk(m_readBuffer.constData(), got);
        if (m_meter.headerDone()) {
            m_meter.countBody(got);
            if (!m_nextPage.settled())
                m_nextPage.feed(chunk);
        } else {
            m_meter.feed(chunk);
            if (m_meter.headTooLong())
                return;
            // The body's first bytes came with the end of the head.
            if (m_meter.headerDone())
                m_nextPage.feed(chunk.last(qMin<qsizetype>(got, m_meter.received())));
        }
    }
}

void PageSizeProbe::onSslErrors(const QList<QSslError> &errors)
{
    if (m_tlsSocket && m_exceptions
        && m_exceptions->allows(m_tlsTarget.host, m_tlsTarget.port, m_tlsSocket->peerCertificate())) {
        m_tlsSocket->ignoreSslErrors(errors);
        return;
    }
    // Otherwise never ignored: the handshake fails and errorOccurred()
    // follows. Its own text names only the first problem, so keep them all.
    QStringList texts;
    for (const QSslError &error : errors) {
        if (!texts.contains(error.errorString()))
            texts.append(error.errorString());
    }
    m_tlsErrorText = texts.join(QStringLiteral("\r\n"));
}

void PageSizeProbe::onTlsError(QAbstractSocket::SocketError error)
{
    // The remote side closing is how a page ends: disconnected() follows.
    if (error == QAbstractSocket::RemoteHostClosedError || !m_tlsSocket)
        return;
    QString description = m_tlsSocket->errorString();
    if (error == QAbstractSocket::SslHandshakeFailedError && !m_tlsErrorText.isEmpty())
        description = m_tlsErrorText;
    onSocketError(int(error), description);
}

void PageSizeProbe::onSocketError(int error, const QString &description)
{
    if (m_starting) {
        m_startErrorNumber = error;
        m_startErrorText = description;
        return;
    }
    finishWithSocketError(error, description);
}

void PageSizeProbe::onTlsDisconnected()
{
    QSslSocket *socket = m_tlsSocket;
    if (!socket)
        return;
    // Whatever arrived just before the close still counts.
    if (socket->bytesAvailable() > 0)
        onReadyRead();
    if (m_tlsSocket != socket)
        return; // a new request was started meanwhile, or the head was too long
    onDisconnected();
}

void PageSizeProbe::onDisconnected()
{
    m_total += m_meter.received();
    ++m_pagesDone;
    m_pagesFetched.append(m_pageAddress);
    // A page whose head never ended has no body to follow links from.
    const QString next = m_meter.headerDone() ? m_nextPage.nextPageAddress() : QString();
    if (!next.isEmpty() && m_pagesDone < m_pageLimit && !m_pagesFetched.contains(next)) {
        startPage(next);
        return;
    }
    dropSocket();
    Q_EMIT completed(static_cast<qint32>(qMin<qint64>(m_total, std::numeric_limits<qint32>::max())));
}
