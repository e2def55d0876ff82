// The probe sends the login cookie that a forum set in the program's own
// browser, and only to that forum's host.
#include <QApplication>

#include "TestMain.h"

#include "RawHttpServer.h"

#include "kit/browser/BrowserCookies.h"
#include "kit/browser/BrowserProfile.h"
#include "watch/PageSizeProbe.h"

#include <QNetworkCookieJar>
#include <QSignalSpy>
#include <QWebEnginePage>

namespace {

const QByteArray loginCookie = "session=s3cr3t";

} // namespace

class TestBrowserCookies : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void threadMeasuredAsTheLoggedInUserSeesIt();
};

void TestBrowserCookies::threadMeasuredAsTheLoggedInUserSeesIt()
{
    // The forum: its login page sets the session cookie; the thread is long
    // for a reader who sends it, a short "please log in" page otherwise.
    RawHttpServer forum;
    forum.setResponder([](const QByteArray &request) -> QByteArray {
        const QByteArray path = request.split(' ').value(1);
        if (path == "/login") {
            return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nSet-Cookie: " + loginCookie
                + "; Path=/; HttpOnly\r\nContent-Length: 19\r\nConnection: close\r\n\r\n<p>Welcome back</p>";
        }
        if (request.contains(QByteArray("\r\nCookie: " + loginCookie + "\r\n")))
            return pageResponse(pageBody(9000));
        return pageResponse(pageBody(300));
    });

    QNetworkCookieJar *cookies = browserCookies();
    const QUrl thread(QStringLiteral("http://127.0.0.1/thread"));
    QVERIFY(cookies->cookiesForUrl(thread).isEmpty());
    QWebEnginePage page(browserProfile());
    QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
    page.load(QUrl(QStringLiteral("http://127.0.0.1:%1/login").arg(forum.port())));
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 60000);
    QVERIFY(loaded.at(0).at(0).toBool());
    QTRY_VERIFY_WITH_TIMEOUT(!cookies->cookiesForUrl(thread).isEmpty(), 20000);

    PageSizeProbe probe(forum.port());
    probe.setCookieJar(cookies);
    const qsizetype before = forum.requests().size();
    QCOMPARE(probeToTheEnd(probe, QStringLiteral("http://127.0.0.1/thread")).size.value_or(-1), 9000);
    // The same server under another name is another host: no cookie for it.
    QCOMPARE(probeToTheEnd(probe, QStringLiteral("http://localhost/thread")).size.value_or(-1), 300);
    // The browser may still ask for the site's icon meanwhile.
    QList<QByteArray> probed = forum.requests().mid(before);
    probed.removeIf([](const QByteArray &request) { return !request.startsWith("GET /thread "); });
    QCOMPARE(probed.size(), 2);
    QVERIFY(probed.at(0).contains(QByteArray("\r\nCookie: " + loginCookie + "\r\n")));
    QVERIFY(probed.at(1).startsWith("GET /thread HTTP/1.1\r\nHost: localhost\r\n"));
    QVERIFY(!probed.at(1).contains("Cookie"));
}

QUORVANT_TEST_WIDGETS_MAIN(TestBrowserCookies)
#include "test_browser_cookies.moc"
