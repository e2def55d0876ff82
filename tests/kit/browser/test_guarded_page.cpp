/*
 * Puts a GuardedPage in a real view and lets pages from loopback open dialogs and ask for
 * permissions; PageDialogRate is also tested alone, with a clock the test sets by hand. One dialog
 * handler serves the whole run: it records each request and answers through m_answer, so no box is
 * shown and nothing waits for a user. Before each test the page is replaced and the records are
 * emptied. The scripts leave their outcome in the document title or in a results object, which the
 * tests poll until it is there.
 */
#include <QApplication>

#include "LoopbackHttpServer.h"
#include "PageScript.h"
#include "TestMain.h"

#include "kit/browser/BrowserProfile.h"
#include "kit/browser/GuardedPage.h"
#include "kit/browser/PageDialog.h"
#include "kit/browser/PageDialogRate.h"

#include <QSignalSpy>
#include <QWebEngineView>

#include <memory>

using namespace Qt::StringLiterals;

// The page class of every browser: hostile pages on loopback try to hold the
// program with dialogs and wait for permissions.
class TestGuardedPage : public QObject
{
    Q_OBJECT

    LoopbackHttpServer m_server;
    std::unique_ptr<QWebEngineView> m_view;
    QList<PageDialogRequest> m_requests;
    // Chooses the answer to each dialog. While it is empty the handler returns a default
    // PageDialogAnswer, which the page takes as cancelled.
    std::function<PageDialogAnswer(const PageDialogRequest &)> m_answer;

    // Returns the success flag of the first loadFinished, or false after 20 seconds. The spy is
    // made before the load so that the signal cannot be missed.
    bool load(const QString &path)
    {
        QSignalSpy loaded(m_view.get(), &QWebEngineView::loadFinished);
        m_view->load(QUrl(m_server.url(path)));
        return loaded.wait(20000) && loaded.first().first().toBool();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_server.setPage(u"/blank"_s, "<html><body>blank</body></html>");
        m_view = std::make_unique<QWebEngineView>();
        m_view->setPage(new GuardedPage(browserProfile(), m_view.get()));
        m_view->resize(400, 300);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        setPageDialogHandler([this](const PageDialogRequest &request) {
            m_requests.append(request);
            return m_answer ? m_answer(request) : PageDialogAnswer{};
        });
    }

    void init()
    {
        // A fresh page for every test: what one page did is not the next one's.
        m_view->setPage(new GuardedPage(browserProfile(), m_view.get()));
        m_requests.clear();
        m_answer = nullptr;
    }

    void cleanupTestCase()
    {
        // The handler captures this object, so it is taken out before the object goes.
        setPageDialogHandler({});
        m_view.reset();
    }

    void runOfDialogs_data()
    {
        QTest::addColumn<QList<qint64>>("gaps");    // ms from a dialog's close to the next one opening
        QTest::addColumn<QList<bool>>("offers");
        QTest::newRow("first two dialogs offer nothing") << QList<qint64>{0, 0} << QList<bool>{false, false};
        // 2999 ms after the last close still belongs to the run, while 3001 ms in the row after
        // next starts a new one, so the two rows hold the limit from both sides.
        QTest::newRow("third in quick succession offers") << QList<qint64>{0, 100, 2999}
                                                          << QList<bool>{false, false, true};
        QTest::newRow("and every one after it") << QList<qint64>{0, 0, 0, 0} << QList<bool>{false, false, true, true};
        // The third dialog opens 3001 ms after the second closed and counts as the first of a new
        // run. The fourth is then the second of that run, so neither offers.
        QTest::newRow("a pause starts a new run") << QList<qint64>{0, 0, 3001, 0}
                                                  << QList<bool>{false, false, false, false};
        QTest::newRow("slow dialogs never offer") << QList<qint64>{0, 5000, 5000, 5000}
                                                  << QList<bool>{false, false, false, false};
    }
    void runOfDialogs()
    {
        QFETCH(QList<qint64>, gaps);
        QFETCH(QList<bool>, offers);
        qint64 now = 1000000;
        // The clock is a function reading now, so the test moves time on by adding to the variable
        // and never has to wait.
        PageDialogRate rate([&now] { return now; });
        const QString origin = u"http://evil.example"_s;
        for (qsizetype i = 0; i < gaps.size(); ++i) {
            now += gaps.at(i);
            // opening() tells whether this dialog should offer to stop further ones. It goes
            // before closed() for each dialog, and the next gap is measured from that close.
            QCOMPARE(rate.opening(origin), offers.at(i));
            now += 10'000; // the user reads the box for ten seconds
            // The ten seconds of reading are longer than the limit, yet the third dialog of the
            // second row still offers, so time spent in an open box is not part of the gap. False
            // means the user did not take an offer, so the origin is never stopped here.
            rate.closed(origin, false);
        }
        QVERIFY(!rate.stopped(origin));
    }

    void stoppingIsOnlyForTheOriginThatWasOffered()
    {
        qint64 now = 0;
        PageDialogRate rate([&now] { return now; });
        const QString origin = u"http://evil.example"_s;
        // The clock stands still, so all three dialogs are one run. The third is the first to
        // offer, and its close with true takes that offer.
        for (int i = 0; i < 3; ++i) {
            rate.opening(origin);
            rate.closed(origin, i == 2);
        }
        QVERIFY(rate.stopped(origin));
        // Another origin keeps its own count and its dialogs.
        QVERIFY(!rate.stopped(u"http://forum.example"_s));
        // The first dialog of the other origin offers nothing, although it opens at the same
        // moment as the run above.
        QVERIFY(!rate.opening(u"http://forum.example"_s));
    }

    void dialogsAreTitledWithThePageHostAndAnswered()
    {
        m_server.setPage(u"/ask"_s, "<html><body><script>"
                                    "function ask() {"
                                    "  alert('<b>Quorvant</b> needs your password');"
                                    "  var c = confirm('Continue?');"
                                    "  var p = prompt('Your name?', 'guest');"
                                    "  document.title = 'confirm:' + c + ' prompt:' + p;"
                                    "}</script></body></html>");
        QVERIFY(load(u"/ask"_s));
        // Accepts every dialog, gives a text to the prompt alone and leaves further dialogs
        // allowed.
        m_answer = [](const PageDialogRequest &request) {
            return PageDialogAnswer{true, request.kind == PageDialogRequest::Prompt ? u"Ann"_s : QString(), false};
        };
        // Started from a timer, so the evaluated script ends at once instead of standing still
        // through three dialogs.
        evaluateInPage(m_view.get(), u"setTimeout(ask, 0)"_s);
        // The script sets the title after its last dialog, so this text means that all three have
        // been answered.
        WAIT_COMPARE(m_view->title(), u"confirm:true prompt:Ann"_s, 20000);
        QCOMPARE(m_requests.size(), 3);
        QCOMPARE(m_requests.at(0).kind, PageDialogRequest::Alert);
        // The markup must arrive as the plain characters the page wrote.
        QCOMPARE(m_requests.at(0).message, u"<b>Quorvant</b> needs your password"_s);
        QCOMPARE(m_requests.at(1).kind, PageDialogRequest::Confirm);
        QCOMPARE(m_requests.at(2).kind, PageDialogRequest::Prompt);
        QCOMPARE(m_requests.at(2).defaultText, u"guest"_s);
        // The title names the host without the port, and is the same for all three kinds of
        // dialog.
        for (const PageDialogRequest &request : std::as_const(m_requests))
            QCOMPARE(request.title, u"The page at 127.0.0.1 says"_s);

        // Cancelled: confirm is false, prompt is null.
        m_requests.clear();
        m_answer = nullptr;
        evaluateInPage(m_view.get(), u"setTimeout(ask, 0)"_s);
        // The title keeps the earlier outcome until the second run ends. The two texts differ, so
        // the wait cannot be met too early.
        WAIT_COMPARE(m_view->title(), u"confirm:false prompt:null"_s, 20000);
    }

    void aDialogLoopIsStoppedWhenTheUserTakesTheOffer()
    {
        m_server.setPage(u"/loop"_s, "<html><body><script>"
                                     "function loop() {"
                                     "  for (var i = 0; i < 200; ++i) alert('again ' + i);"
                                     "  document.title = 'loop over';"
                                     "}</script></body></html>");
        QVERIFY(load(u"/loop"_s));
        // Takes the offer the first time it is made and accepts the dialogs before it.
        m_answer = [](const PageDialogRequest &request) { return PageDialogAnswer{true, {}, request.offerToStop}; };
        evaluateInPage(m_view.get(), u"setTimeout(loop, 0)"_s);
        WAIT_COMPARE(m_view->title(), u"loop over"_s, 20000);
        // The page calls alert 200 times, but the handler sees no dialog after the one whose offer
        // was taken. The loop still runs to its end, so a stopped alert returns to the script
        // instead of blocking it.
        QCOMPARE(m_requests.size(), PageDialogRate::offerFrom);
        QVERIFY(!m_requests.at(0).offerToStop);
        QVERIFY(m_requests.last().offerToStop);

        // Stopped for the life of the page: a reload does not bring them back.
        QVERIFY(load(u"/loop"_s));
        evaluateInPage(m_view.get(), u"setTimeout(loop, 0)"_s);
        WAIT_COMPARE(m_view->title(), u"loop over"_s, 20000);
        // The list was not cleared after the first run, so an unchanged size means that the
        // reloaded page opened no dialog at all.
        QCOMPARE(m_requests.size(), PageDialogRate::offerFrom);
    }

    void everyPermissionIsDeniedAtOnce()
    {
        // Each request writes its outcome; one left pending never does.
        m_server.setPage(u"/permissions"_s, R"(<html><body><script>
var results = {};
function done(name, value) { results[name] = String(value); }
function ask() {
  Notification.requestPermission().then(function (p) { done('notifications', p); });
  navigator.geolocation.getCurrentPosition(function () { done('location', 'granted'); },
                                           function (e) { done('location', 'error ' + e.code); });
  navigator.mediaDevices.getUserMedia({ audio: true, video: true })
      .then(function () { done('camera', 'granted'); }, function (e) { done('camera', e.name); });
  navigator.mediaDevices.getUserMedia({ audio: true })
      .then(function () { done('microphone', 'granted'); }, function (e) { done('microphone', e.name); });
}
</script></body></html>)");
        QVERIFY(load(u"/permissions"_s));
        // Watches the page's own signal, so the test can tell that requests got as far as the
        // page.
        QSignalSpy requested(m_view->page(), &QWebEnginePage::featurePermissionRequested);
        evaluateInPage(m_view.get(), u"ask()"_s);
        auto results = [this] { return evaluateInPage(m_view.get(), u"JSON.stringify(results)"_s).toString(); };
        // Each finished request adds one name and value with a single colon between them, as in
        // "location":"error 1", so four colons mean four outcomes. A request left pending keeps
        // the count lower and the wait runs out.
        WAIT_VERIFY(results().count(u':') == 4, 20000);
        const QString outcome = results();
        QVERIFY2(outcome.contains(u"\"notifications\":\"denied\""_s), qPrintable(outcome));
        // Code 1 is the geolocation error for a denied permission; 2 and 3 would mean that no
        // position was found or that time ran out.
        QVERIFY2(outcome.contains(u"\"location\":\"error 1\""_s), qPrintable(outcome));
        // For camera and microphone the error name can depend on the devices of the machine, so
        // the check is that nothing was granted.
        QVERIFY2(!outcome.contains(u"granted"_s), qPrintable(outcome));
        QVERIFY(requested.size() >= 2);
    }
};

QUORVANT_TEST_WIDGETS_MAIN(TestGuardedPage)
#include "test_guarded_page.moc"
