/*
 * Makes throwaway certificates with the openssl tool and serves HTTPS with them. TestAuthority
 * first creates its own key and certificate in a temporary folder, then each request for a leaf
 * writes a key and a certificate there and reads them back as Qt objects. Failures do not stop a
 * test by themselves: they end up in error(), which should be looked at after the constructor and
 * after each leaf. TlsHttpServer takes one leaf, peeks at each client's opening bytes, then hands
 * the same descriptor to a QSslSocket for the handshake and the single reply.
 */
#include "TlsTestServer.h"

#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <QSslSocket>

#include <memory>

#include <sys/socket.h>

TestAuthority::TestAuthority()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    QFile config(m_dir.filePath(QStringLiteral("ca.cnf")));
    if (!config.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("cannot write ca.cnf");
        return;
    }
    // Just enough for "openssl ca", which alone can set dates in the past.
    config.write("[ca]\ndefault_ca = test\n[test]\ndatabase = index.txt\nnew_certs_dir = .\nserial = serial\n"
                 "default_md = sha256\npolicy = any\ncopy_extensions = copy\nunique_subject = no\n"
                 "[any]\ncommonName = supplied\n");
    // Closing writes the buffered text out before openssl, a separate process, reads the file.
    config.close();
    // "openssl ca" needs its database file to exist, even with nothing in it; opening it for
    // writing creates it.
    QFile(m_dir.filePath(QStringLiteral("index.txt"))).open(QIODevice::WriteOnly);
    // "openssl ca" reads this number as hexadecimal, so its serials start at 4096, far from the
    // small ones issue() counts up from 1.
    QFile serial(m_dir.filePath(QStringLiteral("serial")));
    if (serial.open(QIODevice::WriteOnly))
        serial.write("1000\n");
    serial.close();
    if (!run({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
              QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
              QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"), QStringLiteral("ca.pem"),
              QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-subj"),
              QStringLiteral("/CN=Quorvant Test Authority")}))
        return;
    const QList<QSslCertificate> certificates =
        QSslCertificate::fromPath(m_dir.filePath(QStringLiteral("ca.pem")), QSsl::Pem);
    if (certificates.size() != 1)
        m_error = QStringLiteral("cannot read the authority's certificate");
    else
        m_certificate = certificates.first();
}

bool TestAuthority::run(const QStringList &arguments)
{
    QProcess openssl;
    openssl.setWorkingDirectory(m_dir.path());
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"), arguments);
    // waitForFinished() is false both when openssl could not be started and when it runs longer
    // than a minute; the other two checks catch a crash and an ordinary error exit.
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        m_error = QStringLiteral("openssl ") + arguments.join(QLatin1Char(' ')) + QStringLiteral(": ")
            + openssl.errorString() + QLatin1Char(' ') + QString::fromLocal8Bit(openssl.readAll());
        return false;
    }
    return true;
}

QString TestAuthority::newKeyAndRequest(const QString &subjectAltName)
{
    // The counter keeps file names apart and is shared with selfSigned(), so a leaf followed by a
    // self-signed one gives "leaf1" and "self2".
    const QString name = QStringLiteral("leaf") + QString::number(++m_serial);
    QFile extensions(m_dir.filePath(name + QStringLiteral(".ext")));
    // Only issue() reads this file. issueExpired() gets the name from the request itself, through
    // copy_extensions in ca.cnf.
    if (extensions.open(QIODevice::WriteOnly))
        extensions.write("subjectAltName=" + subjectAltName.toLatin1() + "\n");
    extensions.close();
    // The result is not checked here: a failure stays in m_error, and load() then returns a leaf
    // with null parts.
    run({QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
         QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
         name + QStringLiteral(".key"), QStringLiteral("-out"), name + QStringLiteral(".csr"), QStringLiteral("-subj"),
         QStringLiteral("/CN=Quorvant test server"), QStringLiteral("-addext"),
         QStringLiteral("subjectAltName=") + subjectAltName});
    return name;
}

TestAuthority::Leaf TestAuthority::issue(const QString &subjectAltName)
{
    const QString name = newKeyAndRequest(subjectAltName);
    // "x509 -req" does not carry the request's extensions over by default, hence -extfile; without
    // it the certificate would lack its subjectAltName.
    run({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), name + QStringLiteral(".csr"),
         QStringLiteral("-CA"), QStringLiteral("ca.pem"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
         QStringLiteral("-set_serial"), QString::number(m_serial), QStringLiteral("-days"), QStringLiteral("30"),
         QStringLiteral("-extfile"), name + QStringLiteral(".ext"), QStringLiteral("-out"), name + QStringLiteral(".pem")});
    return load(name);
}

TestAuthority::Leaf TestAuthority::issueExpired(const QString &subjectAltName)
{
    const QString name = newKeyAndRequest(subjectAltName);
    // -batch keeps openssl from asking for confirmation, which nobody would answer, and -notext
    // leaves only the PEM block in the output file.
    run({QStringLiteral("ca"), QStringLiteral("-batch"), QStringLiteral("-config"), QStringLiteral("ca.cnf"),
         QStringLiteral("-cert"), QStringLiteral("ca.pem"), QStringLiteral("-keyfile"), QStringLiteral("ca.key"),
         QStringLiteral("-in"), name + QStringLiteral(".csr"), QStringLiteral("-out"), name + QStringLiteral(".pem"),
         QStringLiteral("-startdate"), QStringLiteral("20200101000000Z"), QStringLiteral("-enddate"),
         QStringLiteral("20200201000000Z"), QStringLiteral("-notext")});
    return load(name);
}

TestAuthority::Leaf TestAuthority::selfSigned(const QString &subjectAltName)
{
    const QString name = QStringLiteral("self") + QString::number(++m_serial);
    run({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
         QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
         QStringLiteral("-keyout"), name + QStringLiteral(".key"), QStringLiteral("-out"), name + QStringLiteral(".pem"),
         QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-subj"), QStringLiteral("/CN=Quorvant test server"),
         QStringLiteral("-addext"), QStringLiteral("subjectAltName=") + subjectAltName});
    return load(name);
}

TestAuthority::Leaf TestAuthority::load(const QString &name)
{
    Leaf leaf;
    const QList<QSslCertificate> certificates =
        QSslCertificate::fromPath(m_dir.filePath(name + QStringLiteral(".pem")), QSsl::Pem);
    if (!certificates.isEmpty())
        leaf.certificate = certificates.first();
    QFile key(m_dir.filePath(name + QStringLiteral(".key")));
    if (key.open(QIODevice::ReadOnly))
        leaf.key = QSslKey(key.readAll(), QSsl::Ec);
    // An earlier openssl message says more about the cause, so it is not overwritten.
    if ((leaf.certificate.isNull() || leaf.key.isNull()) && m_error.isEmpty())
        m_error = QStringLiteral("cannot read the certificate or key ") + name;
    return leaf;
}

TlsHttpServer::TlsHttpServer(const TestAuthority::Leaf &leaf, QObject *parent)
    : QTcpServer(parent)
    , m_leaf(leaf)
{
    if (!listen(QHostAddress::LocalHost, 0))
        qFatal("TlsHttpServer: cannot listen on 127.0.0.1");
}

// Overriding this replaces the base class's handling, so no QTcpSocket is created and
// nextPendingConnection() has nothing to return.
void TlsHttpServer::incomingConnection(qintptr descriptor)
{
    // Look at the client's first bytes before TLS takes the socket over; they
    // stay in the socket for the handshake.
    auto *notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this, notifier, descriptor] {
        // The bytes are only peeked at and stay readable, so an enabled notifier would keep
        // firing. It is deleted later because this code runs inside its own signal.
        notifier->setEnabled(false);
        notifier->deleteLater();
        QByteArray hello(16 * 1024, '\0');
        const ssize_t got = ::recv(int(descriptor), hello.data(), size_t(hello.size()), MSG_PEEK);
        // A closed connection (0) or an error (-1) is recorded as an empty hello, so the list
        // still has one entry per connection that reached this point.
        hello.resize(got > 0 ? got : 0);
        m_clientHellos.append(hello);
        serve(descriptor);
    });
}

void TlsHttpServer::serve(qintptr descriptor)
{
    auto *socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        socket->deleteLater();
        return;
    }
    socket->setLocalCertificate(m_leaf.certificate);
    socket->setPrivateKey(m_leaf.key);
    // The client is not asked for a certificate of its own.
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    auto buffer = std::make_shared<QByteArray>();
    // For an encrypted socket this signal brings decrypted bytes. The shared buffer lives as long
    // as the connection that captures it, and collects a head that arrives in several pieces.
    connect(socket, &QSslSocket::readyRead, this, [this, socket, buffer] {
        if (buffer->contains("\r\n\r\n"))
            return;
        buffer->append(socket->readAll());
        if (!buffer->contains("\r\n\r\n"))
            return;
        m_requests.append(*buffer);
        const QByteArray path = buffer->split(' ').value(1);
        socket->write(m_responses.value(path, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"));
        socket->disconnectFromHost();
    });
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    // Comes last, since the handshake needs the certificate and key set above.
    socket->startServerEncryption();
}
