// The page-size probe on https addresses against a TLS server on loopback
// whose certificates come from an authority made for the test, and the
// cookies it sends.
#include "TestMain.h"

#include "RawHttpServer.h"
#include "TlsTestServer.h"

#include "watch/CertificateExceptions.h"
#include "watch/PageSizeProbe.h"
#include "watch/ProbeRequest.h"

#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QSignalSpy>


namespace {

const QString rightNames = QStringLiteral("DNS:localhost,IP:127.0.0.1");

} // namespace

// Each test starts its own servers, runs one probe to its end, then compares the outcome with the
// requests the servers recorded. Only the authority and the leaf for the right names are shared
// between tests; both are made once in initTestCase, before any row runs.
class TestTlsProbe : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void measuresOverTls_data();
    void measuresOverTls();
    void certificateErrorsFail_data();
    void certificateErrorsFail();
    void sendsTheBrowsersCookies_data();
    void sendsTheBrowsersCookies();
    void trustedCertificateForItsSiteOnly_data();
    void trustedCertificateForItsSiteOnly();

private:
    // Kept for the whole run because later tests issue more leaves from it and hand its
    // certificate to their probes as a trusted one.
    std::unique_ptr<TestAuthority> m_authority;
    TestAuthority::Leaf m_right;
};

void TestTlsProbe::initTestCase()
{
    // The error is read once, after both the authority and its first leaf are made. A failure here
    // makes Qt Test skip the test functions, which would otherwise start servers with an unusable
    // leaf.
    m_authority = std::make_unique<TestAuthority>();
    m_right = m_authority->issue(rightNames);
    QVERIFY2(m_authority->error().isEmpty(), qPrintable(m_authority->error()));
}

void TestTlsProbe::measuresOverTls_data()
{
    QTest::addColumn<QString>("address");
    // In both the address and the request, %1 stands for the TLS server's port, which is known
    // only once the server of that row exists.
    QTest::addColumn<QByteArray>("request");
    // Whether the host name goes out in the ClientHello (never for an IP address).
    QTest::addColumn<bool>("serverName");

    QTest::newRow("host name, path and query")
        << "https://localhost:%1/thread?id=5"
        << QByteArray("GET /thread?id=5 HTTP/1.1\r\nHost: localhost:%1\r\nConnection: close\r\nAccept: */*\r\n\r\n")
        << true;
    // The fragment stays with the client: #p123 must be missing from the request line, while the
    // query ?id=5 is kept.
    QTest::newRow("scheme in capitals, fragment left out")
        << "HTTPS://127.0.0.1:%1/thread?id=5#p123"
        << QByteArray("GET /thread?id=5 HTTP/1.1\r\nHost: 127.0.0.1:%1\r\nConnection: close\r\nAccept: */*\r\n\r\n")
        << false;
    // An address without a path must still ask for "/".
    QTest::newRow("host alone")
        << "Https://localhost:%1"
        << QByteArray("GET / HTTP/1.1\r\nHost: localhost:%1\r\nConnection: close\r\nAccept: */*\r\n\r\n") << true;
}

// The body measured over TLS is the one measured over plain HTTP, and the
// request is the plain one, sent to the port the address names.
void TestTlsProbe::measuresOverTls()
{
    QFETCH(QString, address);
    QFETCH(QByteArray, request);
    QFETCH(bool, serverName);

    // The header announces 7000 but the size expected below is 70000, so the probe has to count
    // what arrives and must neither stop at the announced length nor report it.
    const QByteArray response = "HTTP/1.1 200 OK\r\nContent-Length: 7000\r\n\r\n" + pageBody(70000);
    // The second word of the request line, such as /thread?id=5, is the path under which both
    // servers answer, so the two measurements are of the same response.
    const QByteArray path = request.split(' ').at(1);
    TlsHttpServer tls(m_right);
    tls.setResponse(path, response);
    RawHttpServer plain;
    plain.setResponse(path, response);

    // The plain address below names no port and is sent to the one given here; the https address
    // carries its own port, which must win over this one.
    PageSizeProbe probe(plain.port());
    probe.setTrustedAuthorities({m_authority->certificate()});
    const QString port = QString::number(tls.port());
    const ProbeOutcome overTls = probeToTheEnd(probe, address.arg(port));
    // QCOMPARE leaves the test on a mismatch, so a failed probe shows its message here before the
    // size is dereferenced.
    QCOMPARE(overTls.failure, QString());
    const ProbeOutcome overPlain = probeToTheEnd(probe, QStringLiteral("http://127.0.0.1") + QString::fromLatin1(path));
    QCOMPARE(overPlain.failure, QString());
    QCOMPARE(*overTls.size, 70000);
    QCOMPARE(*overTls.size, *overPlain.size);

    // Comparing the whole list checks the request byte for byte and also that there was exactly
    // one.
    QCOMPARE(tls.requests(), QList<QByteArray>{QString::fromLatin1(request).arg(port).toLatin1()});
    QCOMPARE(tls.clientHellos().size(), 1);
    // The server name travels unencrypted in the ClientHello, so a plain text search finds it.
    QCOMPARE(tls.clientHellos().at(0).contains("localhost"), serverName);
}

void TestTlsProbe::certificateErrorsFail_data()
{
    QTest::addColumn<QString>("certificate");
    QTest::addColumn<bool>("trustTheTestAuthority");
    QTest::addColumn<QString>("description");

    QTest::newRow("wrong host name") << "wrong host" << true
                                     << "The host name did not match any of the valid hosts for this certificate";
    QTest::newRow("expired") << "expired" << true << "The certificate has expired";
    QTest::newRow("self-signed") << "self-signed" << true << "The certificate is self-signed, and untrusted";
    // Without the test's authority only the system's are trusted.
    QTest::newRow("unknown authority") << "right" << false
                                       << "The issuer certificate of a locally looked up certificate could not be found";
}

// A certificate error ends the request with the error box, and the request is
// never sent.
void TestTlsProbe::certificateErrorsFail()
{
    QFETCH(QString, certificate);
    QFETCH(bool, trustTheTestAuthority);
    QFETCH(QString, description);

    // A copy, so the shared leaf stays as it is; the "right" row goes on with it unchanged.
    TestAuthority::Leaf leaf = m_right;
    if (certificate == QLatin1String("wrong host"))
        leaf = m_authority->issue(QStringLiteral("DNS:forum.test"));
    else if (certificate == QLatin1String("expired"))
        leaf = m_authority->issueExpired(rightNames);
    else if (certificate == QLatin1String("self-signed"))
        leaf = m_authority->selfSigned(rightNames);
    QVERIFY2(m_authority->error().isEmpty(), qPrintable(m_authority->error()));

    TlsHttpServer tls(leaf);
    tls.setResponse("/thread", pageResponse(pageBody(100)));
    PageSizeProbe probe(RawHttpServer::closedPort());
    // The first three rows trust the authority, which leaves the leaf's own fault as the reason
    // for failing. The last row serves a faultless leaf and withholds the trust instead.
    if (trustTheTestAuthority)
        probe.setTrustedAuthorities({m_authority->certificate()});
    const ProbeOutcome outcome = probeToTheEnd(probe, QStringLiteral("https://localhost:%1/thread").arg(tls.port()));
    QVERIFY(!outcome.size);
    QVERIFY2(outcome.failure.startsWith(QStringLiteral("Error occurred.\r\nError #: 13\r\n")),
             qPrintable(outcome.failure));
    // Drops the two heading lines checked above. The description must then equal one whole
    // remaining line, whichever position it has among the errors listed.
    const QStringList lines = outcome.failure.split(QStringLiteral("\r\n")).mid(2);
    QVERIFY2(lines.contains(description), qPrintable(outcome.failure));
    QVERIFY(tls.requests().isEmpty());
}

void TestTlsProbe::sendsTheBrowsersCookies_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QByteArray>("cookieLine");

    // The cookie with the longer path comes first, although it is put into the jar after the
    // other.
    QTest::newRow("plain, deeper path") << "http://127.0.0.1/forum/t?id=1" << QByteArray("Cookie: deep=3; plain=1\r\n");
    QTest::newRow("plain, other path") << "http://127.0.0.1/news" << QByteArray("Cookie: plain=1\r\n");
    // /forumx starts with the letters of /forum but is not below it, so a bare prefix comparison
    // would wrongly send deep=3.
    QTest::newRow("path that only begins alike") << "http://127.0.0.1/forumx" << QByteArray("Cookie: plain=1\r\n");
    QTest::newRow("tls adds the secure one")
        << "https://127.0.0.1:%1/forum/t" << QByteArray("Cookie: deep=3; plain=1; secure=2\r\n");
    QTest::newRow("another host gets none") << "http://localhost/forum/t" << QByteArray();
}

// Exactly the cookies a browser would send: the host's own (not another
// host's), on the path, Secure ones only over TLS.
void TestTlsProbe::sendsTheBrowsersCookies()
{
    QFETCH(QString, address);
    QFETCH(QByteArray, cookieLine);

    // Declared before the probe, which is given only a pointer to it, so the jar is destroyed
    // after the probe.
    QNetworkCookieJar jar;
    const auto cookie = [&jar](const char *name, const char *value, const char *domain, const char *path) {
        QNetworkCookie c(name, value);
        c.setDomain(QString::fromLatin1(domain));
        c.setPath(QString::fromLatin1(path));
        return c;
    };
    // Each cookie tests one rule: plain matches every path of the host, secure needs TLS, deep
    // needs /forum, and other belongs to a different host and must never appear.
    jar.insertCookie(cookie("plain", "1", "127.0.0.1", "/"));
    QNetworkCookie secure = cookie("secure", "2", "127.0.0.1", "/");
    secure.setSecure(true);
    jar.insertCookie(secure);
    jar.insertCookie(cookie("deep", "3", "127.0.0.1", "/forum"));
    jar.insertCookie(cookie("other", "4", "forum.test", "/"));
    TlsHttpServer tls(m_right);
    tls.setResponse("/forum/t", pageResponse(pageBody(10)));
    RawHttpServer plain;
    for (const QByteArray path : {"/forum/t?id=1", "/news", "/forumx", "/forum/t"})
        plain.setResponse(path, pageResponse(pageBody(10)));
    PageSizeProbe probe(plain.port());
    probe.setTrustedAuthorities({m_authority->certificate()});
    probe.setCookieJar(&jar);
    // Only the TLS row holds a %1; calling arg() on an address without one would make Qt print a
    // warning.
    const QString target = address.contains(QLatin1String("%1")) ? address.arg(tls.port()) : address;
    const ProbeOutcome outcome = probeToTheEnd(probe, target);
    QCOMPARE(outcome.failure, QString());
    // Adding both lists lets one check serve every row: a single request, on whichever server the
    // address meant.
    const QList<QByteArray> requests = tls.requests() + plain.requests();
    QCOMPARE(requests.size(), 1);
    const QByteArray head = requests.first();
    // The cookie line has to be the last header. With an empty one the expected ending is the
    // Accept line followed directly by the blank line.
    QVERIFY2(head.endsWith(QByteArray("Accept: */*\r\n" + cookieLine + "\r\n")), head.constData());
    // The ending alone would not notice a second Cookie header higher up.
    QCOMPARE(head.count("Cookie"), cookieLine.isEmpty() ? 0 : 1);
}

void TestTlsProbe::trustedCertificateForItsSiteOnly_data()
{
    // The certificate the server shows, the host the thread is fetched from,
    // and the exception the user made in the browser (the certificate, its
    // host, its port: the server's own when "same").
    QTest::addColumn<QString>("served");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("trusted");
    QTest::addColumn<QString>("trustedHost");
    QTest::addColumn<QString>("trustedPort");
    QTest::addColumn<bool>("measured");

    QTest::newRow("the certificate trusted for its site") << "self" << "127.0.0.1" << "self" << "127.0.0.1" << "same"
                                                          << true;
    // Host names are compared without regard to case, so an exception stored for localhost covers
    // LOCALHOST.
    QTest::newRow("host name in other letters") << "self" << "LOCALHOST" << "self" << "localhost" << "same" << true;
    QTest::newRow("another port") << "self" << "127.0.0.1" << "self" << "127.0.0.1" << "other" << false;
    QTest::newRow("another host") << "self" << "127.0.0.1" << "self" << "localhost" << "same" << false;
    // Host, port and names in the certificate all agree here; only the certificate itself differs,
    // so the exception must be matched on that.
    QTest::newRow("another certificate on the site") << "self" << "127.0.0.1" << "other self" << "127.0.0.1"
                                                     << "same" << false;
    // An error of another certificate still fails as before.
    QTest::newRow("unrelated certificate error") << "expired" << "127.0.0.1" << "self" << "127.0.0.1" << "same"
                                                 << false;
    QTest::newRow("an expired one trusted") << "expired" << "127.0.0.1" << "expired" << "127.0.0.1" << "same" << true;
}

// The probe honours an exception for that certificate on that host and port
// and nothing else.
void TestTlsProbe::trustedCertificateForItsSiteOnly()
{
    QFETCH(QString, served);
    QFETCH(QString, host);
    QFETCH(QString, trusted);
    QFETCH(QString, trustedHost);
    QFETCH(QString, trustedPort);
    QFETCH(bool, measured);

    // The two self-signed leaves are made by separate calls with the same names, giving different
    // certificates. Served and trusted pick from this one table, so equal keys mean the very same
    // certificate.
    QHash<QString, TestAuthority::Leaf> leaves{{QStringLiteral("self"), m_authority->selfSigned(rightNames)},
                                              {QStringLiteral("other self"), m_authority->selfSigned(rightNames)},
                                              {QStringLiteral("expired"), m_authority->issueExpired(rightNames)}};
    QVERIFY2(m_authority->error().isEmpty(), qPrintable(m_authority->error()));
    TlsHttpServer tls(leaves.value(served));
    tls.setResponse("/thread", pageResponse(pageBody(1234)));
    CertificateExceptions exceptions;
    // A newly made store may already hold entries. They are removed so that an exception left by
    // another row cannot let this one through.
    for (const CertificateException &old : exceptions.entries())
        exceptions.remove(old);
    // The neighbouring port only has to differ from the server's; the cast would wrap 65535 to 0,
    // which still differs.
    const quint16 port = trustedPort == QLatin1String("same") ? tls.port() : quint16(tls.port() + 1);
    exceptions.add(trustedHost, port, leaves.value(trusted).certificate);

    PageSizeProbe probe(RawHttpServer::closedPort());
    // With the authority trusted, expiry is the only fault of the expired leaf, while the
    // self-signed ones remain errors because it did not issue them.
    probe.setTrustedAuthorities({m_authority->certificate()});
    probe.setCertificateExceptions(&exceptions);
    const ProbeOutcome outcome = probeToTheEnd(probe, QStringLiteral("https://%1:%2/thread").arg(host).arg(tls.port()));
    if (measured) {
        QCOMPARE(outcome.failure, QString());
        // value_or turns a missing size into -1, so it shows up as a failed comparison instead of
        // a read from an empty optional.
        QCOMPARE(outcome.size.value_or(-1), 1234);
    } else {
        QVERIFY(!outcome.size);
        QVERIFY2(outcome.failure.startsWith(QStringLiteral("Error occurred.\r\nError #: 13\r\n")),
                 qPrintable(outcome.failure));
        QVERIFY(tls.requests().isEmpty());
    }
}

QUORVANT_TEST_GUILESS_MAIN(TestTlsProbe)
#include "test_tls_probe.moc"
