/*
 * Drives the whole main window through simulated mouse and keyboard input to check the filter box,
 * sort switch and count above two lists, the forums and the watched threads. A test writes its
 * data files first, then starts the program, which reads them, and afterwards compares what the
 * window shows with what the files hold. The central rule under test is that filtering and sorting
 * change only a second view laid over the list, while the list itself, the row numbers and the
 * files stay in file order. Test data sits in the shared data folder and settings file, so both
 * are emptied before a test runs.
 */
#include <QApplication>

#include "CaptionFit.h"
#include "ForumLogins.h"
#include "ListItems.h"
#include "NamedChild.h"
#include "LoopbackHttpServer.h"
#include "StartProgram.h"
#include "TestMain.h"

#include "app/DataFolder.h"
#include "app/SettingsKeys.h"
#include "app/SettingsStore.h"
#include "kit/widgets/MessageBox.h"
#include "kit/widgets/Twips.h"
#include "ui/main/BrowserPane.h"
#include "ui/main/Form1.h"
#include "ui/main/MainWindowLayout.h"
#include "ui/main/StatusBar1.h"
#include "watch/PageSizeProbe.h"
#include "watch/WatchPane.h"
#include "webforms/ForumsPane.h"
#include "webforms/LoginFile.h"
#include "webforms/PasswordProtector.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTabBar>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Must run before the program starts, since the lists are filled from these files. Truncating
// drops earlier contents, and the file is closed on return, so the bytes are on disk by then.
// QVERIFY returns from this helper only: the failure is recorded, but the calling test goes on.
void writeDataFile(const QString &name, const QByteArray &contents)
{
    QFile file(dataFolderPath() + QLatin1Char('/') + name);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
}

// The "<missing>" text keeps an absent file apart from an empty one, so comparing with records({})
// fails if the file was not written at all.
QByteArray fileContents(const QString &name)
{
    QFile file(dataFilePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// One record per line, each followed by an empty line, as the program writes them.
QByteArray records(const QStringList &lines)
{
    // For example {"300", "100"} gives "300\r\n\r\n100\r\n\r\n", and an empty list gives no bytes.
    // The tests use it both to write input and to state the exact bytes expected after a change.
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toUtf8() + "\r\n\r\n";
    return bytes;
}

// posts2.txt as the next start reads it: "address / user|password", in file order.
QStringList fileForums()
{
    // Reading through the program's own login reader lets the expectations name plain logins
    // instead of raw file bytes. A forum kept without a login comes out as its address followed by
    // " / |".
    PasswordProtector protector;
    QStringList out;
    for (const ForumLogin &forum : readLoginFile(loginFilePath(), protector).contents.forums)
        out << forum.address + u" / "_s + forum.login;
    return out;
}

// A list's filter box, count, "A-Z" switch and its sorted view, by their names.
struct ListControls {
    // The other names are built from the list's name: "lstPosts2" leads to "lstPosts2Sorted",
    // "lstPosts2Filter", "lstPosts2Count" and "lstPosts2Sort". Renaming one of these widgets in
    // the window therefore breaks the lookup here.
    ListControls(const QWidget &window, const QString &listName)
        : list(child<QListWidget>(window, listName))
        , sorted(child<QListView>(window, listName + u"Sorted"_s))
        , box(child<QLineEdit>(window, listName + u"Filter"_s))
        , count(child<QLabel>(window, listName + u"Count"_s))
        , sortButton(child<QToolButton>(window, listName + u"Sort"_s))
    {
    }
    QLineEdit *filterBox() const { return box; }
    QLabel *countLabel() const { return count; }
    QToolButton *sortSwitch() const { return sortButton; }
    QListView *sortedView() const { return sorted; }
    QString filterText() const { return box->text(); }
    bool isSorted() const { return sortButton->isChecked(); }
    // The one of the two the pane shows.
    QListView *shownList() const { return sorted->isHidden() ? static_cast<QListView *>(list) : sorted; }

    // The list holds all entries in file order, whatever the filter or sort switch says. The
    // pointers are borrowed from the window, so this object must not be used after the window is
    // gone.
    QListWidget *list;
    QListView *sorted;
    QLineEdit *box;
    QLabel *count;
    QToolButton *sortButton;
};

// The entries the user sees, top to bottom.
QStringList shownEntries(const ListControls &filter)
{
    // Reads the model of whichever view is in front, so the result is already filtered and sorted.
    // shownList() asks isHidden(), which tells whether the view itself was hidden rather than
    // whether it is on screen, so this also works while the window is not shown.
    const QAbstractItemModel *model = filter.shownList()->model();
    QStringList entries;
    for (int row = 0; row < model->rowCount(); ++row)
        entries << model->index(row, 0).data().toString();
    return entries;
}

// The index belongs to the model of the view shown at the time of the call; typing in the filter
// or switching the sort can make it stale, so look it up again afterwards. With equal entries the
// first wins, and an unknown entry gives an invalid index.
QModelIndex shownIndex(const ListControls &filter, const QString &entry)
{
    const QAbstractItemModel *model = filter.shownList()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data().toString() == entry)
            return model->index(row, 0);
    }
    return {};
}

void clickEntry(const ListControls &filter, const QString &entry, bool twice = false)
{
    QListView *view = filter.shownList();
    const QModelIndex index = shownIndex(filter, entry);
    QVERIFY2(index.isValid(), qPrintable(entry));
    // An entry outside the visible part has a rectangle outside the viewport, where a click would
    // miss it. Scroll first, then take the position.
    view->scrollTo(index);
    // visualRect() is in viewport coordinates, which is why the clicks below go to the viewport
    // and not to the view.
    const QPoint at = view->visualRect(index).center();
    if (twice)
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    else
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
}

// Where a widget lies in its pane.
QRect placeIn(const QWidget *widget, const QWidget *pane)
{
    // The pane must be an ancestor of the widget. Mapping through the parents in between lets
    // widgets from different depths be compared in one coordinate system.
    return QRect(widget->mapTo(pane, QPoint(0, 0)), widget->size());
}

} // namespace

// The private slots are run by Qt Test, with init() before and cleanup() after each test function.
// m_questions collects the texts of the questions the program asked during the current test.
class TestListFilters : public QObject
{
    Q_OBJECT

    QStringList m_questions;

    // Returns an empty pointer if the window does not become active in time, so callers check it
    // with QVERIFY before going on. The tests need an active window because keyboard focus is part
    // of what they check.
    StartedProgram startActiveProgram()
    {
        // init() has emptied the settings, so this has to be written again for each start made
        // here, and before the program reads it.
        writeSetting(SettingsKeys::settingsSection, u"showHelp"_s, u"0"_s);
        auto window = startProgram();
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get()))
            return {};
        return window;
    }

private Q_SLOTS:
    void init()
    {
        // The temporary object writes its change out when it is destroyed, at the end of this
        // statement, so later readers of the file see it empty.
        QSettings(settingsFilePath(), QSettings::IniFormat).clear();
        writeSetting(u"scratch"_s, u"x"_s, QString());
        QDir folder(dataFolderPath());
        // Files left by an earlier test would be loaded as lists by the next start. Only plain
        // files are removed; subfolders stay.
        for (const QString &name : folder.entryList(QDir::Files))
            folder.remove(name);
        m_questions.clear();
        // Answers yes to any question without opening a dialog, so a removal goes through at once,
        // and the recorded text shows which entry the program was about to remove.
        setQuestionHandler([this](const MessageBoxRequest &request) {
            m_questions << request.text;
            return true;
        });
        // Message boxes are swallowed, as a modal one would wait for a user and stall the test.
        setMessageBoxHandler([](const MessageBoxRequest &) {});
    }

    void cleanup()
    {
        // The question handler captures this object, so it is taken out again once the test is
        // over.
        setQuestionHandler({});
        setMessageBoxHandler({});
    }

    // Typing narrows the forum list; the login boxes and "Remove URL" then
    // belong to the forum picked among those shown, and a forum the filter
    // hides is not left selected.
    void filterNarrowsAndCommandsActOnTheShownForum()
    {
        // The logins all differ, so a box filled from the wrong row shows up as a wrong name or
        // password.
        writeDataFile(u"posts2.txt"_s, records({u"http://alpha.example/f|ann|pw1"_s, u"http://beta.example/f|bob|pw2"_s,
                                                 u"http://gamma.example/f|cat|pw3"_s}));
        auto window = startActiveProgram();
        QVERIFY(window);
        ForumsPane *pane = child<ForumsPane>(*window, "Frame4");
        const ListControls filter(*window, u"lstPosts2"_s);
        QCOMPARE(filter.countLabel()->text(), u"3 forums"_s);
        // With an empty filter and the sort switch off, the plain list is in front and the second
        // view is hidden.
        QCOMPARE(filter.shownList(), child<QListWidget>(*window, "lstPosts2"));

        clickEntry(filter, u"http://beta.example/f"_s);
        QCOMPARE(pane->selectedRow(), 1);
        QCOMPARE(child<QLineEdit>(*window, "txtUsername")->text(), u"bob"_s);

        // Typed in capitals to check that the filter ignores case: "GAM" has to find "gamma".
        QTest::keyClicks(filter.filterBox(), u"GAM"_s);
        QCOMPARE(shownEntries(filter), QStringList{u"http://gamma.example/f"_s});
        QCOMPARE(filter.countLabel()->text(), u"1 of 3"_s);
        // beta is hidden now: nothing is selected and the boxes have no login.
        QCOMPARE(pane->selectedRow(), -1);
        QVERIFY(!child<QLineEdit>(*window, "txtUsername")->isEnabled());
        QCOMPARE(child<QLineEdit>(*window, "txtPassword")->text(), QString());
        // With no row selected the button must do nothing, not even ask; above all it must not
        // fall back on the hidden beta.
        child<QPushButton>(*window, "cmdDel2")->click();
        QVERIFY(m_questions.isEmpty());
        // The list itself keeps every forum in the order of the file.
        QCOMPARE(itemsOf(child<QListWidget>(*window, "lstPosts2")), (QStringList{u"http://alpha.example/f"_s, u"http://beta.example/f"_s,
                                                        u"http://gamma.example/f"_s}));

        clickEntry(filter, u"http://gamma.example/f"_s);
        // Gamma is the only entry shown, at row 0 of the view, yet selectedRow() gives 2, its row
        // in the complete list. Login boxes and removal depend on this translation.
        QCOMPARE(pane->selectedRow(), 2);
        QCOMPARE(child<QLineEdit>(*window, "txtUsername")->text(), u"cat"_s);
        QCOMPARE(child<QLineEdit>(*window, "txtPassword")->text(), u"pw3"_s);
        QCOMPARE(child<StatusBar1>(*window, "StatusBar1")->panelText(StatusPanel::Details), u"http://gamma.example/f"_s);
        clickEntry(filter, u"http://gamma.example/f"_s, true);
        // The double click starts the navigation, which may finish later, so the address is polled
        // for.
        QTRY_COMPARE(child<BrowserPane>(*window, "Frame2")->locationUrl(), u"http://gamma.example/f"_s);

        child<QPushButton>(*window, "cmdDel2")->click();
        QCOMPARE(m_questions, QStringList{u"Remove http://gamma.example/f and the user name and password kept for it?"_s});
        QCOMPARE(fileForums(), (QStringList{u"http://alpha.example/f / ann|pw1"_s, u"http://beta.example/f / bob|pw2"_s}));
        // The filter text stays after the removal: none of the two remaining forums contains
        // "GAM".
        QCOMPARE(filter.countLabel()->text(), u"0 of 2"_s);

        filter.filterBox()->clear();
        QCOMPARE(filter.shownList(), child<QListWidget>(*window, "lstPosts2"));
        QCOMPARE(filter.countLabel()->text(), u"2 forums"_s);
        clickEntry(filter, u"http://alpha.example/f"_s);
        QCOMPARE(child<QLineEdit>(*window, "txtPassword")->text(), u"pw1"_s);
    }

    // Sorted, the forums are shown by address; the keyboard picks among them
    // as in the list, an edit goes to the forum shown, a new forum is shown
    // (the filter making way) and the file keeps its order.
    void sortedForumsKeepTheFileInOrder()
    {
        // File rows are zeta 0, Alpha 1 and mid 2, while the sorted view shows Alpha, mid, zeta.
        // Row numbers expected below are file rows.
        writeDataFile(u"posts2.txt"_s, records({u"http://zeta.example/|zed|pz"_s, u"http://Alpha.example/|al|pa"_s,
                                                 u"http://mid.example/|mo|pm"_s}));
        LoopbackHttpServer server;
        server.setPage(u"/new"_s, "<html><body>a forum</body></html>");
        {
            // The inner scope destroys this window before the second start at the end of the test,
            // so the two do not run side by side on the same files.
            auto window = startActiveProgram();
            QVERIFY(window);
            ForumsPane *pane = child<ForumsPane>(*window, "Frame4");
            const ListControls filter(*window, u"lstPosts2"_s);
            QTest::mouseClick(filter.sortSwitch(), Qt::LeftButton);
            QCOMPARE(readSetting(SettingsKeys::settingsSection, SettingsKeys::sortForums, QString()), u"1"_s);
            QCOMPARE(filter.shownList(), filter.sortedView());
            QCOMPARE(shownEntries(filter), (QStringList{u"http://Alpha.example/"_s, u"http://mid.example/"_s,
                                                        u"http://zeta.example/"_s}));

            // Reached with Tab the first forum shown is current, none selected.
            child<QPushButton>(*window, "cmdPaste2")->setFocus();
            QTest::keyClick(child<QPushButton>(*window, "cmdPaste2"), Qt::Key_Tab);
            QTRY_VERIFY(filter.sortedView()->hasFocus());
            // Current and selected are separate states: Tab makes Alpha, file row 1, current, but
            // the login boxes stay disabled until Space selects it.
            QCOMPARE(child<QListWidget>(*window, "lstPosts2")->currentRow(), 1);
            QCOMPARE(pane->selectedRow(), -1);
            QVERIFY(!child<QLineEdit>(*window, "txtUsername")->isEnabled());
            QTest::keyClick(filter.sortedView(), Qt::Key_Space);
            QCOMPARE(pane->selectedRow(), 1);
            QCOMPARE(child<QLineEdit>(*window, "txtUsername")->text(), u"al"_s);
            QTest::keyClick(filter.sortedView(), Qt::Key_Down);
            QCOMPARE(pane->selectedRow(), 2);
            QCOMPARE(child<QLineEdit>(*window, "txtUsername")->text(), u"mo"_s);
            QCOMPARE(child<QLineEdit>(*window, "txtPassword")->text(), u"pm"_s);
            QTest::keyClicks(child<QLineEdit>(*window, "txtPassword"), u"x"_s);
            // An edited login is saved with a delay. Reading the file before the pending save is
            // done would still find "pm" instead of "pmx".
            QTRY_VERIFY(!pane->loginSavePending());
            QCOMPARE(fileForums(), (QStringList{u"http://zeta.example/ / zed|pz"_s, u"http://Alpha.example/ / al|pa"_s,
                                                u"http://mid.example/ / mo|pmx"_s}));
            // Ctrl+Space toggles the current entry, which is selected here, and so leaves nothing
            // selected.
            QTest::keyClick(filter.sortedView(), Qt::Key_Space, Qt::ControlModifier);
            QCOMPARE(pane->selectedRow(), -1);
            QVERIFY(!child<QLineEdit>(*window, "txtPassword")->isEnabled());

            // A new forum the filter would hide: the filter makes way.
            QSignalSpy loaded(child<BrowserPane>(*window, "Frame2"), &BrowserPane::downloadCompleted);
            child<BrowserPane>(*window, "Frame2")->navigate(server.url(u"/new"_s));
            QVERIFY(loaded.wait(20000));
            // The page's address does not contain "zeta", so the forum about to be added would be
            // hidden if the filter stayed.
            QTest::keyClicks(filter.filterBox(), u"zeta"_s);
            QCOMPARE(filter.countLabel()->text(), u"1 of 3"_s);
            child<QPushButton>(*window, "cmdAdd2")->click();
            QCOMPARE(filter.filterText(), QString());
            QCOMPARE(filter.countLabel()->text(), u"4 forums"_s);
            QCOMPARE(shownEntries(filter), (QStringList{server.url(u"/new"_s), u"http://Alpha.example/"_s,
                                                        u"http://mid.example/"_s, u"http://zeta.example/"_s}));
            // The new forum is appended to the file, giving row 3, although the sorted view shows
            // it first.
            QCOMPARE(pane->selectedRow(), 3);
            QCOMPARE(filter.sortedView()->currentIndex(), shownIndex(filter, server.url(u"/new"_s)));
            QVERIFY(filter.sortedView()->selectionModel()->isSelected(filter.sortedView()->currentIndex()));
            QVERIFY(child<QLineEdit>(*window, "txtUsername")->isEnabled());
            QCOMPARE(fileForums(), (QStringList{u"http://zeta.example/ / zed|pz"_s, u"http://Alpha.example/ / al|pa"_s,
                                                u"http://mid.example/ / mo|pmx"_s, server.url(u"/new"_s) + u" / |"_s}));
        }
        // Remembered: the next start shows the forums sorted again.
        auto window = startProgram();
        // This window is not shown; the switch state and the choice of view can be read without
        // that.
        QVERIFY(ListControls(*window, u"lstPosts2"_s).isSorted());
        QCOMPARE(shownEntries(ListControls(*window, u"lstPosts2"_s)).first(), server.url(u"/new"_s));
        QCOMPARE(itemsOf(child<QListWidget>(*window, "lstPosts2")).first(), u"http://zeta.example/"_s);
    }

    // The watch list sorted and filtered: "Remove Watch" takes the entry the
    // user picked and its own size, the files keep their order, and the
    // count follows what is added and removed.
    void watchListSortedAndFiltered()
    {
        writeDataFile(u"posts.txt"_s, records({u"http://c.example/t"_s, u"http://a.example/t"_s, u"http://B.example/t"_s}));
        // Sizes belong to threads by position: c has 300, a has 100 and B has 200. The two files
        // must therefore lose the same record on a removal.
        writeDataFile(u"sizes.txt"_s, records({u"300"_s, u"100"_s, u"200"_s}));
        LoopbackHttpServer server;
        server.setPage(u"/thread"_s, "<html><body>a thread</body></html>");
        auto window = startActiveProgram();
        QVERIFY(window);
        child<QTabBar>(*window, "TabStrip2")->setCurrentIndex(1);
        WatchPane *pane = child<WatchPane>(*window, "Frame3");
        const ListControls filter(*window, u"lstPosts"_s);
        QVERIFY(filter.filterBox()->isVisible());
        QCOMPARE(filter.countLabel()->text(), u"3 threads"_s);

        QTest::mouseClick(filter.sortSwitch(), Qt::LeftButton);
        QCOMPARE(readSetting(SettingsKeys::settingsSection, SettingsKeys::sortWatchList, QString()), u"1"_s);
        // The capital B tests that sorting ignores case; by character code "B" would come before
        // "a".
        QCOMPARE(shownEntries(filter),
                 (QStringList{u"http://a.example/t"_s, u"http://B.example/t"_s, u"http://c.example/t"_s}));
        QCOMPARE(itemsOf(child<QListWidget>(*window, "lstPosts")), (QStringList{u"http://c.example/t"_s, u"http://a.example/t"_s,
                                                         u"http://B.example/t"_s}));

        // B is row 1 in the sorted view but row 2 in the file. Using the view's row on the file
        // would remove a and its size 100 instead.
        clickEntry(filter, u"http://B.example/t"_s);
        QCOMPARE(child<StatusBar1>(*window, "StatusBar1")->panelText(StatusPanel::Details), u"http://B.example/t"_s);
        child<QPushButton>(*window, "cmdDel")->click();
        QCOMPARE(m_questions, QStringList{u"Stop watching http://B.example/t?"_s});
        QCOMPARE(fileContents(u"posts.txt"_s), records({u"http://c.example/t"_s, u"http://a.example/t"_s}));
        QCOMPARE(fileContents(u"sizes.txt"_s), records({u"300"_s, u"100"_s}));
        QCOMPARE(filter.countLabel()->text(), u"2 threads"_s);
        // Nothing is selected afterwards: a second click removes nothing.
        child<QPushButton>(*window, "cmdDel")->click();
        // Still the one question from before, so the second click did not reach the point of
        // asking.
        QCOMPARE(m_questions.size(), 1);

        QTest::keyClicks(filter.filterBox(), u"c.ex"_s);
        QCOMPARE(shownEntries(filter), QStringList{u"http://c.example/t"_s});
        QCOMPARE(filter.countLabel()->text(), u"1 of 2"_s);
        QSignalSpy opened(pane, &WatchPane::watchedPostOpened);
        clickEntry(filter, u"http://c.example/t"_s);
        clickEntry(filter, u"http://c.example/t"_s, true);
        // A single click followed by a double click gives one signal in total, so merely picking a
        // thread does not open it as well.
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().first().toString(), u"http://c.example/t"_s);

        // "Watch This Post" lists the page at once; its size cannot be had
        // here (port 80), so it goes again: the count follows both.
        QSignalSpy loaded(child<BrowserPane>(*window, "Frame2"), &BrowserPane::downloadCompleted);
        child<BrowserPane>(*window, "Frame2")->navigate(server.url(u"/thread"_s));
        QVERIFY(loaded.wait(20000));
        // Cleared so that the count reads as a plain total; with filter text it would have the "1
        // of 2" form.
        filter.filterBox()->clear();
        QSignalSpy failed(pane->sizeProbe(), &PageSizeProbe::failed);
        child<QPushButton>(*window, "cmdAdd")->click();
        // Checked before control returns to the event loop: the page is listed at once, and its
        // removal follows only when the size probe reports failure.
        QCOMPARE(filter.countLabel()->text(), u"3 threads"_s);
        QVERIFY(failed.wait(20000));
        QCOMPARE(filter.countLabel()->text(), u"2 threads"_s);

        // The New Replies view has no filter of its own.
        pane->showNewReplies();
        QVERIFY(!filter.filterBox()->isVisible());
        QVERIFY(!filter.shownList()->isVisible());
        pane->showAllPosts();
        // Clearing the filter did not touch the sort switch, so the sorted view comes back in
        // front, not the plain list.
        QVERIFY(filter.sortedView()->isVisible());
        QVERIFY(!child<QListWidget>(*window, "lstPosts")->isVisible());
    }

    // Room for the filter boxes: at the designed size and at any scale the
    // bars overlap nothing else of their panes, every caption (a count of
    // ten thousand included) is whole, and the second view lies exactly over
    // the list as the window's layout sizes it.
    void filterBarsFitTheirPanes()
    {
        QStringList posts;
        QStringList sizes;
        QStringList forums;
        for (int i = 0; i < 10000; ++i) {
            posts << u"http://forum.example/thread/%1"_s.arg(i);
            sizes << u"1000"_s;
            // The empty login still needs its two bars, as the address, user and password are
            // separated by them.
            forums << u"http://forum%1.example/||"_s.arg(i);
        }
        writeDataFile(u"posts.txt"_s, records(posts));
        writeDataFile(u"sizes.txt"_s, records(sizes));
        writeDataFile(u"posts2.txt"_s, records(forums));
        auto window = startActiveProgram();
        QVERIFY(window);
        window->resize(twipsToPixels(MainDesign::clientWidth), twipsToPixels(MainDesign::clientHeight));
        for (int tab : {0, 1}) {
            child<QTabBar>(*window, "TabStrip2")->setCurrentIndex(tab);
            QWidget *pane = child<QWidget>(*window, tab == 0 ? "Frame4" : "Frame3");
            const ListControls filter(*window, tab == 0 ? u"lstPosts2"_s : u"lstPosts"_s);
            QListWidget *list = filter.list;
            QTest::keyClicks(filter.filterBox(), u"9"_s);
            // Of the numbers 0 to 9999, 9 * 9 * 9 * 9 = 6561 contain no 9, which leaves 10000 -
            // 6561 = 3439 matches. The fixed parts of the addresses hold no 9, so both tabs give
            // the same count, and it is a long caption for the fit check below.
            QCOMPARE(filter.countLabel()->text(), u"3439 of 10000"_s);
            QTest::mouseClick(filter.sortSwitch(), Qt::LeftButton);
            // Lower than designed: the lists give up height, the second view with them.
            window->resize(window->width(), window->height() - twipsToPixels(600));
            // The layout works in twips and on the outer size of the window, hence the frame
            // geometry and not the client size used for resizing.
            const MainWindowGeometry g = layoutMainWindow(pixelsToTwips(window->frameGeometry().width()),
                                                          pixelsToTwips(window->frameGeometry().height()),
                                                          window->designedOuterHeight());
            const int listHeight = twipsToPixels(tab == 0 ? g.lstPosts2Height : g.lstPostsHeight);
            const MainWindowGeometry designed = layoutMainWindow(MainDesign::clientWidth, window->designedOuterHeight(),
                                                                 window->designedOuterHeight());
            // Makes sure the lower window really shortened the list; otherwise the height
            // comparison below would hold without testing the shrinking.
            QVERIFY(listHeight < twipsToPixels(tab == 0 ? designed.lstPosts2Height : designed.lstPostsHeight));
            QCOMPARE(list->height(), listHeight);
            // Both views are placed by their own geometry, so a layout step that moves only the
            // list would leave part of it uncovered or the second view sticking out.
            QCOMPARE(filter.sortedView()->geometry(), list->geometry());
            QVERIFY(filter.sortedView()->isVisible());

            const QStringList clipped = CaptionFit::clippedCaptions(window.get());
            QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u"; "_s)));
            // The filter box's parent is the bar holding the controls, and it is the bar as a
            // whole that must stay inside the pane.
            const QRect bar = placeIn(filter.filterBox()->parentWidget(), pane);
            QVERIFY(pane->rect().contains(bar));
            QVERIFY(filter.filterBox()->width() >= filter.countLabel()->width());
            // Only direct children are compared, since the bar's own controls lie inside it by
            // design. Hidden widgets may share its place, and the bar itself is skipped because it
            // would intersect itself.
            for (QWidget *other : pane->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                if (!other->isVisible() || other == filter.filterBox()->parentWidget())
                    continue;
                QVERIFY2(!placeIn(other, pane).intersects(bar), qPrintable(other->objectName()));
            }
            // Gives the height back, so the second tab also starts from the designed size.
            window->resize(window->width(), window->height() + twipsToPixels(600));
        }
    }
};

// The class is declared in a .cpp file, so the moc output has to be included after it; without
// that include the meta-object code Q_OBJECT asks for would be undefined.
QUORVANT_TEST_WIDGETS_MAIN(TestListFilters)
#include "test_list_filters.moc"
