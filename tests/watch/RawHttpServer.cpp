/*
 * Plays the far end of a probe's connection. Bytes from each accepted socket gather until the
 * blank line ending a request head, are recorded, and are then answered from the fixed responses,
 * else by the responder, else not until the test takes the socket with nextHeldConnection(). All
 * of this runs on Qt signals, so requests are handled only while an event loop turns, as it does
 * inside the qWaitFor() calls here.
 */
#include "RawHttpServer.h"

#include "watch/PageSizeProbe.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

RawHttpServer::RawHttpServer(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &RawHttpServer::onNewConnection);
    // Port 0 makes the system pick a free port, which port() then reports.
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        qFatal("RawHttpServer: cannot listen on 127.0.0.1");
}

void RawHttpServer::setResponse(const QByteArray &path, const QByteArray &response)
{
    m_responses.insert(path, response);
}

QList<QByteArray> RawHttpServer::requestedPaths() const
{
    QList<QByteArray> paths;
    // "GET /thread HTTP/1.1" gives "/thread"; a head without a space gives an empty path.
    for (const QByteArray &head : m_requests)
        paths.append(head.split(' ').value(1));
    return paths;
}

QTcpSocket *RawHttpServer::nextHeldConnection(int timeoutMs)
{
    if (!QTest::qWaitFor([this] { return !m_held.isEmpty(); }, timeoutMs))
        return nullptr;
    return m_held.takeFirst().data();
}

void RawHttpServer::send(QTcpSocket *socket, const QByteArray &bytes)
{
    socket->write(bytes);
    socket->flush();
}

quint16 RawHttpServer::closedPort()
{
    // Binding to port 0 and closing again yields a number that was free a moment ago.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

void RawHttpServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            if (buffer->contains("\r\n\r\n"))
                return; // one request per connection; anything more is kept out of the record
            buffer->append(socket->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            // Everything the client sent, which must be exactly one request head.
            m_requests.append(*buffer);
            const QByteArray path = buffer->split(' ').value(1);
            const auto it = m_responses.constFind(path);
            // A fixed response wins over the responder; with neither, the socket stays open and
            // waits in m_held.
            if (it == m_responses.constEnd() && !m_responder) {
                m_held.append(socket);
                return;
            }
            socket->write(it != m_responses.constEnd() ? it.value() : m_responder(*buffer));
            // Closes only after the pending bytes are written.
            socket->disconnectFromHost();
        });
    }
}

QByteArray pageBody(qsizetype size)
{
    QByteArray body(size, 'r');
    // Line breaks land at 0, 64, 128 and so on without changing the size; a size of 0 skips the
    // loop.
    for (qsizetype i = 0; i < size; i += 64)
        body[i] = '\n';
    return body;
}

QByteArray pageResponse(const QByteArray &body)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(body.size())
        + "\r\nConnection: close\r\n\r\n" + body;
}

ProbeOutcome probeToTheEnd(PageSizeProbe &probe, const QString &address)
{
    QSignalSpy completed(&probe, &PageSizeProbe::completed);
    QSignalSpy failed(&probe, &PageSizeProbe::failed);
    probe.start(address);
    if (!QTest::qWaitFor([&] { return completed.count() + failed.count() > 0; }, 20000))
        return {std::nullopt, QStringLiteral("no result")};
    if (!completed.isEmpty())
        return {completed.at(0).at(0).value<qint32>(), QString()};
    return {std::nullopt, failed.at(0).at(0).toString()};
}
