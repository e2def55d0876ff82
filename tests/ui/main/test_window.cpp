/*
 * Runs the main window end to end: a test starts the program on an emptied data folder and cleared
 * settings, works its widgets by object name and checks what reaches the status bar, the files,
 * the settings or the web page. Message boxes, questions and copied texts go to handlers that
 * collect them in members, which init() empties before each test and data row. Test pages come
 * from a local HTTP server and are read back through script. What should survive a restart is
 * checked by ending one window and starting another on the same files. Results that arrive later
 * are polled with the WAIT_ macros first.
 */
#include <QApplication>

#include "CaptionFit.h"
#include "NamedChild.h"
#include "FileFlags.h"
#include "StartProgram.h"
#include "ForumLogins.h"
#include "ListItems.h"
#include "PageDialogWatch.h"
#include "TestMain.h"

#include "app/DataFiles.h"
#include "app/DataFolder.h"
#include "app/PausedSettingsWriter.h"
#include "app/ProductIdentity.h"
#include "app/SettingsStore.h"
#include "formatting/TemplateTable.h"
#include "kit/widgets/Clipboard.h"
#include "kit/widgets/MessageBox.h"
#include "kit/widgets/Twips.h"
#include "kit/widgets/WindowPlacement.h"
#include "ui/main/ComposerTextEdit.h"
#include "ui/main/Form1.h"
#include "ui/main/MainWindowLayout.h"
#include "ui/main/MessageEditor.h"
#include "webforms/AutoInsert.h"
#include "webforms/ForumsPane.h"
#include "watch/WatchPane.h"
#include "kit/browser/PageDialog.h"
#include "ui/main/StatusBar1.h"
#include "ui/skin/Skin.h"
#include "ui/skin/SkinnedLabel.h"
#include "ui/templates/frmCustom.h"
#include "app/FileIo.h"
#include "messages/Form3.h"
#include "ui/windows/WebsiteBrowserView.h"
#include "ui/windows/frmWebsite.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QClipboard>
#include <QScreen>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSettings>
#include <QLabel>
#include <QTabBar>
#include <QToolButton>
#include <QWebEngineHistory>
#include <QWebEngineView>

#include "ui/main/BrowserPane.h"
#include "webforms/ForumsPane.h"
#include "LoopbackHttpServer.h"
#include "PageScript.h"

#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTimer>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The settings group that holds the draft, the subject and the chosen format, under keys such as
// lastMessage, lastSubject and lastConvert.
const QString data = QStringLiteral("data");

void clearSettings()
{
    // The temporary QSettings writes the emptied file when it is destroyed at the end of this
    // statement, so the file is already empty when the store is touched below.
    QSettings(settingsFilePath(), QSettings::IniFormat).clear();
    // The store's own instance re-reads the file on its next access.
    writeSetting(QStringLiteral("scratch"), QStringLiteral("x"), QString());
}

// Replaces the whole file with the given bytes; no text mode is used, so CR LF must be spelled
// out. Call it before startProgram when the program is to find the file at start. QVERIFY in a
// helper leaves only the helper: after a failure the test is marked as failed but its body goes
// on.
void writeDataFile(const QString &name, const QByteArray &contents)
{
    QFile file(dataFolderPath() + QLatin1Char('/') + name);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
}

// Every text an accessibility client can read from the object and those
// below it: names, values, descriptions and the contents of text fields. The
// web page is left out (it has a tree of its own).
void collectAccessibleTexts(QAccessibleInterface *node, QStringList &texts, int depth = 0)
{
    // The depth limit bounds the recursion even if the accessibility tree should lead back into
    // itself.
    if (!node || !node->isValid() || depth > 40)
        return;
    for (QAccessible::Text kind : {QAccessible::Name, QAccessible::Description, QAccessible::Value, QAccessible::Help})
        texts << node->text(kind);
    if (QAccessibleTextInterface *text = node->textInterface())
        texts << text->text(0, text->characterCount());
    // Tested after the node's own texts were taken, so the web view's name is still collected and
    // only what lies below it is skipped.
    if (qobject_cast<QWebEngineView *>(node->object()))
        return;
    for (int i = 0; i < node->childCount(); ++i)
        collectAccessibleTexts(node->child(i), texts, depth + 1);
}

void emptyDataFolder()
{
    // entryList returns a list of its own, so removing files while looping over it does not
    // disturb the loop.
    QDir folder(dataFolderPath());
    for (const QString &name : folder.entryList(QDir::Files))
        folder.remove(name);
}

QByteArray fileContents(const QString &name)
{
    // A file that cannot be opened gives a marker instead of an empty array, so a comparison can
    // tell a missing file from an empty one.
    QFile file(dataFilePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The text a first start puts into the message box, compared character for character: the spaces
// before the line ends and the CR LF pairs belong to it. Trimming or joining lines here makes
// firstStartInAnEmptyFolder and lastMessageRestoreRules fail.
const char initialBody[] =
    "Type your first message here.  \r\n\r\nUse plain-text, and be sure to put \r\nhttp:// before your URLs.  Then go\r\n"
    "to a message forum's posting page \r\nand hit the \"Insert Message\" button \r\nto insert your message \r\n"
    "automatically!  \r\n\r\nYou can switch between different \r\nformatting types by changing the \r\n"
    "value in the drop down box above.\r\n";


// Every control the layout rules place, compared with the rules for the size
// the window really has; empty when all match.
QString layoutMismatches(const Form1 &window)
{
    // The rules work from the outer size, window frame included. Taking the client size instead
    // would give other numbers wherever the platform draws a border or title bar.
    const QSize outer = window.frameGeometry().size();
    const MainWindowGeometry g =
        layoutMainWindow(pixelsToTwips(outer.width()), pixelsToTwips(outer.height()), window.designedOuterHeight());
    QStringList wrong;
    // Collects each mismatch instead of stopping at the first, so one failing run names all the
    // controls that are off. Widgets report pixels and the rules give twips, hence the conversion
    // before the comparison.
    auto check = [&wrong](const char *what, int actual, int twips) {
        if (actual != twipsToPixels(twips))
            wrong << QStringLiteral("%1 is %2, not %3").arg(QLatin1String(what)).arg(actual).arg(twipsToPixels(twips));
    };
    check("Frame1 height", child<MessageEditor>(window, "Frame1")->height(), g.frame1Height);
    check("txtMessage height", child<QWidget>(window, "txtMessage")->height(), g.txtMessageHeight);
    check("TabStrip2 top", child<QTabBar>(window, "TabStrip2")->y(), g.tabStrip2Top);
    check("Frame3 top", child<WatchPane>(window, "Frame3")->y(), g.frame3Top);
    check("Frame4 top", child<ForumsPane>(window, "Frame4")->y(), g.frame4Top);
    check("Frame3 height", child<WatchPane>(window, "Frame3")->height(), g.frame3Height);
    check("Frame4 height", child<ForumsPane>(window, "Frame4")->height(), g.frame4Height);
    check("lstPosts height", child<QListWidget>(window, "lstPosts")->height(), g.lstPostsHeight);
    check("lstPosts2 height", child<QListWidget>(window, "lstPosts2")->height(), g.lstPosts2Height);
    check("lstNew height", child<QListWidget>(window, "lstNew")->height(), g.lstNewHeight);
    check("Frame2 height", child<BrowserPane>(window, "Frame2")->height(), g.frame2Height);
    check("Frame2 width", child<BrowserPane>(window, "Frame2")->width(), g.frame2Width);
    check("WebBrowser1 width", child<QWebEngineView>(window, "WebBrowser1")->width(), g.webBrowserWidth);
    check("WebBrowser1 height", child<QWebEngineView>(window, "WebBrowser1")->height(), g.webBrowserHeight);
    check("panel 1 width", child<StatusBar1>(window, "StatusBar1")->panel(StatusPanel::Status)->width(), g.panel1Width);
    check("panel 2 width", child<StatusBar1>(window, "StatusBar1")->panel(StatusPanel::Details)->width(), g.panel2Width);
    // The last panel never reaches past the bar's end.
    check("panel 3 width", child<StatusBar1>(window, "StatusBar1")->panel(StatusPanel::Progress)->width(),
          qMin(g.panel3Width,
               pixelsToTwips(child<StatusBar1>(window, "StatusBar1")->width() - child<StatusBar1>(window, "StatusBar1")->panel(StatusPanel::Progress)->x())));
    check("Text5 width", child<QLineEdit>(window, "Text5")->width(), g.text5Width);
    check("Command3 left", child<QPushButton>(window, "Command3")->x(), g.command3Left);
    check("Command1 width", child<QToolButton>(window, "Command1")->width(), g.command1Width);
    check("TabStrip2 height", child<QTabBar>(window, "TabStrip2")->height(), g.tabStrip2Height);
    return wrong.join(QLatin1String("; "));
}

// An address on 127.0.0.1 where nothing listens.
QString refusedUrl()
{
    // Listening on port 0 makes the system pick a free port. Once the probe is closed nobody
    // answers there, so a connection is refused at once instead of running into a timeout.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1/gone").arg(port);
}

// A page that asks its server for `path` every 50 ms for as long as it runs.
QByteArray tickingPage(const char *path)
{
    // With no-store each fetch has to reach the server, where it is counted. An answer from the
    // browser's cache would make a page that still runs look as if it had stopped.
    return QByteArray("<html><body><script>setInterval(function () { fetch('") + path
        + "', {cache: 'no-store'}); }, 50);</script></body></html>";
}

// The accessible interface a screen reader would press: a button by its
// object name, or "menu/item" for an item of a menu.
QAccessibleInterface *pressTarget(Form1 *window, const QString &path)
{
    // A path without a slash names a button. With one, "fileMenu/Save Message" splits into the
    // menu's object name and the accessible name of the item looked for among the menu's children.
    const QStringList parts = path.split(QLatin1Char('/'));
    if (parts.size() == 1)
        return QAccessible::queryAccessibleInterface(window->findChild<QAbstractButton *>(parts.at(0)));
    QAccessibleInterface *menu = QAccessible::queryAccessibleInterface(window->findChild<QMenu *>(parts.at(0)));
    for (int i = 0; menu && i < menu->childCount(); ++i) {
        if (menu->child(i)->text(QAccessible::Name) == parts.at(1))
            return menu->child(i);
    }
    // Reached when the menu or the item is not found; the caller has to check for null before
    // pressing.
    return nullptr;
}

// What a command leaves behind once it has run.
enum class Effect { Box, Clipboard, Saved, LoadDialog, TemplateEditor, CheckRun };

} // namespace

// Registers Effect with the meta-type system that the test data columns go through. The macro
// specialises a template of the global namespace, so it has to stand after the anonymous namespace
// has closed.
Q_DECLARE_METATYPE(Effect)

class TestMainWindow : public QObject
{
    Q_OBJECT

    QList<MessageBoxRequest> m_boxes;
    // The texts passed to the clipboard handler, in order. While that handler is set, a test can
    // check copies here without touching the desktop's clipboard.
    QStringList m_copied;
    // Counts how often the program reached its end; startProgram is given its address. Closing the
    // main window normally makes it 1, but it stays 0 while the stand-alone browser window is
    // still open.
    int m_processEnds = 0;

    // Looks only at what is there at this moment and never waits. The same call can therefore show
    // that a command has not run yet and, inside WAIT_VERIFY, that it has.
    bool effectSeen(Effect effect, Form1 *window) const
    {
        switch (effect) {
        case Effect::Box:
            return !m_boxes.isEmpty();
        case Effect::Clipboard:
            return !m_copied.isEmpty();
        case Effect::Saved:
            // Save and check runs are recognised by the text in panel 1, which page loads write to
            // as well. Callers let the start page's "Complete" arrive first, or it could replace
            // the text looked for here.
            return child<StatusBar1>(*window, "StatusBar1")->panelText(StatusPanel::Status) == QLatin1String("MESSAGE SAVED");
        case Effect::LoadDialog:
            return window->findChild<Form3 *>() && window->findChild<Form3 *>()->isVisible();
        case Effect::TemplateEditor:
            return window->findChild<frmCustom *>() && window->findChild<frmCustom *>()->isVisible();
        case Effect::CheckRun:
            return child<StatusBar1>(*window, "StatusBar1")->panelText(StatusPanel::Status).startsWith(QLatin1String("finished - "));
        }
        return false;
    }

    // Shown and active, for tests that type and click; no help window takes
    // the focus at start.
    StartedProgram startActiveProgram()
    {
        // Must be stored before the program starts, as it decides what opens at start.
        writeSetting(QStringLiteral("Settings"), QStringLiteral("showHelp"), QStringLiteral("0"));
        auto window = startProgram(&m_processEnds);
        window->show();
        window->activateWindow();
        // A widget has the keyboard focus only in the active window, so without activation the
        // focus checks would run into their timeouts. The empty result is what callers catch with
        // QVERIFY(window).
        if (!QTest::qWaitForWindowActive(window.get()))
            return {};
        return window;
    }

    // A posting page served by the test: auto-insert fills the text area of
    // its form, a paste goes to the focused text area outside it.
    static bool openPostingPage(Form1 *window, LoopbackHttpServer &server)
    {
        // One text area lies inside a form and the other, which takes the focus, outside it. A
        // text that ends up in the wrong one is thereby noticed: paste belongs in p, auto-insert
        // in a.
        server.setPage(u"/post"_s, "<html><body><form action='/post'><textarea id='a' name='message'></textarea>"
                                   "</form><textarea id='p' autofocus></textarea></body></html>");
        // The spy has to exist before the navigation starts, since it does not record signals
        // emitted earlier.
        QSignalSpy completed(child<BrowserPane>(*window, "Frame2"), &BrowserPane::downloadCompleted);
        child<BrowserPane>(*window, "Frame2")->navigate(server.url(u"/post"_s));
        if (!completed.wait(20000))
            return false;
        // A finished download does not prove that autofocus has taken effect. A paste sent before
        // that would have no field to go to, so the focus is polled as well.
        return waitUntil([window] { return pageValue(window, "document.activeElement.id") == u"p"_s; }, 20000);
    }

    // A script's value in the main window's page, as text.
    static QString pageValue(Form1 *window, const char *script)
    {
        return evaluateInPage(child<QWebEngineView>(*window, "WebBrowser1"), QString::fromLatin1(script)).toString();
    }

    // The page's text area values (LF line ends) for an outgoing text.
    static QString asTextareaValue(QString text) { return text.replace(u"\r\n"_s, u"\n"_s); }

private Q_SLOTS:
    void initTestCase()
    {
        // Set once for the whole run, as no test replaces it; init() only empties the list it
        // fills.
        setMessageBoxHandler([this](const MessageBoxRequest &request) { m_boxes.append(request); });
    }

    void init()
    {
        // Set again before each test because textBoxesKeepTheirEditingKeys and
        // bodyLeavesExactlyAsTyped remove the handler to reach the real clipboard.
        setClipboardHandler([this](const QString &text) { m_copied.append(text); });
        // Removing a watch or a forum is asked first: these tests say yes.
        // Any other question is shown as a box and answered no.
        setQuestionHandler([this](const MessageBoxRequest &request) {
            // The answer depends on how the question starts, so rewording either question in the
            // program turns the answer into no and adds a box that the tests do not expect.
            if (request.text.startsWith(u"Stop watching "_s) || request.text.startsWith(u"Remove "_s))
                return true;
            m_boxes.append(request);
            return false;
        });
        m_copied.clear();
        m_boxes.clear();
        m_processEnds = 0;
        // From here on the next start finds the state of a first run: no settings and no data
        // files. Tests that need either write them after this, before they call startProgram.
        clearSettings();
        emptyDataFolder();
        // The table is reached through a function and not through the window, so what an earlier
        // start loaded into it would still be there after the files are gone.
        templateTable() = TemplateTable{};
    }

    void firstStartInAnEmptyFolder()
    {
        auto window = startProgram(&m_processEnds);
        // The files a first start creates hold one line end each, not zero bytes, and the
        // comparison is exact.
        for (const QString &name : DataFiles::createdAtStartup())
            QCOMPARE(fileContents(name), QByteArray("\r\n"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Quorvant by Velliant"));
        QCOMPARE(child<QToolButton>(*window, "Command1")->text(), QStringLiteral("Visit www.quorvant.example"));
        // The subject box is empty with a grey hint, which typing never joins.
        QCOMPARE(child<QLineEdit>(*window, "txtSubject")->text(), QString());
        QCOMPARE(child<QLineEdit>(*window, "txtSubject")->placeholderText(), QStringLiteral("Type Subject Here"));
        QCOMPARE(window->messageBody(), QString::fromLatin1(initialBody));
        QCOMPARE(child<QComboBox>(*window, "cmbConvert")->currentText(), QStringLiteral("text"));
        // A new store lists Markdown after the built-in formats.
        QCOMPARE(child<QComboBox>(*window, "cmbConvert")->count(), 5);
        // The positions are text 0, html 1, ubb 2, ezboard 3 and markdown 4. Other tests select
        // formats by these numbers, so a new format placed before the end would shift them.
        QCOMPARE(child<QComboBox>(*window, "cmbConvert")->itemText(3), QStringLiteral("ezboard"));
        QCOMPARE(child<QComboBox>(*window, "cmbConvert")->itemText(4), QStringLiteral("markdown"));
        // isVisibleTo tells whether the pane would show if the window did. The window is not shown
        // in this test, so isVisible() would be false for both panes.
        QVERIFY(child<ForumsPane>(*window, "Frame4")->isVisibleTo(window.get()));
        QVERIFY(!child<WatchPane>(*window, "Frame3")->isVisibleTo(window.get()));
        QVERIFY(m_boxes.isEmpty());
    }

    void secondStartChangesNoDataFile()
    {
        // The returned handle is a temporary, so this first program is gone at the end of the
        // statement and the second start works on the files it left.
        startProgram(&m_processEnds);
        QFile posts(dataFilePath(QStringLiteral("posts.txt")));
        const QDateTime written = QFileInfo(posts).lastModified();
        auto again = startProgram(&m_processEnds);
        // The time would change even if the same bytes were written again, which the comparison of
        // contents below could not tell. A new QFileInfo is made for each reading because the
        // class caches what it has read.
        QCOMPARE(QFileInfo(posts).lastModified(), written);
        QCOMPARE(fileContents(QStringLiteral("posts.txt")), QByteArray("\r\n"));
    }

    void restartRestoresBodySubjectAndFormat()
    {
        {
            // The extra block destroys the first window before the second program starts, so the
            // two never have the settings and files open together.
            auto window = startProgram(&m_processEnds);
            window->setMessageBody(QStringLiteral("first line\r\nsecond line, with comma\r\n"));
            child<QLineEdit>(*window, "txtSubject")->setText(QStringLiteral("Hello again"));
            child<QComboBox>(*window, "cmbConvert")->setCurrentIndex(2);
            window->close();
            // Closing the only window runs the shutdown exactly once; the values compared after
            // the restart have been saved by then.
            QCOMPARE(m_processEnds, 1);
        }
        auto window = startProgram(&m_processEnds);
        QCOMPARE(window->messageBody(), QStringLiteral("first line\r\nsecond line, with comma\r\n"));
        QCOMPARE(child<QLineEdit>(*window, "txtSubject")->text(), QStringLiteral("Hello again"));
        QCOMPARE(child<QComboBox>(*window, "cmbConvert")->currentIndex(), 2);
        QCOMPARE(child<QComboBox>(*window, "cmbConvert")->currentText(), QStringLiteral("ubb"));
    }

    void lastMessageRestoreRules_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expectedBody");
        // The whole rule is formatting_composer's; here the window applies it.
        QTest::newRow("one space keeps the initial text") << " " << QString::fromLatin1(initialBody);
        QTest::newRow("text replaces it") << "hi" << "hi";
    }
    void lastMessageRestoreRules()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expectedBody);
        // Stored before the start, as an earlier run would have left it.
        writeSetting(data, QStringLiteral("lastMessage"), stored);
        auto window = startProgram(&m_processEnds);
        QCOMPARE(window->messageBody(), expectedBody);
    }

    void lastConvertRestoreRules_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expectedIndex");
        // The whole rule is formatting_composer's; here the window applies it
        // with the selector's own number of entries.
        QTest::newRow("valid position") << "3" << 3;
        // -1 is a state of its own and not an error: it is what typedSelectorTextIsSavedAsMinusOne
        // finds stored for text that was typed and not picked.
        QTest::newRow("nothing selected") << "-1" << -1;
        QTest::newRow("last entry") << "4" << 4;
        // Five entries make 0 to 4 the valid positions. 4 is kept, while 5 falls back to 0, the
        // plain text format.
        QTest::newRow("past the end") << "5" << 0;
    }
    void lastConvertRestoreRules()
    {
        QFETCH(QString, stored);
        QFETCH(int, expectedIndex);
        writeSetting(data, QStringLiteral("lastConvert"), stored);
        auto window = startProgram(&m_processEnds);
        QCOMPARE(child<QComboBox>(*window, "cmbConvert")->currentIndex(), expectedIndex);
        // The window's own idea of the position has to agree with the widget's, also for -1.
        QCOMPARE(window->selectorListIndex(), expectedIndex);
    }

    void typedSelectorTextIsSavedAsMinusOne()
    {
        auto window = startProgram(&m_processEnds);
        // Typed text picks no entry of the list, so there is no position to store for it.
        child<QComboBox>(*window, "cmbConvert")->setEditText(QStringLiteral("my own"));
        window->close();
        QCOMPARE(readSetting(data, QStringLiteral("lastConvert"), QString()), QStringLiteral("-1"));
    }

    void exitRunsTheShutdown()
    {
        writeDataFile(u"posts.txt"_s, "http://a.example/t1\r\n\r\nhttp://b.example/t2\r\n\r\n");
        writeDataFile(u"sizes.txt"_s, "1200\r\n\r\n3400\r\n\r\n");
        {
            auto window = startProgram(&m_processEnds);
            window->setMessageBody(u"typed since"_s);
            child<QComboBox>(*window, "cmbConvert")->setCurrentIndex(2);
            child<QListWidget>(*window, "lstPosts")->setCurrentRow(0);
            child<QPushButton>(*window, "cmdDel")->click();
            // The watch list is written as it changes, before any shutdown.
            QCOMPARE(fileContents(u"posts.txt"_s), QByteArray("http://b.example/t2\r\n\r\n"));
            QCOMPARE(fileContents(u"sizes.txt"_s), QByteArray("3400\r\n\r\n"));
            // Exit is taken from the menu here, whereas restartRestoresBodySubjectAndFormat closes
            // the window; both ways have to end in the same saved state.
            child<QAction>(*window, "fileMenuItem3")->trigger();
            QCOMPARE(m_processEnds, 1);
            QCOMPARE(readSetting(data, u"lastMessage"_s, QString()), u"typed since"_s);
            QCOMPARE(readSetting(data, u"lastConvert"_s, QString()), u"2"_s);
        }
        // The second start shows that what was saved can be read back, including the list
        // shortened by the deletion.
        auto window = startProgram(&m_processEnds);
        QCOMPARE(window->messageBody(), u"typed since"_s);
        QCOMPARE(child<QComboBox>(*window, "cmbConvert")->currentText(), u"ubb"_s);
        QCOMPARE(itemsOf(child<QListWidget>(*window, "lstPosts")), QStringList{u"http://b.example/t2"_s});
        QCOMPARE(itemsOf(child<QListWidget>(*window, "lstSizes")), QStringList{u"3400"_s});
    }

    // A watch list that cannot be written is said once, and once more at
    // shutdown: the status bar that showed it since goes with the window.
    void unwritableWatchListIsSaidAgainAtShutdown()
    {
        writeDataFile(u"posts.txt"_s, "http://a.example/t1\r\n\r\nhttp://b.example/t2\r\n\r\n");
        writeDataFile(u"sizes.txt"_s, "1200\r\n\r\n3400\r\n\r\n");
        // Counts only the boxes that begin with this text, so that another message could not be
        // mistaken for the one expected.
        const auto watchBoxes = [this] {
            return std::count_if(m_boxes.cbegin(), m_boxes.cend(), [](const MessageBoxRequest &box) {
                return box.text.startsWith(u"Your watched posts could not be saved"_s);
            });
        };
        auto window = startProgram(&m_processEnds);
        // Frozen only after the start, so that the program could read the lists as usual. The
        // immutable flag stops writes even for root, whom permission bits would not hold back;
        // setting it needs privileges of its own, hence the skip.
        const FileFlagGuard frozen(dataFolderPath() + u"/posts.txt"_s, FS_IMMUTABLE_FL);
        if (!frozen.isSet())
            QSKIP("posts.txt cannot be made unchangeable here (needs root)");
        child<QListWidget>(*window, "lstPosts")->setCurrentRow(0);
        child<QPushButton>(*window, "cmdDel")->click();
        QCOMPARE(watchBoxes(), 1);
        QVERIFY(child<StatusBar1>(*window, "StatusBar1")->panelText(StatusPanel::Status).startsWith(u"Watched posts not saved: "_s));
        window->close();
        QCOMPARE(watchBoxes(), 2);
        // The deletion exists in the window only: after two failed saves the file still holds both
        // records, not an emptied or half-written list.
        QCOMPARE(fileContents(u"posts.txt"_s), QByteArray("http://a.example/t1\r\n\r\nhttp://b.example/t2\r\n\r\n"));
    }

    // Settings that cannot be written are said once, then shown in the
    // status bar while the failure lasts, not dropped and not one box per
    // keystroke.
    void unwritableSettingsAreSaidOnce()
    {
        auto window = startProgram(&m_processEnds);
        // A flag can be set only on a file that exists, so the start must have left one.
        QVERIFY(QFileInfo::exists(settingsFilePath()));
        {
            // The block limits how long the file stays frozen. After its end the next save
            // succeeds, which the rest of the test relies on.
            const FileFlagGuard frozen(settingsFilePath(), FS_IMMUTABLE_FL);
            if (!frozen.isSet())
                QSKIP("the settings file cannot be made unchangeable here (needs root)");
            // Three keys are typed while writing fails, and still only one box may appear.
            QTest::keyClicks(child<QLineEdit>(*window, "txtSubject"), QStringLiteral("abc"));
            WAIT_COMPARE(m_boxes.size(), 1, 5000);
            QVERIFY2(m_boxes.at(0).text.contains(settingsFilePath()), qPrintable(m_boxes.at(0).text));
            QCOMPARE(child<StatusBar1>(*window, "StatusBar1")->panelText(StatusPanel::Status), QStringLiteral("Settings not saved"));
        }
        QTest::keyClicks(child<QLineEdit>(*window, "txtSubject"), QStringLiteral("d"));
        WAIT_COMPARE(child<StatusBar1>(*window, "StatusBar1")->panelText(StatusPanel::Status), QStringLiteral("Settings saved"), 5000);
        // The letters typed during the failure are not lost: the next save stores the whole
        // subject, "abc" and "d" together.
        QCOMPARE(readSetting(data, QStringLiteral("lastSubject"), QString()), QStringLiteral("abcd"));
        QCOMPARE(m_boxes.size(), 1);
    }

    // Typing writes nothing per key; once it pauses the subject and the
    // draft are on disk, so a killed process loses neither.
    void subjectAndDraftReachTheDiskWhenTypingPauses()
    {
        auto window = startProgram(&m_processEnds);
        // Lets everything the start itself queued be written first, so that pending() further down
        // can only be about the typing.
        WAIT_VERIFY(!only<PausedSettingsWriter>(*window)->pending(), 5000);
        // Opens the file through a QSettings of its own instead of asking readSetting, whose store
        // might answer with a value that has not been written yet. Group and key are joined with a
        // slash, as in data/lastSubject.
        const auto onDisk = [](const QString &key) {
            return QSettings(settingsFilePath(), QSettings::IniFormat).value(data + u'/' + key).toString();
        };
        child<QPlainTextEdit>(*window, "txtMessage")->clear();
        QTest::keyClicks(child<QLineEdit>(*window, "txtSubject"), u" and more"_s);
        QTest::keyClicks(child<QPlainTextEdit>(*window, "txtMessage"), u"typed"_s);
        // The Return key has to arrive in the stored draft as CR LF, the line end used for message
        // bodies throughout.
        QTest::keyClick(child<QPlainTextEdit>(*window, "txtMessage"), Qt::Key_Return);
        QTest::keyClicks(child<QPlainTextEdit>(*window, "txtMessage"), u"draft"_s);
        // The first start's subject is empty (its hint is no text).
        QCOMPARE(onDisk(u"lastSubject"_s), QString());
        // Straight after the last key the old value is still on disk and a write is waiting; the
        // wait below then lets the typing pause run out.
        QVERIFY(only<PausedSettingsWriter>(*window)->pending());
        WAIT_COMPARE(onDisk(u"lastSubject"_s), u" and more"_s, 5000);
        QCOMPARE(onDisk(u"lastMessage"_s), u"typed\r\ndraft"_s);
    }

    // A large draft kept from the last run is restored without the settings
    // file being written again at start-up.
    void largeDraftRestoredWithoutARewrite()
    {
        // Each line has 17 characters and two for the line end, so 60,000 of them make a draft of
        // 1,140,000 characters.
        const QString draft = QString(u"a long draft line\r\n"_s).repeated(60000);
        writeSetting(data, u"lastMessage"_s, draft);
        writeSetting(data, u"lastSubject"_s, u"kept"_s);
        writeSetting(u"Settings"_s, u"showHelp"_s, u"1"_s);
        // Taken after the last of the three writes and before the start. Putting the stored texts
        // into the boxes changes those boxes, and that must not count as typing and queue a save.
        const QDateTime written = QFileInfo(settingsFilePath()).lastModified();
        auto window = startProgram(&m_processEnds);
        QCOMPARE(window->messageBody(), draft);
        QCOMPARE(child<QLineEdit>(*window, "txtSubject")->text(), u"kept"_s);
        // A write still waiting here would come after the time stamp was compared and go
        // unnoticed.
        WAIT_VERIFY(!only<PausedSettingsWriter>(*window)->pending(), 5000);
        QCOMPARE(QFileInfo(settingsFilePath()).lastModified(), written);
    }

    void newMessageEmptiesAndSavesTheEmptySubject()
    {
        auto window = startProgram(&m_processEnds);
        child<QLineEdit>(*window, "txtSubject")->setText(QStringLiteral("Old subject"));
        child<QAction>(*window, "fileMenuItem0")->trigger();
        QCOMPARE(window->messageBody(), QString());
        QCOMPARE(child<QLineEdit>(*window, "txtSubject")->text(), QString());
        // The default differs from the expected value on purpose: if the key were missing,
        // "default" would come back, so an empty result proves that an empty subject was stored.
        WAIT_COMPARE(readSetting(data, QStringLiteral("lastSubject"), QStringLiteral("default")), QString(), 5000);
        // Ends the first program before the next one starts, so the second reads only what was
        // saved.
        window.reset();
        auto next = startProgram(&m_processEnds);
        QCOMPARE(child<QLineEdit>(*next, "txtSubject")->text(), QString());
    }

    void keysRunTheirCommands_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("effect");
        // The standard keys are given by their role, which Qt maps to the platform's own keys. The
        // others are fixed combinations.
        QTest::newRow("New Message") << u"fileMenuItem0"_s << QKeySequence(QKeySequence::New) << u"emptied"_s;
        QTest::newRow("Save Message") << u"fileMenuItem1"_s << QKeySequence(QKeySequence::Save) << u"saved"_s;
        QTest::newRow("Load Message") << u"fileMenuItem2"_s << QKeySequence(QKeySequence::Open) << u"load"_s;
        QTest::newRow("Exit") << u"fileMenuItem3"_s << QKeySequence(u"Ctrl+Q"_s) << u"ended"_s;
        QTest::newRow("Preview") << u"toolsMenuItem0"_s << QKeySequence(u"Ctrl+Shift+P"_s) << u"box"_s;
        QTest::newRow("Copy Message") << u"copyMenuItem"_s << QKeySequence(u"Ctrl+Shift+C"_s) << u"copied"_s;
        // Ends in a box because no page with a form has been opened in this test. On a posting
        // page the same command opens no box and reports in the status bar, as
        // panelOneSaysWhatACommandDid shows.
        QTest::newRow("Auto Insert") << u"toolsMenuItem1"_s << QKeySequence(u"Ctrl+Shift+I"_s) << u"box"_s;
        QTest::newRow("Reload Page") << u"reloadMenuItem"_s << QKeySequence(QKeySequence::Refresh) << u"reload"_s;
        QTest::newRow("Go to Address") << u"addressMenuItem"_s << QKeySequence(u"Ctrl+L"_s) << u"address"_s;
        QTest::newRow("View Help") << u"aboutMenuItem0"_s << QKeySequence(QKeySequence::HelpContents) << u"help"_s;
    }

    void keysRunTheirCommands()
    {
        QFETCH(QString, action);
        QFETCH(QKeySequence, keys);
        QFETCH(QString, effect);
        auto window = startActiveProgram();
        QVERIFY(window);
        // The key is the menu entry's own, so the menu shows it.
        auto *item = window->findChild<QAction *>(action);
        QVERIFY(item);
        QCOMPARE(item->shortcut(), keys);
        QVERIFY(std::any_of(item->associatedObjects().cbegin(), item->associatedObjects().cend(),
                            [](QObject *o) { return qobject_cast<QMenu *>(o) != nullptr; }));

        // The start page's "Complete" shares panel 1 with the commands' texts.
        WAIT_COMPARE(child<StatusBar1>(*window, "StatusBar1")->panelText(StatusPanel::Status), u"Complete"_s, 30000);
        // Outgoing text gets two line ends added, so this body is expected on the clipboard as
        // "body\r\n\r\n".
        window->setMessageBody(u"body"_s);
        // The spies are in place before the key is sent, because it is sent once and its signal
        // could not be caught afterwards.
        QSignalSpy help(window.get(), &Form1::helpRequested);
        QSignalSpy reload(child<QPushButton>(*window, "Command7"), &QPushButton::clicked);
        child<QLineEdit>(*window, "Text5")->setText(u"http://typed.example/"_s);
        child<QPlainTextEdit>(*window, "txtMessage")->setFocus();
        WAIT_VERIFY(child<QPlainTextEdit>(*window, "txtMessage")->hasFocus(), 5000);
        // The key goes to the message box while that has the focus, which shows that the text box
        // does not swallow the shortcut.
        QTest::keySequence(child<QPlainTextEdit>(*window, "txtMessage"), keys);
        if (effect == u"emptied"_s)
            WAIT_VERIFY(window->messageBody().isEmpty(), 5000);
        else if (effect == u"saved"_s)
            WAIT_VERIFY(effectSeen(Effect::Saved, window.get()), 5000);
        else if (effect == u"load"_s)
            WAIT_VERIFY(effectSeen(Effect::LoadDialog, window.get()), 5000);
        else if (effect == u"ended"_s)
            WAIT_COMPARE(m_processEnds, 1, 5000);
        else if (effect == u"box"_s)
            WAIT_VERIFY(effectSeen(Effect::Box, window.get()), 5000);
        else if (effect == u"copied"_s)
            WAIT_COMPARE(m_copied, QStringList{u"body\r\n\r\n"_s}, 5000);
        else if (effect == u"reload"_s)
            WAIT_COMPARE(reload.size(), 1, 5000);
        else if (effect == u"address"_s) {
            WAIT_VERIFY(child<QLineEdit>(*window, "Text5")->hasFocus(), 5000);
            // The address must be selected as a whole, so that the next typing replaces it and
            // does not add to it.
            QCOMPARE(child<QLineEdit>(*window, "Text5")->selectedText(), u"http://typed.example/"_s);
        } else if (effect == u"help"_s)
            WAIT_COMPARE(help.size(), 1, 5000);
        else
            QFAIL("unknown effect");
    }

    // Ctrl+C and Ctrl+Z stay the text boxes' own.
    void textBoxesKeepTheirEditingKeys()
    {
        auto window = startActiveProgram();
        QVERIFY(window);
        setClipboardHandler({});
        // Emptied so that the text found below can only have come from the Copy key.
        QGuiApplication::clipboard()->clear();
        window->setMessageBody(u"select me"_s);
        child<QPlainTextEdit>(*window, "txtMessage")->setFocus();
        WAIT_VERIFY(child<QPlainTextEdit>(*window, "txtMessage")->hasFocus(), 5000);
        QTest::keySequence(child<QPlainTextEdit>(*window, "txtMessage"), QKeySequence::SelectAll);
        QTest::keySequence(child<QPlainTextEdit>(*window, "txtMessage"), QKeySequence::Copy);
        WAIT_COMPARE(QGuiApplication::clipboard()->text(), u"select me"_s, 5000);
        QVERIFY(m_copied.isEmpty());
        // The typed letter replaces the whole selection, so a single undo has to bring back all of
        // the text.
        QTest::keyClicks(child<QPlainTextEdit>(*window, "txtMessage"), u"x"_s);
        QTest::keySequence(child<QPlainTextEdit>(*window, "txtMessage"), QKeySequence::Undo);
        QCOMPARE(window->messageBody(), u"select me"_s);
    }

    void newMessageCanBeUndone_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("typedFirst");
        QTest::newRow("Ctrl+Z in the message") << u"message"_s << false;
        QTest::newRow("Ctrl+Z in the subject") << u"subject"_s << false;
        QTest::newRow("Undo in the status bar") << u"status bar"_s << false;
        // Once something has been typed, Ctrl+Z takes back only that typing. The emptied message
        // and subject do not return.
        QTest::newRow("typed first: Ctrl+Z undoes the typing") << u"message"_s << true;
    }

    void newMessageCanBeUndone()
    {
        QFETCH(QString, how);
        QFETCH(bool, typedFirst);
        auto window = startActiveProgram();
        QVERIFY(window);
        window->setMessageBody(u"first line\r\nsecond line"_s);
        child<QLineEdit>(*window, "txtSubject")->setText(u"the subject"_s);
        // The two widget types have no common pointer type that the conditional operator could
        // pick, so one branch is cast to QWidget.
        QWidget *box = how == u"subject"_s ? static_cast<QWidget *>(child<QLineEdit>(*window, "txtSubject")) : child<QPlainTextEdit>(*window, "txtMessage");
        box->setFocus();
        WAIT_VERIFY(box->hasFocus(), 5000);

        QTest::keySequence(box, QKeySequence::New);
        QCOMPARE(window->messageBody(), QString());
        QCOMPARE(child<QLineEdit>(*window, "txtSubject")->text(), QString());
        WAIT_VERIFY(child<QToolButton>(*window, "cmdUndo")->isVisible(), 5000);
        // The Undo button lies inside panel 1, so it must fit within that panel's rectangle and
        // not cover its neighbour.
        QVERIFY(child<StatusBar1>(*window, "StatusBar1")->panel(StatusPanel::Status)->geometry().contains(
            child<QToolButton>(*window, "cmdUndo")->geometry()));

        if (typedFirst) {
            QTest::keyClicks(box, u"new"_s);
            // Typing ends the offer to undo: the button goes at once, and Ctrl+Z belongs to the
            // text box again.
            QVERIFY(!child<QToolButton>(*window, "cmdUndo")->isVisible());
            QTest::keySequence(box, QKeySequence::Undo);
            QCOMPARE(window->messageBody(), QString());
            QCOMPARE(child<QLineEdit>(*window, "txtSubject")->text(), QString());
            return;
        }
        if (how == u"status bar"_s)
            QTest::mouseClick(child<QToolButton>(*window, "cmdUndo"), Qt::LeftButton);
        else
            QTest::keySequence(box, QKeySequence::Undo);
        QCOMPARE(window->messageBody(), u"first line\r\nsecond line"_s);
        QCOMPARE(child<QLineEdit>(*window, "txtSubject")->text(), u"the subject"_s);
        // The emptied subject may already have been saved, so the restored one has to be saved
        // too; otherwise a restart would come up without it.
        WAIT_COMPARE(readSetting(data, u"lastSubject"_s, QString()), u"the subject"_s, 5000);
        QVERIFY(!child<QToolButton>(*window, "cmdUndo")->isVisible());
        // Once only: a second Ctrl+Z is the box's own again.
        QTest::keySequence(box, QKeySequence::Undo);
        QCOMPARE(child<QLineEdit>(*window, "txtSubject")->text(), u"the subject"_s);
    }

    void panelOneSaysWhatACommandDid_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("said");
        QTest::newRow("Copy") << u"copy"_s << u"Message copied to the clipboard"_s;
        QTest::newRow("Save") << u"save"_s << u"MESSAGE SAVED"_s;
        QTest::newRow("Load") << u"load"_s << u"Saved message loaded"_s;
        QTest::newRow("Auto-Insert") << u"insert"_s << u"Message inserted into the page"_s;
    }

    void panelOneSaysWhatACommandDid()
    {
        QFETCH(QString, command);
        QFETCH(QString, said);
        LoopbackHttpServer server;
        // A saved message is one line with the body before the bar and the subject after it. The
        // Load row reads this record back.
        writeDataFile(u"messages.txt"_s, "kept body|kept subject\r\n");
        auto window = startActiveProgram();
        QVERIFY(window);
        // With a posting page open, Auto-Insert succeeds instead of showing its error box. The
        // wait for "Complete" that follows keeps the page's own status text from arriving after
        // the command's and replacing it.
        QVERIFY(openPostingPage(window.get(), server));
        WAIT_COMPARE(child<StatusBar1>(*window, "StatusBar1")->panelText(StatusPanel::Status), u"Complete"_s, 5000);
        window->setMessageBody(u"typed body"_s);
        if (command == u"copy"_s) {
            child<QToolButton>(*window, "cmdCopy")->click();
        } else if (command == u"save"_s) {
            child<QToolButton>(*window, "cmdSave")->click();
        } else if (command == u"insert"_s) {
            child<QPushButton>(*window, "cmdMessage")->click();
        } else {
            child<QToolButton>(*window, "cmdLoad")->click();
            // The click may return before the dialog has been made, so its existence is polled
            // before the pointer is used.
            WAIT_VERIFY(window->findChild<Form3 *>(), 5000);
            Form3 *dialog = window->findChild<Form3 *>();
            // The double click handler is called directly and gets no row passed, so the row has
            // to be made current first.
            dialog->List1->setCurrentRow(0);
            dialog->List1DblClick();
            QCOMPARE(window->messageBody(), u"kept body"_s);
        }
        WAIT_COMPARE(child<StatusBar1>(*window, "StatusBar1")->panelText(StatusPanel::Status), said, 5000);
        // The condition guards the message argument: it may be evaluated although the check
        // passes, and at(0) must not be called on an empty list.
        QVERIFY2(m_boxes.isEmpty(), m_boxes.isEmpty() ? "" : qPrintable(m_boxes.at(0).text));
        // It was about the message as it was: a change takes it away.
        QTest::keyClicks(child<QLineEdit>(*window, "txtSubject"), u"x"_s);
        QCOMPARE(child<StatusBar1>(*window, "StatusBar1")->panelText(StatusPanel::Status), QString());
    }

    void noPanelCutsItsText()
    {
        auto window = startProgram(&m_processEnds);
        // At the designed size, the start page shown.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        StatusBar1 *bar = child<StatusBar1>(*window, "StatusBar1");
        WAIT_COMPARE(bar->panelText(StatusPanel::Status), u"Complete"_s, 30000);
        // Panel 2 empties when the start page has finished loading. After that no load message
        // replaces the texts set below while they are being measured.
        WAIT_COMPARE(bar->panelText(StatusPanel::Details), QString(), 5000);
        const QString address = u"http://forum.example/showthread.php?t=123456&page=7&highlight=a+very+long+query"_s;
        bar->setPanelText(StatusPanel::Status, u"finished - 12 new replies found"_s);
        bar->setPanelText(StatusPanel::Details, address);
        bar->setPanelText(StatusPanel::Progress, u"Downloaded 1234567 from 7654321 (100%)"_s);
        WAIT_COMPARE(bar->panel(StatusPanel::Progress)->text(), u"Downloaded 1234567 from 7654321 (100%)"_s, 5000);
        for (StatusPanel panel : {StatusPanel::Status, StatusPanel::Progress}) {
            QLabel *label = bar->panel(panel);
            // The width needed is measured with the label's own font, so the check holds for
            // whatever font the system supplies.
            QVERIFY2(label->contentsRect().width() >= label->fontMetrics().horizontalAdvance(label->text()),
                     qPrintable(label->text()));
            QVERIFY(label->geometry().right() <= bar->width());
        }
        // Panel 2, between them, ends its long address in "…" and shows all
        // of it as its tool tip.
        QLabel *details = bar->panel(StatusPanel::Details);
        // text() is what the label draws, here shortened, while panelText() is the text as it was
        // set. The two differ only when the panel is too narrow, and the full address stays
        // available.
        QVERIFY2(details->text().endsWith(QChar(0x2026)), qPrintable(details->text()));
        QCOMPARE(details->toolTip(), address);
        QCOMPARE(bar->panelText(StatusPanel::Details), address);
        QVERIFY(details->contentsRect().width() >= details->fontMetrics().horizontalAdvance(details->text()));
    }

    // What a second start asks of the running copy.
    void comeForwardRestoresTheMinimisedWindow()
    {
        auto window = startActiveProgram();
        QVERIFY(window);
        window->showMinimized();
        WAIT_VERIFY(window->isMinimized(), 5000);
        // Calls the request directly on the running program; no second process is started for it.
        window.program().comeForward();
        WAIT_VERIFY(!window->isMinimized(), 5000);
        QVERIFY(window->isVisible());
        // Being restored is not enough: the window also has to become the active one, or it could
        // come up behind others.
        WAIT_VERIFY(window->isActiveWindow(), 5000);
    }

    void windowPlacementIsRemembered_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("size and place") << u"normal"_s;
        QTest::newRow("maximised") << u"maximised"_s;
        QTest::newRow("saved larger than the screen now") << u"too large"_s;
    }

    void windowPlacementIsRemembered()
    {
        QFETCH(QString, how);
        const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
        QSize wanted;
        {
            auto window = startProgram(&m_processEnds);
            // Not yet stored: the designed size.
            QCOMPARE(window->size().width(), twipsToPixels(MainDesign::clientWidth));
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
            if (how == u"maximised"_s) {
                window->showMaximized();
                WAIT_VERIFY(window->isMaximized(), 5000);
            } else {
                // A little larger than designed, so that a start which ignored the stored size
                // would be noticed, but never beyond the screen, where the window system might
                // refuse the size and the wait would run out.
                wanted = QSize(qMin(room.width(), window->width() + 40), qMin(room.height(), window->height() + 30));
                window->resize(wanted);
                WAIT_COMPARE(window->size(), wanted, 5000);
            }
            // Closing is what stores the placement, so it has to happen before the second start.
            QVERIFY(window->close());
            QCOMPARE(m_processEnds, 1);
        }
        if (how == u"too large"_s) {
            // As a larger screen would have left it.
            QWidget big;
            // Saved under the main window's key, this replaces what the first window stored on
            // closing. With 1920 by 1080 available it would be a window of 5760 by 3240.
            big.setGeometry(room.x(), room.y(), room.width() * 3, room.height() * 3);
            saveWindowPlacement(&big, WindowPlacementKeys::mainWindow);
        }
        auto window = startProgram(&m_processEnds);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        if (how == u"maximised"_s) {
            WAIT_VERIFY(window->isMaximized(), 5000);
        } else if (how == u"normal"_s) {
            QCOMPARE(window->size(), wanted);
        } else {
            // The restored window may be no larger than the available area, and at least part of
            // it must lie inside that area where the user can reach it.
            QVERIFY2(window->width() <= room.width() && window->height() <= room.height(),
                     qPrintable(u"%1x%2"_s.arg(window->width()).arg(window->height())));
            QVERIFY(room.intersects(window->geometry()));
        }
    }

    void previewAndCopyOfAnEmptyBody()
    {
        auto window = startProgram(&m_processEnds);
        // Even an empty body gets the two closing line ends, so preview and clipboard each hold
        // four characters and not none.
        window->setMessageBody(QString());
        child<QAction>(*window, "toolsMenuItem0")->trigger();
        WAIT_COMPARE(m_boxes.size(), 1, 5000);
        QCOMPARE(m_boxes.at(0).title, QStringLiteral("message preview"));
        QCOMPARE(m_boxes.at(0).text, QStringLiteral("\r\n\r\n"));
        child<QToolButton>(*window, "cmdCopy")->click();
        WAIT_COMPARE(m_copied, QStringList{u"\r\n\r\n"_s}, 5000);
    }

    // The body is read out of the box once per change, whatever takes it:
    // the command, the length under the box and the kept draft share the
    // reading (a 5 MiB body takes a tenth of a second to read).
    void everyCommandReadsTheBodyOnce_data()
    {
        QTest::addColumn<QString>("command");
        // Each name serves both as the row's name and as the key under which the test looks up its
        // button.
        for (const char *command : {"Preview", "Copy", "Paste Message", "Auto-Insert", "Save"})
            QTest::newRow(command) << QString::fromLatin1(command);
    }
    void everyCommandReadsTheBodyOnce()
    {
        QFETCH(QString, command);
        auto window = startProgram(&m_processEnds);
        // The keys must match the names in the data function; a missing one would yield a null
        // button here.
        const QHash<QString, QAbstractButton *> buttons{{u"Preview"_s, child<QToolButton>(*window, "cmdPreview")},
                                                       {u"Copy"_s, child<QToolButton>(*window, "cmdCopy")},
                                                       {u"Paste Message"_s, child<QPushButton>(*window, "cmdPaste3")},
                                                       {u"Auto-Insert"_s, child<QPushButton>(*window, "cmdMessage")},
                                                       {u"Save"_s, child<QToolButton>(*window, "cmdSave")}};
        // The second round changes the body, so a reading kept from the first round would give the
        // old text and fail.
        for (int round = 0; round < 2; ++round) {
            const QString body = u"round %1: see http://x.example/a\r\nand more"_s.arg(round);
            window->setMessageBody(body);
            // The count runs on for the life of the widget, so only the difference from this value
            // matters.
            const int before = child<ComposerTextEdit>(*window, "txtMessage")->bodyReadings();
            buttons.value(command)->click();
            WAIT_COMPARE(child<ComposerTextEdit>(*window, "txtMessage")->bodyReadings(), before + 1, 5000);
            // messageBody() has to use the kept reading as well. If it read the box again, the
            // last comparison in this round would find two readings.
            QCOMPARE(window->messageBody(), body);
            // The length under the box (refreshed 150 ms after the change)
            // and the draft (written 500 ms after it) take the same reading.
            WAIT_COMPARE(readSetting(u"data"_s, u"lastMessage"_s, QString()), body, 5000);
            QCOMPARE(child<ComposerTextEdit>(*window, "txtMessage")->bodyReadings(), before + 1);
        }
    }

    void previewConvertsWithTheSelectedFormat()
    {
        auto window = startProgram(&m_processEnds);
        window->setMessageBody(QStringLiteral("see http://x.example/a now"));
        child<QComboBox>(*window, "cmbConvert")->setCurrentIndex(1); // html
        child<QToolButton>(*window, "cmdPreview")->click();
        WAIT_COMPARE(m_boxes.size(), 1, 5000);
        QCOMPARE(m_boxes.at(0).text,
                 QStringLiteral("see <a href='http://x.example/a'>http://x.example/a</a> now\r\n\r\n"));
    }

    void everyOutputPathConvertsWithTheTypedSelectorText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        const QString unchanged = QStringLiteral("go http://a.b now\r\n\r\n");
        // An editable QComboBox completes typed text by default and ignores case while doing so:
        // "u" could turn into "ubb" and "HTML" into "html". These rows hold the selector to
        // exactly what was typed, and an unknown name leaves the message unconverted.
        QTest::newRow("a first letter is not completed") << u"u"_s << unchanged;
        QTest::newRow("capitals are not corrected") << u"HTML"_s << unchanged;
        QTest::newRow("a name typed in full") << u"html"_s
                                              << u"go <a href='http://a.b'>http://a.b</a> now\r\n\r\n"_s;
        QTest::newRow("another name") << u"ubb"_s << u"go [url=http://a.b]http://a.b[/url] now\r\n\r\n"_s;
        // The selector is cleared and nothing is typed, so the empty text counts as no format.
        QTest::newRow("emptied selector") << QString() << unchanged;
    }
    void everyOutputPathConvertsWithTheTypedSelectorText()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        LoopbackHttpServer server;
        auto window = startActiveProgram();
        QVERIFY(window);
        window->setMessageBody(u"go http://a.b now"_s);
        QVERIFY(openPostingPage(window.get(), server));

        // Typed with real keys into the selector, which keeps the focus
        // until a button that takes it is clicked.
        QLineEdit *edit = child<QComboBox>(*window, "cmbConvert")->lineEdit();
        QTest::mouseClick(edit, Qt::LeftButton);
        WAIT_VERIFY(edit->hasFocus(), 5000);
        // Select all and Backspace clear the selector through the keyboard, so its own key
        // handling takes part as it does for a user.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, typed);
        QCOMPARE(child<QComboBox>(*window, "cmbConvert")->currentText(), typed);

        // Preview, Copy, Paste and Auto-Insert run one after another on the same body, so all four
        // are held to one expected text. The two that end in the page are compared with LF line
        // ends.
        QTest::mouseClick(child<QToolButton>(*window, "cmdPreview"), Qt::LeftButton);
        WAIT_COMPARE(m_boxes.size(), 1, 5000);
        QCOMPARE(m_boxes.at(0).text, expected);
        QTest::mouseClick(child<QToolButton>(*window, "cmdCopy"), Qt::LeftButton);
        WAIT_COMPARE(m_copied, QStringList{expected}, 5000);
        QTest::mouseClick(child<QPushButton>(*window, "cmdPaste3"), Qt::LeftButton);
        WAIT_COMPARE(pageValue(window.get(), "document.getElementById('p').value"), asTextareaValue(expected), 5000);
        QTest::mouseClick(child<QPushButton>(*window, "cmdMessage"), Qt::LeftButton);
        WAIT_COMPARE(pageValue(window.get(), "document.getElementById('a').value"), asTextareaValue(expected), 5000);
        // After the buttons took the focus the selector still shows what was
        // typed, and converts with it.
        QCOMPARE(child<QComboBox>(*window, "cmbConvert")->currentText(), typed);
        QTest::mouseClick(child<QToolButton>(*window, "cmdPreview"), Qt::LeftButton);
        WAIT_COMPARE(m_boxes.size(), 2, 5000);
        QCOMPARE(m_boxes.at(1).text, expected);
    }

    // Paste Message has the thread watched by itself too, once a page of
    // the forum shows the message posted.
    void pastedMessageIsWatched()
    {
        LoopbackHttpServer server;
        auto window = startActiveProgram();
        QVERIFY(window);
        // This wording must turn up again in the thread page below; that is how the post is
        // recognised.
        window->setMessageBody(u"Pasted into the reply box by hand"_s);
        QVERIFY(openPostingPage(window.get(), server));
        QCOMPARE(only<AutoInsert>(*window)->pendingPostChecks(), 0);
        QTest::mouseClick(child<QPushButton>(*window, "cmdPaste3"), Qt::LeftButton);
        WAIT_VERIFY(pageValue(window.get(), "document.getElementById('p').value").startsWith(u"Pasted into"_s), 5000);
        // The paste arms four checks. Each page loaded afterwards uses up one, as
        // pageAFormWasSentForIsNotSentAgainByGoingBack counts them down, and finding the message
        // ends the rest together: after a single thread page the count below is 0.
        QCOMPARE(only<AutoInsert>(*window)->pendingPostChecks(), 4);

        // The message stands behind other text in its paragraph, so it has to be found inside the
        // page's text and not as a paragraph of its own.
        server.setPage(u"/thread"_s, "<html><body><p>poster: Pasted into the reply box by hand</p></body></html>");
        // "Watch This Post" runs for it (the loopback page is then dropped
        // again, since the check of its size on port 80 fails).
        QSignalSpy seen(only<AutoInsert>(*window), &AutoInsert::postedMessageSeen);
        child<BrowserPane>(*window, "Frame2")->navigate(server.url(u"/thread"_s));
        WAIT_COMPARE(seen.size(), 1, 20000);
        QCOMPARE(child<QWebEngineView>(*window, "WebBrowser1")->url(), QUrl(server.url(u"/thread"_s)));
        QCOMPARE(only<AutoInsert>(*window)->pendingPostChecks(), 0);
    }

    // A forum's script that tidies the address of the thread page it shows
    // (as NodeBB drops the page number) just as the page is read has not
    // left the page: the thread is still watched.
    void postedPageWhoseScriptChangesItsAddressIsWatched()
    {
        LoopbackHttpServer server;
        auto window = startActiveProgram();
        QVERIFY(window);
        window->setMessageBody(u"Pasted into the reply box by hand"_s);
        QVERIFY(openPostingPage(window.get(), server));
        QTest::mouseClick(child<QPushButton>(*window, "cmdPaste3"), Qt::LeftButton);
        WAIT_COMPARE(only<AutoInsert>(*window)->pendingPostChecks(), 4, 5000);

        // replaceState turns /thread/1 into /thread without loading anything. The zero timeout
        // after the load event puts that change close to the moment when the program reads the
        // page.
        server.setPage(u"/thread/1"_s,
                       "<html><body><p>poster: Pasted into the reply box by hand</p><script>"
                       "addEventListener('load', function () { setTimeout(function () {"
                       " history.replaceState(null, '', '/thread'); }, 0); });</script></body></html>");
        QSignalSpy seen(only<AutoInsert>(*window), &AutoInsert::postedMessageSeen);
        // This signal is awaited first: it tells that the page has been looked at. The other one
        // is then compared, so a message that was not recognised fails there instead of after a
        // long wait.
        QSignalSpy checked(only<AutoInsert>(*window), &AutoInsert::postedMessageChecked);
        child<BrowserPane>(*window, "Frame2")->navigate(server.url(u"/thread/1"_s));
        WAIT_COMPARE(checked.size(), 1, 20000);
        WAIT_COMPARE(child<QWebEngineView>(*window, "WebBrowser1")->url(), QUrl(server.url(u"/thread"_s)), 5000);
        QCOMPARE(seen.size(), 1);
    }

    // A page a forum lets the browser keep for an hour, as thread pages often are.
    static QByteArray keptPage(const QByteArray &body)
    {
        // Content-Length has to be the body's size in bytes. A smaller number would cut the page
        // short, a larger one would make the load incomplete.
        return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: max-age=3600\r\n"
               "Content-Length: "
            + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }

    // Opens the address in the main browser and waits for its download.
    static bool openPage(Form1 *window, const QString &address)
    {
        QSignalSpy completed(child<BrowserPane>(*window, "Frame2"), &BrowserPane::downloadCompleted);
        child<BrowserPane>(*window, "Frame2")->navigate(address);
        return completed.wait(20000);
    }

    // A reply page that sends the reply with a script and then goes back to
    // the thread (as NodeBB's does). The browser kept the thread from before
    // the reply; the thread shown is the forum's thread as it is now, with
    // the reply, and it is watched. Once the checks are over, going back
    // shows the kept copy again, as any browser does.
    void threadShownByGoingBackAfterAScriptedReplyIsWatched()
    {
        LoopbackHttpServer server;
        auto window = startActiveProgram();
        QVERIFY(window);
        window->setMessageBody(u"Sent by the reply page's script"_s);
        auto *view = child<QWebEngineView>(*window, "WebBrowser1");
        const QByteArray firstPost = "<html><body><p>first post</p>";
        // The copy from before the reply may be reused for an hour, so simply going back would
        // show the thread without the new message.
        server.setRawResponse(u"/topic/1"_s, keptPage(firstPost + "</body></html>"));
        // The page goes back only after the server has answered the reply, so the thread is asked
        // for when the reply is already part of it.
        server.setPage(u"/compose"_s,
                       "<html><body><form><textarea id='a'></textarea></form><script>function send() {"
                       " fetch('/api/reply', {method: 'POST', body: document.getElementById('a').value})"
                       " .then(function () { history.back(); }); }</script></body></html>");
        int replies = 0;
        // Receiving the reply changes what the server gives for the thread from then on. The page
        // shown therefore tells where it came from: with the message it was fetched again, without
        // it the browser's old copy was used.
        server.setPageHandler(u"/api/reply"_s, [&](const QByteArray &body) {
            ++replies;
            server.setRawResponse(u"/topic/1"_s, keptPage(firstPost + "<p>" + body + "</p></body></html>"));
            return QByteArray("{}");
        });
        QVERIFY(openPage(window.get(), server.url(u"/topic/1"_s)));
        QVERIFY(openPage(window.get(), server.url(u"/compose"_s)));
        // Auto-insert fills the text area, which send() then reads, and arms the four checks.
        QTest::mouseClick(child<QPushButton>(*window, "cmdMessage"), Qt::LeftButton);
        QTRY_COMPARE(only<AutoInsert>(*window)->pendingPostChecks(), 4);

        QSignalSpy seen(only<AutoInsert>(*window), &AutoInsert::postedMessageSeen);
        QSignalSpy checked(only<AutoInsert>(*window), &AutoInsert::postedMessageChecked);
        evaluateInPage(view, u"send()"_s);
        QTRY_COMPARE_WITH_TIMEOUT(checked.size(), 1, 20000);
        // Fetching the thread anew must not send the reply a second time.
        QCOMPARE(replies, 1);
        QCOMPARE(view->url(), QUrl(server.url(u"/topic/1"_s)));
        QVERIFY(pageValue(window.get(), "document.body.innerText").contains(u"Sent by the reply page's script"_s));
        QCOMPARE(seen.size(), 1);
        QCOMPARE(only<AutoInsert>(*window)->pendingPostChecks(), 0);
        // The history is the user's: back from the reply page to the thread.
        QCOMPARE(view->history()->forwardItem().url(), QUrl(server.url(u"/compose"_s)));

        // The server's thread changes once more, but now the checks are over. Going back must show
        // the copy kept a moment ago, so "edited since" may not appear; if it did, pages would
        // still be fetched anew after the watch had ended.
        server.setRawResponse(u"/topic/1"_s, keptPage(firstPost + "<p>edited since</p></body></html>"));
        QSignalSpy completed(child<BrowserPane>(*window, "Frame2"), &BrowserPane::downloadCompleted);
        // Forward and back finish one load each. wait() returns at the next signal after it is
        // called, so the same spy serves both.
        view->history()->forward();
        QVERIFY(completed.wait(20000));
        view->history()->back();
        QVERIFY(completed.wait(20000));
        QCOMPARE(view->url(), QUrl(server.url(u"/topic/1"_s)));
        const QString shown = pageValue(window.get(), "document.body.innerText");
        QVERIFY2(shown.contains(u"Sent by the reply page's script"_s) && !shown.contains(u"edited since"_s),
                 qPrintable(shown));
    }

    // Going back to the page a form was sent for, while the next pages are
    // watched for the post, never sends the form again: the browser shows
    // the copy it kept, and the forum gets the reply once.
    void pageAFormWasSentForIsNotSentAgainByGoingBack_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("result"); // the address the form is sent to
        QTest::newRow("post") << u"post"_s << u"/send"_s;
        // A GET form puts its fields into the address, so the hidden field t with the value 1
        // makes the result page /send?t=1.
        QTest::newRow("get") << u"get"_s << u"/send?t=1"_s;
    }
    void pageAFormWasSentForIsNotSentAgainByGoingBack()
    {
        QFETCH(QString, method);
        QFETCH(QString, result);
        LoopbackHttpServer server;
        auto window = startActiveProgram();
        QVERIFY(window);
        window->setMessageBody(u"Held for a moderator"_s);
        auto *view = child<QWebEngineView>(*window, "WebBrowser1");
        // The text area has no name, so the browser leaves its text out when the form is sent.
        // That keeps the address of the GET row at /send?t=1 whatever the message says.
        server.setPage(u"/compose"_s, "<html><body><form method='" + method.toLatin1()
                                         + "' action='/send'><input type='hidden' name='t' value='1'>"
                                           "<textarea id='a'></textarea></form></body></html>");
        server.setRawResponse(result, keptPage("<html><body><p>Thanks, a moderator will look at it.</p></body></html>"));
        server.setPage(u"/elsewhere"_s, "<html><body><p>another page</p></body></html>");
        // Looks at the first line of each recorded request, so one count covers both methods and
        // leaves the requests for other pages out.
        const auto sent = [&server] {
            int count = 0;
            for (const QByteArray &head : server.requests())
                count += head.startsWith("POST /send ") || head.startsWith("GET /send?") ? 1 : 0;
            return count;
        };
        QVERIFY(openPage(window.get(), server.url(u"/compose"_s)));
        QTest::mouseClick(child<QPushButton>(*window, "cmdMessage"), Qt::LeftButton);
        QTRY_COMPARE(only<AutoInsert>(*window)->pendingPostChecks(), 4);

        QSignalSpy completed(child<BrowserPane>(*window, "Frame2"), &BrowserPane::downloadCompleted);
        evaluateInPage(view, u"document.forms[0].submit()"_s);
        QVERIFY(completed.wait(20000));
        QCOMPARE(view->url(), QUrl(server.url(result)));
        QVERIFY(openPage(window.get(), server.url(u"/elsewhere"_s)));
        // Of the four checks armed by the insertion, the result page used one and /elsewhere
        // another, which leaves two. Going back uses one more.
        QCOMPARE(only<AutoInsert>(*window)->pendingPostChecks(), 2);
        view->history()->back();
        QVERIFY(completed.wait(20000));
        QCOMPARE(view->url(), QUrl(server.url(result)));
        QVERIFY(pageValue(window.get(), "document.body.innerText").contains(u"a moderator will look"_s));
        QCOMPARE(only<AutoInsert>(*window)->pendingPostChecks(), 1);
        // One submission in all: the return to the result page was served from the copy the
        // browser kept.
        QCOMPARE(sent(), 1);
    }

    void bodyLeavesExactlyAsTyped()
    {
        // QTextDocument::toPlainText() turns a no-break space into a space and the line and
        // paragraph separators into line feeds. A body read that way would fail here, so the
        // program has to read the box without those replacements.
        const QString body = u"go"_s + QChar(0x00A0) + u"now"_s + QChar(QChar::LineSeparator) + u"http://a.b"_s
            + QChar(QChar::ParagraphSeparator) + u"end\r\nlast"_s;
        const QString outgoing = body + u"\r\n\r\n"_s;
        LoopbackHttpServer server;
        // The one test that copies to the desktop's own clipboard.
        setClipboardHandler({});
        {
            auto window = startActiveProgram();
            QVERIFY(window);
            // Pasted into the body, as a user brings such text in.
            window->setMessageBody(QString());
            child<QPlainTextEdit>(*window, "txtMessage")->setFocus();
            WAIT_VERIFY(child<QPlainTextEdit>(*window, "txtMessage")->hasFocus(), 5000);
            // Going through the clipboard and Ctrl+V tests the text box's own paste, which
            // setMessageBody would pass by.
            QGuiApplication::clipboard()->setText(body);
            QTest::keyClick(child<QPlainTextEdit>(*window, "txtMessage"), Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(window->messageBody(), body);

            QVERIFY(openPostingPage(window.get(), server));

            child<QToolButton>(*window, "cmdPreview")->click();
            WAIT_COMPARE(m_boxes.size(), 1, 5000);
            QCOMPARE(m_boxes.at(0).text, outgoing);
            // Cleared so that the text found afterwards comes from the Copy button and not from
            // the paste above.
            QGuiApplication::clipboard()->clear();
            child<QToolButton>(*window, "cmdCopy")->click();
            WAIT_COMPARE(QGuiApplication::clipboard()->text(), outgoing, 5000);

            child<QPushButton>(*window, "cmdPaste3")->click();
            WAIT_COMPARE(pageValue(window.get(), "document.getElementById('p').value"), asTextareaValue(outgoing), 5000);
            child<QPushButton>(*window, "cmdMessage")->click();
            WAIT_COMPARE(pageValue(window.get(), "document.getElementById('a').value"), asTextareaValue(outgoing), 5000);

            child<QLineEdit>(*window, "txtSubject")->setText(u"subject"_s);
            child<QToolButton>(*window, "cmdSave")->click();
            // Trimmed, because a file that holds only line ends still counts as having no saved
            // message.
            WAIT_VERIFY(!fileContents(u"messages.txt"_s).trimmed().isEmpty(), 5000);
            // The body contains line breaks, yet the saved message must be a single line, so the
            // breaks have to be encoded in the record. Decoding gives them back as CR LF.
            const QStringList savedLines = splitTextLines(QString::fromUtf8(fileContents(u"messages.txt"_s)));
            QCOMPARE(savedLines.size(), 1);
            const DecodedMessageRecord saved = decodeMessageRecord(savedLines.at(0));
            QCOMPARE(saved.bodyCrLf, body);
            QCOMPARE(saved.subject, u"subject"_s);
            window->close();
        }
        // Remembered across a restart as it was.
        auto window = startProgram(&m_processEnds);
        // Shows that the settings file carries the special characters through a save and a load as
        // well.
        QCOMPARE(window->messageBody(), body);
    }

    void previewShowsTheMarkupAsText()
    {
        auto window = startProgram(&m_processEnds);
        window->setMessageBody(QStringLiteral("see http://a.example/x\r\n<b>second line</b>"));
        child<QComboBox>(*window, "cmbConvert")->setCurrentIndex(1); // html
        child<QToolButton>(*window, "cmdPreview")->click();
        WAIT_COMPARE(m_boxes.size(), 1, 5000);
        const MessageBoxRequest request = m_boxes.at(0);
        QCOMPARE(request.text, QStringLiteral("see <a href='http://a.example/x'>http://a.example/x</a>\r\n<b>second line</b>\r\n\r\n"));

        // The box the user would see: its label shows the tags and every line.
        const std::unique_ptr<QDialog> box = createMessageBox(window.get(), request);
        // This is the object name QMessageBox gives its text label; the lookup depends on it.
        auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label);
        // With automatic format detection Qt could take the tags for rich text and draw a link
        // instead of showing the markup.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->text(), request.text);
        // Two lines of height show that the line break in the text really starts a new line in the
        // label.
        QVERIFY(label->sizeHint().height() >= 2 * label->fontMetrics().lineSpacing());
    }

    void theFourPlainLabelsGetSkinnedTwins()
    {
        auto window = startProgram(&m_processEnds);
        QStringList captions;
        // A skinned label that covers no plain label is not a twin and is passed over. For the
        // others both labels share a parent, so their geometries can be compared directly.
        for (SkinnedLabel *twin : window->findChildren<SkinnedLabel *>()) {
            QLabel *label = twin->coveredLabel();
            if (!label)
                continue;
            captions << twin->text();
            QCOMPARE(twin->geometry(), label->geometry());
            QCOMPARE(twin->font(), label->font());
            QCOMPARE(twin->isVisibleTo(window.get()), label->isVisibleTo(window.get()));
            QCOMPARE(twin->parentWidget(), label->parentWidget());
        }
        // Sorting makes the comparison independent of the order in which the labels were created.
        // Capitals come before small letters, which puts "as" last.
        captions.sort();
        QCOMPARE(captions, (QStringList{QStringLiteral("Message:"), QStringLiteral("Subject:"), QStringLiteral("URL:"),
                                        QStringLiteral("as")}));
    }

    void restartRestoresTheListsAndProtectsClearPasswords()
    {
        writeDataFile(QStringLiteral("posts.txt"), "http://a.example/t1\r\n\r\nhttp://b.example/t2\r\n\r\n");
        writeDataFile(QStringLiteral("sizes.txt"), "1200\r\n\r\n3400\r\n\r\n");
        // The record is address, user name and password with bars between them. The password
        // stands there in clear and must still be accepted.
        writeDataFile(QStringLiteral("posts2.txt"), "http://forum.example/post|me|secret-pw\r\n\r\n");
        {
            auto window = startProgram(&m_processEnds);
            QCOMPARE(itemsOf(child<QListWidget>(*window, "lstPosts")), (QStringList{u"http://a.example/t1"_s, u"http://b.example/t2"_s}));
            QCOMPARE(itemsOf(child<QListWidget>(*window, "lstSizes")), (QStringList{u"1200"_s, u"3400"_s}));
            // The list widget shows the address alone; user name and password come from the pane,
            // as the next check reads them.
            QCOMPARE(itemsOf(child<QListWidget>(*window, "lstPosts2")), QStringList{u"http://forum.example/post"_s});
            QCOMPARE(loginsOf(child<ForumsPane>(*window, "Frame4")), QStringList{u"me|secret-pw"_s});
            window->close();
        }
        QCOMPARE(fileContents(QStringLiteral("posts.txt")),
                 QByteArray("http://a.example/t1\r\n\r\nhttp://b.example/t2\r\n\r\n"));
        QCOMPARE(fileContents(QStringLiteral("sizes.txt")), QByteArray("1200\r\n\r\n3400\r\n\r\n"));
        // The save on closing must have rewritten the file with the password in another form.
        QVERIFY(!fileContents(QStringLiteral("posts2.txt")).contains("secret-pw"));
        auto window = startProgram(&m_processEnds);
        QCOMPARE(itemsOf(child<QListWidget>(*window, "lstPosts")).size(), 2);
        // The second start has to turn the protected form back into the same password, so
        // protecting it loses nothing.
        QCOMPARE(loginsOf(child<ForumsPane>(*window, "Frame4")), QStringList{u"me|secret-pw"_s});
        QVERIFY(m_boxes.isEmpty());
    }

    // A list file far beyond any real use (a million records) is refused at
    // start-up with a message, at once rather than after minutes and
    // gigabytes, and neither a change nor the shutdown writes over it.
    void hugeListFileIsRefusedAndKept_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("record");
        QTest::newRow("forums") << u"posts2.txt"_s << u"http://forum%1.example/|user|pw"_s;
        QTest::newRow("watched posts") << u"posts.txt"_s << u"http://forum.example/t%1"_s;
    }
    void hugeListFileIsRefusedAndKept()
    {
        QFETCH(QString, name);
        QFETCH(QString, record);
        QByteArray huge;
        // A forum record takes at most 39 bytes with its four bytes of line ends, so a million
        // need about 39 million. 40 MiB holds them without the array having to grow.
        huge.reserve(40 << 20);
        // Each record ends in two line ends, so a million records make two million lines, well
        // over the 500,000 named in the message.
        for (int i = 0; i < 1'000'000; ++i)
            huge += record.arg(i).toUtf8() + "\r\n\r\n";
        writeDataFile(name, huge);
        // The sizes belong with the refused posts: they are kept as well.
        const bool watchList = name == u"posts.txt"_s;
        if (watchList)
            writeDataFile(u"sizes.txt"_s, "5\r\n\r\n");
        {
            QElapsedTimer took;
            took.start();
            auto window = startProgram(&m_processEnds);
            QVERIFY2(took.elapsed() < 15000, qPrintable(QString::number(took.elapsed())));
            QCOMPARE(m_boxes.size(), 1);
            // The whole message is compared, so it must name the refused file and say that the
            // file is left as it is.
            QCOMPARE(m_boxes.at(0).text, u"These data files could not be read and will be left as they are:\r\n"_s + name
                         + u": it has more than 500,000 lines, far more than Quorvant keeps in it"_s);
            QCOMPARE(child<QListWidget>(*window, "lstPosts2")->count(), 0);
            QCOMPARE(child<QListWidget>(*window, "lstPosts")->count(), 0);
            // The lists in the window are empty now. Saving them by hand and then closing would
            // each write an empty file, unless the program remembers that it refused to read this
            // one.
            child<WatchPane>(*window, "Frame3")->saveWatchList();
            child<ForumsPane>(*window, "Frame4")->saveLogins();
            window->close();
        }
        // The contents must be the same byte for byte after both saves and the shutdown.
        QVERIFY(fileContents(name) == huge);
        if (watchList)
            QCOMPARE(fileContents(u"sizes.txt"_s), QByteArray("5\r\n\r\n"));
    }

    // A crash between the two renames of a watch-list save left posts.txt
    // new and sizes.txt old, the new sizes beside them: the start finishes
    // that save before it reads the lists, so each size stays with its post.
    void startFinishesAWatchListSaveACrashCutOff()
    {
        writeDataFile(u"posts.txt"_s, "http://a.example/t1\r\n\r\nhttp://b.example/t2\r\n\r\n");
        // One size for two posts: read as it stands, the second post would have no size of its
        // own.
        writeDataFile(u"sizes.txt"_s, "1200\r\n\r\n");
        writeDataFile(u"sizes.txt.new-a1b2c3"_s, "1200\r\n\r\n3400\r\n\r\n");
        writeDataFile(u"posts.txt.old-d4e5f6"_s, "http://a.example/t1\r\n\r\n");
        // The save record lists pairs of names, the new file and the one it replaces, each name
        // ended by a zero byte. The new posts file is named but does not exist, since its rename
        // was already done. The start has to accept that and go on with the sizes.
        writeDataFile(u".quorvant-save"_s, QFile::encodeName(dataFilePath(u"posts.txt.new-z9y8x7"_s)) + '\0'
                                               + QFile::encodeName(dataFilePath(u"posts.txt"_s)) + '\0'
                                               + QFile::encodeName(dataFilePath(u"sizes.txt.new-a1b2c3"_s)) + '\0'
                                               + QFile::encodeName(dataFilePath(u"sizes.txt"_s)) + '\0');
        auto window = startProgram(&m_processEnds);
        QCOMPARE(itemsOf(child<QListWidget>(*window, "lstPosts")), (QStringList{u"http://a.example/t1"_s, u"http://b.example/t2"_s}));
        QCOMPARE(itemsOf(child<QListWidget>(*window, "lstSizes")), (QStringList{u"1200"_s, u"3400"_s}));
        // The files beside the lists must be gone afterwards, or a later start would take them for
        // another unfinished save.
        for (const QString &side : {u"sizes.txt.new-a1b2c3"_s, u"posts.txt.old-d4e5f6"_s, u".quorvant-save"_s})
            QVERIFY2(!QFileInfo::exists(dataFilePath(side)), qPrintable(side));
        QVERIFY(m_boxes.isEmpty());
    }

    void loginEditedByKeyboardIsSavedAndPasted()
    {
        // The second forum is the loopback page the password is pasted into:
        // a login is typed without asking only on its own forum's site.
        LoopbackHttpServer server;
        // The password field takes the focus by itself, because the login is later pasted into
        // whatever field has it.
        server.setPage(u"/login"_s, "<html><body><form><input id='pw' type='password' autofocus></form></body></html>");
        // The forum is stored as the server's root while the page is /login on it, so the two have
        // to be matched by site and not by the full address.
        writeDataFile(u"posts2.txt"_s,
                      "http://a.example/|ann|old-a\r\n\r\n" + server.url(u"/"_s).toUtf8() + "|bob|old-b\r\n\r\n");
        // Tab into the forum list, pick the second forum with an arrow key.
        const auto selectSecondForumByKeyboard = [](Form1 *window) {
            child<QPushButton>(*window, "cmdPaste2")->setFocus();
            QTest::keyClick(child<QPushButton>(*window, "cmdPaste2"), Qt::Key_Tab);
            WAIT_VERIFY(child<QListWidget>(*window, "lstPosts2")->hasFocus(), 5000);
            // The list made its first forum current without selecting it.
            QCOMPARE(child<QListWidget>(*window, "lstPosts2")->currentRow(), 0);
            // Current is not the same as selected: as long as no forum is selected, both boxes are
            // disabled and the password stays empty.
            QVERIFY(!child<QLineEdit>(*window, "txtUsername")->isEnabled());
            QVERIFY(!child<QLineEdit>(*window, "txtPassword")->isEnabled());
            QCOMPARE(child<QLineEdit>(*window, "txtPassword")->text(), QString());
            // From row 0 the arrow key goes to row 1 and selects it, which is what fills the login
            // boxes.
            QTest::keyClick(child<QListWidget>(*window, "lstPosts2"), Qt::Key_Down);
            QCOMPARE(child<ForumsPane>(*window, "Frame4")->selectedRow(), 1);
            QCOMPARE(child<QLineEdit>(*window, "txtUsername")->text(), u"bob"_s);
        };
        {
            auto window = startActiveProgram();
            QVERIFY(window);
            selectSecondForumByKeyboard(window.get());
            QCOMPARE(child<QLineEdit>(*window, "txtPassword")->text(), u"old-b"_s);
            QTest::keyClick(child<QListWidget>(*window, "lstPosts2"), Qt::Key_Tab, Qt::ShiftModifier);
            // The second step back starts from whichever widget the first one reached, so the
            // control in between need not be named.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(*window, "txtPassword"));
            // Selecting everything first makes the typing replace the old password, not add to it.
            QTest::keyClick(child<QLineEdit>(*window, "txtPassword"), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(child<QLineEdit>(*window, "txtPassword"), u"new-b"_s);
            // Gone without the shutdown sequence: only what each keystroke
            // wrote is there at the next start.
        }
        auto window = startActiveProgram();
        QVERIFY(window);
        QStringList logins;
        for (const ForumLogin &forum : child<ForumsPane>(*window, "Frame4")->forums())
            logins.append(forum.login);
        // Ann's login must be unchanged: the edit belongs only to the forum that was selected.
        QCOMPARE(logins, (QStringList{u"ann|old-a"_s, u"bob|new-b"_s}));
        QSignalSpy completed(child<BrowserPane>(*window, "Frame2"), &BrowserPane::downloadCompleted);
        child<BrowserPane>(*window, "Frame2")->navigate(server.url(u"/login"_s));
        QVERIFY(completed.wait(20000));
        WAIT_COMPARE(evaluateInPage(child<QWebEngineView>(*window, "WebBrowser1"), u"document.activeElement.id"_s).toString(), u"pw"_s, 5000);
        selectSecondForumByKeyboard(window.get());
        QCOMPARE(child<QLineEdit>(*window, "txtPassword")->text(), u"new-b"_s);
        QTest::mouseClick(child<QPushButton>(*window, "cmdPaste2"), Qt::LeftButton);
        // The value read from the page shows that the login saved by the first program, key by
        // key, is the one used by the second.
        WAIT_COMPARE(evaluateInPage(child<QWebEngineView>(*window, "WebBrowser1"), u"document.getElementById('pw').value"_s).toString(),
                     u"new-b"_s, 5000);
        QVERIFY(m_boxes.isEmpty());
    }

    void noLoginIsReadableOverAccessibility()
    {
        // The passwords are spelled unusually so that no other text can contain them by chance.
        // The zero in the second also keeps it apart from the address other.example.
        writeDataFile(QStringLiteral("posts2.txt"),
                      "http://forum.example/post|me|Secr3t-Pw\r\n\r\nhttp://other.example/|you|0ther-Pw\r\n\r\n");
        auto window = startProgram(&m_processEnds);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The selected forum's password sits in the (masked) password box.
        child<QListWidget>(*window, "lstPosts2")->setCurrentRow(0);
        QCOMPARE(child<QLineEdit>(*window, "txtPassword")->text(), u"Secr3t-Pw"_s);

        // A never-shown list is read like any other: a login kept in one
        // would be found by the walk below.
        auto *hiddenList = new QListWidget(child<BrowserPane>(*window, "Frame2"));
        hiddenList->addItem(u"hidden entry"_s);
        hiddenList->hide();
        QStringList withHiddenList;
        collectAccessibleTexts(QAccessible::queryAccessibleInterface(window.get()), withHiddenList);
        QVERIFY(withHiddenList.contains(u"hidden entry"_s));
        delete hiddenList;

        QStringList texts;
        collectAccessibleTexts(QAccessible::queryAccessibleInterface(window.get()), texts);
        // The walk reaches list entries and the boxes' texts...
        QVERIFY(texts.contains(u"http://other.example/"_s));
        QVERIFY(texts.contains(u"me"_s));
        // ...but no password, in clear or as a stored login.
        for (const QString &text : std::as_const(texts)) {
            QVERIFY2(!text.contains(u"Secr3t-Pw"_s), qPrintable(text));
            QVERIFY2(!text.contains(u"0ther-Pw"_s), qPrintable(text));
        }
        window->close();
    }

    void closingTheWindowEndsAPageDialogLoop()
    {
        // A hostile page that answers every alert with another.
        LoopbackHttpServer server;
        // The title is set after the loop, so it can change only when all 500 alerts have
        // returned.
        server.setPage(u"/loop"_s, "<html><body><script>function loop() {"
                                   "  for (var i = 0; i < 500; ++i) alert('again ' + i);"
                                   "  document.title = 'loop over';"
                                   "}</script></body></html>");
        auto window = startProgram(&m_processEnds);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QSignalSpy completed(child<BrowserPane>(*window, "Frame2"), &BrowserPane::downloadCompleted);
        child<BrowserPane>(*window, "Frame2")->navigate(server.url(u"/loop"_s));
        // The spy may have recorded the end of the start page's load, so the address is checked
        // along with it.
        WAIT_VERIFY(child<BrowserPane>(*window, "Frame2")->locationUrl() == server.url(u"/loop"_s) && !completed.isEmpty(), 20000);

        // The real box, not a test handler: it is seen, and the window is
        // closed, from inside the wait for its answer.
        struct Seen {
            // The flags checked later start with the value that makes the test fail, so a callback
            // that never runs cannot pass for success.
            bool dialog = false;
            QString title;
            QString message;
            bool paneBlocked = false;
            bool restUsable = false;
            bool applicationModal = true;
        } seen;
        // The callback only takes notes, and the comparisons follow later. A QVERIFY in here would
        // leave just the callback and not the test.
        PageDialogWatch watch([&](PageDialog *dialog) {
            seen.dialog = true;
            seen.title = dialog->windowTitle();
            seen.message = dialog->findChild<QLabel *>(u"message"_s)->text();
            // The box is meant to block the browser pane alone, so the pane must be disabled while
            // the message, the forum list and the menus stay usable.
            seen.paneBlocked = !child<BrowserPane>(*window, "Frame2")->isEnabled();
            seen.restUsable = child<QLineEdit>(*window, "txtSubject")->isEnabled() && child<QPushButton>(*window, "cmdMessage")->isEnabled()
                && child<QListWidget>(*window, "lstPosts2")->isEnabled() && window->menuBar()->isEnabled();
            seen.applicationModal = QApplication::activeModalWidget() != nullptr;
            window->close();
        });
        // The timer lets this call return before the first alert. Run directly, the script would
        // hang in alert() while the test still waited for its value.
        evaluateInPage(child<QWebEngineView>(*window, "WebBrowser1"), u"setTimeout(loop, 0)"_s);
        WAIT_VERIFY(seen.dialog, 20000);
        // The program must reach its end although the window was closed from inside a page
        // dialog's wait.
        WAIT_COMPARE(m_processEnds, 1, 20000);
        QCOMPARE(seen.title, u"The page at 127.0.0.1 says"_s);
        QCOMPARE(seen.message, u"again 0"_s);
        QVERIFY(seen.paneBlocked);
        QVERIFY(seen.restUsable);
        QVERIFY(!seen.applicationModal);
        // The page's remaining alerts no longer wait for anyone.
        WAIT_COMPARE(child<QWebEngineView>(*window, "WebBrowser1")->title(), u"loop over"_s, 20000);
        QVERIFY(!PageDialogWatch::visiblePageDialog());
    }

    void checkRepliesMenuShowsTheNewRepliesViewFirst()
    {
        auto window = startProgram(&m_processEnds);
        // The status bar also tells of the browser's loads: the start page's
        // is over before the check, whose last word is then the one shown.
        WAIT_COMPARE(child<StatusBar1>(*window, "StatusBar1")->panelText(StatusPanel::Status), u"Complete"_s, 30000);
        child<QAction>(*window, "toolsMenuItem2")->trigger();
        WAIT_COMPARE(child<QTabBar>(*window, "TabStrip1")->currentIndex(), 1, 5000);
        // Asked relative to Frame3, because the pane itself is hidden while the left-hand area
        // stays on the forums. A plain isVisible() would be false for each of these widgets.
        QVERIFY(child<QPushButton>(*window, "cmdReplies")->isVisibleTo(child<WatchPane>(*window, "Frame3")));
        QVERIFY(!child<QPushButton>(*window, "cmdAdd")->isVisibleTo(child<WatchPane>(*window, "Frame3")));
        QVERIFY(child<QListWidget>(*window, "lstNew")->isVisibleTo(child<WatchPane>(*window, "Frame3")));
        // The left-hand area stays on the forums.
        QCOMPARE(child<QTabBar>(*window, "TabStrip2")->currentIndex(), 0);
        // The data folder was emptied, so there are no watched posts and the run finds 0 replies.
        QCOMPARE(child<StatusBar1>(*window, "StatusBar1")->panelText(StatusPanel::Status), QStringLiteral("finished - 0 new replies found"));
    }

    void menuEntriesRunTheButtonsCommands()
    {
        LoopbackHttpServer server;
        server.setPage(QStringLiteral("/form"),
                       "<html><body><form><input id='s' type='text' autofocus></form></body></html>");
        server.setPage(QStringLiteral("/plain"), "<html><body>no form here</body></html>");
        auto window = startProgram(&m_processEnds);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));

        QSignalSpy completed(child<BrowserPane>(*window, "Frame2"), &BrowserPane::downloadCompleted);
        child<BrowserPane>(*window, "Frame2")->navigate(server.url(QStringLiteral("/form")));
        QVERIFY(completed.wait(15000));
        WAIT_COMPARE(evaluateInPage(child<QWebEngineView>(*window, "WebBrowser1"), QStringLiteral("document.activeElement.id")).toString(),
                     QStringLiteral("s"), 5000);
        // Brackets, braces, the percent sign and the tilde must arrive as plain characters, and
        // {today} must not be replaced by anything.
        child<QLineEdit>(*window, "txtSubject")->setText(QStringLiteral("(50% off) ~ {today} [only]"));
        child<QAction>(*window, "toolsMenuItem5")->trigger(); // "Paste Subject"
        WAIT_COMPARE(evaluateInPage(child<QWebEngineView>(*window, "WebBrowser1"), QStringLiteral("document.getElementById('s').value")).toString(),
                     QStringLiteral("(50% off) ~ {today} [only]"), 5000);

        // This page has no form, so Auto-Insert finds no text area and has to say so in a box.
        // Waiting for the load keeps it from working on the previous page, which has one.
        child<BrowserPane>(*window, "Frame2")->navigate(server.url(QStringLiteral("/plain")));
        QVERIFY(completed.wait(15000));
        child<QAction>(*window, "toolsMenuItem1")->trigger(); // "Auto &Insert"
        WAIT_COMPARE(m_boxes.size(), 1, 5000);
        QCOMPARE(m_boxes.at(0).title, QStringLiteral("Auto-Insert Error"));
        QCOMPARE(m_boxes.at(0).text, QStringLiteral("Could not auto-insert your message.  Try pasting instead."));
    }

    void statusPanelsSitSideBySideInTheSkin()
    {
        startSkinEngine();
        auto window = startProgram(&m_processEnds);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        child<StatusBar1>(*window, "StatusBar1")->setPanelText(StatusPanel::Status, QStringLiteral("Complete"));
        child<StatusBar1>(*window, "StatusBar1")->setPanelText(StatusPanel::Details,
                                         QStringLiteral("http://127.0.0.1/a/long/address/of/a/page"));
        QApplication::processEvents();
        // The rectangles are copied while the skin is on, and the engine is stopped before the
        // first comparison. A failing QCOMPARE returns at once and would otherwise leave the skin
        // on for the tests that follow.
        const QRect first = child<StatusBar1>(*window, "StatusBar1")->panel(StatusPanel::Status)->geometry();
        const QRect second = child<StatusBar1>(*window, "StatusBar1")->panel(StatusPanel::Details)->geometry();
        const QRect third = child<StatusBar1>(*window, "StatusBar1")->panel(StatusPanel::Progress)->geometry();
        stopSkinEngine();
        QCOMPARE(first.width(), twipsToPixels(3735));
        // QRect::right() is left plus width minus one, so the next panel touches this one without
        // gap or overlap when it starts one pixel further.
        QCOMPARE(second.left(), first.right() + 1);
        QCOMPARE(third.left(), second.right() + 1);
        QVERIFY(third.right() < child<StatusBar1>(*window, "StatusBar1")->width());
        // The middle panel takes what the other two leave: a window 12,000 twips wide gives it
        // 12,000 - 3,735 - 3,200 = 5,065.
        QCOMPARE(second.width(), twipsToPixels(pixelsToTwips(window->frameGeometry().width()) - 3735 - 3200));
    }

    // The browser starts on the program's own page, never on the product's
    // unreachable address; the forums are links that open them, and a
    // hostile entry of the forum file is only text.
    void startPageListsTheForums()
    {
        LoopbackHttpServer server;
        server.setPage(u"/forum"_s, "<html><head><title>The forum</title></head><body>forum</body></html>");
        // Three entries: an ordinary address, one with a scheme that runs script, and one with
        // markup behind a valid host. Only the first may become a link.
        writeDataFile(u"posts2.txt"_s, (server.url(u"/forum"_s) + u"|ann|\r\n\r\njavascript:alert(1)||\r\n\r\n"_s
                                        + u"http://x.example/<img src=x onerror=alert(1)>||\r\n\r\n"_s)
                                           .toUtf8());
        auto window = startProgram(&m_processEnds);
        QWebEngineView *view = child<QWebEngineView>(*window, "WebBrowser1");
        WAIT_COMPARE(evaluateInPage(view, u"document.querySelector('h1') ? "
                                                       "document.querySelector('h1').textContent : ''"_s)
                                      .toString(),
                                  u"Quorvant"_s, 30000);
        // Asks the browser and not the HTML text, so it counts what was really made into a link
        // after parsing.
        QCOMPARE(evaluateInPage(view, u"Array.from(document.links).map(a => a.href).join(' ')"_s).toString(),
                 server.url(u"/forum"_s));
        // An img element in the page would mean that the third entry was taken as markup.
        QCOMPARE(evaluateInPage(view, u"document.images.length"_s).toInt(), 0);
        const QString text = evaluateInPage(view, u"document.body.innerText"_s).toString();
        QVERIFY2(text.contains(u"javascript:alert(1)"_s), qPrintable(text));
        QVERIFY2(text.contains(u"<img src=x onerror=alert(1)>"_s), qPrintable(text));
        QCOMPARE(child<QToolButton>(*window, "Command1")->text(), u"Visit www.quorvant.example"_s);

        evaluateInPage(view, u"document.links[0].click()"_s);
        WAIT_COMPARE(child<QLineEdit>(*window, "Text5")->text(), server.url(u"/forum"_s), 30000);
        // Exactly one request: the page was fetched when the link was clicked and not beforehand.
        QCOMPARE(server.requestCount(u"/forum"_s), 1);
    }

    void tabsShowExactlyOnePane()
    {
        auto window = startProgram(&m_processEnds);
        // The forums are already shown at start, so the test goes to the other tab and back.
        // Looking at the first tab alone would pass without any switch having worked.
        child<QTabBar>(*window, "TabStrip2")->setCurrentIndex(1);
        QVERIFY(child<WatchPane>(*window, "Frame3")->isVisibleTo(window.get()));
        QVERIFY(!child<ForumsPane>(*window, "Frame4")->isVisibleTo(window.get()));
        child<QTabBar>(*window, "TabStrip2")->setCurrentIndex(0);
        QVERIFY(!child<WatchPane>(*window, "Frame3")->isVisibleTo(window.get()));
        QVERIFY(child<ForumsPane>(*window, "Frame4")->isVisibleTo(window.get()));
    }

    void windowSnapsBackToTheMinimumSize()
    {
        auto window = startProgram(&m_processEnds);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->resize(200, 150);
        // The minimum is 7000 by 5000 twips. One pixel less is allowed, since converting between
        // twips and pixels rounds.
        WAIT_VERIFY(window->frameGeometry().width() >= twipsToPixels(7000) - 1, 5000);
        WAIT_VERIFY(window->frameGeometry().height() >= twipsToPixels(5000) - 1, 5000);
        // The browser still has a non-negative size and "Go" stays in its frame.
        QVERIFY(child<QWebEngineView>(*window, "WebBrowser1")->width() >= 0);
        QWidget *go = child<BrowserPane>(*window, "Frame2")->findChild<QWidget *>(QStringLiteral("Command3"));
        // Both numbers are in the frame's own coordinates, as the button is placed inside it.
        QVERIFY(go->geometry().right() <= child<BrowserPane>(*window, "Frame2")->width());
    }

    void accessiblePressReturnsBeforeTheCommandRuns_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<Effect>("effect");
        QTest::newRow("Preview") << QStringLiteral("cmdPreview") << Effect::Box;
        QTest::newRow("Copy") << QStringLiteral("cmdCopy") << Effect::Clipboard;
        QTest::newRow("Save") << QStringLiteral("cmdSave") << Effect::Saved;
        QTest::newRow("Load") << QStringLiteral("cmdLoad") << Effect::LoadDialog;
        QTest::newRow("Options") << QStringLiteral("cmdOptions") << Effect::TemplateEditor;
        QTest::newRow("Tools > Preview") << QStringLiteral("toolsMenu/Preview") << Effect::Box;
        // The part before the slash is the menu's object name and the part after it the item's
        // accessible name, which pressTarget splits again.
        QTest::newRow("Tools > Check Replies") << QStringLiteral("toolsMenu/Check Replies") << Effect::CheckRun;
        QTest::newRow("File > Save Message") << QStringLiteral("fileMenu/Save Message") << Effect::Saved;
        QTest::newRow("View > Saved Messages") << QStringLiteral("viewMenu/Saved Messages") << Effect::LoadDialog;
        QTest::newRow("View > Templates") << QStringLiteral("viewMenu/Templates") << Effect::TemplateEditor;
    }

    void accessiblePressReturnsBeforeTheCommandRuns()
    {
        QFETCH(QString, target);
        QFETCH(Effect, effect);
        auto window = startProgram(&m_processEnds);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The start page's "Complete" shares the status panel with the
        // commands' texts: it must not arrive after the command and hide it.
        WAIT_COMPARE(child<StatusBar1>(*window, "StatusBar1")->panelText(StatusPanel::Status), u"Complete"_s, 30000);
        QAccessibleInterface *control = pressTarget(window.get(), target);
        // Null means that no such control was found or that it cannot be pressed; the call below
        // would then go through a null pointer.
        QVERIFY(control && control->actionInterface());

        control->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // A modal box opened inside the call would keep the screen reader
        // waiting: nothing has run yet.
        QVERIFY(!effectSeen(effect, window.get()));
        // The command was only put off, so it has to run as soon as the event loop turns.
        WAIT_VERIFY(effectSeen(effect, window.get()), 5000);
    }

    void statusPanel2ShowsThePageLoading_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("stop");
        QTest::newRow("a page that loads") << QStringLiteral("/quick") << false;
        QTest::newRow("a page stopped while loading") << QStringLiteral("/slow") << true;
        // The empty path stands for an address that refuses connections; it is picked when the
        // test runs, because the port is not known earlier.
        QTest::newRow("an address that cannot be reached") << QString() << false;
    }

    void statusPanel2ShowsThePageLoading()
    {
        QFETCH(QString, path);
        QFETCH(bool, stop);
        LoopbackHttpServer server;
        server.setPage(QStringLiteral("/quick"), "<html><body>here</body></html>");
        // The server accepts the request but leaves it unanswered, so the page keeps loading until
        // it is stopped.
        server.setNoAnswer(QStringLiteral("/slow"));
        const QString address = path.isEmpty() ? refusedUrl() : server.url(path);
        auto window = startProgram(&m_processEnds);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The start page (the product's site) has had its turn.
        WAIT_COMPARE(child<StatusBar1>(*window, "StatusBar1")->panelText(StatusPanel::Status), u"Complete"_s, 30000);

        // The loading text may be shown too briefly to be caught by polling the panel. The spy
        // keeps each text that was sent, and the whole record is searched.
        QSignalSpy shown(child<BrowserPane>(*window, "Frame2"), &BrowserPane::statusTextChanged);
        child<BrowserPane>(*window, "Frame2")->navigate(address);
        const QString loading = QStringLiteral("Loading ") + address;
        WAIT_VERIFY(std::any_of(shown.cbegin(), shown.cend(),
                                             [&](const QList<QVariant> &args) { return args.at(0) == loading; }),
                                 20000);
        if (stop) {
            // Only this page is sure to be still loading, so only here can the panel itself be
            // compared.
            QCOMPARE(child<StatusBar1>(*window, "StatusBar1")->panelText(StatusPanel::Details), loading);
            child<QPushButton>(*window, "Command6")->click();
        }
        // Done, whichever way: the panel is empty again; panel 3 stays the
        // probe's.
        WAIT_COMPARE(child<StatusBar1>(*window, "StatusBar1")->panelText(StatusPanel::Status), u"Complete"_s, 20000);
        WAIT_COMPARE(child<StatusBar1>(*window, "StatusBar1")->panelText(StatusPanel::Details), QString(), 5000);
        QCOMPARE(child<StatusBar1>(*window, "StatusBar1")->panelText(StatusPanel::Progress), QString());
    }

    void closingLeavesTheStandAloneBrowserAndEndsThePage()
    {
        LoopbackHttpServer server;
        // Each page asks for an address of its own, so the server's two counts tell which of the
        // pages is still running.
        server.setPage(QStringLiteral("/main"), tickingPage("/from-main"));
        server.setPage(QStringLiteral("/site"), tickingPage("/from-site"));
        server.setPage(QStringLiteral("/from-main"), "tick", "text/plain");
        server.setPage(QStringLiteral("/from-site"), "tick", "text/plain");
        auto window = startProgram(&m_processEnds);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        child<BrowserPane>(*window, "Frame2")->navigate(server.url(QStringLiteral("/main")));
        WAIT_VERIFY(server.requestCount(QStringLiteral("/from-main")) >= 2, 20000);

        window.program().showWebsiteWindow();
        // A QPointer turns null when the window is destroyed; the end of the test uses that to see
        // the window really go.
        QPointer<frmWebsite> website = window.program().websiteWindow();
        QVERIFY(website);
        website->WebBrowser1->load(QUrl(server.url(QStringLiteral("/site"))));
        WAIT_VERIFY(server.requestCount(QStringLiteral("/from-site")) >= 2, 20000);

        QVERIFY(window->close());
        // The program goes on as long as the stand-alone browser is open, so closing the main
        // window must not end it.
        QCOMPARE(m_processEnds, 0);
        QVERIFY(window.program().websiteWindowVisible());
        // A hidden page still runs its timers (about once a second); the
        // stand-alone browser's page, which goes on at full speed, is the
        // clock. Requests sent before the close may still be on their way
        // at first; after that, none may come in three seconds and more.
        const int settled = server.requestCount(QStringLiteral("/from-site")) + 20;
        WAIT_VERIFY(server.requestCount(QStringLiteral("/from-site")) >= settled, 60000);
        const int fromMain = server.requestCount(QStringLiteral("/from-main"));
        const int fromSite = server.requestCount(QStringLiteral("/from-site"));
        // 60 more requests take three seconds or longer. The main window's page would have asked
        // at least a few times in that span if it still ran, so an unchanged count means that it
        // has ended.
        WAIT_VERIFY(server.requestCount(QStringLiteral("/from-site")) >= fromSite + 60, 60000);
        QCOMPARE(server.requestCount(QStringLiteral("/from-main")), fromMain);
        QVERIFY(website->isVisible());

        website->close();
        WAIT_VERIFY(!website, 5000);
        // The end is counted once, when the last window closes, and not a second time for the main
        // window.
        QCOMPARE(m_processEnds, 1);
    }

    void everyControlFollowsTheLayoutRules_data()
    {
        QTest::addColumn<QSize>("requested");
        // The rows cover each side below the minimum alone, both together and neither, because a
        // correction of one side must leave the other as requested.
        QTest::newRow("below the minimum height only") << QSize(1000, 200);
        QTest::newRow("below the minimum both ways") << QSize(200, 150);
        QTest::newRow("below the minimum width only") << QSize(300, 700);
        QTest::newRow("roomy") << QSize(1000, 800);
    }

    void everyControlFollowsTheLayoutRules()
    {
        QFETCH(QSize, requested);
        auto window = startProgram(&m_processEnds);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->resize(requested);
        // The window reaches at least the minimum, whole twips included, and
        // keeps every requested length above it.
        const auto reached = [&window, requested] {
            const QSize outer = window->frameGeometry().size();
            return pixelsToTwips(outer.width()) >= qMax(MainDesign::minimumWidth, pixelsToTwips(requested.width()))
                && pixelsToTwips(outer.height()) >= qMax(MainDesign::minimumHeight, pixelsToTwips(requested.height()));
        };
        // Resizing is asynchronous, and the window may pass through the requested size before it
        // is corrected. The layout is compared only after the final size is there.
        WAIT_VERIFY(reached(), 5000);
        WAIT_COMPARE(layoutMismatches(*window), QString(), 5000);
    }

    // At its designed size the window is laid out as designed; a taller
    // window gives all of its extra height to the message box (and the
    // browser beside it): the buttons keep their size and the lists their
    // height, the panes below the editor move down.
    void tallWindowGivesItsHeightToTheMessageBox()
    {
        auto window = startProgram(&m_processEnds);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto *message = child(window.get(), "txtMessage");
        auto *editor = child(window.get(), "Frame1");
        // The places checked below are the designed ones and hold only while the window has its
        // designed outer height.
        QCOMPARE(window->frameGeometry().height(), twipsToPixels(window->designedOuterHeight()));
        QCOMPARE(message->geometry(), twipsRect(120, 900, 3495, 1695));
        QCOMPARE(editor->geometry(), twipsRect(60, 900, 3735, 4095));
        QCOMPARE(child(window.get(), "TabStrip2")->y(), twipsToPixels(5040));
        QCOMPARE(child(window.get(), "Frame3")->y(), twipsToPixels(5400));
        QCOMPARE(child(window.get(), "Frame4")->y(), twipsToPixels(5460));
        QCOMPARE(layoutMismatches(*window), QString());

        // Places in the window's own coordinates.
        auto place = [&window](const char *name) {
            // The controls sit in different parents, and geometry() is relative to the parent.
            // Mapped to the window, their positions can be compared with one another.
            QWidget *w = child(window.get(), name);
            return QRect(w->mapTo(window.get(), QPoint(0, 0)), w->size());
        };
        const QRect messageBox = message->geometry();
        // These controls lie below the message box, in the editor and in both panes. They have to
        // move down by the full extra height without changing size.
        const QMap<QString, QRect> moving = {{u"cmdPaste3"_s, place("cmdPaste3")},
                                             {u"lstPosts2"_s, place("lstPosts2")},
                                             {u"lstPosts"_s, place("lstPosts")},
                                             {u"cmdAdd2"_s, place("cmdAdd2")},
                                             {u"txtPassword"_s, place("txtPassword")}};
        const QSize browser = child(window.get(), "WebBrowser1")->size();
        const QSize visit = child(window.get(), "Command1")->size();

        const int extra = 240;
        window->resize(window->width(), window->height() + extra);
        // The message box is the one to grow, so its height tells when the new layout is in place;
        // the comparisons after it need no wait of their own.
        WAIT_COMPARE(message->height(), messageBox.height() + extra, 5000);
        QCOMPARE(layoutMismatches(*window), QString());
        QCOMPARE(message->geometry().topLeft(), messageBox.topLeft());
        // translated() moves a rectangle and keeps its size, so a control that grew by even one
        // pixel fails as well.
        for (auto it = moving.cbegin(); it != moving.cend(); ++it)
            QCOMPARE(place(qPrintable(it.key())), it.value().translated(0, extra));
        QCOMPARE(child(window.get(), "WebBrowser1")->size(), browser + QSize(0, extra));
        QCOMPARE(child(window.get(), "Command1")->size(), visit);
        // Nothing of the column is pushed below the status bar.
        QVERIFY(place("lstPosts2").bottom() < place("StatusBar1").top());
        QCOMPARE(CaptionFit::clippedCaptions(window.get()), QStringList());

        // Back at the designed size, everything is where it was.
        window->resize(window->width(), window->height() - extra);
        // Shrinking must undo the change exactly: rounding that added up with each resize would
        // show here.
        WAIT_COMPARE(message->geometry(), messageBox, 5000);
        for (auto it = moving.cbegin(); it != moving.cend(); ++it)
            QCOMPARE(place(qPrintable(it.key())), it.value());
        QCOMPARE(child(window.get(), "WebBrowser1")->size(), browser);
    }

    void layoutFollowsTheWindowSize()
    {
        auto window = startProgram(&m_processEnds);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->resize(1000, 800);
        // The browser pane gets what the left column and the margins leave: a window 15,000 twips
        // wide gives it 15,000 - 3,840 - 240 = 10,920.
        WAIT_COMPARE(child<BrowserPane>(*window, "Frame2")->width(), twipsToPixels(pixelsToTwips(window->frameGeometry().width()) - 3840 - 240), 5000);
        QCOMPARE(child<QTabBar>(*window, "TabStrip2")->height(), twipsToPixels(pixelsToTwips(window->frameGeometry().height())));
        // Read after the wait above, when the window has taken its new size; an earlier reading
        // could still be the old width.
        const int widthTwips = pixelsToTwips(window->frameGeometry().width());
        WAIT_COMPARE(child<StatusBar1>(*window, "StatusBar1")->panel(StatusPanel::Status)->width(), twipsToPixels(3735), 5000);
        WAIT_COMPARE(child<StatusBar1>(*window, "StatusBar1")->panel(StatusPanel::Details)->width(), twipsToPixels(widthTwips - 3735 - 3200), 5000);
    }
};

// The Q_OBJECT class is defined in a .cpp file, so the moc output has to be included after it.
// Without that the class has no meta-object code and the program does not link.
QUORVANT_TEST_WIDGETS_MAIN(TestMainWindow)
#include "test_window.moc"
