#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <optional>

class PageSizeProbe;

// A bare TCP server on 127.0.0.1 that answers the probe's GET requests byte for
// byte as told: a path with a response gets it in one write followed by a
// close; any other request is held for the test to answer piece by piece.
class RawHttpServer : public QObject
{
    Q_OBJECT
public:
    explicit RawHttpServer(QObject *parent = nullptr);

    quint16 port() const { return m_server.serverPort(); }
    void setResponse(const QByteArray &path, const QByteArray &response);
    // Answers every request without a fixed response from its whole head.
    void setResponder(std::function<QByteArray(const QByteArray &request)> responder)
    {
        m_responder = std::move(responder);
    }

    // Every request head received, oldest first.
    QList<QByteArray> requests() const { return m_requests; }
    QList<QByteArray> requestedPaths() const;

    // Waits for the next held connection whose request has arrived.
    QTcpSocket *nextHeldConnection(int timeoutMs = 5000);
    // Writes and flushes one piece of a held response.
    static void send(QTcpSocket *socket, const QByteArray &bytes);

    // Refuses new connections from now on; held ones stay open.
    void stopListening() { m_server.close(); }

    // A port on which nothing listens.
    static quint16 closedPort();

private:
    void onNewConnection();

    QTcpServer m_server;
    QHash<QByteArray, QByteArray> m_responses;
    QList<QByteArray> m_requests;
    QList<QPointer<QTcpSocket>> m_held;
    std::function<QByteArray(const QByteArray &)> m_responder;
};

// A body of the given size.
QByteArray pageBody(qsizetype size);
// A whole response with a Content-Length line.
QByteArray pageResponse(const QByteArray &body);

// One probe of the address, waited for to its end: the size, or the failure's
// message box text.
struct ProbeOutcome {
    std::optional<qint32> size;
    QString failure;
};
ProbeOutcome probeToTheEnd(PageSizeProbe &probe, const QString &address);
