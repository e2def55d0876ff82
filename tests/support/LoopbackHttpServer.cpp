/*
 * Serves HTTP requests on a loopback port with answers the test registered beforehand. Each
 * connection collects bytes in its own buffer until the head and any body are complete; the head
 * is then logged and an answer chosen: a stored response first, then a page handler, then a file
 * from a served folder, else a 404. Sockets are driven by signals, so the test must keep its event
 * loop running while it waits for a page.
 */
#include "LoopbackHttpServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpSocket>
#include <QUrl>

#include <memory>

LoopbackHttpServer::LoopbackHttpServer(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::onNewConnection);
    // Port 0 lets the system pick a free port, so tests running side by side do not collide;
    // port() tells which one it was.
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
    // Replaces any earlier answer for the path, so a test can change a page between loads;
    // no-store keeps a browser from showing its cached copy instead.
    m_responses.insert(path, response);
}

void LoopbackHttpServer::setRedirect(const QString &path, const QString &location)
{
    m_responses.insert(path, "HTTP/1.1 302 Found\r\nLocation: " + location.toUtf8()
                                 + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
}

void LoopbackHttpServer::setNoAnswer(const QString &path)
{
    // The empty array is the mark for "no answer": onNewConnection sends nothing when it gets one.
    m_responses.insert(path, QByteArray());
}

void LoopbackHttpServer::setRawResponse(const QString &path, const QByteArray &response)
{
    m_responses.insert(path, response);
}

int LoopbackHttpServer::requestCount(const QString &path) const
{
    // The space after the path ends the match: counting "/a" skips "GET /ab HTTP/1.1", and also
    // "GET /a?x=1 HTTP/1.1".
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
        // Shared with the lambda below, so the bytes outlive this loop and add up over several
        // readyRead signals.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray head = buffer->left(end + 4);
            // A posted form: its body follows the head.
            qsizetype bodyLength = 0;
            for (const QByteArray &line : head.split('\n')) {
                if (line.toLower().startsWith("content-length:"))
                    bodyLength = line.mid(15).trimmed().toLongLong();
            }
            if (buffer->size() < end + 4 + bodyLength)
                return;
            const QByteArray body = buffer->mid(end + 4, bodyLength);
            buffer->clear();
            m_requests.append(head);
            const QByteArray response = responseFor(head, body);
            if (response.isEmpty())
                return; // a request left unanswered: the connection stays open
            socket->write(response);
            // Closes only after the pending bytes are written; the disconnected signal then
            // deletes the socket.
            socket->disconnectFromHost();
        });
    }
}

void LoopbackHttpServer::serveFolder(const QString &prefix, const QString &folder)
{
    // The canonical form is what fileResponse compares file paths with. A folder that does not
    // exist gives an empty string and is skipped there.
    m_folders.append({prefix, QDir(folder).canonicalPath()});
}

void LoopbackHttpServer::setPageHandler(const QString &path, std::function<QByteArray(const QByteArray &)> handler)
{
    m_handlers.insert(path, std::move(handler));
}

QByteArray LoopbackHttpServer::fileResponse(const QString &path) const
{
    for (const auto &[prefix, folder] : m_folders) {
        if (!path.startsWith(prefix) || folder.isEmpty())
            continue;
        // The query is cut before decoding, so an encoded "?" stays in the name: with prefix
        // "/npm/", "/npm/a%20b.js?v=1" becomes "a b.js".
        const QString relative = QUrl::fromPercentEncoding(path.mid(prefix.size()).section(u'?', 0, 0).toUtf8());
        const QString file = QFileInfo(folder + u'/' + relative).canonicalFilePath();
        // The canonical path has ".." and links resolved and is empty for a missing file. The
        // added slash keeps a sibling such as "/x/npm2" from passing as inside "/x/npm".
        if (file.isEmpty() || !file.startsWith(folder + u'/'))
            return {};
        QFile content(file);
        if (!content.open(QIODevice::ReadOnly))
            return {};
        const QByteArray body = content.readAll();
        static const QHash<QString, QByteArray> types = {
            {u"js"_qs, "text/javascript"}, {u"css"_qs, "text/css"}, {u"html"_qs, "text/html"},
            {u"json"_qs, "application/json"}, {u"svg"_qs, "image/svg+xml"}, {u"png"_qs, "image/png"},
            {u"gif"_qs, "image/gif"}, {u"woff"_qs, "font/woff"}, {u"woff2"_qs, "font/woff2"},
        };
        const QByteArray type = types.value(QFileInfo(file).suffix().toLower(), "application/octet-stream");
        return "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " + QByteArray::number(body.size())
            + "\r\nConnection: close\r\n\r\n" + body;
    }
    return {};
}

QByteArray LoopbackHttpServer::responseFor(const QByteArray &head, const QByteArray &body)
{
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    const QString path = requestLine.size() >= 2 ? QString::fromUtf8(requestLine.at(1)) : QString();
    auto it = m_responses.constFind(path);
    if (it != m_responses.constEnd())
        return it.value();
    auto handler = m_handlers.constFind(path);
    if (handler != m_handlers.constEnd()) {
        const QByteArray page = handler.value()(body);
        return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
            + QByteArray::number(page.size()) + "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + page;
    }
    const QByteArray file = fileResponse(path);
    // Empty means not found; a file without content still yields a head, so it is served.
    if (!file.isEmpty())
        return file;
    static const QByteArray notFound = "Not found";
    return "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\nContent-Length: "
        + QByteArray::number(notFound.size()) + "\r\nConnection: close\r\n\r\n" + notFound;
}
