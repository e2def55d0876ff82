#include "LoopbackHttpServer.h"

#include <QTcpSocket>

#include <memory>

LoopbackHttpServer::LoopbackHttpServer(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::onNewConnection);
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        qFatal("LoopbackHttpServer: cannot listen on 127.0.0.1");
}

quint16 LoopbackHttpServer::port() const
{
    return m_server.serverPort();
}

QString LoopbackHttpServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
}

void LoopbackHttpServer::setPage(const QString &path, const QByteArray &body, const QByteArray &contentType)
{
    QByteArray response = "HTTP/1.1 200 OK\r\nContent-Type: " + contentType
        + "\r\nContent-Length: " + QByteArray::number(body.size())
        + "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + body;
    m_responses.insert(path, response);
}

void LoopbackHttpServer::setRedirect(const QString &path, const QString &location)
{
    m_responses.insert(path, "HTTP/1.1 302 Found\r\nLocation: " + location.toUtf8()
                                 + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
}

void LoopbackHttpServer::setRawResponse(const QString &path, const QByteArray &response)
{
    m_responses.insert(path, response);
}

int LoopbackHttpServer::requestCount(const QString &path) const
{
    const QByteArray line = "GET " + path.toUtf8() + ' ';
    int count = 0;
    for (const QByteArray &head : m_requests)
        count += head.startsWith(line) ? 1 : 0;
    return count;
}

void LoopbackHttpServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray head = buffer->left(end + 4);
            buffer->clear();
            m_requests.append(head);
            socket->write(responseFor(head));
            socket->disconnectFromHost();
        });
    }
}

QByteArray LoopbackHttpServer::responseFor(const QByteArray &head)
{
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    const QString path = requestLine.size() >= 2 ? QString::fromUtf8(requestLine.at(1)) : QString();
    auto it = m_responses.constFind(path);
    if (it != m_responses.constEnd())
        return it.value();
    static const QByteArray notFound = "Not found";
    return "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\nContent-Length: "
        + QByteArray::number(notFound.size()) + "\r\nConnection: close\r\n\r\n" + notFound;
}
