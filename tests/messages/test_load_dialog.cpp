#include <QApplication>
#include <QMap>

#include "ListItems.h"
#include "TestMain.h"
#include "FileFlags.h"
#include "UnwritableFolder.h"
#include "app/ProductIdentity.h"
#include "messages/Form3.h"
#include "messages/SavedMessages.h"
#include "messages/SavedMessagesCommands.h"
#include "kit/widgets/MessageBox.h"
#include "ui/skin/SkinnedLabel.h"

#include <QFile>
#include <QScopeGuard>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QToolButton>
#include <QSet>

#include <memory>

namespace {

// Returns void because QVERIFY and QCOMPARE leave the function with a plain return. A failure here
// is recorded, but only this helper is left; the calling test goes on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // The marker keeps a missing file apart from an empty one, which gives an empty array.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

// What the list shows for a message saved now: its title and the time.
bool isTitleWithTime(const QString &entry, const QString &title)
{
    static const QRegularExpression time(QStringLiteral("^  \\(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d\\)$"));
    return entry.startsWith(title) && time.match(entry.mid(title.size())).hasMatch();
}

} // namespace

// The main window's composer and status bar, as plain widgets.
class TestLoadDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void missingFileShowsNoDialog();
    void firstRunFileListsOneEmptyEntry();
    void zeroByteFileOpensEmpty();
    void savedMessageComesBack_data();
    void savedMessageComesBack();
    void deleteRemovesEveryCopyAndLeavesAnEmptyEntry();
    void deleteAnsweredNoKeepsEverything();
    void escClosesTheDialog();
    void recordWithoutSubjectKeepsComposerSubject();
    void onlyASelectedEntryIsLoadedOrDeleted_data();
    void onlyASelectedEntryIsLoadedOrDeleted();
    void loadWhileOpenOnlyRaises();
    void closeBoxDestroysTheDialog();
    void unwritableFileIsNotReportedAsSaved();
    void failedDeleteKeepsFileAndList();
    void skinnedWhenSkinningIsOn();
    void accessibleNames_data();
    void accessibleNames();

private:
    Form3 *openDialog();
    // "Save" with the composer's message, as the main window gives it.
    bool saveComposer();
    void click(int row);
    void doubleClick(int row);

    std::unique_ptr<QWidget> m_window;
    QPlainTextEdit *m_txtMessage = nullptr;
    QLineEdit *m_txtSubject = nullptr;
    QMap<StatusPanel, QString> m_status;
    QList<MessageBoxRequest> m_boxes;
    QStringList m_questions;
    bool m_answer = true;
    std::unique_ptr<SavedMessagesCommands> m_commands;
    QString m_path;
};

void TestLoadDialog::init()
{
    m_path = savedMessagesPath();
    QFile::remove(m_path);
    m_boxes.clear();
    m_status.clear();
    setMessageBoxHandler([this](const MessageBoxRequest &request) { m_boxes.append(request); });
    m_questions.clear();
    m_answer = true;
    setQuestionHandler([this](const MessageBoxRequest &request) {
        m_questions.append(request.text);
        return m_answer;
    });

    m_window = std::make_unique<QWidget>();
    m_txtMessage = new QPlainTextEdit(m_window.get());
    m_txtSubject = new QLineEdit(m_window.get());
    m_commands = std::make_unique<SavedMessagesCommands>(m_window.get());
    // Wired as the main window wires it.
    connect(m_commands.get(), &SavedMessagesCommands::messageChosen, this,
            [this](const DecodedMessageRecord &record) {
                m_txtMessage->setPlainText(QString(record.bodyCrLf).replace(QLatin1String("\r\n"), QLatin1String("\n")));
                if (record.hasSubject)
                    m_txtSubject->setText(record.subject);
            });
    connect(m_commands.get(), &SavedMessagesCommands::statusText, this,
            [this](StatusPanel panel, const QString &text) { m_status[panel] = text; });
}

void TestLoadDialog::cleanup()
{
    m_commands.reset();
    m_window.reset();
    setMessageBoxHandler({});
    setQuestionHandler({});
}

bool TestLoadDialog::saveComposer()
{
    return m_commands->cmdSaveClick(m_txtMessage->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n")),
                                    m_txtSubject->text());
}

// Gives null both when no dialog was created and when its window is not shown in time, so callers
// check the result with QVERIFY before using it. The click helpers need the window on screen, as
// they aim at item positions.
Form3 *TestLoadDialog::openDialog()
{
    m_commands->cmdLoadClick();
    Form3 *form = m_commands->form3();
    if (form && !QTest::qWaitForWindowExposed(form))
        return nullptr;
    return form;
}

// Needs an open dialog, since form3() is used unchecked. The rectangle of an item is in viewport
// coordinates, so the event goes to the viewport and not to the list itself.
void TestLoadDialog::click(int row)
{
    QListWidget *list = m_commands->form3()->List1;
    const QRect rect = list->visualItemRect(list->item(row));
    QVERIFY(rect.isValid());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

// The first press and release are an ordinary click, so the effects of a single click come before
// those of the double-click.
void TestLoadDialog::doubleClick(int row)
{
    QListWidget *list = m_commands->form3()->List1;
    const QRect rect = list->visualItemRect(list->item(row));
    QVERIFY(rect.isValid());
    // What the window system delivers for a double-click.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, rect.center());
}

void TestLoadDialog::missingFileShowsNoDialog()
{
    m_commands->cmdLoadClick();
    QCOMPARE(m_commands->form3(), nullptr);
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes.at(0).text, QStringLiteral("you must first save a message before you can load one"));
    QCOMPARE(m_boxes.at(0).title, QStringLiteral("Quorvant"));
}

void TestLoadDialog::firstRunFileListsOneEmptyEntry()
{
    // One line end is one empty line, hence one empty entry; a file of zero bytes, tested next,
    // has no line and gives no entry.
    writeBytes(m_path, "\r\n");
    Form3 *form = openDialog();
    QVERIFY(form);
    QVERIFY(form->isVisible());
    QCOMPARE(itemsOf(form->List1), QStringList({QString()}));
    QVERIFY(m_boxes.isEmpty());
}

void TestLoadDialog::zeroByteFileOpensEmpty()
{
    writeBytes(m_path, QByteArray());
    Form3 *form = openDialog();
    QVERIFY(form);
    QCOMPARE(form->List1->count(), 0);
    QVERIFY(m_boxes.isEmpty());
}

void TestLoadDialog::savedMessageComesBack_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("title");

    QTest::newRow("three lines") << QStringLiteral("Line one\nLine two\nLine three") << QStringLiteral("Hi")
                                 << QStringLiteral("Hi");
    QTest::newRow("pipes and a typed [br]") << QStringLiteral("A | B\ntype [br] or [BR] for a break, 100%7C")
                                            << QStringLiteral("Pipe | test") << QStringLiteral("Pipe | test");
    QTest::newRow("no subject") << QStringLiteral("\n  first line\nsecond") << QString()
                                << QStringLiteral("first line");
}

void TestLoadDialog::savedMessageComesBack()
{
    QFETCH(QString, body);
    QFETCH(QString, subject);
    QFETCH(QString, title);
    writeBytes(m_path, "\r\n");
    m_txtMessage->setPlainText(body);
    m_txtSubject->setText(subject);
    QVERIFY(saveComposer());
    QCOMPARE(m_status.value(StatusPanel::Status), QStringLiteral("MESSAGE SAVED"));
    // One line, the time saved at its end.
    const QByteArray file = fileBytes(m_path);
    QVERIFY2(file.startsWith("\x01") && file.endsWith("Z\r\n") && file.count("\r\n") == 1, file.constData());

    m_txtMessage->clear();
    m_txtSubject->setText(QStringLiteral("composer subject"));
    Form3 *form = openDialog();
    QVERIFY(form);
    QCOMPARE(form->List1->count(), 1);
    QVERIFY2(isTitleWithTime(form->List1->item(0)->text(), title), qPrintable(form->List1->item(0)->text()));

    click(0);
    QCOMPARE(form->Text1->toPlainText(), body);
    QCOMPARE(form->txtSubject->text(), subject);
    QVERIFY(m_txtMessage->toPlainText().isEmpty());

    doubleClick(0);
    QCOMPARE(m_txtMessage->toPlainText(), body);
    QCOMPARE(m_txtSubject->text(), subject);
    QVERIFY(form->isVisible());
    QVERIFY(m_boxes.isEmpty());
}

void TestLoadDialog::deleteRemovesEveryCopyAndLeavesAnEmptyEntry()
{
    writeBytes(m_path, "twice|A\r\nother|B\r\ntwice|A\r\n");
    Form3 *form = openDialog();
    QVERIFY(form);
    QCOMPARE(form->List1->count(), 3);

    click(2);
    QTest::mouseClick(form->Command1, Qt::LeftButton);
    QCOMPARE(m_questions, QStringList{QStringLiteral("Delete the saved message \"A\"? An identical copy goes with it.")});
    QCOMPARE(fileBytes(m_path), QByteArray("other|B\r\n\r\n"));
    QCOMPARE(itemsOf(form->List1), QStringList({QStringLiteral("B"), QString()}));
    // Nothing is selected now, and the boxes no longer show the deleted
    // message.
    QVERIFY(form->List1->selectedItems().isEmpty());
    QCOMPARE(form->Text1->toPlainText(), QString());
    QCOMPARE(form->txtSubject->text(), QString());

    // The empty entry: a click shows nothing, a double-click refuses.
    m_txtMessage->setPlainText(QStringLiteral("composer"));
    m_txtSubject->setText(QStringLiteral("kept"));
    click(0);
    QCOMPARE(form->Text1->toPlainText(), QStringLiteral("other"));
    click(1);
    QCOMPARE(form->List1->currentRow(), 1);
    QCOMPARE(form->Text1->toPlainText(), QString());
    QCOMPARE(form->txtSubject->text(), QString());
    doubleClick(1);
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes.at(0).text, QStringLiteral("cannot insert a blank message"));
    QCOMPARE(m_txtMessage->toPlainText(), QStringLiteral("composer"));
    QCOMPARE(m_txtSubject->text(), QStringLiteral("kept"));
}

void TestLoadDialog::deleteAnsweredNoKeepsEverything()
{
    const QByteArray before("one|1\r\ntwo|2\r\n");
    writeBytes(m_path, before);
    Form3 *form = openDialog();
    QVERIFY(form);
    click(1);
    m_answer = false;
    QTest::mouseClick(form->Command1, Qt::LeftButton);
    QCOMPARE(m_questions, QStringList{QStringLiteral("Delete the saved message \"2\"?")});
    QCOMPARE(fileBytes(m_path), before);
    QCOMPARE(itemsOf(form->List1), QStringList({QStringLiteral("1"), QStringLiteral("2")}));
    QCOMPARE(form->List1->currentRow(), 1);
    QCOMPARE(form->Text1->toPlainText(), QStringLiteral("two"));
}

void TestLoadDialog::escClosesTheDialog()
{
    writeBytes(m_path, "one|1\r\n");
    QPointer<Form3> form = openDialog();
    QVERIFY(form);
    QVERIFY(QTest::qWaitForWindowActive(form));
    QTRY_VERIFY(form->List1->hasFocus());
    QTest::keyClick(form->List1, Qt::Key_Escape);
    QTRY_VERIFY(form.isNull());
    QCOMPARE(m_commands->form3(), nullptr);
}

void TestLoadDialog::recordWithoutSubjectKeepsComposerSubject()
{
    // Written by hand: no "|", and a "[BR]" in capitals; then one with an
    // empty body.
    writeBytes(m_path, "by hand[BR]second\r\n|subject only\r\n");
    Form3 *form = openDialog();
    QVERIFY(form);
    form->txtSubject->setText(QStringLiteral("shown before"));
    m_txtSubject->setText(QStringLiteral("composer subject"));

    click(0);
    QCOMPARE(form->Text1->toPlainText(), QStringLiteral("by hand\nsecond"));
    // The dialog shows this entry's subject (none), not an older one.
    QCOMPARE(form->txtSubject->text(), QString());
    doubleClick(0);
    QCOMPARE(m_txtMessage->toPlainText(), QStringLiteral("by hand\nsecond"));
    QCOMPARE(m_txtSubject->text(), QStringLiteral("composer subject"));

    doubleClick(1);
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes.at(0).text, QStringLiteral("cannot insert a blank message"));
    QCOMPARE(m_txtSubject->text(), QStringLiteral("composer subject"));
}

void TestLoadDialog::onlyASelectedEntryIsLoadedOrDeleted_data()
{
    QTest::addColumn<QString>("selection");
    // A value of -1 stands for no selection; otherwise this is also the index of the message
    // expected in the composer.
    QTest::addColumn<int>("selectedRow");

    // The list gets the focus as the dialog opens, which makes the first
    // entry current without selecting it.
    QTest::newRow("nothing selected") << QString() << -1;
    QTest::newRow("space selects the current entry") << QStringLiteral("space") << 0;
    QTest::newRow("arrow key") << QStringLiteral("down") << 1;
    QTest::newRow("mouse click") << QStringLiteral("click") << 2;
}

void TestLoadDialog::onlyASelectedEntryIsLoadedOrDeleted()
{
    QFETCH(QString, selection);
    QFETCH(int, selectedRow);
    const QByteArray before("first|1\r\nsecond|2\r\nthird|3\r\n");
    const QStringList bodies{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")};
    writeBytes(m_path, before);
    m_txtMessage->setPlainText(QStringLiteral("unsaved composer text"));
    m_txtSubject->setText(QStringLiteral("unsaved subject"));

    Form3 *form = openDialog();
    QVERIFY(form);
    // Keyboard focus comes only with an active window, and both arrive through the event loop,
    // hence the two waits.
    QVERIFY(QTest::qWaitForWindowActive(form));
    QTRY_VERIFY(form->List1->hasFocus());
    // The current row and the selection differ here: row 0 is current, yet nothing is selected, so
    // neither Return nor the delete button may act on it.
    QCOMPARE(form->List1->currentRow(), 0);
    QVERIFY(form->List1->selectedItems().isEmpty());

    if (selection == QLatin1String("space"))
        QTest::keyClick(form->List1, Qt::Key_Space);
    else if (selection == QLatin1String("down"))
        QTest::keyClick(form->List1, Qt::Key_Down);
    else if (selection == QLatin1String("click"))
        click(selectedRow);

    // Return loads the selected entry and the button then deletes it. With "down", the current row
    // moves from 0 to 1, the composer gets "second" with the subject "2", and the file keeps the
    // first and third record plus an empty line.
    QTest::keyClick(form->List1, Qt::Key_Return);
    QTest::mouseClick(form->Command1, Qt::LeftButton);
    QVERIFY(m_boxes.isEmpty());
    if (selectedRow < 0) {
        QCOMPARE(m_txtMessage->toPlainText(), QStringLiteral("unsaved composer text"));
        QCOMPARE(m_txtSubject->text(), QStringLiteral("unsaved subject"));
        QCOMPARE(fileBytes(m_path), before);
        QCOMPARE(form->List1->count(), 3);
        return;
    }
    QCOMPARE(m_txtMessage->toPlainText(), bodies.at(selectedRow));
    QCOMPARE(m_txtSubject->text(), QString::number(selectedRow + 1));
    QStringList kept = itemsOf(form->List1);
    QVERIFY(!fileBytes(m_path).contains(bodies.at(selectedRow).toLatin1()));
    QCOMPARE(kept.size(), 3); // two messages and the empty entry after a delete
}

void TestLoadDialog::loadWhileOpenOnlyRaises()
{
    writeBytes(m_path, "first|1\r\n");
    Form3 *form = openDialog();
    QVERIFY(form);
    m_txtMessage->setPlainText(QStringLiteral("second"));
    QVERIFY(saveComposer());

    m_commands->cmdLoadClick();
    QCOMPARE(m_commands->form3(), form);
    QCOMPARE(itemsOf(form->List1), QStringList({QStringLiteral("1")}));
}

void TestLoadDialog::closeBoxDestroysTheDialog()
{
    writeBytes(m_path, "first|1\r\n");
    QPointer<Form3> form = openDialog();
    QVERIFY(form);
    m_txtMessage->setPlainText(QStringLiteral("second"));
    QVERIFY(saveComposer());

    QVERIFY(form->close());
    QTRY_VERIFY(form.isNull());
    QCOMPARE(m_commands->form3(), nullptr);

    // Opened again, it reads the file afresh.
    Form3 *again = openDialog();
    QVERIFY(again);
    const QStringList entries = itemsOf(again->List1);
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries.at(0), QStringLiteral("1"));
    QVERIFY2(isTitleWithTime(entries.at(1), QStringLiteral("second")), qPrintable(entries.at(1)));
}

void TestLoadDialog::unwritableFileIsNotReportedAsSaved()
{
    const QByteArray before("kept|1\r\n");
    writeBytes(m_path, before);
    m_status[StatusPanel::Status] = QStringLiteral("Complete");
    m_txtMessage->setPlainText(QStringLiteral("new message"));
    {
        UnwritableFolder folder(QFileInfo(m_path).absolutePath());
        if (!folder.isUnwritable())
            QSKIP("the data folder cannot be made unwritable here");
        // A save adds to the file in place: the file refuses writes too.
        const FileFlagGuard frozen(m_path, FS_IMMUTABLE_FL);
        const QFile::Permissions permissions = QFile::permissions(m_path);
        QFile::setPermissions(m_path, QFile::ReadOwner);
        const auto restore = qScopeGuard([this, permissions] { QFile::setPermissions(m_path, permissions); });
        QVERIFY(!saveComposer());
    }
    QCOMPARE(m_status.value(StatusPanel::Status), QStringLiteral("Complete"));
    QCOMPARE(m_boxes.size(), 1);
    QVERIFY2(m_boxes.at(0).text.startsWith(QStringLiteral("The message was not saved")),
             qPrintable(m_boxes.at(0).text));
    QCOMPARE(fileBytes(m_path), before);
}

void TestLoadDialog::failedDeleteKeepsFileAndList()
{
    const QByteArray before("one|1\r\ntwo|2\r\n");
    writeBytes(m_path, before);
    Form3 *form = openDialog();
    QVERIFY(form);
    click(0);
    {
        UnwritableFolder folder(QFileInfo(m_path).absolutePath());
        if (!folder.isUnwritable())
            QSKIP("the data folder cannot be made unwritable here");
        // A save adds to the file in place: the file refuses writes too.
        const FileFlagGuard frozen(m_path, FS_IMMUTABLE_FL);
        const QFile::Permissions permissions = QFile::permissions(m_path);
        QFile::setPermissions(m_path, QFile::ReadOwner);
        const auto restore = qScopeGuard([this, permissions] { QFile::setPermissions(m_path, permissions); });
        QTest::mouseClick(form->Command1, Qt::LeftButton);
    }
    QCOMPARE(m_boxes.size(), 1);
    QVERIFY2(m_boxes.at(0).text.startsWith(QStringLiteral("The message was not deleted")),
             qPrintable(m_boxes.at(0).text));
    QCOMPARE(fileBytes(m_path), before);
    QCOMPARE(itemsOf(form->List1), QStringList({QStringLiteral("1"), QStringLiteral("2")}));
}

void TestLoadDialog::skinnedWhenSkinningIsOn()
{
    writeBytes(m_path, "\r\n");
    processState().skinEnabled = true;
    Form3 *form = openDialog();
    // Switched back before the check, because a failing QVERIFY returns at once and would leave
    // skinning on for the tests after it.
    processState().skinEnabled = false;
    QVERIFY(form);
    // Every caption label has its skinned twin.
    QSet<QLabel *> covered;
    for (SkinnedLabel *twin : form->findChildren<SkinnedLabel *>())
        covered.insert(twin->coveredLabel());
    // Comparing sets finds both a label without a twin and a twin for an unexpected label; the
    // order of the children does not matter.
    QCOMPARE(covered, (QSet<QLabel *>{form->Label2, form->Label1[0], form->Label1[2], form->Label3}));
}

void TestLoadDialog::accessibleNames_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("accessibleName");

    QTest::newRow("title") << QStringLiteral("Label2") << QStringLiteral("Saved Messages");
    QTest::newRow("first hint") << QStringLiteral("Label1_0")
                                << QStringLiteral("double-click the message you wish to load:");
    QTest::newRow("second hint") << QStringLiteral("Label1_2")
                                 << QStringLiteral("click once to view the entire message");
    QTest::newRow("list") << QStringLiteral("List1") << QStringLiteral("Saved messages");
    QTest::newRow("subject label") << QStringLiteral("Label3") << QStringLiteral("Subject:");
    QTest::newRow("subject") << QStringLiteral("txtSubject") << QStringLiteral("Subject");
    QTest::newRow("message") << QStringLiteral("Text1") << QStringLiteral("Message");
    QTest::newRow("delete") << QStringLiteral("Command1") << QStringLiteral("delete message");
}

void TestLoadDialog::accessibleNames()
{
    QFETCH(QString, objectName);
    QFETCH(QString, accessibleName);
    writeBytes(m_path, "\r\n");
    Form3 *form = openDialog();
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QStringLiteral("load a saved message"));
    // The search goes by object name, so a renamed widget gives null and fails at the next check,
    // not as a wrong accessible name.
    auto *widget = form->findChild<QWidget *>(objectName);
    QVERIFY(widget);
    QCOMPARE(widget->accessibleName(), accessibleName);
}

QUORVANT_TEST_WIDGETS_MAIN(TestLoadDialog)
#include "test_load_dialog.moc"
