/*
 * Drives a single BrowserPane with a real web engine against a loopback HTTP server and checks
 * navigation, the address box, pop-ups, the hand-over of addresses to other programs, local files
 * and the hover text. The cases share that pane, its history and the tick of Check1, so their
 * order matters: several start from the page an earlier one left, and those that change Check1
 * tick it again. Results are read from signals, from scripts run in the page, from the server's
 * request counts and from two lists that stand in for the desktop. Since the engine works
 * asynchronously, most checks wait for a load or poll for a state.
 */
#include <QApplication>

#include "NamedChild.h"
#include "LoopbackHttpServer.h"
#include "PageDialogWatch.h"
#include "PageScript.h"
#include "TestMain.h"

#include "kit/browser/PageDialog.h"
#include "kit/widgets/ExternalOpen.h"
#include "kit/widgets/MessageBox.h"
#include "ui/main/BrowserPane.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineView>

namespace {

// Finds pop-ups by object name among the top-level widgets. Qt lists hidden windows there too, so
// a closed pop-up goes on counting until it is destroyed; that is why callers poll for 0 after a
// close.
int popupWindowCount()
{
    int count = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        count += widget->objectName() == QLatin1String("PopupBrowserWindow") ? 1 : 0;
    return count;
}

} // namespace

// Qt Test runs the private slots as cases in the order they are declared, and the cases rely on
// it: backAndForwardWalkTheHistory, for one, needs the two loads made just before it.
class TestBrowserPane : public QObject
{
    Q_OBJECT

    LoopbackHttpServer *m_server = nullptr;
    // Has no parent, so cleanupTestCase deletes it; the server is a child of this object instead.
    BrowserPane *m_pane = nullptr;
    // What would have been handed to the desktop by the program, and by the
    // engine on its own.
    QList<QUrl> m_opened;
    // Expected to stay empty. An entry here means the engine opened an address itself, past the
    // pane's question.
    QList<QUrl> m_engineOpened;
    // A page whose clicks open windows for other programs' addresses, served
    // at a new address for each case.
    QByteArray m_externalOpener;
    // Becomes part of the page's path: /external-opener-1, then /external-opener-2 and so on. The
    // last case's document can then not be mistaken for the new one.
    int m_externalOpenerLoads = 0;

    // A real click of the mouse on an element of the page: a user gesture.
    // Clicks the element as the user would, again until the page has seen a
    // click: a page that has only just loaded may not take input yet (Qt 6.8
    // drops a click made before the page's first frame is shown), and a click
    // it never saw opened nothing either.
    void clickElement(const QString &id)
    {
        // Gives the middle of the element and the clicks seen so far. For the first button of the
        // external opener page, 300 by 30 at the top left, that is (150, 15); for the link below
        // it (150, 45). The counter is set up once per document and listens in the capture phase,
        // so it counts a press before the element's own handlers run.
        const QVariantList box = evaluateInPage(child<QWebEngineView>(*m_pane, "WebBrowser1"),
            QStringLiteral("(function(){var r=document.getElementById('%1').getBoundingClientRect();"
                           "if (window.testClicksSeen === undefined) { window.testClicksSeen = 0;"
                           " document.addEventListener('mousedown', function () { ++window.testClicksSeen; }, true); }"
                           "return [r.left + r.width / 2, r.top + r.height / 2, window.testClicksSeen];})()")
                .arg(id)).toList();
        // Stops before box.at() would read from a list that is too short. A failed check here
        // returns from clickElement alone: the calling case is marked as failed but runs on.
        QCOMPARE(box.size(), 3);
        // The view hands its input to an inner widget, its focus proxy; a click sent to the view
        // itself would not reach the page.
        QWidget *input = child<QWebEngineView>(*m_pane, "WebBrowser1")->focusProxy();
        QVERIFY(input);
        // The counter lives as long as the document, so success means growth past this value: for
        // the third click on one page it is 2, and the wait is for 3.
        const int seenBefore = box.at(2).toInt();
        // Ten tries of up to 2 seconds each, so a page that takes no input fails after about 20
        // seconds.
        for (int attempt = 0; attempt < 10; ++attempt) {
            QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(box.at(0).toInt(), box.at(1).toInt()));
            if (waitUntil([&] {
                    return evaluateInPage(child<QWebEngineView>(*m_pane, "WebBrowser1"), QStringLiteral("window.testClicksSeen")).toInt()
                        > seenBefore;
                }, 2000))
                return;
        }
        QFAIL("the page never saw the click");
    }

    // Takes what follows the first "Address: " in each question, up to the end of that line.
    // "Address: quorvant-test:sentinel\r\n..." gives "quorvant-test:sentinel"; a question without
    // the marker gives an empty string, which then fails the caller's comparison.
    static QStringList addressesAsked(const QStringList &questions)
    {
        QStringList addresses;
        for (const QString &question : questions)
            addresses.append(question.section(QStringLiteral("Address: "), 1).section(QStringLiteral("\r\n"), 0, 0));
        return addresses;
    }

    // Waits up to 15 seconds for a completion that arrives after start() has returned; one emitted
    // inside start() would not end the wait. It cannot tell whose load completed, so it suits
    // places where no earlier load is still under way.
    bool loadAndWait(const std::function<void()> &start)
    {
        QSignalSpy completed(m_pane, &BrowserPane::downloadCompleted);
        start();
        return completed.wait(15000);
    }

public Q_SLOTS:
    // QDesktopServices calls this by name, so it has to be a slot. It stands among the public ones
    // because Qt Test takes the private slots for cases.
    void recordEngineOpen(const QUrl &url) { m_engineOpened.append(url); }

private Q_SLOTS:
    void initTestCase()
    {
        m_server = new LoopbackHttpServer(this);
        m_server->setPage(QStringLiteral("/first"), "<html><head><title>First</title></head><body>one</body></html>");
        m_server->setPage(QStringLiteral("/second"), "<html><head><title>Second</title></head><body>two</body></html>");
        m_server->setRedirect(QStringLiteral("/moved"), m_server->url(QStringLiteral("/second")));
        m_server->setPage(QStringLiteral("/hover"),
                          "<html><body style='margin:20px'><a id='l' href='/first' style='font-size:40px'>"
                          "a link to hover</a></body></html>");
        // The page counts its own clicks, so a case can tell that the button's handler ran even
        // when no window came of it.
        m_server->setPage(QStringLiteral("/opener"),
                          "<html><body style='margin:0'><script>var clicks = 0;</script>"
                          "<button id='b' style='width:200px;height:80px' "
                          "onclick=\"++clicks; window.open('/first')\">open</button></body></html>");
        m_server->setPage(QStringLiteral("/loop-opener"),
                          "<html><body style='margin:0'><button id='b' style='width:200px;height:80px' "
                          "onclick=\"window.open('/alerting')\">open</button></body></html>");
        // The alerts start from a timer and come one straight after another, up to 500. Answering
        // them singly would take long, so the pop-up can go away in time if closing it ends the
        // loop.
        m_server->setPage(QStringLiteral("/alerting"),
                          "<html><body><script>setTimeout(function () {"
                          " for (var i = 0; i < 500; ++i) alert('again ' + i); }, 0);</script></body></html>");
        m_server->setPage(QStringLiteral("/popup"),
                          "<html><body><a id='l' href='/first' target='_blank'>new window</a></body></html>");
        // One element for each way of asking for a window: a script, a link with a target, a
        // script with window features, and a server redirect. The sentinel link has no target, so
        // it acts on the page itself. The &amp; in the mail link reaches the browser as a plain &.
        m_externalOpener = QByteArray("<html><body style='margin:0'><style>a,button{display:block;width:300px;height:30px}</style>"
                          "<button id='ssh' onclick=\"window.open('ssh://attacker@127.0.0.1:2222/')\">ssh</button>"
                          "<a id='mail' target='_blank' href='mailto:boss@example.com?subject=Hi&amp;"
                          "attach=/home/me/.ssh/id_rsa'>mail</a>"
                          "<button id='dialog' onclick=\"window.open('quorvant-test:payload', 'x', 'width=300,height=200')\">"
                          "dialog</button>"
                          "<button id='smb' onclick=\"window.open('smb://127.0.0.1/share/payload.desktop')\">smb</button>"
                          "<button id='redirect' onclick=\"window.open('/to-ssh')\">redirect</button>"
                          "<a id='sentinel' href='quorvant-test:sentinel'>sentinel</a></body></html>");
        // The window is opened with an ordinary http address and learns of the ssh one from the
        // server's answer, so the scheme cannot be judged when the window is asked for.
        m_server->setRedirect(QStringLiteral("/to-ssh"), QStringLiteral("ssh://attacker@127.0.0.1:2222/redirected"));
        // Catches what the engine would open through QDesktopServices. Schemes added here must
        // also be added in cleanupTestCase, which takes the handlers away again.
        for (const char *scheme : {"ssh", "smb", "mailto", "quorvant-test"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "recordEngineOpen");
        // Set before the pane exists, so that what a page asks for ends in m_opened and starts no
        // program on the machine running the test.
        setExternalOpenHandler([this](const QUrl &url) { m_opened.append(url); });
        m_pane = new BrowserPane;
        m_pane->resize(800, 600);
        m_pane->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pane));
    }

    void cleanupTestCase()
    {
        // The pane goes first, while the handlers are still in place, so that nothing it has under
        // way can reach the real desktop.
        delete m_pane;
        setExternalOpenHandler({});
        for (const char *scheme : {"ssh", "smb", "mailto", "quorvant-test"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }

    // Has to stay the first case: the pane is shared, and a load before it would give the buttons
    // a history to walk.
    void navigationButtonsWithoutHistoryDoNothing()
    {
        // Before anything has loaded: no history, nothing to stop or reload.
        child<QPushButton>(*m_pane, "Command4")->click();
        child<QPushButton>(*m_pane, "Command5")->click();
        child<QPushButton>(*m_pane, "Command6")->click();
        child<QPushButton>(*m_pane, "Command7")->click();
        QCOMPARE(m_pane->locationUrl(), QString());
    }

    void goNavigatesToTheTypedAddress()
    {
        QSignalSpy began(m_pane, &BrowserPane::downloadBegan);
        child<QLineEdit>(*m_pane, "Text5")->setText(m_server->url(QStringLiteral("/first")));
        // The click is made inside loadAndWait so that the spy is already listening when the load
        // starts.
        QVERIFY(loadAndWait([this] { child<QPushButton>(*m_pane, "Command3")->click(); }));
        QVERIFY(began.count() >= 1);
        QCOMPARE(child<QLineEdit>(*m_pane, "Text5")->text(), m_server->url(QStringLiteral("/first")));
        QCOMPARE(child<QWebEngineView>(*m_pane, "WebBrowser1")->title(), QStringLiteral("First"));
    }

    void enterInTheAddressBoxIsGo()
    {
        child<QLineEdit>(*m_pane, "Text5")->setText(m_server->url(QStringLiteral("/second")));
        QVERIFY(loadAndWait([this] { QTest::keyClick(child<QLineEdit>(*m_pane, "Text5"), Qt::Key_Return); }));
        QCOMPARE(child<QWebEngineView>(*m_pane, "WebBrowser1")->title(), QStringLiteral("Second"));
    }

    void backAndForwardWalkTheHistory()
    {
        // The two cases before this one loaded /first and then /second, so one step back is /first
        // and one step forward is /second again.
        QVERIFY(loadAndWait([this] { child<QPushButton>(*m_pane, "Command4")->click(); }));
        QCOMPARE(child<QLineEdit>(*m_pane, "Text5")->text(), m_server->url(QStringLiteral("/first")));
        QVERIFY(loadAndWait([this] { child<QPushButton>(*m_pane, "Command5")->click(); }));
        QCOMPARE(child<QLineEdit>(*m_pane, "Text5")->text(), m_server->url(QStringLiteral("/second")));
        // Read after the step forward, so that request is not counted. Exactly one more afterwards
        // shows that Command7 fetched the page from the server anew.
        const int before = m_server->requestCount(QStringLiteral("/second"));
        QVERIFY(loadAndWait([this] { child<QPushButton>(*m_pane, "Command7")->click(); }));
        QCOMPARE(m_server->requestCount(QStringLiteral("/second")), before + 1);
    }

    void addressBoxShowsWhereARedirectEnded()
    {
        child<QLineEdit>(*m_pane, "Text5")->setText(m_server->url(QStringLiteral("/moved")));
        QVERIFY(loadAndWait([this] { child<QPushButton>(*m_pane, "Command3")->click(); }));
        // Polled, since the box may take on the final address a little after the load is reported
        // complete.
        WAIT_COMPARE(child<QLineEdit>(*m_pane, "Text5")->text(), m_server->url(QStringLiteral("/second")), 5000);
    }

    void popupsAreRefusedWhileNoPopupsIsTicked()
    {
        // The box is ticked when the pane is made, and the cases that untick it put it back, so
        // this also holds if cases are added before this one with the same care.
        QVERIFY(child<QCheckBox>(*m_pane, "Check1")->isChecked());
        QVERIFY(loadAndWait([this] { m_pane->navigate(m_server->url(QStringLiteral("/popup"))); }));
        // Earlier cases have already fetched /first, so the check below compares with this count
        // and not with 0.
        const int requestsBefore = m_server->requestCount(QStringLiteral("/first"));
        // Tries both ways without a user's click: a script's window, and a script clicking a link
        // that has a target.
        evaluateInPage(child<QWebEngineView>(*m_pane, "WebBrowser1"), QStringLiteral("window.open('/first'); document.getElementById('l').click();"));
        // Give a refused window every chance to appear before checking it did not.
        QTest::qWait(500);
        QCOMPARE(popupWindowCount(), 0);
        // No request means that the address was not fetched out of sight either; the check after
        // it shows that it did not replace the main page.
        QCOMPARE(m_server->requestCount(QStringLiteral("/first")), requestsBefore);
        QCOMPARE(m_pane->locationUrl(), m_server->url(QStringLiteral("/popup")));
    }

    void popupsNeedAClickAndAreFewPerPage()
    {
        child<QCheckBox>(*m_pane, "Check1")->setChecked(false);
        QVERIFY(loadAndWait([this] { m_pane->navigate(m_server->url(QStringLiteral("/opener"))); }));
        const int requestsBefore = m_server->requestCount(QStringLiteral("/first"));

        // A script alone opens nothing, however many windows it asks for.
        evaluateInPage(child<QWebEngineView>(*m_pane, "WebBrowser1"), QStringLiteral("for (var i = 0; i < 20; ++i) window.open('/first');"));
        // Each click opens one window, up to a few for the page.
        for (int click = 1; click <= BrowserPage::popupsPerPage + 2; ++click) {
            // The loop runs two clicks past the limit. Clicks 1 to popupsPerPage must each add a
            // window; the last two must reach the page and add none.
            clickElement(QStringLiteral("b"));
            // Waits for the page's own handler, so a refused click is known to have been dealt
            // with before the windows are counted.
            WAIT_COMPARE(evaluateInPage(child<QWebEngineView>(*m_pane, "WebBrowser1"), QStringLiteral("clicks")).toInt(), click,
                                      10000);
            // Past the limit there is no new window to wait for; those clicks are judged after the
            // loop, once a late window has had time to appear.
            if (click <= BrowserPage::popupsPerPage)
                WAIT_COMPARE(popupWindowCount(), click, 10000);
        }
        // Give a refused window every chance to appear before checking it did not.
        QTest::qWait(500);
        QCOMPARE(popupWindowCount(), BrowserPage::popupsPerPage);
        // One request per window that was allowed. The script's 20 windows and the two clicks past
        // the limit must not have reached the server.
        WAIT_COMPARE(m_server->requestCount(QStringLiteral("/first")), requestsBefore + BrowserPage::popupsPerPage, 5000);
        // The main browser stays where it was.
        QCOMPARE(m_pane->locationUrl(), m_server->url(QStringLiteral("/opener")));

        // A new page may open its few again.
        QVERIFY(loadAndWait([this] { m_pane->navigate(m_server->url(QStringLiteral("/opener"))); }));
        clickElement(QStringLiteral("b"));
        // The earlier pop-ups are still open, so the first one of the reloaded page makes the
        // total popupsPerPage + 1. The address is the same as before: the allowance goes with the
        // load, not with the address.
        WAIT_COMPARE(popupWindowCount(), BrowserPage::popupsPerPage + 1, 10000);

        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QLatin1String("PopupBrowserWindow"))
                widget->close();
        child<QCheckBox>(*m_pane, "Check1")->setChecked(true);
    }

    void closingAPopupEndsItsDialogs()
    {
        // A pop-up that answers every alert with another; the user closes
        // the pop-up from its dialog. The real box, seen from inside the wait.
        child<QCheckBox>(*m_pane, "Check1")->setChecked(false);
        QVERIFY(loadAndWait([this] { m_pane->navigate(m_server->url(QStringLiteral("/loop-opener"))); }));
        bool seen = false;
        QString owner;
        bool mainBrowserUsable = false;
        // The callback runs while the alert's box is open. It notes what it sees in locals and
        // leaves the checks for later, as a failing QVERIFY inside a lambda would leave the lambda
        // alone. Later calls find the same kind of box and close its owner as well.
        PageDialogWatch watch([&](PageDialog *dialog) {
            seen = true;
            owner = dialog->parentWidget()->objectName();
            // The main browser is not held up by the pop-up's box.
            mainBrowserUsable = m_pane->isEnabled() && child<QWebEngineView>(*m_pane, "WebBrowser1")->focusProxy()->isEnabled();
            dialog->parentWidget()->close();
        });
        clickElement(QStringLiteral("b"));
        // clickElement runs the event loop while it waits, so the box may already have been seen
        // and closed by now.
        WAIT_VERIFY(seen, 20000);
        QCOMPARE(owner, QStringLiteral("PopupBrowserWindow"));
        QVERIFY(mainBrowserUsable);
        // The pop-up can be destroyed once its page's loop no longer holds it in a dialog, so
        // reaching 0 shows that the loop of alerts ended too.
        WAIT_COMPARE(popupWindowCount(), 0, 20000);
        child<QCheckBox>(*m_pane, "Check1")->setChecked(true);
    }

    // The columns "asked" and "opened" differ on purpose. The mail row is asked about with its
    // full address but handed over without "attach"; the refused row is asked about and not handed
    // over. In the last three rows the answer would be yes, yet nothing is asked, so the refusal
    // does not come from the user.
    void externalAddressesInNewWindowsAskFirst_data()
    {
        QTest::addColumn<bool>("noPopups");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("agree");
        QTest::addColumn<QString>("asked");  // empty: nothing asked
        QTest::addColumn<QString>("opened"); // handed to the desktop
        const QString ssh = QStringLiteral("ssh://attacker@127.0.0.1:2222/");
        const QString mail = QStringLiteral("mailto:boss@example.com?subject=Hi&attach=/home/me/.ssh/id_rsa");
        const QString custom = QStringLiteral("quorvant-test:payload");
        QTest::newRow("script window, refused") << false << QStringLiteral("ssh") << false << ssh << QString();
        QTest::newRow("script window, agreed") << false << QStringLiteral("ssh") << true << ssh << ssh;
        QTest::newRow("link to a new window") << false << QStringLiteral("mail") << true << mail
                                              << QStringLiteral("mailto:boss@example.com?subject=Hi");
        QTest::newRow("window with features") << false << QStringLiteral("dialog") << true << custom << custom;
        QTest::newRow("window redirected") << false << QStringLiteral("redirect") << true
                                           << QStringLiteral("ssh://attacker@127.0.0.1:2222/redirected")
                                           << QStringLiteral("ssh://attacker@127.0.0.1:2222/redirected");
        QTest::newRow("desktop file never") << false << QStringLiteral("smb") << true << QString() << QString();
        QTest::newRow("No Popups ticked") << true << QStringLiteral("ssh") << true << QString() << QString();
        QTest::newRow("No Popups ticked, link") << true << QStringLiteral("mail") << true << QString() << QString();
    }
    void externalAddressesInNewWindowsAskFirst()
    {
        // With pop-ups allowed, a click that opens a window for another
        // program's address asks as a click on a link in the page does, and
        // leaves no empty window behind.
        QFETCH(bool, noPopups);
        QFETCH(QString, id);
        QFETCH(bool, agree);
        QFETCH(QString, asked);
        QFETCH(QString, opened);
        QStringList questions;
        // Separate from agree because it changes midway: the handler reads it by reference, and
        // the sentinel's question is to be declined in every row.
        bool answer = agree;
        setQuestionHandler([&](const MessageBoxRequest &request) {
            questions.append(request.text);
            return answer;
        });
        // Runs on every way out, including a failed check that returns early. The question handler
        // refers to locals of this function and must not outlive them.
        const auto restore = qScopeGuard([this] {
            setQuestionHandler({});
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (widget->objectName() == QLatin1String("PopupBrowserWindow"))
                    widget->close();
            child<QCheckBox>(*m_pane, "Check1")->setChecked(true);
        });
        // The lists are shared by all rows, so what an earlier row handed over has to go first.
        m_opened.clear();
        m_engineOpened.clear();
        child<QCheckBox>(*m_pane, "Check1")->setChecked(noPopups);
        // A refused address can end the last case's load late, and the
        // browser names the new address before it shows the new page: the
        // page counts as loaded once its own document, at its own address,
        // says so.
        const QString path = QStringLiteral("/external-opener-%1").arg(++m_externalOpenerLoads);
        const QString opener = m_server->url(path);
        m_server->setPage(path, m_externalOpener);
        m_pane->navigate(opener);
        // In the first row this waits for "/external-opener-1 complete". The path proves which
        // document is answering, and readyState that its elements are there to be clicked.
        WAIT_COMPARE(evaluateInPage(child<QWebEngineView>(*m_pane, "WebBrowser1"),
                                                 QStringLiteral("location.pathname + ' ' + document.readyState")),
                                  QVariant(path + QStringLiteral(" complete")), 20000);
        clickElement(id);
        // The first question has to be answered with the row's own answer before it is switched to
        // no below. With nothing to ask there is nothing to wait for, and the sentinel settles it.
        if (!asked.isEmpty())
            WAIT_COMPARE(questions.size(), 1, 10000);
        // A click on a link in the page itself, asked about in turn: what the
        // first click started has reached the browser before it.
        answer = false;
        clickElement(QStringLiteral("sentinel"));
        // For the ssh rows the list is the ssh address and then the sentinel; for the rows with an
        // empty "asked" it is the sentinel alone. A question too many or in the wrong order fails
        // the comparison.
        QStringList expectedAsked{QStringLiteral("quorvant-test:sentinel")};
        if (!asked.isEmpty())
            expectedAsked.prepend(asked);
        WAIT_COMPARE(questions.size(), expectedAsked.size(), 10000);
        QCOMPARE(addressesAsked(questions), expectedAsked);
        for (const QString &question : questions)
            QVERIFY2(question.contains(QStringLiteral("page at http://127.0.0.1")), qPrintable(question));
        // The sentinel was declined, so it must be missing here even though it was asked about.
        QCOMPARE(m_opened, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(opened)});
        QCOMPARE(m_engineOpened, QList<QUrl>());
        // A window may be made before its address turns out to be for another program, so it is
        // given time to go away.
        WAIT_COMPARE(popupWindowCount(), 0, 10000);
        QCOMPARE(m_pane->locationUrl(), opener);
    }

    // The targets are relative to data/page.html, so the first is a neighbour of the page and the
    // second lies in a folder beside its own.
    void localFileReadsNothingButItself_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("forum list beside it") << QStringLiteral("posts2.txt");
        QTest::newRow("file in another folder") << QStringLiteral("../keys/passwords.key");
    }
    void localFileReadsNothingButItself()
    {
        // A saved HTML file opened with "Go" tries to read the program's files.
        QFETCH(QString, target);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("data")) && QDir(folder.path()).mkpath(QStringLiteral("keys")));
        for (const QString &name : {QStringLiteral("data/posts2.txt"), QStringLiteral("keys/passwords.key")}) {
            QFile secret(folder.filePath(name));
            // The file is closed, and its content written out, when secret goes out of scope at
            // the end of each round.
            QVERIFY(secret.open(QIODevice::WriteOnly));
            secret.write("SECRET-CONTENT");
        }
        QFile page(folder.filePath(QStringLiteral("data/page.html")));
        QVERIFY(page.open(QIODevice::WriteOnly));
        // The request is synchronous, so the title is decided while the script runs. A successful
        // read would give "read:SECRET-CONTENT"; a refused one throws and gives "refused:" with
        // the page's own text, which also proves that the page was shown.
        page.write(QStringLiteral(
            "<html><body><p id='own'>own text</p><script>"
            "var r = new XMLHttpRequest();"
            "try { r.open('GET', '%1', false); r.send(); document.title = 'read:' + r.responseText; }"
            "catch (e) { document.title = 'refused:' + document.getElementById('own').textContent; }"
            "</script></body></html>").arg(target).toUtf8());
        // page stays in scope for the rest of the case, so it must be closed here for the browser
        // to find the whole content on disk.
        page.close();

        QVERIFY(loadAndWait([&] { m_pane->navigate(QUrl::fromLocalFile(page.fileName()).toString()); }));
        // Until the script's title arrives the view may show one made from the file name, so the
        // wait is for that to be gone.
        WAIT_VERIFY(!child<QWebEngineView>(*m_pane, "WebBrowser1")->title().contains(QLatin1String("page.html")), 10000);
        QCOMPARE(child<QWebEngineView>(*m_pane, "WebBrowser1")->title(), QStringLiteral("refused:own text"));
    }

    void hoveringALinkReportsItsAddress()
    {
        // A page of its own, fully loaded before the pointer moves: a load
        // still under way would take the hover away again.
        QVERIFY(loadAndWait([this] { m_pane->navigate(m_server->url(QStringLiteral("/hover"))); }));
        // A point five pixels inside the corner of the link's box, which leaves room for the extra
        // pixel the loop below moves by.
        const QVariantList box = evaluateInPage(child<QWebEngineView>(*m_pane, "WebBrowser1"),
            QStringLiteral("(function(){var r=document.getElementById('l').getBoundingClientRect();"
                           "return [r.left + 5, r.top + 5];})()")).toList();
        QCOMPARE(box.size(), 2);
        QWidget *input = child<QWebEngineView>(*m_pane, "WebBrowser1")->focusProxy();
        QVERIFY(input);
        const QPoint point(box.at(0).toInt(), box.at(1).toInt());
        QSignalSpy status(m_pane, &BrowserPane::statusTextChanged);
        const QString target = m_server->url(QStringLiteral("/first"));
        // Looks at the latest text reported, so an earlier or cleared one does not count as a
        // hover.
        auto hovered = [&] { return !status.isEmpty() && status.last().at(0).toString() == target; };
        // The renderer may not take the first move while it is busy (a
        // loaded machine): move again, a pixel apart, until it reports.
        for (int attempt = 0; attempt < 40 && !hovered(); ++attempt) {
            // Alternates between the point and the pixel to its right, so that every try is a real
            // change of position. Forty tries of half a second give it about 20 seconds.
            const QPoint at = point + QPoint(attempt % 2, 0);
            // Sent straight to the input widget, so the result does not depend on where the
            // machine's real pointer is.
            QMouseEvent move(QEvent::MouseMove, at, input->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QApplication::sendEvent(input, &move);
            (void)waitUntil(hovered, 500); // the loop checks again
        }
        QVERIFY(hovered());
    }
};

QUORVANT_TEST_WIDGETS_MAIN(TestBrowserPane)
#include "test_browser_pane.moc"
