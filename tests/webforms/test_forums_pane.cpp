#include <QApplication>

#include "NamedChild.h"
#include "FakeCurrentPage.h"
#include "ForumLogins.h"
#include "ListItems.h"
#include "OtherUserKey.h"
#include "TestFiles.h"
#include "TestMain.h"

#include "app/DataFolder.h"
#include "kit/widgets/MessageBox.h"
#include "webforms/ForumsPane.h"
#include "webforms/LoginFile.h"
#include "webforms/PasswordProtector.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// What a marker left in the file tells: nothing was written since.
const QByteArray untouched = "untouched\r\n\r\n";

} // namespace

class TestForumsPane : public QObject
{
    Q_OBJECT

    QListWidget *lstPosts2 = nullptr;
    QLineEdit *txtUsername = nullptr;
    QLineEdit *txtPassword = nullptr;
    QPushButton *cmdAdd2 = nullptr;
    QStringList m_questions;
    bool m_answer = true;
    QPushButton *cmdDel2 = nullptr;
    std::unique_ptr<ForumsPane> m_pane;

    FakeCurrentPage m_page;
    QString m_statusPanel1;
    QString m_statusPanel2;
    QList<StatusPanel> m_otherPanels;
    // Texts of the message boxes raised since init(), in order.
    QStringList m_messages;

    void createPane()
    {
        m_pane = std::make_unique<ForumsPane>();
        m_pane->setCurrentPage(&m_page);
        connect(m_pane.get(), &ForumsPane::statusText, this, [this](StatusPanel panel, const QString &text) {
            if (panel == StatusPanel::Details)
                m_statusPanel2 = text;
            else if (panel == StatusPanel::Status)
                m_statusPanel1 = text;
            else
                m_otherPanels.append(panel);
        });
        lstPosts2 = child<QListWidget>(*m_pane, "lstPosts2");
        txtUsername = child<QLineEdit>(*m_pane, "txtUsername");
        txtPassword = child<QLineEdit>(*m_pane, "txtPassword");
        cmdAdd2 = child<QPushButton>(*m_pane, "cmdAdd2");
        cmdDel2 = child<QPushButton>(*m_pane, "cmdDel2");
        // The list as tall as the window's layout makes it, so every row
        // can be clicked.
        m_pane->resize(260, 420);
        lstPosts2->resize(lstPosts2->width(), 300);
        m_pane->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pane.get()));
    }

    void loadFile(const QByteArray &bytes, int expectedUnopened = 0)
    {
        // The file has to be in place before loadLogins() reads it. Tests that expect loading to
        // fail, or that inspect the whole report, call createPane() and loadLogins() themselves.
        writeBytes(loginFilePath(), bytes);
        createPane();
        const ForumsPane::LoadReport report = m_pane->loadLogins();
        QVERIFY(report.ok);
        QCOMPARE(report.unopenedPasswords, expectedUnopened);
    }

    // Clicks the middle of a row that must exist. Item rectangles are in viewport coordinates, so
    // the event goes to the viewport and not to the list itself.
    void clickRow(int row)
    {
        const QRect rect = lstPosts2->visualItemRect(lstPosts2->item(row));
        QTest::mouseClick(lstPosts2->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // The file as the next start would read it: "address / login".
    QStringList fileForums()
    {
        // A protector of its own opens the passwords, so the result depends on what was written
        // and not on what the pane still holds in memory.
        PasswordProtector protector;
        const LoginFileRead read = readLoginFile(loginFilePath(), protector);
        QStringList out;
        for (const ForumLogin &forum : read.contents.forums)
            out.append(forum.address + u" / "_s + forum.login);
        return out;
    }

private Q_SLOTS:
    void init()
    {
        setDataFolderForTesting(testRootFolder() + u"/files"_s);
        QFile::remove(loginFilePath());
        m_page.location.clear();
        m_page.navigated.clear();
        m_statusPanel1.clear();
        m_statusPanel2.clear();
        m_otherPanels.clear();
        m_messages.clear();
        setMessageBoxHandler([this](const MessageBoxRequest &request) { m_messages.append(request.text); });
        m_questions.clear();
        m_answer = true;
        setQuestionHandler([this](const MessageBoxRequest &request) {
            m_questions.append(request.text);
            return m_answer;
        });
    }

    void cleanup()
    {
        m_pane.reset();
        setMessageBoxHandler({});
        setQuestionHandler({});
        QVERIFY2(m_otherPanels.isEmpty(), "only the first two status panels are written");
    }

    void startsEmptyAndDisabled()
    {
        // Three spellings of a record: with both fields, with the address alone and with no
        // password. The missing parts are read as empty, and the line holding a single space adds
        // no forum.
        loadFile("http://a/|ann|pw1\r\n\r\n \r\nhttp://b/\r\n\r\nhttp://c/|cid\r\n\r\n");
        QCOMPARE(itemsOf(lstPosts2), (QStringList{u"http://a/"_s, u"http://b/"_s, u"http://c/"_s}));
        QCOMPARE(loginsOf(m_pane.get()), (QStringList{u"ann|pw1"_s, u"|"_s, u"cid|"_s}));
        // Loading selects nothing, so the boxes have no forum to show or to change.
        QCOMPARE(m_pane->selectedRow(), -1);
        QVERIFY(!txtUsername->isEnabled());
        QVERIFY(!txtPassword->isEnabled());
        QVERIFY(txtUsername->text().isEmpty());
        QVERIFY(txtPassword->text().isEmpty());
        QCOMPARE(txtPassword->echoMode(), QLineEdit::Password);
        QVERIFY(m_messages.isEmpty());
    }

    void clickShowsTheLogin_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("login with a bar in the password") << 0 << u"ann"_s << u"p|w1"_s;
        QTest::newRow("empty login") << 1 << QString() << QString();
        QTest::newRow("user name only") << 2 << u"cid"_s << QString();
    }
    void clickShowsTheLogin()
    {
        QFETCH(int, row);
        QFETCH(QString, user);
        QFETCH(QString, password);
        loadFile("http://a/|ann|clear\r\n\r\nhttp://b/||\r\n\r\nhttp://c/|cid|\r\n\r\n");
        // Set the first login through the pane so its password holds a "|".
        clickRow(0);
        txtPassword->setText(u"p|w1"_s);
        QTRY_VERIFY(!m_pane->loginSavePending());
        const QStringList stored{u"http://a/ / ann|p|w1"_s, u"http://b/ / |"_s, u"http://c/ / cid|"_s};
        QCOMPARE(fileForums(), stored);

        // Come from another forum so the boxes have to change.
        clickRow(row == 2 ? 0 : 2);
        m_statusPanel2.clear();
        clickRow(row);
        QCOMPARE(m_pane->selectedRow(), row);
        QCOMPARE(m_statusPanel2, lstPosts2->item(row)->text());
        QVERIFY(txtUsername->isEnabled());
        QVERIFY(txtPassword->isEnabled());
        QCOMPARE(txtUsername->text(), user);
        QCOMPARE(txtPassword->text(), password);
        // Moving between forums never mixes their logins.
        QCOMPARE(fileForums(), stored);
        QCOMPARE(loginsOf(m_pane.get()), (QStringList{u"ann|p|w1"_s, u"|"_s, u"cid|"_s}));
        QVERIFY(m_messages.isEmpty());
    }

    // What an accessibility client reads of the login boxes: the user name
    // as shown, never the password's text.
    void passwordNeverReachesAccessibility()
    {
        loadFile("http://a/|ann|pw1\r\n\r\n");
        clickRow(0);
        QCOMPARE(txtPassword->text(), u"pw1"_s);
        QAccessibleInterface *box = QAccessible::queryAccessibleInterface(txtPassword);
        QVERIFY(box);
        QAccessibleTextInterface *text = box->textInterface();
        QVERIFY(text);
        QVERIFY(!text->text(0, qMax(text->characterCount(), 3)).contains(u"pw1"_s));
        for (const QAccessible::Text role : {QAccessible::Value, QAccessible::Name, QAccessible::Description})
            QVERIFY(!box->text(role).contains(u"pw1"_s));
        QCOMPARE(QAccessible::queryAccessibleInterface(txtUsername)->text(QAccessible::Value), u"ann"_s);
    }

    // Every edit is saved, once typing pauses: a burst of keys is one
    // write of the file, not one per key.
    void everyEditIsSavedWhenTypingPauses()
    {
        loadFile("http://a/|ann|pw\r\n\r\nhttp://b/|bob|\r\n\r\n");
        clickRow(1);
        const QByteArray beforeTyping = readBytes(loginFilePath());
        txtPassword->setFocus();
        QTest::keyClick(txtPassword, Qt::Key_X);
        QCOMPARE(readBytes(loginFilePath()), beforeTyping);
        QTRY_VERIFY(!m_pane->loginSavePending());
        QCOMPARE(fileForums(), (QStringList{u"http://a/ / ann|pw"_s, u"http://b/ / bob|x"_s}));
        const QByteArray afterX = readBytes(loginFilePath());
        QTest::keyClicks(txtPassword, u"yzzy"_s);
        QTest::keyClicks(txtUsername, u"by"_s);
        QCOMPARE(readBytes(loginFilePath()), afterX);
        QTRY_VERIFY(!m_pane->loginSavePending());
        QCOMPARE(fileForums(), (QStringList{u"http://a/ / ann|pw"_s, u"http://b/ / bobby|xyzzy"_s}));
        const QByteArray bytes = readBytes(loginFilePath());
        QVERIFY(!bytes.contains("xyzzy"));
        QVERIFY(!bytes.contains("|pw")); // the clear password read at start is protected now
    }

    // A file written by another program keeps its line ends and byte-order
    // mark, and the forums the user did not change stay as they were read
    // (fields after the third included); the changed one keeps its own.
    void editsKeepWhatDidNotChange()
    {
        PasswordProtector mine;
        QString sealed;
        QString error;
        QVERIFY(mine.protect(u"pw"_s, &sealed, &error));
        const QByteArray a = "http://a/|ann|" + sealed.toLatin1() + "|kept\n\n";
        loadFile("\xef\xbb\xbf" + a + "http://b/|bob\n\nhttp://c/|cat||c's note\n\n");
        clickRow(2);
        txtPassword->setFocus();
        QTest::keyClicks(txtPassword, u"xyzzy"_s);
        QTRY_VERIFY(!m_pane->loginSavePending());
        const QByteArray bytes = readBytes(loginFilePath());
        const QByteArray unchanged = "\xef\xbb\xbf" + a + "http://b/|bob\n\nhttp://c/|cat|qv1:";
        QVERIFY2(bytes.startsWith(unchanged), bytes);
        QVERIFY2(bytes.endsWith("|c's note\n\n"), bytes);
        QVERIFY(!bytes.contains("xyzzy"));
        QCOMPARE(fileForums(), (QStringList{u"http://a/ / ann|pw"_s, u"http://b/ / bob|"_s, u"http://c/ / cat|xyzzy"_s}));
    }

    void boxesFollowTheSelectionNotTheCurrentRow()
    {
        loadFile("http://a/|ann|pw1\r\n\r\nhttp://b/|bob|pw2\r\n\r\n");
        QVERIFY(QTest::qWaitForWindowActive(m_pane.get()));
        // Reached with Tab, the list makes its first forum current but
        // selects none: the boxes stay empty and disabled.
        child<QPushButton>(*m_pane, "cmdPaste2")->setFocus();
        QTest::keyClick(child<QPushButton>(*m_pane, "cmdPaste2"), Qt::Key_Tab);
        QTRY_VERIFY(lstPosts2->hasFocus());
        QCOMPARE(lstPosts2->currentRow(), 0);
        QCOMPARE(m_pane->selectedRow(), -1);
        QVERIFY(!txtUsername->isEnabled());
        QVERIFY(!txtPassword->isEnabled());
        QCOMPARE(txtUsername->text(), QString());
        QCOMPARE(txtPassword->text(), QString());

        // Space selects the current forum, an arrow key the next one.
        QTest::keyClick(lstPosts2, Qt::Key_Space);
        QCOMPARE(m_pane->selectedRow(), 0);
        QVERIFY(txtPassword->isEnabled());
        QCOMPARE(txtUsername->text(), u"ann"_s);
        QCOMPARE(txtPassword->text(), u"pw1"_s);
        QCOMPARE(m_statusPanel2, u"http://a/"_s);
        QTest::keyClick(lstPosts2, Qt::Key_Down);
        QCOMPARE(m_pane->selectedRow(), 1);
        QCOMPARE(txtUsername->text(), u"bob"_s);
        QCOMPARE(txtPassword->text(), u"pw2"_s);

        // Ctrl+Space takes the selection away again.
        QTest::keyClick(lstPosts2, Qt::Key_Space, Qt::ControlModifier);
        QCOMPARE(m_pane->selectedRow(), -1);
        QVERIFY(!txtUsername->isEnabled());
        QVERIFY(!txtPassword->isEnabled());
        QCOMPARE(txtPassword->text(), QString());
        QCOMPARE(fileForums(), (QStringList{u"http://a/ / ann|pw1"_s, u"http://b/ / bob|pw2"_s}));
    }

    void userNameRefusesTheSeparator()
    {
        loadFile("http://a/|ann|\r\n\r\n");
        clickRow(0);
        txtUsername->end(false);
        QTest::keyClicks(txtUsername, u"a|b"_s);
        QCOMPARE(txtUsername->text(), u"annab"_s);
        QTRY_VERIFY(!m_pane->loginSavePending());
        QCOMPARE(fileForums(), QStringList{u"http://a/ / annab|"_s});
    }

    // A list as long as the next start reads: a new forum is refused with
    // the reason, nothing is added or written; one already listed is found.
    void fullListRefusesANewForum()
    {
        QByteArray bytes;
        for (int n = 0; n < 250'000; ++n)
            bytes += "http://f.example/" + QByteArray::number(n) + "||\r\n\r\n";
        loadFile(bytes);
        QCOMPARE(lstPosts2->count(), 250'000);
        m_page.location = u"http://new.example/"_s;
        cmdAdd2->click();
        QCOMPARE(m_messages.size(), 1);
        QVERIFY2(m_messages.constFirst().startsWith(u"This forum was not added to your forums: with it, posts2.txt "
                                                    "would be too large (it has more than 500,000 lines"_s),
                 qPrintable(m_messages.constFirst()));
        QCOMPARE(lstPosts2->count(), 250'000);
        QCOMPARE(readBytes(loginFilePath()), bytes);
        m_page.location = u"http://f.example/7"_s;
        cmdAdd2->click();
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(lstPosts2->count(), 250'000);
    }

    void doubleClickOpensTheForum()
    {
        loadFile("http://a/|ann|\r\n\r\nhttp://b/|bob|\r\n\r\n");
        const QRect rect = lstPosts2->visualItemRect(lstPosts2->item(1));
        // A double click is a press and release followed by the double-click event.
        QTest::mouseClick(lstPosts2->viewport(), Qt::LeftButton, {}, rect.center());
        // A single click selects the forum without opening it.
        QVERIFY(m_page.navigated.isEmpty());
        QTest::mouseDClick(lstPosts2->viewport(), Qt::LeftButton, {}, rect.center());
        QCOMPARE(m_page.navigated, QStringList{u"http://b/"_s});
    }

    void addCurrentUrl()
    {
        loadFile("http://a/|ann|pw\r\n\r\n");
        clickRow(0);
        m_page.location = u"http://forum.example/post?a=1|2"_s;
        cmdAdd2->click();
        QCOMPARE(itemsOf(lstPosts2), (QStringList{u"http://a/"_s, u"http://forum.example/post?a=1%7C2"_s}));
        QCOMPARE(loginsOf(m_pane.get()), (QStringList{u"ann|pw"_s, u"|"_s}));
        QCOMPARE(m_pane->selectedRow(), 1);
        QCOMPARE(m_statusPanel2, u"http://forum.example/post?a=1%7C2"_s);
        // A new forum has no user name; the box shows a grey hint.
        QCOMPARE(txtUsername->text(), QString());
        QCOMPARE(txtUsername->placeholderText(), u"Enter Username"_s);
        QCOMPARE(txtPassword->text(), QString());
        QCOMPARE(fileForums(),
                 (QStringList{u"http://a/ / ann|pw"_s, u"http://forum.example/post?a=1%7C2 / |"_s}));

        // Already listed: nothing added, nothing written.
        writeBytes(loginFilePath(), untouched);
        cmdAdd2->click();
        m_page.location = u"http://a/"_s;
        cmdAdd2->click();
        QCOMPARE(lstPosts2->count(), 2);
        QCOMPARE(loginsOf(m_pane.get()).size(), 2);
        QCOMPARE(readBytes(loginFilePath()), untouched);
        QVERIFY(m_messages.isEmpty());

        // Letter case makes a different forum.
        m_page.location = u"http://A/"_s;
        cmdAdd2->click();
        QCOMPARE(lstPosts2->count(), 3);
        QCOMPARE(fileForums().size(), 3);
    }

    // A forum added before the name box had a hint keeps "Enter Username"
    // as its user name: it is shown and pasted as text, as it always was.
    void storedHintTextReadsAsAName()
    {
        loadFile("http://a/|Enter Username|pw\r\n\r\n");
        clickRow(0);
        QCOMPARE(txtUsername->text(), u"Enter Username"_s);
        QCOMPARE(loginsOf(m_pane.get()), QStringList{u"Enter Username|pw"_s});
    }

    void removeUrl()
    {
        loadFile("http://a/|ann|pw\r\n\r\nhttp://b/|bob|pw2\r\n\r\n");
        // Nothing selected: nothing happens.
        writeBytes(loginFilePath(), untouched);
        cmdDel2->click();
        QCOMPARE(lstPosts2->count(), 2);
        QCOMPARE(readBytes(loginFilePath()), untouched);
        QVERIFY(m_questions.isEmpty());

        // The login goes with the forum: asked first, and No keeps both.
        clickRow(0);
        writeBytes(loginFilePath(), untouched);
        m_answer = false;
        cmdDel2->click();
        QCOMPARE(m_questions, QStringList{u"Remove http://a/ and the user name and password kept for it?"_s});
        QCOMPARE(loginsOf(m_pane.get()), (QStringList{u"ann|pw"_s, u"bob|pw2"_s}));
        QCOMPARE(readBytes(loginFilePath()), untouched);
        QCOMPARE(m_pane->selectedRow(), 0);
        m_answer = true;

        m_statusPanel2.clear();
        cmdDel2->click();
        QCOMPARE(itemsOf(lstPosts2), QStringList{u"http://b/"_s});
        QCOMPARE(loginsOf(m_pane.get()), QStringList{u"bob|pw2"_s});
        QCOMPARE(fileForums(), QStringList{u"http://b/ / bob|pw2"_s});
        QCOMPARE(m_pane->selectedRow(), -1);
        QVERIFY(lstPosts2->selectedItems().isEmpty());
        // No forum selected: the boxes show no login and cannot be edited.
        QCOMPARE(txtUsername->text(), QString());
        QCOMPARE(txtPassword->text(), QString());
        QVERIFY(!txtUsername->isEnabled());
        QVERIFY(!txtPassword->isEnabled());
        QVERIFY(m_statusPanel2.isEmpty());

        // Text put into them from code belongs to no forum.
        writeBytes(loginFilePath(), untouched);
        txtUsername->setText(u"x"_s);
        txtPassword->setText(u"y"_s);
        QCOMPARE(loginsOf(m_pane.get()), QStringList{u"bob|pw2"_s});
        QCOMPARE(readBytes(loginFilePath()), untouched);

        // Removing the last forum leaves a zero-byte file, read as an empty list.
        clickRow(0);
        cmdDel2->click();
        QCOMPARE(lstPosts2->count(), 0);
        QCOMPARE(loginsOf(m_pane.get()).size(), 0);
        QCOMPARE(readBytes(loginFilePath()), QByteArray());
        QCOMPARE(fileForums(), QStringList{});
        QVERIFY(m_messages.isEmpty());
    }

    void wipedLoginsAreNeverSaved()
    {
        // At exit the clear logins are overwritten; whatever happens to the
        // boxes afterwards must not reach the file.
        loadFile("http://a/|ann|pw\r\n\r\n");
        clickRow(0);
        // The last good save; its bytes are what the file must still hold at the end.
        QVERIFY(m_pane->saveLogins());
        const QByteArray saved = readBytes(loginFilePath());
        m_pane->wipeLogins();
        // The entry stays in the list with its text emptied, so there is still one login for the
        // one forum.
        QCOMPARE(loginsOf(m_pane.get()), QStringList{QString()});
        QTest::keyClicks(txtPassword, u"x"_s);
        // After the wipe a save is refused and returns false. Writing would replace ann's login
        // with an empty one.
        QVERIFY(!m_pane->saveLogins());
        QCOMPARE(readBytes(loginFilePath()), saved);
        QCOMPARE(fileForums(), QStringList{u"http://a/ / ann|pw"_s});
    }

    void unopenablePasswordIsKeptUntilANewOneIsTyped()
    {
        const QString theirs = sealedWithOtherKey(u"theirs"_s);
        loadFile("http://a/|ann|" + theirs.toLatin1() + "\r\n\r\nhttp://b/|bob|\r\n\r\n", 1);
        QVERIFY(ForumsPane::unopenedPasswordsText(1).contains(u"1 forum "_s));

        clickRow(1);
        clickRow(0);
        QCOMPARE(txtUsername->text(), u"ann"_s);
        QCOMPARE(txtPassword->text(), QString());
        QTest::keyClicks(txtUsername, u"e"_s);
        QTRY_VERIFY(!m_pane->loginSavePending());
        // A new user name alone keeps the password field exactly as read.
        const QByteArray kept = "http://a/|anne|" + theirs.toLatin1() + "\r\n\r\n";
        QVERIFY(readBytes(loginFilePath()).startsWith(kept));
        QVERIFY(m_pane->saveLogins());
        QVERIFY(readBytes(loginFilePath()).startsWith(kept));

        QTest::keyClicks(txtPassword, u"new"_s);
        QTRY_VERIFY(!m_pane->loginSavePending());
        QVERIFY(!readBytes(loginFilePath()).contains(theirs.toLatin1()));
        QCOMPARE(fileForums(), (QStringList{u"http://a/ / anne|new"_s, u"http://b/ / bob|"_s}));
    }

    // The start-up notice says why the passwords stay closed: the key was
    // lost, or it is there but does not open them.
    void unopenedPasswordsNoticeNamesTheReason()
    {
        PasswordProtector mine;
        QString sealed;
        QString error;
        // Sealing a password first makes sure there is a key file to move away.
        QVERIFY(mine.protect(u"pw"_s, &sealed, &error));
        const QString keyPath = PasswordProtector::defaultKeyFilePath();
        const QString keptKey = keyPath + u".kept"_s;
        // QFile::rename() does not replace an existing file, so a copy left by an earlier run
        // would make the move fail.
        QFile::remove(keptKey);
        QVERIFY(QFile::rename(keyPath, keptKey));
        writeBytes(loginFilePath(), "http://a/|ann|" + sealed.toLatin1() + "\r\n\r\n");
        createPane();
        const ForumsPane::LoadReport lost = m_pane->loadLogins();
        // The key is put back before the results are checked, because a failed check ends the test
        // and would leave the later ones without their key.
        QVERIFY(QFile::rename(keptKey, keyPath));
        QCOMPARE(lost.unopenedPasswords, 1);
        QVERIFY2(lost.keyProblem.contains(keyPath + u" is missing: it was lost or removed"_s),
                 qPrintable(lost.keyProblem));
        QVERIFY(ForumsPane::unopenedPasswordsText(1, lost.keyProblem).contains(lost.keyProblem));

        // Now the key is in place but is the wrong one for this password. No key problem is
        // reported, and the notice gives the other reason.
        writeBytes(loginFilePath(), "http://a/|ann|" + sealedWithOtherKey(u"theirs"_s).toLatin1() + "\r\n\r\n");
        createPane();
        const ForumsPane::LoadReport theirs = m_pane->loadLogins();
        QCOMPARE(theirs.unopenedPasswords, 1);
        QCOMPARE(theirs.keyProblem, QString());
        QVERIFY(ForumsPane::unopenedPasswordsText(1, theirs.keyProblem).contains(u"does not open them"_s));
    }

    void failedSaveShowsTheError()
    {
        loadFile("http://a/|ann|\r\n\r\n");
        // A data folder that cannot exist: its parent is a file.
        const QString blocker = testRootFolder() + u"/not-a-folder"_s;
        writeBytes(blocker, "x");
        // Switched only after loading, so the read succeeds and the save is what fails.
        setDataFolderForTesting(blocker + u"/files"_s);
        m_page.location = u"http://b/"_s;
        cmdAdd2->click();
        // The forum stays in the list although it could not be written, so the user's work is not
        // lost with the failed save.
        QCOMPARE(lstPosts2->count(), 2);
        QCOMPARE(m_messages.size(), 1);
        QVERIFY2(m_messages.at(0).startsWith(
                     u"There was an error saving your logins.\r\n\r\nError Number 75\r\n"_s),
                 qPrintable(m_messages.at(0)));
        // The beginning checked above is 59 characters long, so this asks for at least two more.
        QVERIFY(m_messages.at(0).size() > 60); // the description follows
    }

    // A save that keeps failing for the same reason is shown once, then in
    // the status bar; a save that works again says so, and a later failure
    // gets its box again.
    void lastingSaveFailureIsShownOnce()
    {
        loadFile("http://a/|ann|\r\n\r\n");
        clickRow(0);
        const QString blocker = testRootFolder() + u"/not-a-folder"_s;
        writeBytes(blocker, "x");
        setDataFolderForTesting(blocker + u"/files"_s);
        QTest::keyClicks(txtPassword, u"secret"_s);
        QTRY_VERIFY(!m_pane->loginSavePending());
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(m_messages.at(0).startsWith(u"There was an error saving your logins."_s));
        QVERIFY2(m_statusPanel1.startsWith(u"Logins not saved: "_s), qPrintable(m_statusPanel1));

        setDataFolderForTesting(testRootFolder() + u"/files"_s);
        QTest::keyClicks(txtPassword, u"!"_s);
        QTRY_VERIFY(!m_pane->loginSavePending());
        QCOMPARE(m_statusPanel1, u"Logins saved"_s);
        QCOMPARE(fileForums(), QStringList{u"http://a/ / ann|secret!"_s});

        setDataFolderForTesting(blocker + u"/files"_s);
        QTest::keyClicks(txtPassword, u"?"_s);
        QTRY_VERIFY(!m_pane->loginSavePending());
        QCOMPARE(m_messages.size(), 2);
        QFile::remove(blocker);
    }

    void unreadableFileIsNeverOverwritten()
    {
        QVERIFY(QDir().mkpath(loginFilePath()));
        createPane();
        const ForumsPane::LoadReport report = m_pane->loadLogins();
        QVERIFY(!report.ok);
        QVERIFY(!report.failure.reason.isEmpty());
        m_page.location = u"http://b/"_s;
        cmdAdd2->click();
        QVERIFY(QFileInfo(loginFilePath()).isDir());
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(m_messages.at(0).startsWith(u"There was an error saving your logins.\r\n\r\nError Number 75\r\n"_s));
        QVERIFY(m_messages.at(0).contains(u"could not be read at start-up"_s));
        QVERIFY(QDir().rmdir(loginFilePath()));
    }
};

QUORVANT_TEST_WIDGETS_MAIN(TestForumsPane)
#include "test_forums_pane.moc"
