#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTcpServer>
#include <QTemporaryDir>

// A certificate authority made for one test run with the openssl tool, and
// the server certificates it (or nobody) signs.
class TestAuthority
{
public:
    struct Leaf {
        QSslCertificate certificate;
        QSslKey key;
    };

    TestAuthority();
    // Empty when the authority is usable, otherwise what went wrong.
    QString error() const { return m_error; }
    QSslCertificate certificate() const { return m_certificate; }

    // subjectAltName is openssl's form, such as "DNS:localhost,IP:127.0.0.1".
    Leaf issue(const QString &subjectAltName);
    // Valid only in January 2020.
    Leaf issueExpired(const QString &subjectAltName);
    // Signed by its own key, not by the authority.
    Leaf selfSigned(const QString &subjectAltName);

private:
    bool run(const QStringList &arguments);
    Leaf load(const QString &name);
    QString newKeyAndRequest(const QString &subjectAltName);

    QTemporaryDir m_dir;
    QString m_error;
    QSslCertificate m_certificate;
    int m_serial = 0;
};

// An HTTPS server on 127.0.0.1 that answers one GET per connection with a
// fixed response, then closes. It keeps each request (as decrypted) and the
// first bytes each client sent in the clear (the TLS ClientHello, which holds
// the server name the client asked for).
class TlsHttpServer : public QTcpServer
{
    Q_OBJECT
public:
    explicit TlsHttpServer(const TestAuthority::Leaf &leaf, QObject *parent = nullptr);

    quint16 port() const { return serverPort(); }
    void setResponse(const QByteArray &path, const QByteArray &response) { m_responses.insert(path, response); }
    QList<QByteArray> requests() const { return m_requests; }
    QList<QByteArray> clientHellos() const { return m_clientHellos; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void serve(qintptr descriptor);

    TestAuthority::Leaf m_leaf;
    QHash<QByteArray, QByteArray> m_responses;
    QList<QByteArray> m_requests;
    QList<QByteArray> m_clientHellos;
};
