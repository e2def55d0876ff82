#include <QApplication>

#include "LoopbackHttpServer.h"
#include "PageDialogWatch.h"
#include "PageScript.h"
#include "TestMain.h"
#include "app/ProductIdentity.h"
#include "kit/browser/PageDialog.h"
#include "kit/widgets/ExternalOpen.h"
#include "kit/widgets/MessageBox.h"
#include "kit/widgets/Twips.h"
#include "ui/main/Program.h"
#include "ui/skin/Skin.h"
#include "ui/skin/SkinnedLabel.h"
#include "ui/windows/WebsiteBrowserView.h"
#include "ui/windows/WebsiteLayout.h"
#include "ui/windows/frmWebsite.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <climits>

// Makes the struct known to Qt's meta-type system, through which addColumn and QFETCH carry it.
// The macro has to stand outside every namespace.
Q_DECLARE_METATYPE(WebsiteLayout)

namespace {

// Title and body go into the markup unescaped, so a caller may pass script. Starting from a
// QByteArray makes each + join bytes; two bare literals could not be added.
QByteArray page(const char *title, const char *body = "")
{
    return QByteArray("<html><head><title>") + title + "</title></head><body>" + body + "</body></html>";
}

// The one top-level browser window that is not the stand-alone browser.
QWebEngineView *popupWindow()
{
    // The browser inside frmWebsite is a child widget and so is not in this list; only a view that
    // is a window itself can match.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *view = qobject_cast<QWebEngineView *>(top))
            return view;
    }
    // Null is an ordinary answer here: it ends the loop in cleanup and keeps the wait in the
    // pop-up test polling.
    return nullptr;
}

} // namespace

class TestWebsite : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init and cleanup around every test function, and around every data row of
    // layoutRules.
    void init();
    void cleanup();

    void layoutRules_data();
    void layoutRules();
    void loadSetsUpTheWindow();
    void windowFollowsLayoutRules();
    void captionFollowsPageTitle();
    void popupsOpenInAWindowOfTheirOwn();
    void externalAddressInANewWindowAsksFirst();
    void statusPanel1ShowsThePageLoading();
    void closingKeepsTheProgram();
    void closingWhileThePageWaitsInADialog();

private:
    // Parented to the test object, yet deleted in cleanup, so pages and request counts do not
    // carry over into the next test.
    LoopbackHttpServer *m_server = nullptr;
    std::unique_ptr<Program> m_program;
};

void TestWebsite::init()
{
    m_server = new LoopbackHttpServer(this);
    m_server->setPage(QStringLiteral("/one"), page("First page"));
    m_server->setPage(QStringLiteral("/two"), page("Second page"));
    m_server->setPage(QStringLiteral("/popup"),
                      page("Pop-ups", "<script>function pop() { window.open('/two', '_blank'); }</script>"));
    m_server->setPage(QStringLiteral("/external"),
                      page("External", "<button id='b' style='width:300px;height:60px' onmousedown='++window.downs'"
                                       " onclick=\"window.open('ssh://attacker@127.0.0.1:2222/')\">ssh</button>"
                                       "<script>window.downs = 0;</script>"));
    m_server->setPage(QStringLiteral("/alerting"),
                      page("Alerts", "<script>setTimeout(function () {"
                                     " for (var i = 0; i < 500; ++i) alert('again ' + i); }, 0);</script>"));
    m_program = std::make_unique<Program>();
}

// The program goes first, and its windows with it, while the server they may still be loading from
// exists. This also runs after a failed test, which may have left a pop-up open.
void TestWebsite::cleanup()
{
    m_program.reset();
    // Deleting a view takes it off the list of top-level widgets, so each round finds another one
    // or ends the loop.
    while (QWebEngineView *popup = popupWindow())
        delete popup;
    delete m_server;
    m_server = nullptr;
    stopSkinEngine();
}

void TestWebsite::layoutRules_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("statusHeight");
    // The braces in the rows below fill the struct in the order of its fields, so reordering the
    // fields would silently change what each number means.
    QTest::addColumn<WebsiteLayout>("expected");

    //                                 panel1 panel2 frameH frameW text1W cmd3Left browserW browserH
    QTest::newRow("designed size") << 9600 << 7200 << 345 << WebsiteLayout{4800, 4800, 6855, 9300, 7665, 8305, 9080, 4570};
    // The halves are whole-number divisions: 9601 / 2 gives 4800 for both panels and one twip is
    // left over, while the widths taken from the frame all grow by one.
    QTest::newRow("odd width") << 9601 << 7200 << 345 << WebsiteLayout{4800, 4800, 6855, 9301, 7666, 8306, 9081, 4570};
    // Below the margins every negative result turns into its absolute value.
    QTest::newRow("narrow and low") << 1000 << 1500 << 345 << WebsiteLayout{500, 500, 1155, 700, 935, 1575, 480, 1130};
    // Absolute values feed the next step: the frame is |0 - 300| = 300 wide, the address box |300
    // - 1635| = 1335, and the button sits at 1335 + 640 = 1975.
    QTest::newRow("nothing left") << 0 << 0 << 345 << WebsiteLayout{0, 0, 345, 300, 1335, 1975, 80, 1940};
    // The frame height is |100 - 345| = 245, and the browser height follows from that positive
    // value: |245 - 2285| = 2040.
    QTest::newRow("lower than the status bar") << 5000 << 100 << 345 << WebsiteLayout{2500, 2500, 245, 4700, 3065, 3705, 4480, 2040};
    // The panels turn positive as well: -2000 / 2 becomes 1000. The frame is |-2000 - 300| = 2300
    // wide.
    QTest::newRow("negative size") << -2000 << -900 << 345 << WebsiteLayout{1000, 1000, 1245, 2300, 665, 1305, 2080, 1040};
    // The largest int must come through without overflow. The expected values subtract before they
    // add 640, so they stay within range too.
    QTest::newRow("huge") << INT_MAX << INT_MAX << 345
                          << WebsiteLayout{INT_MAX / 2, INT_MAX / 2, INT_MAX - 345, INT_MAX - 300, INT_MAX - 300 - 1635,
                                           INT_MAX - 300 - 1635 + 640, INT_MAX - 300 - 220, INT_MAX - 345 - 2285};
}

void TestWebsite::layoutRules()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, statusHeight);
    QFETCH(WebsiteLayout, expected);

    WebsiteLayoutInput in;
    in.windowWidth = width;
    in.windowHeight = height;
    in.statusBarHeight = statusHeight;
    const WebsiteLayout out = websiteLayout(in);
    // Compared field by field, so that a failure names the measure that is off.
    QCOMPARE(out.panel1Width, expected.panel1Width);
    QCOMPARE(out.panel2Width, expected.panel2Width);
    QCOMPARE(out.frameHeight, expected.frameHeight);
    QCOMPARE(out.frameWidth, expected.frameWidth);
    QCOMPARE(out.text1Width, expected.text1Width);
    QCOMPARE(out.command3Left, expected.command3Left);
    QCOMPARE(out.browserWidth, expected.browserWidth);
    QCOMPARE(out.browserHeight, expected.browserHeight);
}

void TestWebsite::loadSetsUpTheWindow()
{
    m_program->showWebsiteWindow();
    frmWebsite *website = m_program->websiteWindow();
    QVERIFY(website);
    const ProductIdentity &identity = processState().identity;
    // Until the first download completes the caption is the web address.
    QCOMPARE(website->windowTitle(), identity.webAddress);
    QVERIFY(website->isVisible());
    QVERIFY(website->windowState().testFlag(Qt::WindowMaximized));
    QVERIFY(!website->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    const QUrl start(identity.webAddressUrl());
    WAIT_COMPARE(website->WebBrowser1->page()->requestedUrl().host(), start.host(), 5000);
    QCOMPARE(website->WebBrowser1->page()->requestedUrl().scheme(), start.scheme());
    QVERIFY(m_program->websiteWindowVisible());

    QCOMPARE(website->frmBrowser->title(), QStringLiteral("Browser"));
    QCOMPARE(website->Label5->text(), QStringLiteral("URL:"));
    QCOMPARE(website->Command3->text(), QStringLiteral("Go"));
    QCOMPARE(website->Command4->text(), QStringLiteral("Back"));
    QCOMPARE(website->Command5->text(), QStringLiteral("Forward"));
    QCOMPARE(website->Command6->text(), QStringLiteral("Stop"));
    QCOMPARE(website->Command7->text(), QStringLiteral("Refresh"));
    QCOMPARE(website->Label5->geometry(), twipsRect(120, 300, 1215, 255));
    QCOMPARE(website->Command4->geometry(), twipsRect(540, 600, 1000, 435));
    QCOMPARE(website->Command7->geometry(), twipsRect(3780, 600, 1000, 435));

    // Two status panels: the designed one and the one load adds; neither
    // is covered by a twin, but "URL:" is.
    QCOMPARE(website->StatusBar1->findChildren<QLabel *>().size(), 2);
    const auto twins = website->findChildren<SkinnedLabel *>();
    QCOMPARE(twins.size(), 1);
    QCOMPARE(twins.first()->coveredLabel(), website->Label5);
    QCOMPARE(website->Text1->palette().color(QPalette::Base), skinColours().controlBackground);
    QCOMPARE(website->WebBrowser1->page()->profile()->storageName(), QStringLiteral("Quorvant"));

    // Showing it again keeps the same window.
    m_program->showWebsiteWindow();
    QCOMPARE(m_program->websiteWindow(), website);
}

void TestWebsite::windowFollowsLayoutRules()
{
    frmWebsite website;
    website.load();
    website.setWindowState(Qt::WindowNoState);
    website.resize(500, 400);
    website.show();
    QVERIFY(QTest::qWaitForWindowExposed(&website));
    website.resize(640, 480);
    WAIT_COMPARE(website.width(), 640, 5000);

    WebsiteLayoutInput in;
    in.windowWidth = pixelsToTwips(640);
    in.windowHeight = pixelsToTwips(480);
    in.statusBarHeight = pixelsToTwips(website.StatusBar1->height());
    const WebsiteLayout out = websiteLayout(in);
    QCOMPARE(website.frmBrowser->width(), twipsToPixels(out.frameWidth));
    QCOMPARE(website.frmBrowser->height(), twipsToPixels(out.frameHeight));
    QCOMPARE(website.Text1->width(), twipsToPixels(out.text1Width));
    QCOMPARE(website.Command3->x(), twipsToPixels(out.command3Left));
    QCOMPARE(website.WebBrowser1->width(), twipsToPixels(out.browserWidth));
    QCOMPARE(website.WebBrowser1->height(), twipsToPixels(out.browserHeight));
    QCOMPARE(website.panelWidth(frmWebsite::Panel::Status), twipsToPixels(out.panel1Width));
    QCOMPARE(website.panelWidth(frmWebsite::Panel::Spare), twipsToPixels(out.panel2Width));
    QCOMPARE(website.StatusBar1->geometry().bottom(), website.height() - 1);
    QCOMPARE(website.StatusBar1->width(), 640);
}

void TestWebsite::captionFollowsPageTitle()
{
    m_program->showWebsiteWindow();
    frmWebsite *website = m_program->websiteWindow();
    QVERIFY(website);
    QSignalSpy finished(website->WebBrowser1, &QWebEngineView::loadFinished);

    // "Go" takes the address as typed.
    website->Text1->setText(m_server->url(QStringLiteral("/one")));
    website->Command3->click();
    WAIT_COMPARE(website->windowTitle(), QStringLiteral("First page"), 20000);
    QCOMPARE(website->Text1->text(), m_server->url(QStringLiteral("/one")));

    // Enter in the address box does the same as "Go".
    website->Text1->setText(m_server->url(QStringLiteral("/two")));
    QTest::keyClick(website->Text1, Qt::Key_Return);
    WAIT_COMPARE(website->windowTitle(), QStringLiteral("Second page"), 20000);
    WAIT_COMPARE(website->Text1->text(), m_server->url(QStringLiteral("/two")), 5000);

    // "Back" returns to the first page, and the caption with it.
    website->Command4->click();
    WAIT_COMPARE(website->windowTitle(), QStringLiteral("First page"), 20000);
    WAIT_COMPARE(website->Text1->text(), m_server->url(QStringLiteral("/one")), 5000);
    QVERIFY(finished.count() >= 3);
    QCOMPARE(m_server->requestCount(QStringLiteral("/one")) >= 1, true);

    // "Forward" with nowhere further to go, then "Stop" and "Refresh": no harm.
    website->Command5->click();
    WAIT_COMPARE(website->windowTitle(), QStringLiteral("Second page"), 20000);
    website->Command5->click();
    website->Command6->click();
    website->Command7->click();
    WAIT_COMPARE(m_server->requestCount(QStringLiteral("/two")), 2, 20000);
    WAIT_COMPARE(website->windowTitle(), QStringLiteral("Second page"), 20000);
}

void TestWebsite::popupsOpenInAWindowOfTheirOwn()
{
    m_program->showWebsiteWindow();
    frmWebsite *website = m_program->websiteWindow();
    website->Text1->setText(m_server->url(QStringLiteral("/popup")));
    website->Command3->click();
    WAIT_COMPARE(website->windowTitle(), QStringLiteral("Pop-ups"), 20000);

    website->WebBrowser1->page()->runJavaScript(QStringLiteral("pop();"));
    QPointer<QWebEngineView> popup;
    WAIT_VERIFY((popup = popupWindow()), 20000);
    // The pop-up shows its own page in a window of its own, with the
    // program's profile; the stand-alone browser stays where it was.
    QVERIFY(popup->isWindow());
    QVERIFY(popup->isVisible());
    WAIT_COMPARE(popup->windowTitle(), QStringLiteral("Second page"), 20000);
    QCOMPARE(m_server->requestCount(QStringLiteral("/two")), 1);
    QCOMPARE(popup->page()->profile(), website->WebBrowser1->page()->profile());
    QCOMPARE(website->windowTitle(), QStringLiteral("Pop-ups"));
    QCOMPARE(website->WebBrowser1->url(), QUrl(m_server->url(QStringLiteral("/popup"))));

    // A page that closes itself closes its window.
    popup->page()->runJavaScript(QStringLiteral("window.close();"));
    WAIT_VERIFY(!popup, 20000);
    QVERIFY(website->isVisible());
}

void TestWebsite::externalAddressInANewWindowAsksFirst()
{
    // A click that opens a window for another program's address opens no
    // window: the user is asked, and only a yes hands the address over.
    QStringList questions;
    QList<QUrl> opened;
    setQuestionHandler([&](const MessageBoxRequest &request) {
        questions.append(request.text);
        return true;
    });
    setExternalOpenHandler([&](const QUrl &url) { opened.append(url); });
    const auto restore = qScopeGuard([] {
        setQuestionHandler({});
        setExternalOpenHandler({});
    });
    m_program->showWebsiteWindow();
    frmWebsite *website = m_program->websiteWindow();
    website->Text1->setText(m_server->url(QStringLiteral("/external")));
    website->Command3->click();
    WAIT_COMPARE(website->windowTitle(), QStringLiteral("External"), 20000);
    // Clicked again until the page has seen a click: a page that has only
    // just been shown may not take one yet.
    QWebEngineView *view = website->WebBrowser1;
    QVERIFY(waitUntil([&] {
        if (evaluateInPage(view, QStringLiteral("window.downs")).toInt() > 0)
            return true;
        QTest::mouseClick(view->focusProxy(), Qt::LeftButton, {}, QPoint(30, 30));
        return false;
    }, 20000));
    WAIT_COMPARE(questions.size(), 1, 10000);
    QVERIFY2(questions.first().contains(QStringLiteral("Address: ssh://attacker@127.0.0.1:2222/")),
             qPrintable(questions.first()));
    QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("ssh://attacker@127.0.0.1:2222/"))});
    QCOMPARE(popupWindow(), nullptr);
    QCOMPARE(website->WebBrowser1->url(), QUrl(m_server->url(QStringLiteral("/external"))));
}

void TestWebsite::statusPanel1ShowsThePageLoading()
{
    m_server->setNoAnswer(QStringLiteral("/slow"));
    m_program->showWebsiteWindow();
    frmWebsite *website = m_program->websiteWindow();
    // The product's site, opened by the load, has had its turn.
    WAIT_VERIFY(!website->WebBrowser1->page()->isLoading(), 30000);

    website->Text1->setText(m_server->url(QStringLiteral("/slow")));
    website->Command3->click();
    WAIT_COMPARE(website->panelText(frmWebsite::Panel::Status),
                              QStringLiteral("Loading ") + m_server->url(QStringLiteral("/slow")),
                              20000);
    QCOMPARE(website->panelText(frmWebsite::Panel::Spare), QString());
    website->Command6->click(); // Stop
    WAIT_COMPARE(website->panelText(frmWebsite::Panel::Status), QString(), 5000);

    website->Text1->setText(m_server->url(QStringLiteral("/one")));
    website->Command3->click();
    WAIT_COMPARE(website->windowTitle(), QStringLiteral("First page"), 20000);
    WAIT_COMPARE(website->panelText(frmWebsite::Panel::Status), QString(), 5000);
}

// While the main window is open, closing the stand-alone browser discards
// only that window (the end of the program with it is the program's rule).
void TestWebsite::closingKeepsTheProgram()
{
    startSkinEngine();
    int ended = 0;
    m_program->setProcessEnder([&] { ++ended; });
    m_program->showWebsiteWindow();
    QPointer<frmWebsite> website = m_program->websiteWindow();
    QVERIFY(website);
    QSignalSpy closed(website.data(), &frmWebsite::closed);

    QVERIFY(website->close());
    QCOMPARE(closed.size(), 1);
    WAIT_VERIFY(!website, 5000);
    QVERIFY(!m_program->websiteWindowVisible());
    QCOMPARE(ended, 0);
    QVERIFY(skinEngineRunning());
}

// The user closes the stand-alone browser from the box of a page that
// answers every alert with another: the window goes, the wait ends, and the
// page is not deleted while it still waits for the answer.
void TestWebsite::closingWhileThePageWaitsInADialog()
{
    m_program->showWebsiteWindow();
    QPointer<frmWebsite> website = m_program->websiteWindow();
    WAIT_VERIFY(!website->WebBrowser1->page()->isLoading(), 30000);
    QPointer<QWebEnginePage> webPage = website->WebBrowser1->page();

    bool seen = false;
    PageDialogWatch watch([&](PageDialog *dialog) {
        // The box belongs to this window (it is a window of its own).
        for (QWidget *owner = dialog->parentWidget(); owner && !seen; owner = owner->parentWidget())
            seen = owner == website;
        website->close();
    });
    website->Text1->setText(m_server->url(QStringLiteral("/alerting")));
    website->Command3->click();
    WAIT_VERIFY(seen, 20000);
    WAIT_VERIFY(!website, 20000);
    WAIT_VERIFY(!webPage, 20000);
    QVERIFY(!PageDialogWatch::visiblePageDialog());
    QVERIFY(!m_program->websiteWindowVisible());
}

// Supplies the program's main. The moc output is included after it because a Q_OBJECT class
// declared in a source file needs its generated code in the same unit.
QUORVANT_TEST_WIDGETS_MAIN(TestWebsite)
#include "test_website.moc"
