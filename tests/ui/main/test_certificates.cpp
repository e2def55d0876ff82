// A forum whose certificate nobody trusts, in the browser pane: the warning
// with the certificate's details, the user's decision, the exception kept
// and honoured by the thread check for that site and certificate, and its
// removal.
#include <QApplication>

#include "NamedChild.h"
#include "../../watch/RawHttpServer.h"
#include "../../watch/TlsTestServer.h"
#include "TestMain.h"

#include "kit/widgets/MessageBox.h"
#include "ui/main/BrowserPane.h"
#include "ui/main/CertificateExceptionsDialog.h"
#include "watch/CertificateExceptions.h"
#include "watch/PageSizeProbe.h"

#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QWebEngineView>

// A single long case, because each stage needs what the one before it left in the exceptions:
// declined, trusted, used by the probe, removed.
class TestCertificates : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void untrustedForumAfterTheUsersDecision();
};

void TestCertificates::untrustedForumAfterTheUsersDecision()
{
    TestAuthority authority;
    const TestAuthority::Leaf selfSigned = authority.selfSigned(QStringLiteral("DNS:localhost,IP:127.0.0.1"));
    QVERIFY2(authority.error().isEmpty(), qPrintable(authority.error()));
    TlsHttpServer forum(selfSigned);
    const QByteArray page = "<html><head><title>Private board</title></head><body>Welcome</body></html>";
    forum.setResponse("/", "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: "
                               + QByteArray::number(page.size()) + "\r\nConnection: close\r\n\r\n" + page);
    // The probe further down must report exactly these 2500.
    forum.setResponse("/thread", pageResponse(pageBody(2500)));
    const QString address = QStringLiteral("https://127.0.0.1:%1/").arg(forum.port());
    const QString fingerprint =
        CertificateExceptions::fingerprintText(CertificateExceptions::fingerprint(selfSigned.certificate));

    // Declared before the pane, the probe and the dialog, which are handed its address, so it is
    // destroyed after them. An exception left over from elsewhere would spoil the first question,
    // hence the check that it starts empty.
    CertificateExceptions exceptions;
    QVERIFY(exceptions.entries().isEmpty());
    BrowserPane pane;
    pane.setCertificateExceptions(&exceptions);
    pane.resize(800, 600);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    QList<MessageBoxRequest> questions;
    // Read by reference in the handler, so changing it later changes how the next question is
    // answered.
    bool answer = false;
    setQuestionHandler([&](const MessageBoxRequest &request) {
        questions.append(request);
        return answer;
    });
    QList<MessageBoxRequest> boxes;
    setMessageBoxHandler([&](const MessageBoxRequest &request) { boxes.append(request); });
    QSignalSpy completed(&pane, &BrowserPane::downloadCompleted);

    // Declined: nothing is shown from the site, nothing remembered.
    pane.navigate(address);
    // A declined load is reported as completed as well. The spy is never cleared, so the counts
    // run on: 1, 2, 3.
    QTRY_COMPARE_WITH_TIMEOUT(completed.count(), 1, 30000);
    QCOMPARE(questions.size(), 1);
    QCOMPARE(questions.at(0).title, QStringLiteral("Certificate not trusted"));
    const QString warning = questions.at(0).text;
    QVERIFY2(warning.startsWith(QStringLiteral("Warning: the certificate of 127.0.0.1 is not trusted.\n")),
             qPrintable(warning));
    QVERIFY2(warning.contains(QStringLiteral("SHA-256 fingerprint: ") + fingerprint), qPrintable(warning));
    QVERIFY2(warning.contains(QStringLiteral("Issued to: Quorvant test server")), qPrintable(warning));
    QVERIFY(child<QWebEngineView>(pane, "WebBrowser1")->title() != QStringLiteral("Private board"));
    // The connection was given up before any HTTP request was sent, so the site did not learn
    // which page was wanted.
    QVERIFY(forum.requests().isEmpty());
    QVERIFY(exceptions.entries().isEmpty());

    // Trusted after the warning: the forum opens, and stays trusted.
    answer = true;
    pane.navigate(address);
    QTRY_COMPARE_WITH_TIMEOUT(completed.count(), 2, 30000);
    // Two in all: declining was not remembered, so the second visit had to ask again.
    QCOMPARE(questions.size(), 2);
    QTRY_COMPARE(child<QWebEngineView>(pane, "WebBrowser1")->title(), QStringLiteral("Private board"));
    // The exception holds host, port and fingerprint together, so another port or a new
    // certificate is not covered by it.
    QCOMPARE(exceptions.entries(),
             (QList<CertificateException>{{QStringLiteral("127.0.0.1"), forum.port(),
                                           CertificateExceptions::fingerprint(selfSigned.certificate)}}));
    // Another address on the same site. The number of questions must stay at 2, which shows that
    // the stored exception was used.
    pane.navigate(address + QStringLiteral("?again"));
    QTRY_COMPARE_WITH_TIMEOUT(completed.count(), 3, 30000);
    QCOMPARE(questions.size(), 2);
    QVERIFY(boxes.isEmpty());

    // Its threads are checked over the same certificate.
    PageSizeProbe probe(RawHttpServer::closedPort());
    // The probe shares the pane's exceptions object, so what the user accepted in the browser
    // counts for it too.
    probe.setCertificateExceptions(&exceptions);
    // value_or(-1) turns a probe without a size into an ordinary mismatch instead of a read from
    // an empty optional.
    QCOMPARE(probeToTheEnd(probe, address + QStringLiteral("thread")).size.value_or(-1), 2500);

    // Removed in "Certificate Exceptions": the check fails again.
    CertificateExceptionsDialog dialog(&exceptions);
    QCOMPARE(dialog.lstCertificates->count(), 1);
    QCOMPARE(dialog.lstCertificates->item(0)->text(),
             QStringLiteral("127.0.0.1:%1  SHA-256 %2").arg(forum.port()).arg(fingerprint));
    // Nothing is selected yet, so there is nothing to remove; choosing the row enables the button.
    QVERIFY(!dialog.cmdRemove->isEnabled());
    dialog.lstCertificates->setCurrentRow(0);
    QVERIFY(dialog.cmdRemove->isEnabled());
    dialog.cmdRemove->click();
    QCOMPARE(dialog.lstCertificates->count(), 0);
    QVERIFY(exceptions.entries().isEmpty());
    // A newly made object must be empty too, so the removal shows beyond the one object the dialog
    // worked on.
    QVERIFY(CertificateExceptions().entries().isEmpty());
    // The same probe succeeded a moment ago. It must consult the exceptions again and not lean on
    // that earlier success.
    const ProbeOutcome refused = probeToTheEnd(probe, address + QStringLiteral("thread"));
    QVERIFY(!refused.size);
    QVERIFY2(refused.failure.contains(QStringLiteral("self-signed")), qPrintable(refused.failure));

    // Both handlers refer to locals of this function, so they are taken away before those locals
    // go.
    setQuestionHandler({});
    setMessageBoxHandler({});
}

QUORVANT_TEST_WIDGETS_MAIN(TestCertificates)
#include "test_certificates.moc"
