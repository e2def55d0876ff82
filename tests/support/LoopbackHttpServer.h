#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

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
    // The bytes sent as they are, head included.
    void setRawResponse(const QString &path, const QByteArray &response);

    // The request heads received so far, oldest first.
    QList<QByteArray> requests() const { return m_requests; }
    int requestCount(const QString &path) const;

private:
    void onNewConnection();
    QByteArray responseFor(const QByteArray &head);

    QTcpServer m_server;
    QHash<QString, QByteArray> m_responses;
    QList<QByteArray> m_requests;
};
