#pragma once

#include "watch/CertificateExceptions.h"
#include "watch/LazyTimeout.h"
#include "watch/NextPageFinder.h"
#include "watch/ProbeRequest.h"
#include "watch/ResponseMeter.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QList>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslError>
#include <QString>
#include <QStringList>

#include <chrono>


class PlainTcpConnection;
class QSslSocket;

// Fetches one page with a plain HTTP/1.1 GET and measures its body: the bytes
// after the first blank line of the response, counted until the server closes
// the connection. No redirection is followed and nothing is decoded. An
// "https://" address is fetched over TLS, its certificate checked; any other
// goes over plain TCP. One request at a time: starting another abandons the
// one in flight, which then reports nothing.
//
// A thread that runs onto more pages is measured with them: when a page
// links to the thread's next page (see NextPageFinder), that page is fetched
// the same way after it, on the same site, with its own cookies and time
// limits, up to pageLimit pages in all, and the size reported is the sum of
// the pages' bodies. A page without such a link ends the measurement.
//
// A page that hears nothing from the server for the inactivity limit, that
// has not ended within the page time limit, whose response head runs past a
// megabyte without ending or whose body grows past the page size limit,
// fails: every request ends, however the server behaves.
//
// The probe shows no message box itself; whoever owns it shows failed()'s
// text in a box titled "Error".
class PageSizeProbe : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultInactivityLimit{60000};
    // From the connection's start to the server's close, for each page.
    static constexpr std::chrono::milliseconds defaultPageTimeLimit{120000};
    // The body of one page; a forum's page is a few hundred kilobytes.
    static constexpr qint64 defaultPageSizeLimit = 64 * 1024 * 1024;
    // The watched page and the pages after it measured in one request.
    static constexpr int defaultPageLimit = 10;

    // Plain http always goes to port 80 in the program; tests pass a loopback
    // server's port. An https address names its own port or uses 443.
    explicit PageSizeProbe(quint16 remotePort = 80, QObject *parent = nullptr);
    ~PageSizeProbe() override;

    // Abandons any request in flight, clears the progress text, shows
    // "Connecting to the web server" and connects. A failure to start is
    // reported through failed() before this returns.
    void start(const QString &address);
    // Drops the request in flight without reporting anything.
    void abandon();

    bool isBusy() const;
    // The address of the last request started.
    QString address() const { return m_address; }
    // The page of it being fetched now (a later page of the thread, or the
    // address itself).
    QString pageAddress() const { return m_pageAddress; }
    // Pages measured so far in this request.
    int pagesMeasured() const { return m_pagesDone; }
    quint16 remotePort() const { return m_remotePort; }

    void setInactivityLimit(std::chrono::milliseconds limit) { m_inactivityLimit = limit; }
    std::chrono::milliseconds inactivityLimit() const { return m_inactivityLimit; }
    void setPageLimit(int pages) { m_pageLimit = qMax(1, pages); }
    void setPageTimeLimit(std::chrono::milliseconds limit) { m_pageTimeLimit = limit; }
    void setPageSizeLimit(qint64 bytes) { m_pageSizeLimit = bytes; }
    // The authorities a TLS server's certificate must chain to; empty (the
    // default) means the system's trust store.
    void setTrustedAuthorities(const QList<QSslCertificate> &authorities) { m_authorities = authorities; }
    // A certificate the user trusted for a host in the browser is accepted
    // from that host and port, with its errors; nothing else is.
    void setCertificateExceptions(const CertificateExceptions *exceptions) { m_exceptions = exceptions; }
    // The cookies the browser would send to an address go with its request;
    // the jar is only read. None are sent without one.
    void setCookieJar(QNetworkCookieJar *jar) { m_cookieJar = jar; }
    // The cookies sent with the first page of the last request started.
    QList<QNetworkCookie> sentCookies() const { return m_sentCookies; }
    // Those the jar would send to an address now.
    QList<QNetworkCookie> cookiesFor(const QString &address) const { return cookiesFor(splitProbeAddress(address)); }

Q_SIGNALS:
    // The stage of the request (second status panel).
    void stageChanged(const QString &text);
    // The amount received (third status panel); empty when a request starts.
    void progressChanged(const QString &text);
    // The server closed the connection of the last page: the body size of
    // the page (with the thread's later pages, the sum of their sizes).
    void completed(qint32 size);
    // The request ended without a result. The message is the message box's
    // text; the reason says the same on one line, for a list of failures.
    void failed(const QString &message, const QString &reason);

private:
    void startPage(const QString &pageAddress);
    void startTls(const ProbeAddress &target);
    void onConnected();
    void onBytesWritten(qint64 count);
    void onReadyRead();
    void onTlsError(QAbstractSocket::SocketError error);
    void onSocketError(int error, const QString &description);
    void onSslErrors(const QList<QSslError> &errors);
    void onTlsDisconnected();
    void onDisconnected();
    void onInactivityTimer();
    void onPageTimer();
    qint64 readSome(char *data, qint64 maxSize);
    void readAvailable();
    void dropSocket();
    void finishWithSocketError(int number, const QString &description);
    void finishWithFailure(const QString &message, const QString &reason);
    QList<QNetworkCookie> cookiesFor(const ProbeAddress &target) const;

    quint16 m_remotePort;
    // Plain http goes over a connection of our own, made once; https over a
    // TLS socket made for each request.
    PlainTcpConnection *m_plain;
    QSslSocket *m_tlsSocket = nullptr;
    QString m_address;
    QString m_pageAddress;
    int m_pagesDone = 0;
    qint64 m_total = 0;
    QStringList m_pagesFetched;
    int m_pageLimit = defaultPageLimit;
    NextPageFinder m_nextPage;
    // Tells a handler that a new request was started while it emitted.
    quint64 m_requestNumber = 0;
    QByteArray m_request;
    qint64 m_requestWritten = 0;
    ResponseMeter m_meter;
    QByteArray m_readBuffer;
    // Set while the connection is being started: an error raised then means
    // the request could not be started at all.
    bool m_starting = false;
    int m_startErrorNumber = -1;
    QString m_startErrorText;
    QString m_tlsErrorText;

    std::chrono::milliseconds m_inactivityLimit = defaultInactivityLimit;
    LazyTimeout m_inactivity{[this] { onInactivityTimer(); }};
    std::chrono::milliseconds m_pageTimeLimit = defaultPageTimeLimit;
    LazyTimeout m_pageTime{[this] { onPageTimer(); }};
    qint64 m_pageSizeLimit = defaultPageSizeLimit;
    QList<QSslCertificate> m_authorities;
    QPointer<const CertificateExceptions> m_exceptions;
    ProbeAddress m_tlsTarget;
    QPointer<QNetworkCookieJar> m_cookieJar;
    QList<QNetworkCookie> m_sentCookies;
};
