/*
 * Drives a BrowserToolbar on a real QWebEngineView whose pages come from an HTTP server on
 * loopback, once for each way of writing the address. The server is filled once and shared by both
 * rows, while toolbar and view are built anew in each. One row goes through Go, Return, Back,
 * Refresh and Forward in that order, and each step needs the history left by the steps before it.
 * The outcome is read from the address box, the view, the list of entered addresses and the
 * server's request count.
 */
#include <QApplication>

#include "LoopbackHttpServer.h"
#include "TestMain.h"
#include "WaitUntil.h"

#include "kit/browser/BrowserProfile.h"
#include "kit/browser/BrowserToolbar.h"
#include "kit/browser/GuardedPage.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QWebEngineView>

using namespace Qt::StringLiterals;

// The toolbar every browser window builds: on pages served from loopback,
// its buttons drive the view and its box follows the page as each window
// wants its address written.
class TestBrowserToolbar : public QObject
{
    Q_OBJECT

    LoopbackHttpServer m_server;

private Q_SLOTS:
    void initTestCase()
    {
        // The escaped é makes the two address formats differ in the box, while /two reads the same
        // in both.
        m_server.setPage(u"/caf%C3%A9"_s, "<html><head><title>one</title></head><body>one</body></html>");
        m_server.setPage(u"/two"_s, "<html><head><title>two</title></head><body>two</body></html>");
    }

    void drivesTheView_data()
    {
        QTest::addColumn<bool>("icons");
        QTest::addColumn<bool>("encoded");
        QTest::addColumn<QString>("firstShown"); // path in the box once the first page is in
        QTest::newRow("captions only, address encoded") << false << true << u"/caf%C3%A9"_s;
        QTest::newRow("with pictures, address as read") << true << false << u"/café"_s;
    }
    void drivesTheView()
    {
        QFETCH(bool, icons);
        QFETCH(bool, encoded);
        QFETCH(QString, firstShown);

        QWidget host;
        host.resize(600, 400);
        BrowserToolbarDesign design;
        design.label = {"Label9", "URL:", QRect(120, 300, 1215, 255), ""};
        design.address = {"Text9", "", QRect(540, 240, 3000, 315), ""};
        design.go = {"Command3", "Go", QRect(3640, 240, 795, 315), "browse the entered url"};
        design.back = {"Command4", "Back", QRect(540, 600, 1000, 435), ""};
        design.forward = {"Command5", "Forward", QRect(1620, 600, 1000, 435), ""};
        design.stop = {"Command6", "Stop", QRect(2700, 600, 1000, 435), ""};
        design.refresh = {"Command7", "Refresh", QRect(3780, 600, 1000, 435), ""};
        design.icons = icons;
        design.addressFormat = encoded ? QUrl::FullyEncoded : QUrl::PrettyDecoded;
        BrowserToolbar toolbar(&host, design);
        auto *view = new QWebEngineView(&host);
        // The view belongs to host and the page to the view, so both go with host at the end of
        // the row.
        view->setPage(new GuardedPage(browserProfile(), view));
        view->setGeometry(0, 100, 400, 300);
        QStringList entered;
        // The toolbar reports the entered text and leaves the loading to this callback; the list
        // shows that Go and Return each reported once.
        toolbar.drive(view, [&](const QString &address) {
            entered << address;
            view->load(QUrl::fromUserInput(address));
        });
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));

        QCOMPARE(toolbar.label->buddy(), toolbar.address);
        QCOMPARE(toolbar.back->icon().isNull(), !icons);
        QCOMPARE(toolbar.refresh->icon().isNull(), !icons);

        QSignalSpy loaded(view, &QWebEngineView::loadFinished);
        // Waits for a loadFinished that comes after the call, so call it right after the step that
        // starts the load. The signal's argument tells success, and clearing the spy keeps an old
        // signal from answering for the next step.
        const auto waitLoaded = [&] {
            const bool ok = loaded.wait(20000) && loaded.last().first().toBool();
            loaded.clear();
            return ok;
        };

        toolbar.address->setText(m_server.url(u"/caf%C3%A9"_s));
        toolbar.goButton->click();
        QVERIFY(waitLoaded());
        QCOMPARE(toolbar.address->text(), m_server.url(firstShown));

        toolbar.address->setText(m_server.url(u"/two"_s));
        QTest::keyClick(toolbar.address, Qt::Key_Return);
        QVERIFY(waitLoaded());
        QCOMPARE(entered, (QStringList{m_server.url(u"/caf%C3%A9"_s), m_server.url(u"/two"_s)}));
        QCOMPARE(toolbar.address->text(), m_server.url(u"/two"_s));

        // Each step waits for the end of the last one's load, as a user sees
        // the page before pressing the next button: on a busy machine the
        // engine dropped a Forward pressed before the reload had ended.
        const auto lastLoadEnded = [&] {
            // A loadFinished already recorded counts here, because the wait on the box or the
            // request count before it also runs the event loop. Waiting for one more signal would
            // then time out.
            const bool ok = (!loaded.isEmpty() || loaded.wait(20000)) && loaded.last().first().toBool();
            loaded.clear();
            return ok;
        };
        toolbar.back->click();
        WAIT_COMPARE(toolbar.address->text(), m_server.url(firstShown), 20000);
        QVERIFY(lastLoadEnded());
        // Counted after the load of Back has ended, so that a request made by Back itself is not
        // taken for the one of Refresh.
        const int requestsBefore = m_server.requestCount(u"/caf%C3%A9"_s);
        toolbar.refresh->click();
        WAIT_COMPARE(m_server.requestCount(u"/caf%C3%A9"_s), requestsBefore + 1, 20000);
        QVERIFY(lastLoadEnded());
        // There is a page to go forward to because Back left /two in the history and a reload does
        // not cut it off.
        toolbar.forward->click();
        WAIT_COMPARE(toolbar.address->text(), m_server.url(u"/two"_s), 20000);
        QCOMPARE(view->url(), QUrl(m_server.url(u"/two"_s)));
    }
};

QUORVANT_TEST_WIDGETS_MAIN(TestBrowserToolbar)
#include "test_browser_toolbar.moc"
