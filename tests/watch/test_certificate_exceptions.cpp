// The certificates the user trusted for a site: kept in the settings file,
// shown with their details.
#include "TestMain.h"

#include "TlsTestServer.h"

#include "watch/CertificateExceptions.h"

#include "app/SettingsStore.h"

// Runs certificate exceptions through the settings store and back, reads stored text that is well
// formed or not, and checks the details and warning shown for a certificate. TestAuthority makes
// the certificates on the spot. The storage test expects no entries at its start and removes both
// of its own at its end; the other tests use static functions on text and certificates alone.
class TestCertificateExceptions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keptInTheSettings();
    void readsOnlyWellFormedEntries_data();
    void readsOnlyWellFormedEntries();
    void showsTheCertificate();
};

void TestCertificateExceptions::keptInTheSettings()
{
    // Both certificates carry the same DNS name, so the checks further down can only tell them
    // apart by the certificate itself.
    TestAuthority authority;
    const TestAuthority::Leaf first = authority.selfSigned(QStringLiteral("DNS:forum.test"));
    const TestAuthority::Leaf second = authority.selfSigned(QStringLiteral("DNS:forum.test"));
    QVERIFY2(authority.error().isEmpty(), qPrintable(authority.error()));
    {
        CertificateExceptions exceptions;
        QVERIFY(exceptions.entries().isEmpty());
        // The host is added as Forum.Test and later asked for as forum.test, so its letter case
        // must not matter. The repeated add in lower case is the same entry, which leaves two
        // entries and not three.
        exceptions.add(QStringLiteral("Forum.Test"), 8443, first.certificate);
        exceptions.add(QStringLiteral("forum.test"), 8443, first.certificate); // the same again
        // An IPv6 host contains colons; the stored form separates its fields with spaces, so such
        // an address stays one field.
        exceptions.add(QStringLiteral("::1"), 443, second.certificate);
        QCOMPARE(exceptions.entries().size(), 2);
    }
    // Remembered: the next start finds them.
    CertificateExceptions later;
    QCOMPARE(later.entries().size(), 2);
    QVERIFY(later.allows(QStringLiteral("forum.test"), 8443, first.certificate));
    // Same host and port but the other certificate: an exception covers one certificate, not
    // whatever the site presents.
    QVERIFY(!later.allows(QStringLiteral("forum.test"), 8443, second.certificate));
    QVERIFY(later.allows(QStringLiteral("::1"), 443, second.certificate));
    // A null certificate must not match, even for a host and port that have an entry.
    QVERIFY(!later.allows(QStringLiteral("::1"), 443, QSslCertificate()));
    // Two entries give one semicolon: it stands between entries, not after each of them.
    QCOMPARE(readSetting(QStringLiteral("Settings"), QStringLiteral("trustedCertificates"), QString()).count(QLatin1Char(';')),
             1);
    // The entries keep the order they were added in, so position 0 is forum.test.
    later.remove(later.entries().at(0));
    CertificateExceptions afterRemoval;
    QCOMPARE(afterRemoval.entries().size(), 1);
    QVERIFY(!afterRemoval.allows(QStringLiteral("forum.test"), 8443, first.certificate));
    // With the last entry removed the fallback "gone" comes back, so the setting itself is gone
    // rather than left with old text.
    afterRemoval.remove(afterRemoval.entries().at(0));
    QCOMPARE(readSetting(QStringLiteral("Settings"), QStringLiteral("trustedCertificates"), QStringLiteral("gone")),
             QStringLiteral("gone"));
}

void TestCertificateExceptions::readsOnlyWellFormedEntries_data()
{
    // A SHA-256 fingerprint is 32 bytes, so 64 hex digits.
    const QString sha = QString(64, QLatin1Char('a'));
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("entries");

    // One arg() call fills both markers, since it replaces each occurrence of the lowest-numbered
    // one.
    QTest::newRow("two") << QStringLiteral("a.test 443 %1;b.test 8443 %1").arg(sha) << 2;
    QTest::newRow("hand-edited spaces") << QStringLiteral("  a.test   443  %1 ; ").arg(sha) << 1;
    // Ports run from 1 to 65535; these two entries sit just outside either end, and both are
    // dropped.
    QTest::newRow("port out of range") << QStringLiteral("a.test 65536 %1;a.test 0 %1").arg(sha) << 0;
    QTest::newRow("short fingerprint") << QStringLiteral("a.test 443 abcd") << 0;
    QTest::newRow("missing field") << QStringLiteral("a.test %1").arg(sha) << 0;
    QTest::newRow("empty") << QString() << 0;
}

void TestCertificateExceptions::readsOnlyWellFormedEntries()
{
    QFETCH(QString, stored);
    QFETCH(int, entries);
    const QList<CertificateException> read = CertificateExceptions::decode(stored);
    QCOMPARE(read.size(), entries);
    // What was read must survive being written and read again; the rows that expect 0 entries
    // check this for an empty list.
    QCOMPARE(CertificateExceptions::decode(CertificateExceptions::encode(read)), read);
}

void TestCertificateExceptions::showsTheCertificate()
{
    TestAuthority authority;
    const TestAuthority::Leaf issued = authority.issueExpired(QStringLiteral("DNS:forum.test,IP:127.0.0.1"));
    QVERIFY2(authority.error().isEmpty(), qPrintable(authority.error()));
    const QString details = CertificateExceptions::details(issued.certificate);
    const QString fingerprint = CertificateExceptions::fingerprintText(CertificateExceptions::fingerprint(issued.certificate));
    // Each of the 32 bytes takes two digits and a separator, except that the last has no
    // separator: 95 characters.
    QCOMPARE(fingerprint.size(), 32 * 3 - 1);
    QVERIFY2(details.contains(QStringLiteral("SHA-256 fingerprint: ") + fingerprint), qPrintable(details));
    QVERIFY2(details.contains(QStringLiteral("For: forum.test, 127.0.0.1")), qPrintable(details));
    QVERIFY2(details.contains(QStringLiteral("Valid from 2020-01-01 00:00 UTC to 2020-02-01 00:00 UTC")),
             qPrintable(details));
    QVERIFY2(details.contains(QStringLiteral("Issued by: ") + authority.certificate().subjectInfo(QSslCertificate::CommonName).value(0)),
             qPrintable(details));
    // The reason is passed in as text and stands between the headline and a blank line, after
    // which the full details follow.
    const QString warning = CertificateExceptions::warningText(QStringLiteral("forum.test"), QStringLiteral("The certificate has expired"),
                                                               issued.certificate);
    QVERIFY(warning.startsWith(QStringLiteral("Warning: the certificate of forum.test is not trusted.\nThe certificate has expired\n\n")));
    QVERIFY(warning.contains(details));
}

QUORVANT_TEST_GUILESS_MAIN(TestCertificateExceptions)
#include "test_certificate_exceptions.moc"
