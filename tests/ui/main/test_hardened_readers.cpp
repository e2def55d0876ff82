/*
 * Plants damaged bytes in the data folder and the settings file, starts the real main window over
 * them, and reads back its lists, boxes and selectors. The helpers in the anonymous namespace
 * build the damaged bytes and the bytes expected after a close. The slots then start the program,
 * drive it by clicks, close it and compare what is on disk. Two of them also start it a second
 * time to read what the first run stored. Message boxes go to a handler that collects them in
 * m_boxes, so a test can demand an exact box or none, and init() must reset settings, folder and
 * template table first because all three outlive a single case.
 */
#include <QApplication>

#include "NamedChild.h"
#include "StartProgram.h"
#include "TestFiles.h"
#include "ForumLogins.h"
#include "ListItems.h"
#include "TestMain.h"

#include "app/DataFolder.h"
#include "app/SettingsStore.h"
#include "formatting/TemplateTable.h"
#include "messages/Form3.h"
#include "kit/widgets/MessageBox.h"
#include "ui/main/Form1.h"
#include "ui/main/StatusBar1.h"
#include "webforms/ForumsPane.h"
#include "ui/windows/Form8.h"
#include "ui/windows/HelpFile.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QSettings>
#include <QToolButton>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

// The real main window started over damaged data files and settings: every
// file loads without a crash and without losing the records that can be read,
// and what the program writes afterwards loads again.

using namespace Qt::StringLiterals;

namespace {

// The records every data file of a case holds, in order; the damage goes
// between the first and the second.
const QList<QByteArray> postRecords = {"http://a.example/thread?id=1", "http://b.example/t/2",
                                       "http://c.example/\xc3\xa9t\xc3\xa9/3"};
// Runs parallel to postRecords: the size at index i must show up on the row where post i is found,
// so both lists need the same number of entries in the same order.
const QList<QByteArray> sizeRecords = {"1200", "3400", "560"};
// Each record is split at its first bar: the address goes to the forum list and the rest, such as
// "me|secret-pw", is the login. The expected addresses and logins are spelled out again in
// damagedDataFilesLoad(), which also searches for "secret-pw" in the written file, so a change
// here has to be made there too.
const QList<QByteArray> forumRecords = {"http://forum.example/post|me|secret-pw", "http://other.example/|you|pw2",
                                        "http://third.example/|\xc3\xa9l\xc3\xa8ve|p\xc3\xa4ss"};
// Kept in stored form, body before the bar and subject after it, with "[br]" left as it is,
// because savedMessageList() returns stored lines and not display text.
const QList<QByteArray> messageRecords = {"hello[br]world|Subject one", "second body|Subject two",
                                          "third, with \xe2\x82\xac|Subject three"};

// Builds a file from its records with the junk as a line of its own after the first one. With
// records 1200, 3400 and 560, line end "\n", junk "x" and no final break, the result is
// "1200\nx\n3400\n560".
QByteArray damagedFile(const QList<QByteArray> &records, const QByteArray &lineEnd, const QByteArray &junk,
                       bool finalBreak, const QByteArray &prefix)
{
    QByteArray bytes = prefix;
    for (qsizetype i = 0; i < records.size(); ++i) {
        // The separator goes in front of each record but the first, so the next record's turn also
        // supplies the line end that closes the junk line.
        if (i > 0)
            bytes += lineEnd;
        bytes += records.at(i);
        // Without the check for empty junk, a case with no damage would still get an extra line
        // end after its first record.
        if (i == 0 && !junk.isEmpty())
            bytes += lineEnd + junk;
    }
    if (finalBreak)
        bytes += lineEnd;
    return bytes;
}

QStringList decoded(const QList<QByteArray> &records)
{
    QStringList texts;
    for (const QByteArray &record : records)
        texts << QString::fromUtf8(record);
    return texts;
}

// Replaces the whole file; the bytes are flushed when the local QFile is destroyed, so a program
// started after this call reads them complete. A failed check returns from this helper alone, and
// the calling test carries on.
void writeDataFile(const QString &name, const QByteArray &contents)
{
    QFile file(dataFolderPath() + QLatin1Char('/') + name);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(file.errorString()));
    QCOMPARE(file.write(contents), contents.size());
}

// Named pipes and dangling links are not listed without QDir::System, so they survive this;
// oddDataFilesAreRefusedAtStart() therefore unlinks its own entry at the end. Subfolders stay as
// well.
void emptyDataFolder()
{
    QDir folder(dataFolderPath());
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden))
        folder.remove(name);
}

// A file that cannot be opened gives a marker text instead of empty bytes, so a comparison can
// tell it from a file that exists and is empty.
QByteArray fileContents(const QString &name)
{
    QFile file(dataFilePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Gives the bytes expected after the lists are written back: two line ends after each record, the
// last one included. Records "a" and "b" with "\n" become "a\n\nb\n\n". An empty list gives no
// bytes at all, not even the prefix.
QByteArray recordListBytes(const QStringList &records, const QByteArray &lineEnd = "\r\n",
                           const QByteArray &prefix = {})
{
    QByteArray bytes = records.isEmpty() ? QByteArray() : prefix;
    for (const QString &record : records)
        bytes += record.toUtf8() + lineEnd + lineEnd;
    return bytes;
}

// The rows at which the wanted entries appear, in order; fails when one is
// missing or out of order.
QList<int> rowsInOrder(const QStringList &items, const QStringList &wanted)
{
    // Other entries may stand between the wanted ones: in the items x, a, junk, b the wanted a, b
    // give rows 1 and 3. Callers compare the number of rows with the number of wanted entries.
    QList<int> rows;
    int from = 0;
    for (const QString &entry : wanted) {
        const int row = int(items.indexOf(entry, from));
        // Rows found so far are dropped, so a partial match has size 0 and cannot pass for a
        // complete one.
        if (row < 0)
            return {};
        rows << row;
        // Searching on from the next row keeps the order strict and lets a text that is wanted
        // twice match two different rows.
        from = row + 1;
    }
    return rows;
}

// Takes its argument by value, so the caller's entry keeps its replacement characters.
QString withoutReplacementCharacters(QString text)
{
    text.remove(QChar::ReplacementCharacter);
    return text;
}

// The whole entry has to equal the text, so a line that was cut short or joined to its neighbour
// does not count. Only the entry is stripped; the text must come without replacement characters.
bool someEntryReads(const QStringList &items, const QString &text)
{
    for (const QString &item : items) {
        if (withoutReplacementCharacters(item) == text)
            return true;
    }
    return false;
}

// Replaces the settings file with these bytes and makes the store read them,
// as a start of the program would.
void replaceSettingsFile(const QByteArray &bytes)
{
    {
        // QSettings objects on one file share their state within a process, so clearing through
        // one drops the old keys from memory too. The temporary dies at the end of the statement
        // and writes its change out then, before the raw bytes go in; written later, it would
        // overwrite them.
        QSettings(settingsFilePath(), QSettings::IniFormat).clear();
    }
    // QFile does not create folders, so the path has to exist before the file is opened for
    // writing.
    QDir().mkpath(QFileInfo(settingsFilePath()).absolutePath());
    QFile file(settingsFilePath());
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(file.errorString()));
    QCOMPARE(file.write(bytes), bytes.size());
    // Closing flushes the buffered bytes; the read that follows could otherwise meet an incomplete
    // file.
    file.close();
    // The store re-reads a file that changed on its next synchronisation.
    readSetting(QStringLiteral("data"), QStringLiteral("lastSubject"), QString());
    // The scratch section is separate from the data and Settings sections the cases are about, so
    // this write sets none of the keys under test.
    writeSetting(QStringLiteral("scratch"), QStringLiteral("x"), QString());
}

// What the selector should list for the templates the store holds.
QStringList namesInTheStore()
{
    // Works out the expected selector entries from what the store itself returns, for cases whose
    // bytes have no obvious reading. A slot without a stored name falls back on its default, while
    // one whose name is stored as empty drops out of the list.
    TemplateTable defaults = defaultTemplateTable();
    // The first custom slot is Markdown while the store holds none of its keys.
    bool customSlotStored = false;
    // One stored field of any kind is enough to count the slot as in use, even when its name is
    // not among the stored ones.
    for (int field = 0; field < templateFieldCount; ++field)
        customSlotStored = customSlotStored || hasSetting(QStringLiteral("data"), templateSettingsKey(markdownSlot, field));
    if (!customSlotStored)
        defaults[markdownSlot].Name = QStringLiteral("markdown");
    // "text" belongs to no slot and leads the list, so slot 0 appears at index 1 as long as its
    // name is not empty.
    QStringList names = {QStringLiteral("text")};
    for (int slot = 0; slot < templateSlotCount; ++slot) {
        const QString name = readSetting(QStringLiteral("data"), templateSettingsKey(slot, 0), defaults[slot].Name);
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

// Bytes that look like nothing in particular, the same on every run.
QByteArray garbage(qsizetype size, quint32 seed)
{
    // The bytes can start uninitialised because the loop below overwrites each of them.
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes) {
        // Unsigned arithmetic wraps at 32 bits, so the sequence depends on the seed alone. Seed 3
        // gives 3 * 1664525 + 1013904223 = 1018897798, whose top byte is 60, the first byte of
        // garbage(n, 3).
        seed = seed * 1664525u + 1013904223u;
        // The top byte is used because the low bits of such a generator repeat quickly: with an
        // odd factor and an odd addend the lowest bit simply alternates.
        byte = char(seed >> 24);
    }
    return bytes;
}

} // namespace

// The slots share the box list and the counter below, and init() clears both before each data row.
// A test that expects a box clears m_boxes after checking it, so that the next check sees only
// what came later.
class TestHardenedReaders : public QObject
{
    Q_OBJECT

    QList<MessageBoxRequest> m_boxes;
    // Handed to startProgram() by address; the tests that check it expect 1 once the first window
    // has been closed.
    int m_processEnds = 0;

    // The saved-message list as the load dialog holds it: the stored lines.
    static QStringList savedMessageList(Form1 *window)
    {
        // Drives the real Load command and needs a readable messages.txt. When the file is refused
        // a box comes up instead of the dialog, which is why filesNotInUtf8AreKept() clicks the
        // button itself.
        child<QToolButton>(*window, "cmdLoad")->click();
        // The command runs once the click has returned.
        (void)QTest::qWaitFor([window] { return window->findChild<Form3 *>() != nullptr; });
        auto *dialog = window->findChild<Form3 *>();
        // Returning a marker entry makes the caller's comparison fail with a telling text instead
        // of dereferencing a null dialog.
        if (!dialog)
            return {QStringLiteral("<no dialog>")};
        QStringList entries;
        // storedLine() is used rather than the row's visible text, so the entries can be compared
        // with messageRecords and passed to decodeMessageRecord().
        for (int row = 0; row < dialog->List1->count(); ++row)
            entries << Form3::storedLine(dialog->List1->item(row));
        dialog->close();
        return entries;
    }

    // Gives the texts in the order the boxes came; it serves both for exact comparison and as the
    // failure message where no box is expected.
    QStringList boxTexts() const
    {
        QStringList texts;
        for (const MessageBoxRequest &box : m_boxes)
            texts << box.text;
        return texts;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Installed once for the whole run, the handler turns each box into an entry of m_boxes,
        // so a test does not have to wait for someone to answer it.
        setMessageBoxHandler([this](const MessageBoxRequest &request) { m_boxes.append(request); });
        // Only a Help.rtf the test puts into the data folder counts.
        setHelpFallbackFoldersForTesting(QStringList{});
    }

    // Runs before each data row, not just once per slot. The template table lives in the process
    // and would otherwise carry the templates of one start into the next case.
    void init()
    {
        m_boxes.clear();
        m_processEnds = 0;
        replaceSettingsFile(QByteArray());
        emptyDataFolder();
        templateTable() = TemplateTable{};
    }

    void damagedDataFilesLoad_data()
    {
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::addColumn<QByteArray>("junk");
        QTest::addColumn<bool>("finalBreak");
        QTest::addColumn<QByteArray>("prefix");
        // The entry the junk line must show up as (replacement characters
        // left out); null when the junk breaks into several lines.
        QTest::addColumn<QString>("junkEntry");
        // The line end the lists are written back with: the file's own
        // when all its lines end the same way, CR LF otherwise.
        QTest::addColumn<QByteArray>("keptLineEnd");

        // Doubled because the list files keep an empty line after each record; the rows with a
        // single line end check that records are also told apart without it.
        const QByteArray crlf2("\r\n\r\n");
        // The length is given because the text starts with a zero byte, where a plain C string
        // would end. All 9 bytes are below 0x80, which makes the line valid UTF-8.
        const QByteArray binary("\x00\x01\x02junk\x1f\x7f", 9);
        // 20 characters of address and 4194304 letters make one line of 4194324 bytes, which must
        // come through uncut.
        const QByteArray longLine = "http://long.example/" + QByteArray(4 * 1024 * 1024, 'a');

        QTest::newRow("as written") << crlf2 << QByteArray() << true << QByteArray() << QString() << QByteArray("\r\n");
        QTest::newRow("LF only") << QByteArray("\n\n") << QByteArray() << true << QByteArray() << QString() << QByteArray("\n");
        QTest::newRow("CR only") << QByteArray("\r\r") << QByteArray() << true << QByteArray() << QString() << QByteArray("\r");
        QTest::newRow("no blank lines") << QByteArray("\r\n") << QByteArray() << true << QByteArray() << QString() << QByteArray("\r\n");
        // One separator holds LF, CR LF and CR in turn, so the file has no single line end of its
        // own and CR LF is expected on writing.
        QTest::newRow("mixed line ends") << QByteArray("\n\r\n\r") << QByteArray() << true << QByteArray()
                                         << QString() << QByteArray("\r\n");
        QTest::newRow("no final line break") << crlf2 << QByteArray() << false << QByteArray() << QString() << QByteArray("\r\n");
        QTest::newRow("CR only, no final line break")
            << QByteArray("\r") << QByteArray() << false << QByteArray() << QString() << QByteArray("\r");
        // The mark is passed as the prefix, so it is expected back at the start of the written
        // files and must not stick to the first record, which would then not be found in its list.
        QTest::newRow("byte-order mark") << crlf2 << QByteArray() << true << QByteArray("\xef\xbb\xbf")
                                         << QString() << QByteArray("\r\n");
        QTest::newRow("binary junk line, valid UTF-8") << crlf2 << binary << true << QByteArray()
                                                       << QString::fromLatin1("\x00\x01\x02junk\x1f\x7f", 9) << QByteArray("\r\n");
        // (Lines that are not UTF-8 leave the files as they are: see
        // filesNotInUtf8AreKept.)
        QTest::newRow("very long line") << crlf2 << longLine << true << QByteArray()
                                        << QString::fromLatin1(longLine) << QByteArray("\r\n");
        QTest::newRow("very long line, LF only, no final break")
            << QByteArray("\n") << longLine << false << QByteArray() << QString::fromLatin1(longLine) << QByteArray("\n");
    }

    void damagedDataFilesLoad()
    {
        QFETCH(QByteArray, lineEnd);
        QFETCH(QByteArray, junk);
        QFETCH(bool, finalBreak);
        QFETCH(QByteArray, prefix);
        QFETCH(QString, junkEntry);
        QFETCH(QByteArray, keptLineEnd);

        // All four files get the same junk in the same place. Posts and sizes are matched by row,
        // and a junk line in just one of them would leave the two lists with different lengths.
        writeDataFile(QStringLiteral("posts.txt"), damagedFile(postRecords, lineEnd, junk, finalBreak, prefix));
        writeDataFile(QStringLiteral("sizes.txt"), damagedFile(sizeRecords, lineEnd, junk, finalBreak, prefix));
        writeDataFile(QStringLiteral("posts2.txt"), damagedFile(forumRecords, lineEnd, junk, finalBreak, prefix));
        writeDataFile(QStringLiteral("messages.txt"),
                      damagedFile(messageRecords, lineEnd, junk, finalBreak, prefix));

        const QStringList posts = decoded(postRecords);
        const QStringList sizes = decoded(sizeRecords);
        const QStringList addresses = {QStringLiteral("http://forum.example/post"),
                                       QStringLiteral("http://other.example/"), QStringLiteral("http://third.example/")};
        const QStringList logins = {QStringLiteral("me|secret-pw"), QStringLiteral("you|pw2"),
                                    QString::fromUtf8("\xc3\xa9l\xc3\xa8ve|p\xc3\xa4ss")};
        const QStringList messages = decoded(messageRecords);

        QStringList firstPosts, firstSizes, firstForums, firstLogins, firstMessages;
        {
            // The block destroys the first window before the files are compared and before the
            // second start, so the two programs never run side by side.
            auto window = startProgram(&m_processEnds);
            firstPosts = itemsOf(child<QListWidget>(*window, "lstPosts"));
            firstSizes = itemsOf(child<QListWidget>(*window, "lstSizes"));
            firstForums = itemsOf(child<QListWidget>(*window, "lstPosts2"));
            firstLogins = loginsOf(child<ForumsPane>(*window, "Frame4"));
            firstMessages = savedMessageList(window.get());

            // Every readable record reached its list, each size beside its
            // post and each login beside its forum.
            const QList<int> postRows = rowsInOrder(firstPosts, posts);
            // rowsInOrder() gives an empty list when a record is lost or out of order, so
            // comparing sizes covers both.
            QCOMPARE(postRows.size(), posts.size());
            QCOMPARE(firstSizes.size(), firstPosts.size());
            // When the junk line takes row 1, the posts are found at rows 0, 2 and 3, and their
            // sizes must stand at those same rows.
            for (int i = 0; i < postRows.size(); ++i)
                QCOMPARE(firstSizes.at(postRows.at(i)), sizes.at(i));
            const QList<int> forumRows = rowsInOrder(firstForums, addresses);
            QCOMPARE(forumRows.size(), addresses.size());
            QCOMPARE(firstLogins.size(), firstForums.size());
            for (int i = 0; i < forumRows.size(); ++i)
                QCOMPARE(firstLogins.at(forumRows.at(i)), logins.at(i));
            QCOMPARE(rowsInOrder(firstMessages, messages).size(), messages.size());

            // What could be read of the damaged line is there too, whole.
            if (!junkEntry.isNull()) {
                QVERIFY2(someEntryReads(firstPosts, junkEntry), qPrintable(firstPosts.join(QLatin1Char('\n'))));
                QVERIFY2(someEntryReads(firstSizes, junkEntry), qPrintable(firstSizes.join(QLatin1Char('\n'))));
                QVERIFY2(someEntryReads(firstForums, junkEntry), qPrintable(firstForums.join(QLatin1Char('\n'))));
                QVERIFY2(someEntryReads(firstMessages, junkEntry), qPrintable(firstMessages.join(QLatin1Char('\n'))));
            }
            // Damage that is still valid UTF-8 has to load silently; the box is kept for files
            // that cannot be read.
            QVERIFY2(m_boxes.isEmpty(), qPrintable(boxTexts().join(QLatin1Char('\n'))));

            // A save rewrites messages.txt; the close writes the lists.
            window->setMessageBody(QStringLiteral("saved after the damage"));
            child<QLineEdit>(*window, "txtSubject")->setText(QStringLiteral("later"));
            child<QToolButton>(*window, "cmdSave")->click();
            // The command runs after the click has returned, so the status text is awaited.
            // Closing earlier could overtake the save.
            QTRY_COMPARE(child<StatusBar1>(*window, "StatusBar1")->panelText(StatusPanel::Status), QStringLiteral("MESSAGE SAVED"));
            window->close();
            QCOMPARE(m_processEnds, 1);
        }
        // Checked again because the save and the close write files and could raise a box of their
        // own.
        QVERIFY2(m_boxes.isEmpty(), qPrintable(boxTexts().join(QLatin1Char('\n'))));
        // Written back in the list files' own layout (an empty line after
        // each record), with the file's byte-order mark and, where they
        // were all the same, its line ends; no password in clear.
        QCOMPARE(fileContents(QStringLiteral("posts.txt")), recordListBytes(firstPosts, keptLineEnd, prefix));
        QCOMPARE(fileContents(QStringLiteral("sizes.txt")), recordListBytes(firstSizes, keptLineEnd, prefix));
        QVERIFY(!fileContents(QStringLiteral("posts2.txt")).contains("secret-pw"));

        // What the program wrote loads again, with nothing lost.
        auto window = startProgram(&m_processEnds);
        QCOMPARE(itemsOf(child<QListWidget>(*window, "lstPosts")), firstPosts);
        QCOMPARE(itemsOf(child<QListWidget>(*window, "lstSizes")), firstSizes);
        QCOMPARE(itemsOf(child<QListWidget>(*window, "lstPosts2")), firstForums);
        QCOMPARE(loginsOf(child<ForumsPane>(*window, "Frame4")), firstLogins);
        // Entries that are empty or a single space are not expected back after the save, so they
        // are left out before the comparison.
        QStringList expectedMessages;
        for (const QString &entry : std::as_const(firstMessages)) {
            if (!entry.isEmpty() && entry != QLatin1String(" "))
                expectedMessages << entry;
        }
        QStringList messagesRead = savedMessageList(window.get());
        // takeLast() below needs a list with at least one entry.
        QVERIFY(!messagesRead.isEmpty());
        // The new message is expected last; taking it off leaves the older ones to be compared as
        // a whole.
        const DecodedMessageRecord saved = decodeMessageRecord(messagesRead.takeLast());
        QCOMPARE(saved.bodyCrLf, QStringLiteral("saved after the damage"));
        QCOMPARE(saved.subject, QStringLiteral("later"));
        QCOMPARE(messagesRead, expectedMessages);
        QVERIFY2(m_boxes.isEmpty(), qPrintable(boxTexts().join(QLatin1Char('\n'))));
    }

    // A data file that is not UTF-8 (an old list in Windows-1252, binary
    // junk) is never read with replacement characters and written back: it
    // is reported once at start-up and left byte for byte as it is, and no
    // Save writes over it.
    void filesNotInUtf8AreKept_data()
    {
        QTest::addColumn<QByteArray>("junk");
        QByteArray everyByte;
        // The counter is an int because a byte-sized one would wrap around before reaching 256 and
        // the loop would not end.
        for (int byte = 0; byte < 256; ++byte)
            everyByte += char(byte);
        // The literal is split after \xdf because the letter e is a hex digit and would otherwise
        // be read as part of the escape.
        QTest::newRow("Windows-1252 line") << QByteArray("http://gr\xfc\xdf" "e.example/|\xe9l\xe8ve|p\xe4ss");
        QTest::newRow("binary junk line") << QByteArray("\x00\x01\x02junk\x1f\x7f\x80\xff", 11);
        // Three kinds of error in one line: bytes that never occur in UTF-8, a lead byte followed
        // by "(" instead of a continuation, and a three-byte sequence that stops after two.
        QTest::newRow("invalid UTF-8") << QByteArray("bad \xff\xfe\xc3( \xe2\x82 end");
        // The three bytes follow the UTF-8 pattern but give U+D800, half of a surrogate pair,
        // which UTF-8 does not allow. A decoder that checks only the pattern would accept them.
        QTest::newRow("an encoded surrogate") << QByteArray("half \xed\xa0\x80 a pair");
        // The two bytes would give 0x2F, a slash, which UTF-8 allows only as a single byte.
        QTest::newRow("an overlong encoding") << QByteArray("slash \xc0\xaf");
        QTest::newRow("every byte value") << everyByte;
        QTest::newRow("64 KiB of binary junk") << garbage(64 * 1024, 3);
    }

    void filesNotInUtf8AreKept()
    {
        QFETCH(QByteArray, junk);
        const QByteArray crlf2("\r\n\r\n");
        // The junk sits between good records, so the test shows that a file is refused as a whole
        // and not line by line. The list also keeps the bytes for the final comparison.
        const QList<std::pair<QString, QByteArray>> files = {
            {QStringLiteral("posts.txt"), damagedFile(postRecords, crlf2, junk, true, {})},
            {QStringLiteral("sizes.txt"), damagedFile(sizeRecords, crlf2, junk, true, {})},
            {QStringLiteral("posts2.txt"), damagedFile(forumRecords, crlf2, junk, true, {})},
            {QStringLiteral("messages.txt"), damagedFile(messageRecords, crlf2, junk, true, {})},
        };
        for (const auto &[name, bytes] : files)
            writeDataFile(name, bytes);
        const QString reason = QStringLiteral(
            "it is not UTF-8 text (another program or an older version may have written it in an encoding such as "
            "Windows-1252), and Quorvant does not change what it cannot read exactly");
        {
            auto window = startProgram(&m_processEnds);
            // Comparing with a list of one text demands a single box for all the files.
            // messages.txt is not in it; its refusal is reported when the user saves or loads.
            QCOMPARE(boxTexts(), QStringList{u"These data files could not be read and will be left as they are:\r\n"
                                             u"posts.txt: "_s + reason + u"\r\nposts2.txt: "_s + reason
                                             + u"\r\nsizes.txt: "_s + reason});
            m_boxes.clear();
            // The good records around the junk must not be listed either: a partly filled list
            // could be written back over the file.
            QCOMPARE(child<QListWidget>(*window, "lstPosts")->count(), 0);
            QCOMPARE(child<QListWidget>(*window, "lstPosts2")->count(), 0);
            window->setMessageBody(QStringLiteral("saved after the damage"));
            child<QToolButton>(*window, "cmdSave")->click();
            QTRY_COMPARE(boxTexts(), QStringList{u"The message was not saved: "_s + reason});
            m_boxes.clear();
            // The click must lead to a box here and not to the load dialog.
            child<QToolButton>(*window, "cmdLoad")->click();
            QTRY_COMPARE(boxTexts(), QStringList{u"The saved messages could not be read: "_s + reason});
            m_boxes.clear();
            window->close();
            QCOMPARE(m_processEnds, 1);
        }
        QVERIFY2(m_boxes.isEmpty(), qPrintable(boxTexts().join(QLatin1Char('\n'))));
        // Compared only after the close, since that is when the lists would be written.
        for (const auto &[name, bytes] : files)
            QVERIFY2(fileContents(name) == bytes, qPrintable(name));
    }

    void junkSettingsStartNormally_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<int>("convertIndex");
        // The selector's entries; empty: "text" and the non-empty names the
        // store reads from the file.
        QTest::addColumn<QStringList>("formats");
        // The subject shown; null: the one the store reads from the file.
        QTest::addColumn<QString>("subject");
        QTest::addColumn<bool>("helpOpens");

        // What a store without templates lists (Markdown in the first custom slot).
        const QStringList builtIn = {QStringLiteral("text"), QStringLiteral("html"), QStringLiteral("ubb"),
                                     QStringLiteral("ezboard"), QStringLiteral("markdown")};
        // Empty (not null): the box shows only its hint.
        const QString defaultSubject = QStringLiteral("");

        QTest::newRow("lastConvert not a number")
            << QByteArray("[data]\nlastConvert=abc\n") << 0 << builtIn << defaultSubject << true;
        // 99999999999 is beyond the 32-bit limit of 2147483647, so this row and the next test a
        // number that does not fit an int; 70000 further down does fit and is merely past the five
        // entries.
        QTest::newRow("lastConvert too large")
            << QByteArray("[data]\nlastConvert=99999999999\n") << 0 << builtIn << defaultSubject << true;
        QTest::newRow("lastConvert too small")
            << QByteArray("[data]\nlastConvert=-99999999999\n") << 0 << builtIn << defaultSubject << true;
        QTest::newRow("lastConvert past the list")
            << QByteArray("[data]\nlastConvert=70000\n") << 0 << builtIn << defaultSubject << true;
        QTest::newRow("lastConvert binary")
            << QByteArray("[data]\nlastConvert=\x01\xff\x02\n") << 0 << builtIn << defaultSubject << true;
        // A value that is present but unreadable keeps the help window closed, while the rows
        // without the key expect it to open.
        QTest::newRow("showHelp junk")
            << QByteArray("[Settings]\nshowHelp=yes please\n") << 0 << builtIn << defaultSubject << false;
        QTest::newRow("showHelp binary")
            << QByteArray("[Settings]\nshowHelp=\x01\xfe\xff\n") << 0 << builtIn << defaultSubject << false;
        // The number does not fit a signed 64-bit integer either.
        QTest::newRow("showHelp huge number")
            << QByteArray("[Settings]\nshowHelp=100000000000000000001\n") << 0 << builtIn << defaultSubject
            << false;
        // @Variant and @ByteArray are prefixes QSettings uses for its own encoded values, and bare
        // commas make it read a list, so these lines reach its decoder and not just the text
        // handling. What it makes of them is not spelled out: the empty formats column sends the
        // test to namesInTheStore().
        QTest::newRow("template keys with binary junk")
            << QByteArray("[data]\nhtmlName=\x01\x02\xff\xfe nm\nhtmlLinkOpen01=\x80\x81\nubbName=\n"
                          "ezLinkClose01=\xc3\x28\xa0\xa1\ncust01Name=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x5junk)\n"
                          "cust02Name=@ByteArray(\xff\xfe)\ncust03Name=a,b,,c\nlastConvert=1\n")
            << 1 << QStringList() << defaultSubject << true;
        QTest::newRow("lastSubject and lastMessage binary")
            << QByteArray("[data]\nlastSubject=s\x01\xffx\nlastMessage=m\\0\x02\xfe\n") << 0 << builtIn
            << QString() << true;
        QTest::newRow("garbage file") << garbage(4096, 7) << 0 << builtIn << defaultSubject << true;
        // Malformed lines around good ones; the garbage comes last, since a
        // quote in it may run on to the end of the file.
        QTest::newRow("malformed lines, then garbage")
            << QByteArray("[data\n=\n[[]]\n[Settings]]]\n\\\n=x\n[data]\nlastConvert\n===\n\xff\xfe=\x01\n"
                          "[data]\nlastConvert=2\n" + garbage(2048, 11))
            << 2 << builtIn << defaultSubject << true;
    }

    void junkSettingsStartNormally()
    {
        QFETCH(QByteArray, settings);
        QFETCH(int, convertIndex);
        QFETCH(QStringList, formats);
        QFETCH(QString, subject);
        QFETCH(bool, helpOpens);

        // With a help file present, a closed help window can only be due to the showHelp setting
        // and not to a lack of anything to show.
        writeDataFile(QStringLiteral("Help.rtf"), "{\\rtf1\\ansi Help for the damaged start.\\par}");
        replaceSettingsFile(settings);

        {
            auto window = startProgram(&m_processEnds);
            QCOMPARE(window->windowTitle(), QStringLiteral("Quorvant by Velliant"));
            QStringList listed;
            for (int i = 0; i < child<QComboBox>(*window, "cmbConvert")->count(); ++i)
                listed << child<QComboBox>(*window, "cmbConvert")->itemText(i);
            QCOMPARE(listed, formats.isEmpty() ? namesInTheStore() : formats);
            QCOMPARE(child<QComboBox>(*window, "cmbConvert")->currentIndex(), convertIndex);
            // Null and empty differ here: a null subject asks for whatever the store reads, an
            // empty one demands an empty box.
            QCOMPARE(child<QLineEdit>(*window, "txtSubject")->text(),
                     subject.isNull() ? readSetting(QStringLiteral("data"), QStringLiteral("lastSubject"), QString())
                                      : subject);
            // A help window that was never created and one that is hidden both count as not open;
            // the null test must come first.
            QCOMPARE(window.program().helpWindow() != nullptr && window.program().helpWindow()->isVisible(), helpOpens);
            QVERIFY2(m_boxes.isEmpty(), qPrintable(boxTexts().join(QLatin1Char('\n'))));

            // Converting with whatever the templates hold works.
            window->setMessageBody(QStringLiteral("see http://x.example/a and me@x.example"));
            // The last entry is a custom template in these cases, where the junk may have ended
            // up.
            child<QComboBox>(*window, "cmbConvert")->setCurrentIndex(child<QComboBox>(*window, "cmbConvert")->count() - 1);
            window->previewMessage();
            QCOMPARE(m_boxes.size(), 1);
            // Only part of the address is looked for, because damaged templates may put anything
            // around it.
            QVERIFY(m_boxes.constFirst().text.contains(QLatin1String("x.example")));
            m_boxes.clear();

            // A fixed choice before closing makes the stored value "1" in each case, whatever the
            // selector started with.
            child<QComboBox>(*window, "cmbConvert")->setCurrentIndex(1);
            window->close();
        }

        // The close stored what it stores, and the next start reads it.
        QCOMPARE(readSetting(QStringLiteral("data"), QStringLiteral("lastConvert"), QString()), QStringLiteral("1"));
        QCOMPARE(readSetting(QStringLiteral("data"), QStringLiteral("lastMessage"), QString()),
                 QStringLiteral("see http://x.example/a and me@x.example"));
        auto window = startProgram(&m_processEnds);
        QCOMPARE(child<QComboBox>(*window, "cmbConvert")->currentIndex(), 1);
        QCOMPARE(window->messageBody(), QStringLiteral("see http://x.example/a and me@x.example"));
        QVERIFY2(m_boxes.isEmpty(), qPrintable(boxTexts().join(QLatin1Char('\n'))));
    }

    // A data file that is a named pipe, a link or another user's file never
    // hangs the start and is never written through: the start-up box says
    // which file and why, and the close leaves it as it was.
    void oddDataFilesAreRefusedAtStart_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        const QString pipe = QStringLiteral("it is a named pipe, not a regular file");
        const QString link = QStringLiteral("it is a symbolic link, not a regular file");
        // Opening a pipe for reading normally blocks until someone opens it for writing, so a
        // start that simply opened one of these would never finish.
        for (const char *name : {"posts.txt", "sizes.txt", "posts2.txt", "messages.txt", "htmltemp.txt"})
            QTest::addRow("%s named pipe", name) << QString::fromLatin1(name) << QStringLiteral("pipe") << pipe;
        QTest::newRow("posts2.txt link") << QStringLiteral("posts2.txt") << QStringLiteral("link") << link;
        QTest::newRow("posts.txt link") << QStringLiteral("posts.txt") << QStringLiteral("link") << link;
        // Opening such a link for writing would create the file it points to, so it must be
        // refused even though there is nothing behind it to read.
        QTest::newRow("posts2.txt dangling link") << QStringLiteral("posts2.txt") << QStringLiteral("dangling") << link;
        QTest::newRow("sizes.txt of another user") << QStringLiteral("sizes.txt") << QStringLiteral("other")
                                                   << QStringLiteral("it belongs to another user");
    }
    void oddDataFilesAreRefusedAtStart()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QString path = dataFolderPath() + QLatin1Char('/') + name;
        const QString target = testRootFolder() + QStringLiteral("/outside.txt");
        const QByteArray targetBytes = "http://outside.example/\r\n\r\n";
        // Mode 0604 is unlikely to come from default permissions, so a target that was replaced by
        // a new file would show it.
        const auto targetMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther;
        writeBytes(target, targetBytes);
        QVERIFY(QFile::setPermissions(target, targetMode));
        const QByteArray encoded = QFile::encodeName(path);
        if (kind == QLatin1String("pipe"))
            QCOMPARE(::mkfifo(encoded.constData(), 0600), 0);
        else if (kind == QLatin1String("link"))
            QCOMPARE(::symlink(QFile::encodeName(target).constData(), encoded.constData()), 0);
        else if (kind == QLatin1String("dangling"))
            QCOMPARE(::symlink("/nonexistent/posts2.txt", encoded.constData()), 0);
        else {
            // Only root can give a file away, so the file is made first and handed over
            // afterwards. When that is not possible it is removed again before the row is skipped.
            writeBytes(path, targetBytes);
            if (::geteuid() != 0 || ::chown(encoded.constData(), 65534, 65534) != 0) {
                QFile::remove(path);
                QSKIP("another user's file needs root to make");
            }
        }
        struct stat before {};
        // lstat() looks at the link itself; stat() would follow it and fail on the dangling one.
        QCOMPARE(::lstat(encoded.constData(), &before), 0);

        {
            auto window = startProgram(&m_processEnds);
            const QString said = boxTexts().join(QLatin1Char('\n'));
            QVERIFY2(said.contains(name + QStringLiteral(": ") + reason), qPrintable(said));
            window->close();
        }
        struct stat after {};
        QCOMPARE(::lstat(encoded.constData(), &after), 0);
        // The mode includes the file type, so a pipe or link turned into a regular file shows
        // here, and the inode number tells when another file has taken the same name.
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(readBytes(target), targetBytes);
        // Qt reports the rights of the current user as separate flags beside the owner's, so they
        // are added to the expected mode.
        QCOMPARE(QFileInfo(target).permissions(), targetMode | QFileDevice::ReadUser | QFileDevice::WriteUser);
        // Removed by hand because emptyDataFolder() does not see pipes and dangling links, and one
        // left behind would disturb the next row.
        QCOMPARE(::unlink(encoded.constData()), 0);
    }
};

QUORVANT_TEST_WIDGETS_MAIN(TestHardenedReaders)
#include "test_hardened_readers.moc"
