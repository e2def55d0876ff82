#include "watch/PageSizeProbe.h"

#include "watch/ProbeRequest.h"

#include <QTcpSocket>

namespace {

// Head bytes are read through this buffer; body bytes are only counted.
constexpr qsizetype readChunkSize = 64 * 1024;
// Bounds what the socket keeps for us between two reads, so that a fast
// server cannot make it hold more than this however large the page is.
constexpr qint64 socketBufferSize = 256 * 1024;

} // namespace

PageSizeProbe::PageSizeProbe(quint16 remotePort, QObject *parent)
    : QObject(parent)
    , m_remotePort(remotePort)
{
}

PageSizeProbe::~PageSizeProbe()
{
    dropSocket();
}

void PageSizeProbe::start(const QString &address)
{
    dropSocket();
    m_address = address;
    const ProbeAddress target = splitProbeAddress(address);
    m_request = probeRequestText(target);
    m_requestWritten = 0;
    m_meter.reset();
    Q_EMIT progressChanged(QString());
    Q_EMIT stageChanged(QStringLiteral("Connecting to the web server"));

    auto *socket = new QTcpSocket(this);
    m_socket = socket;
    socket->setReadBufferSize(socketBufferSize);
    connect(socket, &QTcpSocket::connected, this, &PageSizeProbe::onConnected);
    connect(socket, &QTcpSocket::bytesWritten, this, &PageSizeProbe::onBytesWritten);
    connect(socket, &QTcpSocket::readyRead, this, &PageSizeProbe::onReadyRead);
    connect(socket, &QTcpSocket::errorOccurred, this, &PageSizeProbe::onErrorOccurred);
    connect(socket, &QTcpSocket::disconnected, this, &PageSizeProbe::onDisconnected);

    m_starting = true;
    m_startErrorNumber = -1;
    socket->connectToHost(target.host, m_remotePort);
    m_starting = false;
    if (m_socket == socket && m_startErrorNumber >= 0)
        finishWithFailure(probeStartFailureText(m_startErrorNumber, m_startErrorText));
}

void PageSizeProbe::abandon()
{
    dropSocket();
}

void PageSizeProbe::dropSocket()
{
    if (!m_socket)
        return;
    QTcpSocket *socket = m_socket;
    m_socket = nullptr;
    // Closing from our side reports nothing: cut the socket off first.
    disconnect(socket, nullptr, this, nullptr);
    socket->abort();
    socket->deleteLater();
}

void PageSizeProbe::finishWithFailure(const QString &message)
{
    // The request is over before anyone hears of it, so a handler that shows
    // a modal box or starts the next request finds the probe idle.
    dropSocket();
    Q_EMIT failed(message);
}

void PageSizeProbe::onConnected()
{
    if (m_socket)
        m_socket->write(m_request);
}

void PageSizeProbe::onBytesWritten(qint64 count)
{
    QTcpSocket *socket = m_socket;
    m_requestWritten += count;
    Q_EMIT stageChanged(QStringLiteral("Sending request"));
    if (m_socket == socket && m_requestWritten >= m_request.size())
        Q_EMIT stageChanged(QStringLiteral("Request completed"));
}

void PageSizeProbe::onReadyRead()
{
    QTcpSocket *socket = m_socket;
    if (!socket)
        return;
    Q_EMIT stageChanged(QStringLiteral("Receiving response"));
    if (m_socket != socket)
        return;
    // The progress is shown only for arrivals after the one that completed
    // the head.
    const bool showProgress = m_meter.headerDone();
    readAvailable();
    if (showProgress)
        Q_EMIT progressChanged(m_meter.progressText());
}

void PageSizeProbe::readAvailable()
{
    if (m_readBuffer.size() != readChunkSize)
        m_readBuffer.resize(readChunkSize);
    for (;;) {
        const qint64 available = m_socket->bytesAvailable();
        if (available <= 0)
            return;
        if (m_meter.headerDone()) {
            const qint64 skipped = m_socket->skip(available);
            if (skipped <= 0)
                return;
            m_meter.countBody(skipped);
        } else {
            const qint64 got = m_socket->read(m_readBuffer.data(), qMin<qint64>(available, readChunkSize));
            if (got <= 0)
                return;
            m_meter.feed(QByteArrayView(m_readBuffer.constData(), got));
        }
    }
}

void PageSizeProbe::onErrorOccurred(QAbstractSocket::SocketError error)
{
    // The remote side closing is how a page ends: disconnected() follows.
    if (error == QAbstractSocket::RemoteHostClosedError || !m_socket)
        return;
    if (m_starting) {
        m_startErrorNumber = int(error);
        m_startErrorText = m_socket->errorString();
        return;
    }
    finishWithFailure(probeSocketErrorText(int(error), m_socket->errorString()));
}

void PageSizeProbe::onDisconnected()
{
    QTcpSocket *socket = m_socket;
    if (!socket)
        return;
    // Whatever arrived just before the close still counts.
    if (socket->bytesAvailable() > 0)
        onReadyRead();
    if (m_socket != socket)
        return; // a new request was started meanwhile
    const qint32 size = m_meter.received();
    dropSocket();
    Q_EMIT completed(size);
}
