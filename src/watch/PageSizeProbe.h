#pragma once

#include "watch/ResponseMeter.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>
#include <QString>

class QTcpSocket;

// Fetches one page with a plain HTTP/1.1 GET and measures its body: the bytes
// after the first blank line of the response, counted until the server closes
// the connection. No redirection is followed, nothing is decoded, and there
// is no time limit. One request at a time: starting another abandons the one
// in flight, which then reports nothing.
//
// The probe shows no message box itself; whoever owns it shows failed()'s
// text in a box titled "Error".
class PageSizeProbe : public QObject
{
    Q_OBJECT
public:
    // The program always uses port 80; tests pass a loopback server's port.
    explicit PageSizeProbe(quint16 remotePort = 80, QObject *parent = nullptr);
    ~PageSizeProbe() override;

    // Abandons any request in flight, clears the progress text, shows
    // "Connecting to the web server" and connects. A failure to start is
    // reported through failed() before this returns.
    void start(const QString &address);
    // Drops the request in flight without reporting anything.
    void abandon();

    bool isBusy() const { return m_socket != nullptr; }
    // The address of the last request started.
    QString address() const { return m_address; }
    quint16 remotePort() const { return m_remotePort; }

Q_SIGNALS:
    // The stage of the request (second status panel).
    void stageChanged(const QString &text);
    // The amount received (third status panel); empty when a request starts.
    void progressChanged(const QString &text);
    // The server closed the connection: the page's body size.
    void completed(qint32 size);
    // The request ended without a result; the text is the message box's.
    void failed(const QString &message);

private:
    void onConnected();
    void onBytesWritten(qint64 count);
    void onReadyRead();
    void onErrorOccurred(QAbstractSocket::SocketError error);
    void onDisconnected();
    void readAvailable();
    void dropSocket();
    void finishWithFailure(const QString &message);

    quint16 m_remotePort;
    QTcpSocket *m_socket = nullptr;
    QString m_address;
    QByteArray m_request;
    qint64 m_requestWritten = 0;
    ResponseMeter m_meter;
    QByteArray m_readBuffer;
    // Set while connectToHost() runs: an error raised inside it means the
    // request could not be started at all.
    bool m_starting = false;
    int m_startErrorNumber = -1;
    QString m_startErrorText;
};
