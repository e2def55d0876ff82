#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <functional>

// A small HTTP/1.1 server on 127.0.0.1 for tests: fixed pages, redirects and
// raw responses, one request per connection ("Connection: close").
class LoopbackHttpServer : public QObject
{
    Q_OBJECT
public:
    explicit LoopbackHttpServer(QObject *parent = nullptr);

    quint16 port() const;
    // "http://127.0.0.1:<port>" followed by the path.
    QString url(const QString &path) const;

    void setPage(const QString &path, const QByteArray &body,
                 const QByteArray &contentType = "text/html; charset=utf-8");
    void setRedirect(const QString &path, const QString &location);
    // Requests for the path are read and never answered: a page that keeps
    // loading until it is stopped.
    void setNoAnswer(const QString &path);
    // The bytes sent as they are, head included.
    void setRawResponse(const QString &path, const QByteArray &response);

    // Every path that starts with prefix ("/npm/") is the file of that name
    // in folder; a path leaving the folder is not found.
    void serveFolder(const QString &prefix, const QString &folder);
    // The page for path is made by handler from the request's body (a form
    // posted to it); the handler's result is sent as an HTML page.
    void setPageHandler(const QString &path, std::function<QByteArray(const QByteArray &body)> handler);

    // The request heads received so far, oldest first.
    QList<QByteArray> requests() const { return m_requests; }
    int requestCount(const QString &path) const;

private:
    void onNewConnection();
    QByteArray responseFor(const QByteArray &head, const QByteArray &body);
    QByteArray fileResponse(const QString &path) const;

    QTcpServer m_server;
    QHash<QString, QByteArray> m_responses;
    QList<std::pair<QString, QString>> m_folders;
    QHash<QString, std::function<QByteArray(const QByteArray &)>> m_handlers;
    QList<QByteArray> m_requests;
};
