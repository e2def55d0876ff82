// The "Your Posts" pane on plain widgets: views, watching, removing, the
// check run and the list files, with probes on a loopback server.
#include <QApplication>

#include "NamedChild.h"
#include "TestMain.h"

#include "FakeCurrentPage.h"
#include "ListItems.h"
#include "RawHttpServer.h"

#include "watch/WatchPane.h"

#include "app/DataFiles.h"
#include "app/DataFolder.h"
#include "kit/widgets/MessageBox.h"

#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>

#include <memory>

namespace {

using StatusLine = std::pair<StatusPanel, QString>;

QString page(const char *name)
{
    return QStringLiteral("http://127.0.0.1/") + QLatin1String(name);
}

// The marker for a file that cannot be opened keeps a missing file apart from an empty one: a
// comparison with QByteArray() passes only if the file exists and holds nothing.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// posts.txt and sizes.txt as a start finds them.
bool writeListFiles(const QByteArray &posts, const QByteArray &sizes)
{
    // Each QFile is closed at the end of its round, so both files are complete on disk before a
    // pane reads them. A failure on posts.txt returns before sizes.txt is touched.
    for (const auto &[name, bytes] : {std::pair{DataFiles::posts, posts}, std::pair{DataFiles::sizes, sizes}}) {
        QFile file(dataFilePath(QString::fromLatin1(name)));
        // A short write counts as a failure too; a test would otherwise start from a cut-off list.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
    }
    return true;
}

// The pane alone, with what it asks of the window recorded.
struct PaneFixture {
    // The port decides what a probe meets: a RawHttpServer's port for pages that answer or hang,
    // RawHttpServer::closedPort() for a refused connection. The signals are connected before any
    // list is loaded, so what a load shows is recorded as well.
    explicit PaneFixture(quint16 port)
    {
        pane = std::make_unique<WatchPane>(port);
        pane->setCurrentPage(&page);
        // The lambdas hold a pointer to this fixture, so it has to stay where it was built. The
        // declared destructor and the unique_ptr member rule out moving and copying it.
        QObject::connect(pane.get(), &WatchPane::statusText, pane.get(),
                         [this](StatusPanel panel, const QString &text) { status.append({panel, text}); });
        QObject::connect(pane.get(), &WatchPane::watchedPostOpened, pane.get(), [this] {
            // Armed before the page is asked for, so its download is checked.
            QVERIFY(page.navigated.isEmpty());
            // Reached only while no page has been asked for, since a failed QVERIFY leaves the
            // lambda. Nothing here empties page.navigated, so one fixture can follow one opening;
            // a second would fail the check above.
            ++armed;
        });
        window = pane.get();
        // The widgets are looked up by these strings, so a widget renamed in the pane needs the
        // same change here. The pointers are good for as long as the pane lives.
        TabStrip1 = child<QTabBar>(*pane, "TabStrip1");
        lstPosts = child<QListWidget>(*pane, "lstPosts");
        lstSizes = child<QListWidget>(*pane, "lstSizes");
        lstNew = child<QListWidget>(*pane, "lstNew");
        cmdAdd = child<QPushButton>(*pane, "cmdAdd");
        cmdDel = child<QPushButton>(*pane, "cmdDel");
        cmdReplies = child<QPushButton>(*pane, "cmdReplies");
        // The lists as tall as the window's layout makes them, so every row
        // can be clicked.
        pane->resize(260, 420);
        // lstSizes is left out because no test clicks in it; it stays hidden in both views.
        for (QListWidget *list : {lstPosts, lstNew})
            list->resize(list->width(), 300);
        // The pane is shown as a window of its own. Tests that send mouse events or ask for
        // visibility still wait until it is exposed.
        pane->show();
        // Both handlers record the request and return at once, so no test waits for someone to
        // press a button. They are set for the whole program, not for this pane, and point at this
        // fixture.
        setMessageBoxHandler([this](const MessageBoxRequest &request) { boxes.append(request); });
        setQuestionHandler([this](const MessageBoxRequest &request) {
            questions.append(request.text);
            return answer;
        });
    }
    ~PaneFixture()
    {
        // A handler left in place would be called with a destroyed fixture by the next box. The
        // destructor body runs before the members go, so the handlers are cleared while the pane
        // still exists.
        setMessageBoxHandler({});
        setQuestionHandler({});
    }

    // Fills the widgets directly, without the files. Row n of lstSizes belongs to row n of
    // lstPosts, so both lists need the same length. A test that also calls loadWatchList() has to
    // do so first, because loading replaces what the lists hold.
    void setLists(const QStringList &posts, const QStringList &sizes)
    {
        lstPosts->clear();
        lstPosts->addItems(posts);
        lstSizes->clear();
        lstSizes->addItems(sizes);
    }
    // The texts sent to one panel, oldest first, across the whole life of the fixture. value(0) is
    // the first text, or an empty string if none came; last() needs at least one.
    QStringList panel(StatusPanel n) const
    {
        QStringList out;
        for (const StatusLine &line : status) {
            if (line.first == n)
                out.append(line.second);
        }
        return out;
    }

    // Members are destroyed in reverse order, so the pane goes before the page it points to and
    // before the lists its signals write to. Keep these declarations above pane.
    FakeCurrentPage page;
    QList<StatusLine> status;
    int armed = 0;
    QList<MessageBoxRequest> boxes;
    QStringList questions;
    // What the next question is answered with: true is Yes. It is read when the question is asked,
    // so a test can change it at any time before that.
    bool answer = true;
    std::unique_ptr<WatchPane> pane;
    // The same object as pane, under the type the window functions take.
    QWidget *window = nullptr;
    QTabBar *TabStrip1 = nullptr;
    QListWidget *lstPosts = nullptr;
    QListWidget *lstSizes = nullptr;
    QListWidget *lstNew = nullptr;
    QPushButton *cmdAdd = nullptr;
    QPushButton *cmdDel = nullptr;
    QPushButton *cmdReplies = nullptr;
};

} // namespace

// Qt Test runs these slots one after another, and once per row where a slot of the same name
// ending in _data exists. The tests share no members. What could carry over is the data folder,
// where init() removes the list files, and the box handlers, which each fixture sets and clears.
class TestWatchPane : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();

    void switchesViews_data();
    void switchesViews();
    void watchesANewPost();
    void watchingAgainReplacesTheSize();
    void secondWatchAbandonsTheFirst();
    void sizeFollowsItsPostWhenTheListChanges();
    void failedProbeShowsTheErrorBox_data();
    void failedProbeShowsTheErrorBox();
    void thousandFailuresFitTheScreen();
    void removeWatch_data();
    void removeWatch();
    void clicksShowAndOpenEntries_data();
    void clicksShowAndOpenEntries();
    void checkRunFillsNewReplies();
    void lostLoginIsSaidInNewReplies();
    void stopChecking_data();
    void stopChecking();
    void loadsAndSavesTheLists();
    void everyChangeIsWrittenAtOnce();
    void changesKeepTheFilesLineEnds();
    void fullListRefusesANewPost();
    void firstSizesOfACheckRunAreWrittenWhenItEnds();
    void unreadableListIsNeverOverwritten();
    void newRepliesAreKeptUntilOpenedOrWatchedAgain();
    void keptNewRepliesAreReadStrictly_data();
    void keptNewRepliesAreReadStrictly();
    void failedSaveIsShownOnce();
};

void TestWatchPane::init()
{
    // Runs before each test and each data row, so a pane starts without lists unless the test
    // writes them first.
    for (const char *name : {DataFiles::posts, DataFiles::sizes, DataFiles::newReplies, WatchedLogins::fileName}) {
        const QString path = dataFilePath(QString::fromLatin1(name));
        QFile::remove(path);
        // QFile::remove() does not delete a folder, and unreadableListIsNeverOverwritten() puts
        // one in the place of posts.txt. For a path that no longer exists this call does nothing.
        QDir(path).removeRecursively();
    }
}

void TestWatchPane::switchesViews_data()
{
    QTest::addColumn<QString>("how");
    // The tabs selected one after another: 0 is Show All, 1 is New Replies, 2 is the extra tab the
    // test adds. showAll is the view expected after the last of them.
    QTest::addColumn<QList<int>>("tabs");
    QTest::addColumn<bool>("showAll");

    QTest::newRow("initial view") << "code" << QList<int>{} << true;
    QTest::newRow("New Replies by code") << "code" << QList<int>{1} << false;
    QTest::newRow("back to Show All by code") << "code" << QList<int>{1, 0} << true;
    QTest::newRow("New Replies by click") << "click" << QList<int>{1} << false;
    QTest::newRow("back to Show All by click") << "click" << QList<int>{1, 0} << true;
    QTest::newRow("tab bar's own selection") << "tabbar" << QList<int>{1} << false;
    QTest::newRow("same tab again") << "code" << QList<int>{1, 1} << false;
    // A tab whose caption is neither changes nothing.
    QTest::newRow("other caption keeps New Replies") << "code" << QList<int>{1, 2} << false;
    QTest::newRow("other caption keeps Show All") << "click" << QList<int>{2} << true;
}

void TestWatchPane::switchesViews()
{
    QFETCH(QString, how);
    QFETCH(QList<int>, tabs);
    QFETCH(bool, showAll);

    // No probe is sent here, so a closed port will do.
    PaneFixture f(RawHttpServer::closedPort());
    f.TabStrip1->addTab(QStringLiteral("Other"));
    // Needed for the clicks and for isVisible() below, which is true only for a widget whose
    // window is shown too.
    QVERIFY(QTest::qWaitForWindowExposed(f.window));
    for (const int tab : tabs) {
        // Three ways to the same result: the pane's own method, the tab bar changing its current
        // tab by itself, and a mouse click. The view has to follow in each case.
        if (how == QLatin1String("code"))
            f.pane->selectView(tab);
        else if (how == QLatin1String("tabbar"))
            f.TabStrip1->setCurrentIndex(tab);
        else
            QTest::mouseClick(f.TabStrip1, Qt::LeftButton, {}, f.TabStrip1->tabRect(tab).center());
    }
    // The tab bar moves even where the view does not: with tabs {1, 2} it ends on 2 while the New
    // Replies widgets stay visible.
    if (!tabs.isEmpty())
        QCOMPARE(f.TabStrip1->currentIndex(), tabs.last());
    QCOMPARE(f.cmdDel->isVisible(), showAll);
    QCOMPARE(f.cmdAdd->isVisible(), showAll);
    QCOMPARE(f.lstPosts->isVisible(), showAll);
    QCOMPARE(f.cmdReplies->isVisible(), !showAll);
    QCOMPARE(f.lstNew->isVisible(), !showAll);
    // lstSizes only stores the sizes beside lstPosts; it is not shown in either view.
    QVERIFY(!f.lstSizes->isVisible());
}

void TestWatchPane::watchesANewPost()
{
    RawHttpServer server;
    server.setResponse("/t1", pageResponse(pageBody(4321)));
    PaneFixture f(server.port());
    f.setLists({page("t0")}, {QStringLiteral("99")});
    // The pane takes the address to watch from the current page, so the location has to be set
    // before the button is pressed.
    f.page.location = page("t1");

    QTest::mouseClick(f.cmdAdd, Qt::LeftButton);
    // Address and placeholder size are added together, at once.
    QCOMPARE(itemsOf(f.lstPosts), (QStringList{page("t0"), page("t1")}));
    // "0" stands for a post not measured yet. It holds row 1 so that the two lists stay in step
    // until the answer arrives.
    QCOMPARE(itemsOf(f.lstSizes), (QStringList{QStringLiteral("99"), QStringLiteral("0")}));
    QCOMPARE(f.panel(StatusPanel::Details).value(0), QStringLiteral("Connecting to the web server"));
    QCOMPARE(f.panel(StatusPanel::Progress).value(0), QString());

    // Waiting runs the event loop, which lets the request go out and the answer come in. Only then
    // does 4321 replace the 0.
    QTRY_COMPARE(itemsOf(f.lstSizes), (QStringList{QStringLiteral("99"), QStringLiteral("4321")}));
    QCOMPARE(f.panel(StatusPanel::Details).last(), QStringLiteral("Response completed"));
    QVERIFY(f.panel(StatusPanel::Details).contains(QStringLiteral("Request completed")));
    // One watch makes one request: the post already in the list, t0, is not fetched again.
    QCOMPARE(server.requestedPaths(), QList<QByteArray>{"/t1"});
    QVERIFY(f.boxes.isEmpty());
}

void TestWatchPane::watchingAgainReplacesTheSize()
{
    RawHttpServer server;
    server.setResponse("/t1", pageResponse(pageBody(5000)));
    PaneFixture f(server.port());
    // t1 and T1 differ in case alone. Addresses are compared case-sensitively, so only row 1 gets
    // the new size: 1, 2, 3 becomes 1, 5000, 3.
    f.setLists({page("t0"), page("t1"), page("T1")}, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    f.page.location = page("t1");
    f.pane->cmdAddClick();
    QCOMPARE(f.lstPosts->count(), 3);
    QTRY_COMPARE(itemsOf(f.lstSizes), (QStringList{QStringLiteral("1"), QStringLiteral("5000"), QStringLiteral("3")}));
    QCOMPARE(itemsOf(f.lstPosts), (QStringList{page("t0"), page("t1"), page("T1")}));
}

void TestWatchPane::secondWatchAbandonsTheFirst()
{
    // No response is set for /first, so the server accepts that request and leaves it open. That
    // keeps the first measurement under way when the second watch begins.
    RawHttpServer server;
    server.setResponse("/second", pageResponse(pageBody(800)));
    PaneFixture f(server.port());
    f.page.location = page("first");
    f.pane->cmdAddClick();
    QTcpSocket *first = server.nextHeldConnection();
    QVERIFY(first);

    f.page.location = page("second");
    f.pane->cmdAddClick();
    // The first post keeps its row and its placeholder 0; only its measurement is given up.
    QTRY_COMPARE(itemsOf(f.lstSizes), (QStringList{QStringLiteral("0"), QStringLiteral("800")}));
    QCOMPARE(itemsOf(f.lstPosts), (QStringList{page("first"), page("second")}));
    // The first request was closed from our side; its size never arrives.
    QTRY_COMPARE(first->state(), QAbstractSocket::UnconnectedState);
    // One completed response for two watches: the first request ended without being reported as
    // complete.
    QCOMPARE(f.panel(StatusPanel::Details).count(QStringLiteral("Response completed")), 1);
    // Compared again after the first connection has closed, so a size written late to row 0 would
    // show here.
    QCOMPARE(itemsOf(f.lstSizes), (QStringList{QStringLiteral("0"), QStringLiteral("800")}));
}

// The user removes an earlier post while the new one is measured: the size
// still goes to the new post, now one place up.
void TestWatchPane::sizeFollowsItsPostWhenTheListChanges()
{
    // No response is set, which leaves time to change the list between the request and its answer.
    RawHttpServer server;
    PaneFixture f(server.port());
    f.setLists({page("old")}, {QStringLiteral("5")});
    f.page.location = page("new");
    f.pane->cmdAddClick();
    QTcpSocket *held = server.nextHeldConnection();
    QVERIFY(held);
    QCOMPARE(itemsOf(f.lstSizes), (QStringList{QStringLiteral("5"), QStringLiteral("0")}));

    // The fixture answers the question with Yes. Removing row 0 moves the new post from row 1 to
    // row 0, so a row number remembered from the start of the request would now point past the
    // end.
    f.lstPosts->setCurrentRow(0);
    f.pane->cmdDelClick();
    QCOMPARE(itemsOf(f.lstPosts), QStringList{page("new")});

    RawHttpServer::send(held, pageResponse(pageBody(1234)));
    // The socket closes once the bytes already queued are written, so the answer still arrives
    // whole.
    held->disconnectFromHost();
    QTRY_COMPARE(itemsOf(f.lstSizes), QStringList{QStringLiteral("1234")});
}

void TestWatchPane::failedProbeShowsTheErrorBox_data()
{
    // checkRun chooses between a check of the whole list and a watch of location. items are the
    // rows expected in the box's list; a single watch puts its error in the text and leaves items
    // empty.
    QTest::addColumn<bool>("checkRun");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("Watch This Post") << false << page("c") << "Error occurred.\r\nError #: 0\r\nConnection refused"
                                     << QStringList();
    QTest::newRow("Watch This Post again") << false << page("b")
                                           << "Error occurred.\r\nError #: 0\r\nConnection refused" << QStringList();
    // A check run goes on past every failed post and lists them in one box.
    QTest::newRow("check run") << true << page("c") << "These posts could not be checked:"
                               << QStringList{u"http://127.0.0.1/a - Connection refused (Error #: 0)"_qs,
                                              u"http://127.0.0.1/b - Connection refused (Error #: 0)"_qs};
}

void TestWatchPane::failedProbeShowsTheErrorBox()
{
    QFETCH(bool, checkRun);
    QFETCH(QString, location);
    QFETCH(QString, text);
    QFETCH(QStringList, items);

    PaneFixture f(RawHttpServer::closedPort());
    // There are no files to read, but a pane writes its lists only after it has loaded them.
    // Without this call the look at posts.txt below would say nothing about what gets saved.
    // setLists() follows because loading replaces the rows.
    f.pane->loadWatchList();
    f.setLists({page("a"), page("b")}, {QStringLiteral("10"), QStringLiteral("20")});
    f.page.location = location;
    if (checkRun)
        f.pane->startReplyCheck();
    else
        f.pane->cmdAddClick();
    // Exactly one box, also for the check run in which both posts fail.
    QTRY_COMPARE(f.boxes.size(), 1);
    QCOMPARE(f.boxes.at(0).title, QStringLiteral("Error"));
    QCOMPARE(f.boxes.at(0).icon, QMessageBox::Warning);
    QCOMPARE(f.boxes.at(0).text, text);
    QCOMPARE(f.boxes.at(0).items, items);
    if (checkRun) {
        // Failed posts are not counted as replies, and the run still ends as finished, with the
        // button back to its first caption.
        QCOMPARE(f.panel(StatusPanel::Status).last(), QStringLiteral("finished - 0 new replies found"));
        QCOMPARE(f.cmdReplies->text(), QStringLiteral("Check for new replies"));
    }
    // A thread whose first measurement failed is not watched (nor saved);
    // a watched one keeps its size.
    QCOMPARE(itemsOf(f.lstPosts), (QStringList{page("a"), page("b")}));
    QCOMPARE(itemsOf(f.lstSizes), (QStringList{QStringLiteral("10"), QStringLiteral("20")}));
    // The post was put in the list with its placeholder when the watch began; after the failure no
    // trace of it may be left on disk either.
    QVERIFY(!readBytes(dataFilePath(QString::fromLatin1(DataFiles::posts))).contains("/c"));
    QVERIFY(!f.panel(StatusPanel::Details).contains(QStringLiteral("Response completed")));
    // The panel is cleared after the failure, so no request stage stays on show.
    QCOMPARE(f.panel(StatusPanel::Details).last(), QString());
}

// A run where a thousand posts fail ends in one box that fits the screen,
// its failures one each in a list that scrolls, every one of them there.
void TestWatchPane::thousandFailuresFitTheScreen()
{
    QStringList posts;
    for (int i = 0; i < 1000; ++i)
        posts.append(page("t") + QString::number(i));
    PaneFixture f(RawHttpServer::closedPort());
    // One size for each post, since the two lists are read row by row.
    f.setLists(posts, QStringList(posts.size(), QStringLiteral("10")));
    f.pane->startReplyCheck();
    // A thousand refused connections can take longer than the usual five seconds of QTRY_COMPARE,
    // so this wait allows a minute.
    QTRY_COMPARE_WITH_TIMEOUT(f.boxes.size(), 1, 60000);
    QCOMPARE(f.boxes.at(0).items.size(), 1000);

    // The fixture's handler only recorded the request and showed nothing. The real box is built
    // from it here, and show() returns at once where exec() would wait for an answer.
    const std::unique_ptr<QDialog> box = createMessageBox(f.window, f.boxes.at(0));
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    const QRect screen = box->screen()->availableGeometry();
    QVERIFY2(box->frameGeometry().height() <= screen.height(), qPrintable(QString::number(box->height())));
    // The size the layout asks for has to fit as well; the frame alone might fit only because the
    // window system cut it down.
    QVERIFY(box->sizeHint().height() <= screen.height());
    auto *list = box->findChild<QListWidget *>(QStringLiteral("messageItems"));
    QVERIFY(list);
    QCOMPARE(list->count(), 1000);
    // The last of the rows numbered from 0, so the failures are listed in the order of the posts
    // and none is dropped.
    QCOMPARE(list->item(999)->text(), page("t999") + u" - Connection refused (Error #: 0)"_qs);
    // The list, not the box, holds the rest: it scrolls.
    QVERIFY(list->verticalScrollBar()->maximum() > 0);
    list->scrollToBottom();
    // Scrolled to the end, the last row lies wholly inside the visible part of the list.
    QVERIFY(list->visualItemRect(list->item(999)).bottom() <= list->viewport()->height());
    auto *buttons = box->findChild<QDialogButtonBox *>();
    // The long list must not push the button out of the box, or the box could not be closed with
    // it.
    QVERIFY(buttons && buttons->button(QDialogButtonBox::Ok)->isVisible());
}

void TestWatchPane::removeWatch_data()
{
    // The row to click, with -1 for no click. The test builds the expected question for rows 1 and
    // 2 only, so a data row that selects another post needs a change there too.
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("posts");
    QTest::addColumn<QStringList>("sizes");

    QTest::newRow("nothing selected") << -1 << true << QStringList{page("a"), page("b"), page("c")}
                                      << QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    QTest::newRow("middle") << 1 << true << QStringList{page("a"), page("c")}
                            << QStringList{QStringLiteral("1"), QStringLiteral("3")};
    QTest::newRow("last") << 2 << true << QStringList{page("a"), page("b")}
                          << QStringList{QStringLiteral("1"), QStringLiteral("2")};
    QTest::newRow("answered No") << 1 << false << QStringList{page("a"), page("b"), page("c")}
                                 << QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
}

void TestWatchPane::removeWatch()
{
    QFETCH(int, selected);
    QFETCH(bool, answer);
    QFETCH(QStringList, posts);
    QFETCH(QStringList, sizes);

    PaneFixture f(RawHttpServer::closedPort());
    f.answer = answer;
    f.setLists({page("a"), page("b"), page("c")}, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    f.lstNew->addItems({page("b"), page("c")});
    QVERIFY(QTest::qWaitForWindowExposed(f.window));
    // Selected by a real click. item(-1) would be null, so the row without a selection skips this.
    if (selected >= 0)
        QTest::mouseClick(f.lstPosts->viewport(), Qt::LeftButton, {},
                          f.lstPosts->visualItemRect(f.lstPosts->item(selected)).center());
    QTest::mouseClick(f.cmdDel, Qt::LeftButton);
    // Asked first, about the selected watch only.
    QCOMPARE(f.questions, selected < 0 ? QStringList()
                                       : QStringList{QStringLiteral("Stop watching ") + page(selected == 1 ? "b" : "c")
                                                     + QLatin1Char('?')});
    QCOMPARE(itemsOf(f.lstPosts), posts);
    QCOMPARE(itemsOf(f.lstSizes), sizes);
    // New Replies keeps its rows: after b is no longer watched, the thread found earlier can still
    // be opened from there.
    QCOMPARE(itemsOf(f.lstNew), (QStringList{page("b"), page("c")}));
    if (!answer)
        return;
    // Nothing is selected afterwards: a second click removes nothing more.
    f.pane->cmdDelClick();
    QCOMPARE(itemsOf(f.lstPosts), posts);
    // A pane that never read the list files writes none.
    QVERIFY(!QFile::exists(dataFilePath(QString::fromLatin1(DataFiles::posts))));
}

void TestWatchPane::clicksShowAndOpenEntries_data()
{
    QTest::addColumn<bool>("newReplies");
    QTest::newRow("lstPosts") << false;
    QTest::newRow("lstNew") << true;
}

void TestWatchPane::clicksShowAndOpenEntries()
{
    QFETCH(bool, newReplies);

    PaneFixture f(RawHttpServer::closedPort());
    f.setLists({page("a"), page("b")}, {QStringLiteral("1"), QStringLiteral("2")});
    f.lstNew->addItems({page("n1"), page("n2")});
    // Only the list of the current view is visible, and a hidden list cannot be clicked.
    f.pane->selectView(newReplies ? 1 : 0);
    QVERIFY(QTest::qWaitForWindowExposed(f.window));
    QListWidget *list = newReplies ? f.lstNew : f.lstPosts;
    const QString address = list->item(1)->text();
    const QPoint at = list->visualItemRect(list->item(1)).center();

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    // A single click shows the address and opens nothing; armed and navigated stay as they were.
    QCOMPARE(f.status.last(), StatusLine(StatusPanel::Details, address));
    QCOMPARE(f.armed, 0);
    QVERIFY(f.page.navigated.isEmpty());

    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    // The signal came, and came before the page was asked for: the fixture counts it only while
    // navigated is empty.
    QCOMPARE(f.armed, 1);
    QCOMPARE(f.page.navigated, QStringList{address});
}

// Replies found in quick succession are listed together, and every one of
// them by the time the run has ended.
void TestWatchPane::checkRunFillsNewReplies()
{
    RawHttpServer server;
    QStringList posts;
    for (const char *name : {"a", "b", "c", "d"}) {
        server.setResponse(QByteArray("/") + name, pageResponse(pageBody(3000)));
        posts.append(page(name));
    }
    PaneFixture f(server.port());
    // Every page now measures 3000. Post a was stored with 3000 and is unchanged; b, c and d were
    // stored with 2000 and have grown, which makes three with new replies.
    f.setLists(posts, {QStringLiteral("3000"), QStringLiteral("2000"), QStringLiteral("2000"), QStringLiteral("2000")});
    f.lstNew->addItem(QStringLiteral("from the last run"));
    f.pane->selectView(1);
    QVERIFY(QTest::qWaitForWindowExposed(f.window));
    QTest::mouseClick(f.cmdReplies, Qt::LeftButton);
    // The entry of the last run is gone as soon as the new run starts, so old and new finds do not
    // mix.
    QVERIFY(f.lstNew->count() == 0);
    QTRY_COMPARE(f.panel(StatusPanel::Status).last(), QStringLiteral("finished - 3 new replies found"));
    // mid(1) is b, c and d in watch order: the list has to be complete by the time the finishing
    // text is shown.
    QCOMPARE(itemsOf(f.lstNew), posts.mid(1));
    QCOMPARE(f.panel(StatusPanel::Status),
             (QStringList{QStringLiteral("checking post 1 of 4"), QStringLiteral("checking post 2 of 4"),
                          QStringLiteral("checking post 3 of 4"), QStringLiteral("checking post 4 of 4"),
                          QStringLiteral("finished - 3 new replies found")}));
    // A check does not store the larger sizes. The posts keep 2000 until they are watched again,
    // so a later run finds them again.
    QCOMPARE(itemsOf(f.lstSizes), (QStringList{QStringLiteral("3000"), QStringLiteral("2000"),
                                               QStringLiteral("2000"), QStringLiteral("2000")}));
    // The requests' stages went through panel 2; it is empty once the run ends.
    QVERIFY(f.panel(StatusPanel::Details).contains(QStringLiteral("Receiving response")));
    QCOMPARE(f.panel(StatusPanel::Details).last(), QString());
    QVERIFY(f.boxes.isEmpty());
}

// Watched while logged in; logged out later: the run lists the thread with
// what to do, and the entry opens the thread like any other.
void TestWatchPane::lostLoginIsSaidInNewReplies()
{
    RawHttpServer server;
    server.setResponse("/a", pageResponse(pageBody(3000)));
    server.setResponse("/b", pageResponse(pageBody(3000)));
    // Declared before the fixture so that it outlives the pane, which is given a pointer to it.
    QNetworkCookieJar jar;
    QNetworkCookie login("mybbuser", "2_abc");
    login.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(14));
    jar.setCookiesFromUrl({login}, QUrl(QStringLiteral("http://127.0.0.1/")));
    PaneFixture f(server.port());
    // Loading first lets the pane write its files, which the check of watchlogins.txt below needs.
    f.pane->loadWatchList();
    f.pane->setCookieJar(&jar);
    f.page.location = page("a");
    f.pane->cmdAddClick();
    QTRY_COMPARE(itemsOf(f.lstSizes), QStringList{QStringLiteral("3000")});
    // Only the names of the cookies are kept with the post. The value 2_abc appears neither here
    // nor in the file.
    QCOMPARE(f.pane->watchedLogins().cookieNames(page("a")), QStringList{QStringLiteral("mybbuser")});
    // Kept with the list, for the next start.
    QCOMPARE(readBytes(dataFilePath(QStringLiteral("watchlogins.txt"))),
             QByteArray("http://127.0.0.1/a\r\n\r\nmybbuser\r\n\r\n"));
    // Added to the widgets by hand, so no cookie name is kept for b. It is to be recognised by its
    // size alone: 3000 now against 9000 stored. Post a is the other case: its page still measures
    // the stored 3000, but the cookie it was watched with is gone.
    f.lstPosts->addItem(page("b"));
    f.lstSizes->addItem(QStringLiteral("9000")); // watched as a member, page now a guest's

    // The jar holds a single cookie, so value(0) is the login and the jar is empty afterwards. The
    // pane uses the same jar and sees the change at once.
    jar.deleteCookie(jar.cookiesForUrl(QUrl(QStringLiteral("http://127.0.0.1/"))).value(0));
    f.pane->selectView(1);
    QVERIFY(QTest::qWaitForWindowExposed(f.window));
    f.pane->startReplyCheck();
    QTRY_COMPARE(f.panel(StatusPanel::Status).last(), QStringLiteral("finished - 0 new replies found"));
    const QString notice = QStringLiteral(" (smaller than when it was watched: log in again and check)");
    // The two notices stand in New Replies but are not counted as new replies, hence the 0 in the
    // status text.
    QCOMPARE(itemsOf(f.lstNew), (QStringList{page("a") + notice, page("b") + notice}));
    QCOMPARE(itemsOf(f.lstSizes), (QStringList{QStringLiteral("3000"), QStringLiteral("9000")}));

    const QPoint at = f.lstNew->visualItemRect(f.lstNew->item(1)).center();
    QTest::mouseClick(f.lstNew->viewport(), Qt::LeftButton, {}, at);
    // The row's text is the address with the notice behind it, but only the address may reach the
    // status bar and, on a double click, the page.
    QCOMPARE(f.status.last(), StatusLine(StatusPanel::Details, page("b")));
    QTest::mouseDClick(f.lstNew->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(f.page.navigated, QStringList{page("b")});
    QVERIFY(f.boxes.isEmpty());
}

void TestWatchPane::stopChecking_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("button") << false;
    QTest::newRow("Esc") << true;
}

// While a run waits on a server that never answers, the button reads "Stop
// checking"; it, or Esc, ends the run.
void TestWatchPane::stopChecking()
{
    QFETCH(bool, escape);

    RawHttpServer server;
    // Post a is answered and b is not, so the run finds one reply, 3000 against 100, and then
    // hangs on the second post.
    server.setResponse("/a", pageResponse(pageBody(3000)));
    PaneFixture f(server.port());
    f.setLists({page("a"), page("b")}, {QStringLiteral("100"), QStringLiteral("100")});
    f.pane->selectView(1);
    QVERIFY(QTest::qWaitForWindowExposed(f.window));
    QTest::mouseClick(f.cmdReplies, Qt::LeftButton);
    QCOMPARE(f.cmdReplies->text(), QStringLiteral("Stop checking"));
    // A QPointer because the socket may be deleted once it is closed; it then reads as null, which
    // the wait below accepts as closed.
    QPointer<QTcpSocket> held = server.nextHeldConnection();
    QVERIFY(held);
    QCOMPARE(f.panel(StatusPanel::Status).last(), QStringLiteral("checking post 2 of 2"));
    if (escape) {
        // Esc is sent to a list inside the pane, not to the button, so the key has to work from
        // wherever the focus is.
        f.window->activateWindow();
        QTest::keyClick(f.lstNew, Qt::Key_Escape);
    } else {
        QTest::mouseClick(f.cmdReplies, Qt::LeftButton);
    }
    // Checked without waiting: the run is over when the click or the key press returns.
    QCOMPARE(f.cmdReplies->text(), QStringLiteral("Check for new replies"));
    QCOMPARE(f.panel(StatusPanel::Status).last(), QStringLiteral("stopped - 1 new replies found"));
    QCOMPARE(f.panel(StatusPanel::Details).last(), QString());
    // What was found before the stop stays listed and is counted in the status text.
    QCOMPARE(itemsOf(f.lstNew), QStringList{page("a")});
    QTRY_VERIFY(!held || held->state() == QAbstractSocket::UnconnectedState);
    QVERIFY(f.boxes.isEmpty());
    // The button starts a new run again.
    server.setResponse("/b", pageResponse(pageBody(100)));
    // This time b answers with its stored size of 100, so the run gets to its end and a is again
    // the only reply.
    QTest::mouseClick(f.cmdReplies, Qt::LeftButton);
    QTRY_COMPARE(f.panel(StatusPanel::Status).last(), QStringLiteral("finished - 1 new replies found"));
}

void TestWatchPane::loadsAndSavesTheLists()
{
    const QString postsPath = dataFilePath(QString::fromLatin1(DataFiles::posts));
    const QString sizesPath = dataFilePath(QString::fromLatin1(DataFiles::sizes));
    {
        // The files are closed at the end of this block; until then the bytes may still sit in a
        // buffer where the pane would not find them.
        QFile posts(postsPath);
        QVERIFY(posts.open(QIODevice::WriteOnly));
        // Each entry is followed by an empty line. The line holding just a space is no entry, so
        // two posts are read, not three.
        posts.write("http://a\r\n\r\n \r\nhttp://b\r\n\r\n");
        QFile sizes(sizesPath);
        QVERIFY(sizes.open(QIODevice::WriteOnly));
        // One size for two posts: the second is filled up with "0", the placeholder of an
        // unmeasured post.
        sizes.write("10\r\n\r\n");
    }
    PaneFixture f(RawHttpServer::closedPort());
    // Shows that loading replaces the rows already there and does not add to them.
    f.lstPosts->addItem(QStringLiteral("left over"));
    const WatchListFileContents loaded = f.pane->loadWatchList();
    QVERIFY(loaded.readable());
    QCOMPARE(itemsOf(f.lstPosts), (QStringList{QStringLiteral("http://a"), QStringLiteral("http://b")}));
    QCOMPARE(itemsOf(f.lstSizes), (QStringList{QStringLiteral("10"), QStringLiteral("0")}));
    QVERIFY(f.pane->isWatched(QStringLiteral("http://b")));
    QVERIFY(!f.pane->isWatched(QStringLiteral("http://B")));
    QCOMPARE(f.pane->watchIndexOf(QStringLiteral("http://b")), 1);

    f.lstPosts->setCurrentRow(0);
    f.pane->cmdDelClick();
    // An empty string means saved; a failure comes back as text. The size goes with its post: b
    // leaves with the 0 it was filled up with at loading.
    QCOMPARE(f.pane->saveWatchList(), QString());
    QCOMPARE(readBytes(postsPath), QByteArray("http://b\r\n\r\n"));
    QCOMPARE(readBytes(sizesPath), QByteArray("0\r\n\r\n"));
}

void TestWatchPane::everyChangeIsWrittenAtOnce()
{
    const QString postsPath = dataFilePath(QString::fromLatin1(DataFiles::posts));
    const QString sizesPath = dataFilePath(QString::fromLatin1(DataFiles::sizes));
    QVERIFY(writeListFiles("http://a\r\n\r\n", "10\r\n\r\n"));
    RawHttpServer server;
    server.setResponse("/t1", pageResponse(pageBody(4321)));
    PaneFixture f(server.port());
    QVERIFY(f.pane->loadWatchList().readable());

    // A new post is on disk at once, with its placeholder size until the
    // page is measured.
    f.page.location = page("t1");
    QTest::mouseClick(f.cmdAdd, Qt::LeftButton);
    // Read straight after the click, so the new post is written as part of the click and would
    // survive a crash during the measurement.
    QCOMPARE(readBytes(postsPath), QByteArray("http://a\r\n\r\nhttp://127.0.0.1/t1\r\n\r\n"));
    QCOMPARE(readBytes(sizesPath), QByteArray("10\r\n\r\n0\r\n\r\n"));
    // The measured size causes a second write without any further action by the user.
    QTRY_COMPARE(readBytes(sizesPath), QByteArray("10\r\n\r\n4321\r\n\r\n"));

    f.lstPosts->setCurrentRow(0);
    QTest::mouseClick(f.cmdDel, Qt::LeftButton);
    // Removing a post writes both files, and the size 4321 stays with t1 as it moves up to the
    // first place.
    QCOMPARE(readBytes(postsPath), QByteArray("http://127.0.0.1/t1\r\n\r\n"));
    QCOMPARE(readBytes(sizesPath), QByteArray("4321\r\n\r\n"));
    QVERIFY(f.boxes.isEmpty());
}

// A list as long as the next start reads: a new post is refused with the
// reason, nothing is added or written; one already watched is watched again.
void TestWatchPane::fullListRefusesANewPost()
{
    const QString postsPath = dataFilePath(QString::fromLatin1(DataFiles::posts));
    const QString sizesPath = dataFilePath(QString::fromLatin1(DataFiles::sizes));
    QByteArray posts;
    QByteArray sizes;
    // Every entry takes two lines, its text and an empty one, so 250,000 posts fill exactly the
    // 500,000 lines that can be read. One more would make 500,002.
    for (int n = 0; n < 250'000; ++n) {
        posts += "http://127.0.0.1/p" + QByteArray::number(n) + "\r\n\r\n";
        sizes += "1\r\n\r\n";
    }
    QVERIFY(writeListFiles(posts, sizes));
    RawHttpServer server;
    server.setResponse("/p7", pageResponse(pageBody(4321)));
    PaneFixture f(server.port());
    // A list right at the limit still loads; only going past it is refused.
    QVERIFY(f.pane->loadWatchList().readable());
    f.page.location = page("t1");
    QTest::mouseClick(f.cmdAdd, Qt::LeftButton);
    QCOMPARE(f.boxes.size(), 1);
    // Only the beginning is compared, since the reason goes on after these words.
    QVERIFY2(f.boxes.constFirst().text.startsWith(
                 QStringLiteral("This post was not added to your watched posts: with it, posts.txt would be too "
                                "large (it has more than 500,000 lines")),
             qPrintable(f.boxes.constFirst().text));
    QCOMPARE(f.lstPosts->count(), 250'000);
    // Byte for byte as before: the refusal comes ahead of any write, so neither file gets the new
    // entry.
    QCOMPARE(readBytes(postsPath), posts);
    QCOMPARE(readBytes(sizesPath), sizes);

    // p7 is already in row 7. Watching it again changes a size and adds no line, so the limit does
    // not apply.
    f.page.location = page("p7");
    QTest::mouseClick(f.cmdAdd, Qt::LeftButton);
    QTRY_COMPARE(f.lstSizes->item(7)->text(), u"4321"_qs);
    QCOMPARE(f.lstPosts->count(), 250'000);
    QCOMPARE(f.boxes.size(), 1);
    // Seven sizes of 1 for p0 to p6, then the new one for p7, then the rest unchanged.
    QTRY_VERIFY(readBytes(sizesPath).startsWith("1\r\n\r\n1\r\n\r\n1\r\n\r\n1\r\n\r\n1\r\n\r\n1\r\n\r\n1\r\n\r\n4321\r\n\r\n1"));
}

// Files written by another program (LF line ends, a byte-order mark, two of
// them) keep them: the entries that did not change stay byte for byte, and
// a new one is written the same way.
void TestWatchPane::changesKeepTheFilesLineEnds()
{
    const QString postsPath = dataFilePath(QString::fromLatin1(DataFiles::posts));
    const QString sizesPath = dataFilePath(QString::fromLatin1(DataFiles::sizes));
    // Two byte-order marks, then entries ended by two line feeds instead of two CR LF pairs.
    const QByteArray posts = "\xef\xbb\xbf\xef\xbb\xbfhttp://a\n\nhttp://b\n\n";
    // The literal is split because a hex escape takes in all hex digits that follow it: \xbf10
    // would be read as a single number. The sizes use bare carriage returns, so the two files show
    // that each keeps its own line ends.
    QVERIFY(writeListFiles(posts, "\xef\xbb\xbf" "10\r\r20\r\r"));
    RawHttpServer server;
    server.setResponse("/t1", pageResponse(pageBody(4321)));
    PaneFixture f(server.port());
    QVERIFY(f.pane->loadWatchList().readable());
    f.page.location = page("t1");
    QTest::mouseClick(f.cmdAdd, Qt::LeftButton);
    // The size arrives last, so once it is in the file posts.txt is complete as well and needs no
    // wait.
    QTRY_COMPARE(readBytes(sizesPath), QByteArray("\xef\xbb\xbf" "10\r\r20\r\r4321\r\r"));
    QCOMPARE(readBytes(postsPath), posts + "http://127.0.0.1/t1\n\n");
    QVERIFY(f.boxes.isEmpty());
}

// A post whose first measurement never arrived gets its size from the next
// check run; the run writes the lists once it is over, not at every post.
void TestWatchPane::firstSizesOfACheckRunAreWrittenWhenItEnds()
{
    const QString sizesPath = dataFilePath(QString::fromLatin1(DataFiles::sizes));
    // Post a has the placeholder 0 and b a real size of 100.
    QVERIFY(writeListFiles("http://127.0.0.1/a\r\n\r\nhttp://127.0.0.1/b\r\n\r\n", "0\r\n\r\n100\r\n\r\n"));
    RawHttpServer server;
    server.setResponse("/a", pageResponse(pageBody(3000)));
    PaneFixture f(server.port());
    QVERIFY(f.pane->loadWatchList().readable());
    // Counts the sizes a run stores. Set up before the run starts, or the one for a could be
    // missed.
    QSignalSpy sizeStored(f.pane->replyChecker(), &ReplyChecker::sizeStored);
    f.pane->startReplyCheck();
    // Post b waits for a server that does not answer yet: a is measured, the
    // run is not over, and the files still hold the placeholder.
    QPointer<QTcpSocket> held = server.nextHeldConnection();
    QVERIFY(held);
    // Only a had no size to compare with. Its 3000 is stored as a first measurement, in the widget
    // but not yet on disk.
    QCOMPARE(sizeStored.count(), 1);
    QCOMPARE(itemsOf(f.lstSizes), (QStringList{QStringLiteral("3000"), QStringLiteral("100")}));
    QCOMPARE(readBytes(sizesPath), QByteArray("0\r\n\r\n100\r\n\r\n"));
    // Stopping ends the run as well, so the size found so far is written and not lost.
    f.pane->stopReplyCheck();
    QCOMPARE(readBytes(sizesPath), QByteArray("3000\r\n\r\n100\r\n\r\n"));

    // A run that stores nothing leaves the files alone.
    QVERIFY(QFile::remove(sizesPath));
    server.setResponse("/b", pageResponse(pageBody(100)));
    f.pane->startReplyCheck();
    QTRY_VERIFY(!f.pane->replyChecker()->isRunning());
    QVERIFY(!QFile::exists(sizesPath));
    QVERIFY(f.boxes.isEmpty());
}

void TestWatchPane::unreadableListIsNeverOverwritten()
{
    const QString postsPath = dataFilePath(QString::fromLatin1(DataFiles::posts));
    const QString sizesPath = dataFilePath(QString::fromLatin1(DataFiles::sizes));
    // A folder in the place of posts.txt exists but cannot be opened as a file, which gives an
    // unreadable list on any system and for any user.
    QVERIFY(QDir().mkpath(postsPath));
    {
        QFile sizes(sizesPath);
        QVERIFY(sizes.open(QIODevice::WriteOnly));
        sizes.write("10\r\n\r\n20\r\n\r\n");
    }
    PaneFixture f(RawHttpServer::closedPort());
    const WatchListFileContents loaded = f.pane->loadWatchList();
    QCOMPARE(loaded.unreadableFiles, QStringList{QStringLiteral("posts.txt")});
    QCOMPARE(f.lstPosts->count(), 0);
    // The sizes could be read, but without their posts they belong to nothing, so both lists start
    // empty.
    QCOMPARE(f.lstSizes->count(), 0);

    // Neither the change itself nor the shutdown writes the lists back.
    f.page.location = QStringLiteral("http://127.0.0.1/new");
    f.pane->cmdAddClick();
    QVERIFY(QFileInfo(postsPath).isDir());
    // sizes.txt is left alone too: written by itself, it would no longer match the posts that
    // could not be read.
    QCOMPARE(readBytes(sizesPath), QByteArray("10\r\n\r\n20\r\n\r\n"));
    // The save is refused with a text that names the file, so the caller can tell that nothing was
    // stored.
    const QString result = f.pane->saveWatchList();
    QVERIFY(result.contains(QStringLiteral("posts.txt")));
    QVERIFY(QFileInfo(postsPath).isDir());
    QCOMPARE(readBytes(sizesPath), QByteArray("10\r\n\r\n20\r\n\r\n"));
}

// New Replies comes back at the next start; a thread leaves it once it is
// opened or watched again, and the file says so at once.
void TestWatchPane::newRepliesAreKeptUntilOpenedOrWatchedAgain()
{
    const QString keptPath = dataFilePath(QString::fromLatin1(DataFiles::newReplies));
    RawHttpServer server;
    for (const char *name : {"a", "b", "c"})
        server.setResponse(QByteArray("/") + name, pageResponse(pageBody(3000)));
    // All three pages measure 3000. Posts a and b, stored with 2000, count as new replies; c has
    // not changed.
    QVERIFY(writeListFiles("http://127.0.0.1/a\r\n\r\nhttp://127.0.0.1/b\r\n\r\nhttp://127.0.0.1/c\r\n\r\n",
                           "2000\r\n\r\n2000\r\n\r\n3000\r\n\r\n"));
    {
        // Each fixture in this test stands for one start of the program: the next one knows only
        // what the files hold.
        PaneFixture f(server.port());
        QVERIFY(f.pane->loadWatchList().readable());
        QCOMPARE(f.lstNew->count(), 0);
        f.pane->startReplyCheck();
        QTRY_VERIFY(!f.pane->replyChecker()->isRunning());
        QCOMPARE(readBytes(keptPath), QByteArray("http://127.0.0.1/a\r\n\r\nhttp://127.0.0.1/b\r\n\r\n"));
    }
    {
        PaneFixture f(server.port());
        // Attached before loading, because the load itself announces how many threads came back.
        QSignalSpy counted(f.pane.get(), &WatchPane::keptNewRepliesChanged);
        QVERIFY(f.pane->loadWatchList().readable());
        QCOMPARE(itemsOf(f.lstNew), (QStringList{page("a"), page("b")}));
        QCOMPARE(f.pane->keptNewReplies(), (QStringList{page("a"), page("b")}));
        QCOMPARE(counted.last().at(0).toInt(), 2);

        // Opened from either list.
        Q_EMIT f.lstPosts->itemDoubleClicked(f.lstPosts->item(0));
        // Opened from the list of all posts, not from New Replies, and the thread still leaves the
        // kept ones.
        QCOMPARE(f.page.navigated, QStringList{page("a")});
        QCOMPARE(readBytes(keptPath), QByteArray("http://127.0.0.1/b\r\n\r\n"));
        QCOMPARE(counted.last().at(0).toInt(), 1);

        f.page.location = page("b");
        f.pane->cmdAddClick();
        // The file is emptied, not deleted: a missing file would read as "<unreadable>".
        QTRY_COMPARE(readBytes(keptPath), QByteArray());
        // Watching b again stored its present size. Opening a did not, so it still has 2000.
        QCOMPARE(itemsOf(f.lstSizes), (QStringList{QStringLiteral("2000"), QStringLiteral("3000"),
                                                   QStringLiteral("3000")}));
        QCOMPARE(counted.last().at(0).toInt(), 0);
    }
    PaneFixture f(server.port());
    QVERIFY(f.pane->loadWatchList().readable());
    // Nothing comes back at the third start, since both threads had been seen.
    QCOMPARE(f.lstNew->count(), 0);
    QVERIFY(f.boxes.isEmpty());
}

void TestWatchPane::keptNewRepliesAreReadStrictly_data()
{
    QTest::addColumn<QByteArray>("kept");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("unwatched thread left out")
        << QByteArray("http://gone\r\n\r\n \r\nhttp://127.0.0.1/a\r\n\r\nhttp://127.0.0.1/a\r\n\r\n") << true
        << QStringList{page("a")};
    // The byte e9 begins a longer UTF-8 sequence, but a line end follows. One bad entry rejects
    // the whole file, so the good address before it is not listed either.
    QTest::newRow("not UTF-8") << QByteArray("http://127.0.0.1/a\r\n\r\nhttp://caf\xe9\r\n\r\n") << false
                               << QStringList{};
}

// A file that cannot be read lists nothing and is never written over, and
// the watch list is still saved.
void TestWatchPane::keptNewRepliesAreReadStrictly()
{
    QFETCH(QByteArray, kept);
    QFETCH(bool, readable);
    QFETCH(QStringList, listed);
    const QString keptPath = dataFilePath(QString::fromLatin1(DataFiles::newReplies));
    QVERIFY(writeListFiles("http://127.0.0.1/a\r\n\r\n", "2000\r\n\r\n"));
    {
        QFile file(keptPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(kept), kept.size());
    }
    RawHttpServer server;
    server.setResponse("/a", pageResponse(pageBody(2000)));
    PaneFixture f(server.port());
    const WatchListFileContents loaded = f.pane->loadWatchList();
    // readable() speaks for the watch list itself. A bad newreplies.txt is reported under problems
    // and does not stop posts.txt and sizes.txt from being used.
    QVERIFY(loaded.readable());
    QCOMPARE(loaded.problems.size(), readable ? 0 : 1);
    if (!readable)
        QVERIFY(loaded.problems.constFirst().text().startsWith(QStringLiteral("newreplies.txt: ")));
    QCOMPARE(itemsOf(f.lstNew), listed);

    // A run that finds nothing empties a readable file and leaves the other.
    f.pane->startReplyCheck();
    QTRY_VERIFY(!f.pane->replyChecker()->isRunning());
    // The page measures the stored 2000, so there is nothing to list. The readable file is
    // emptied; the other keeps its exact bytes, as the pane could not know what it would be
    // throwing away.
    QCOMPARE(readBytes(keptPath), readable ? QByteArray() : kept);
    f.lstPosts->setCurrentRow(0);
    f.pane->cmdDelClick();
    // The watch list is still written after the removal, also in the row where newreplies.txt is
    // left alone.
    QCOMPARE(readBytes(dataFilePath(QString::fromLatin1(DataFiles::posts))), QByteArray());
}

// A failed save of the watch list is shown once in a message box, then in the
// status bar while it lasts.
void TestWatchPane::failedSaveIsShownOnce()
{
    PaneFixture f(RawHttpServer::closedPort());
    // A pane that has not loaded its lists does not write them, so this has to come before the
    // saves.
    f.pane->loadWatchList();
    f.setLists({QStringLiteral("http://127.0.0.1/a")}, {QStringLiteral("100")});
    // A plain file used as if it were a folder: nothing can be created below it, whatever rights
    // the user has, so the save fails on every machine.
    const QString blocker = dataFolderPath() + QStringLiteral("/not-a-folder");
    {
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    setDataFolderForTesting(blocker + QStringLiteral("/files"));
    const QString error = f.pane->saveWatchList();
    QVERIFY(error.startsWith(QStringLiteral("posts.txt: ")));
    // The second failure in a row still returns its text to the caller but opens no further box.
    QVERIFY(!f.pane->saveWatchList().isEmpty());
    // Back to the folder that holds the blocker, which is the data folder used before. The saves
    // below and the tests that follow need it.
    setDataFolderForTesting(QFileInfo(blocker).absolutePath());
    QFile::remove(blocker);
    QCOMPARE(f.boxes.size(), 1);
    // The box puts its own words before the text that saveWatchList() returned.
    QVERIFY(f.boxes.at(0).text.endsWith(error));
    // Two failed saves, two texts in the status bar, but one box.
    QCOMPARE(f.panel(StatusPanel::Status).size(), 2);
    QCOMPARE(f.panel(StatusPanel::Status).last(), QStringLiteral("Watched posts not saved: ") + error);

    QCOMPARE(f.pane->saveWatchList(), QString());
    // The first save that works again replaces the failure text, so the status bar does not go on
    // reporting an error that is over.
    QCOMPARE(f.panel(StatusPanel::Status).last(), QStringLiteral("Watched posts saved"));
    QCOMPARE(f.boxes.size(), 1);
}

// The moc include below has to stay: the Q_OBJECT class is defined in this .cpp, and its generated
// code compiles only where the class is visible.
QUORVANT_TEST_WIDGETS_MAIN(TestWatchPane)
#include "test_pane.moc"
