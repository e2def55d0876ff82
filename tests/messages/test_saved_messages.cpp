/*
 * Checks how saved messages are turned into lines of a text file and back, and what reading,
 * saving and deleting do to that file. The table-driven tests of encoding, decoding and titles
 * work on strings alone. The file tests share one path, which is cleared before each run, put
 * known bytes there, call the functions under test and compare the bytes left behind. Expected
 * lines come in two forms: plain ones, as older files hold them, and marked ones, which start with
 * U+0001 and may hold percent escapes.
 */
#include "TestMain.h"

#include "FileFlags.h"
#include "UnwritableFolder.h"
#include "app/DataFolder.h"
#include "messages/MessageRecord.h"
#include "messages/SavedMessages.h"

#include <QFile>
#include <QScopeGuard>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

// A missing file gives a text of its own, so that a failed comparison shows it apart from an empty
// file.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

// A failing check in here returns from this helper only: the test is marked as failed, but its
// caller goes on with whatever is on the disk.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A line in the marked form, as written now.
QString marked(const char *rest)
{
    // The rest is read as UTF-8, so rows can spell non-ASCII text as bytes, such as \xc3\xa9 for
    // é.
    return QChar(0x0001) + QString::fromUtf8(rest);
}

QByteArray markedBytes(const char *rest)
{
    // Joined at run time: in one literal such as "\x01body" the b would be taken as a further hex
    // digit. U+0001 is a single byte in UTF-8, so this matches what marked() gives once written.
    return QByteArray("\x01") + rest;
}

// The file tests save without a time, so the lines are known.
const QDateTime noTime;

} // namespace

class TestSavedMessages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void encode_data();
    void encode();
    void decode_data();
    void decode();
    void everyCharacterComesBack_data();
    void everyCharacterComesBack();
    void title_data();
    void title();

    void savingTwiceThenDeletingRemovesBoth();
    void firstRunFileListsOneEmptyEntry();
    void zeroByteFileListsNothing();
    void missingFile();
    void savingDropsBlankLines();
    void appendOnlyWhereItGivesTheSameFile_data();
    void appendOnlyWhereItGivesTheSameFile();
    void saveAddsToTheFileInPlace();
    void unwritableFolderKeepsTheFile();
    void hugeFileIsRefusedAndKept_data();
    void hugeFileIsRefusedAndKept();
    void messageTooLargeToLoadIsNotSaved();

private:
    // Set anew by init(), so a test can use it from its first line.
    QString m_path;
};

// Qt Test calls this before each test function and before each row of a table, so no row sees the
// file of the row before. A test starts with no file and writes one itself if it needs it.
void TestSavedMessages::init()
{
    m_path = savedMessagesPath();
    QFile::remove(m_path);
}

void TestSavedMessages::encode_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QDateTime>("savedAt");
    QTest::addColumn<QString>("line");

    const QDateTime time(QDate(2027, 1, 4), QTime(6, 40), Qt::UTC);
    // The layout of a record: body, subject and time, parted by pipes, with each CR LF of the body
    // written as [br].
    QTest::newRow("three lines") << QStringLiteral("Line one\r\nLine two\r\nLine three") << QStringLiteral("Hi")
                                 << time << marked("Line one[br]Line two[br]Line three|Hi|2027-01-04T06:40:00Z");
    // The time passed in reads 07:40 at +01:00, the same instant as 06:40 UTC. The record has to
    // hold the UTC form whatever zone the caller uses.
    QTest::newRow("time given in another zone") << QStringLiteral("b") << QStringLiteral("s")
                                                << time.toOffsetFromUtc(3600) << marked("b|s|2027-01-04T06:40:00Z");
    // An invalid time leaves its field empty but keeps the pipe before it, so the subject still
    // ends at a pipe.
    QTest::newRow("no time") << QStringLiteral("b") << QStringLiteral("s") << noTime << marked("b|s|");
    QTest::newRow("empty message") << QString() << QString() << noTime << marked("||");
    // A bare pipe would end the field early: a|b would come back as body a and subject b.
    QTest::newRow("pipes escaped") << QStringLiteral("a|b") << QStringLiteral("c|d") << noTime
                                   << marked("a%7Cb|c%7Cd|");
    // Only a bracket that starts a full [br], in either letter case, is escaped; the unfinished [b
    // stays. The subject keeps its [br] because breaks there are written as %0A and %0D, so the
    // mark has no meaning in it.
    QTest::newRow("typed [br] escaped") << QStringLiteral("see [br] and [BR] [b") << QStringLiteral("[br]")
                                        << noTime << marked("see %5Bbr] and %5BBR] [b|[br]|");
    // The percent sign must be escaped too. Left alone, a typed 100%7C would be read back as 100
    // and a pipe; as 100%257C it decodes to 100%7C.
    QTest::newRow("percent escaped") << QStringLiteral("100%7C") << QStringLiteral("%") << noTime
                                     << marked("100%257C|%25|");
    QTest::newRow("trailing line break") << QStringLiteral("a\r\n") << QString() << noTime << marked("a[br]||");
    QTest::newRow("empty lines kept") << QStringLiteral("a\r\n\r\nb") << QStringLiteral("s") << noTime
                                      << marked("a[br][br]b|s|");
    // A bare LF or CR would split the record over two lines of the file.
    QTest::newRow("lone LF and CR") << QStringLiteral("a\nb\rc") << QStringLiteral("x\ny\rz") << noTime
                                    << marked("a[br]b[br]c|x%0Ay%0Dz|");
    QTest::newRow("non-ASCII") << QStringLiteral("caf\u00e9 \u20ac") << QStringLiteral("\u00fc") << noTime
                               << marked("caf\xc3\xa9 \xe2\x82\xac|\xc3\xbc|");
}

void TestSavedMessages::encode()
{
    QFETCH(QString, body);
    QFETCH(QString, subject);
    QFETCH(QDateTime, savedAt);
    QFETCH(QString, line);
    QCOMPARE(encodeMessageRecord(body, subject, savedAt), line);
}

// hasBody and hasSubject tell a field that is absent from one that is there but empty; the text
// alone is empty in both cases.
void TestSavedMessages::decode_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("hasBody");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("hasSubject");
    QTest::addColumn<QString>("subject");

    QTest::newRow("three lines") << QStringLiteral("Line one[br]Line two[br]Line three|Hi") << true
                                 << QStringLiteral("Line one\r\nLine two\r\nLine three") << true
                                 << QStringLiteral("Hi");
    // A plain line has no way to tell a typed [br] from a line break, so it is read as a break.
    QTest::newRow("[br] typed in the body") << QStringLiteral("see [br] here|s") << true
                                            << QStringLiteral("see \r\n here") << true << QStringLiteral("s");
    QTest::newRow("[BR] in any letter case") << QStringLiteral("a[BR]b[Br]c[bR]d|s") << true
                                             << QStringLiteral("a\r\nb\r\nc\r\nd") << true << QStringLiteral("s");
    // In a plain line the second field is the subject, and what follows the next pipe goes into
    // neither body nor subject.
    QTest::newRow("pipe in the body") << QStringLiteral("before|middle|after") << true << QStringLiteral("before")
                                      << true << QStringLiteral("middle");
    // Without a pipe the whole line is the body, and breaks in it are still decoded.
    QTest::newRow("no pipe") << QStringLiteral("written by hand[br]two") << true
                             << QStringLiteral("written by hand\r\ntwo") << false << QString();
    // An empty line has no body at all, while the single pipe in the next row has both fields,
    // each empty. The titles further down depend on this difference.
    QTest::newRow("empty line") << QString() << false << QString() << false << QString();
    QTest::newRow("only a pipe") << QStringLiteral("|") << true << QString() << true << QString();
    QTest::newRow("empty subject") << QStringLiteral("body|") << true << QStringLiteral("body") << true << QString();
    QTest::newRow("broken mark") << QStringLiteral("a[br b[/br]|s") << true << QStringLiteral("a[br b[/br]")
                                 << true << QStringLiteral("s");
    // Files written before the marked form never hold escapes: what looks
    // like one stays as it is.
    QTest::newRow("plain line keeps %7C") << QStringLiteral("a%7Cb|c%25") << true << QStringLiteral("a%7Cb") << true
                                          << QStringLiteral("c%25");
    // The order of decoding matters. Fields are parted before %7C becomes a pipe, or a|b would be
    // cut in two. The [BR] that comes out of %5BBR] must not be taken for a break afterwards.
    QTest::newRow("marked") << marked("a%7Cb[br]%5BBR]|c%7Cd%0A|2027-01-04T06:40:00Z") << true
                            << QStringLiteral("a|b\r\n[BR]") << true << QStringLiteral("c|d\n");
    QTest::newRow("marked, no subject") << marked("only a body") << true << QStringLiteral("only a body") << false
                                        << QString();
    // Only the escapes that encoding writes are decoded. %41 is valid hex for A but stays as
    // typed, and so does a percent sign with too little after it.
    QTest::newRow("marked, unknown escapes kept") << marked("50% %4|x%41%|") << true << QStringLiteral("50% %4")
                                                  << true << QStringLiteral("x%41%");
    QTest::newRow("marked, lower-case escapes") << marked("%7c%5bbr]|%0d") << true << QStringLiteral("|[br]")
                                                << true << QStringLiteral("\r");
}

void TestSavedMessages::decode()
{
    QFETCH(QString, line);
    QFETCH(bool, hasBody);
    QFETCH(QString, body);
    QFETCH(bool, hasSubject);
    QFETCH(QString, subject);

    const DecodedMessageRecord record = decodeMessageRecord(line);
    QCOMPARE(record.hasBody, hasBody);
    QCOMPARE(record.bodyCrLf, body);
    QCOMPARE(record.hasSubject, hasSubject);
    QCOMPARE(record.subject, subject);
}

// Bodies here use CR LF only. A lone LF or CR is written as [br] and comes back as CR LF, so such
// a body would not compare equal.
void TestSavedMessages::everyCharacterComesBack_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("subject");

    QTest::newRow("pipes") << QStringLiteral("A | B") << QStringLiteral("Pipe | test");
    QTest::newRow("typed [br]") << QStringLiteral("write [br] or [BR]\r\nfor a break") << QStringLiteral("[br]");
    // The breaks split what would otherwise be a mark. Losing one of them would leave a real [br]
    // in the text.
    QTest::newRow("break inside a mark") << QStringLiteral("[\r\nbr] [b\r\nr]") << QString();
    QTest::newRow("escapes typed") << QStringLiteral("%7C %25 %5B %0D%0A %") << QStringLiteral("%7C%0A%");
    // The text starts with the mark character itself, so reading may take off only the one that
    // encoding put in front.
    QTest::newRow("marker character") << QStringLiteral("\u0001start") << QStringLiteral("\u0001");
    QTest::newRow("only separators") << QStringLiteral("||") << QStringLiteral("|");
    // A body of nothing but breaks still gives a line with a mark and pipes, so it is not dropped
    // as a blank line on saving.
    QTest::newRow("blank lines") << QStringLiteral("\r\n\r\n") << QStringLiteral(" ");
    QTest::newRow("UBB code") << QStringLiteral("[b]bold[/b] [url=http://x/]x[/url]")
                              << QStringLiteral("[quote]");
}

void TestSavedMessages::everyCharacterComesBack()
{
    QFETCH(QString, body);
    QFETCH(QString, subject);
    // The seconds are not zero, so losing them would show, and just before the new year a shift of
    // zone could change the date and year as well. There are no milliseconds, as the written form
    // has none.
    const QDateTime time(QDate(2026, 12, 31), QTime(23, 59, 58), Qt::UTC);

    // Through the file, as Save and Load go.
    writeBytes(m_path, "\r\n");
    // Comparing the failure text with an empty one, instead of testing ok, puts the reason into
    // the test output when a save fails.
    QCOMPARE(saveMessage(body, subject, time).failure.text(), QString());
    const QStringList lines = readSavedMessages().contents;
    // The empty line written above must be gone, and a break that slipped through unescaped would
    // make a second entry. The check also guards the at(0) below.
    QCOMPARE(lines.size(), 1);
    const DecodedMessageRecord record = decodeMessageRecord(lines.at(0));
    QVERIFY(record.hasBody);
    QVERIFY(record.hasSubject);
    QCOMPARE(record.bodyCrLf, body);
    QCOMPARE(record.subject, subject);
    QCOMPARE(record.savedAt, time);
}

void TestSavedMessages::title_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("title");

    const QDateTime time(QDate(2027, 1, 4), QTime(6, 40), Qt::UTC);
    // Titles show local time to the minute. The expected text is converted the same way, so the
    // row holds in whatever zone the test runs.
    const QString local = time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    QTest::newRow("subject and time") << encodeMessageRecord(QStringLiteral("body"), QStringLiteral("Pipe | test"), time)
                                      << QStringLiteral("Pipe | test  (") + local + QLatin1Char(')');
    QTest::newRow("plain: subject") << QStringLiteral("Line one[br]Line two|Hi") << QStringLiteral("Hi");
    // Without a subject the title comes from the body: the empty first line is skipped, the outer
    // spaces go and runs of spaces become one.
    QTest::newRow("plain: no subject") << QStringLiteral("[br]  first  line [br]second")
                                       << QStringLiteral("first line");
    // A subject of spaces only counts as none.
    QTest::newRow("blank subject") << QStringLiteral("body text|   ") << QStringLiteral("body text");
    // A record with empty fields still gets a readable title, but an empty line, which has no
    // body, gets an empty one.
    QTest::newRow("nothing at all") << QStringLiteral("|") << QStringLiteral("(empty message)");
    QTest::newRow("empty line") << QString() << QString();
}

void TestSavedMessages::title()
{
    QFETCH(QString, line);
    QFETCH(QString, title);
    QCOMPARE(messageRecordTitle(decodeMessageRecord(line)), title);
}

void TestSavedMessages::savingTwiceThenDeletingRemovesBoth()
{
    writeBytes(m_path, "\r\n");
    QCOMPARE(saveMessage(QStringLiteral("one\r\ntwo"), QStringLiteral("Hi"), noTime).failure.text(), QString());
    QCOMPARE(saveMessage(QStringLiteral("other"), QStringLiteral("x"), noTime).failure.text(), QString());
    QCOMPARE(saveMessage(QStringLiteral("one\r\ntwo"), QStringLiteral("Hi"), noTime).failure.text(), QString());
    // Saving an equal message again adds a second copy; nothing is merged.
    QCOMPARE(fileBytes(m_path), markedBytes("one[br]two|Hi|\r\n") + markedBytes("other|x|\r\n")
                                    + markedBytes("one[br]two|Hi|\r\n"));
    QCOMPARE(readSavedMessages().contents,
             QStringList({marked("one[br]two|Hi|"), marked("other|x|"), marked("one[br]two|Hi|")}));

    // The record is named by its whole line and not by its place, so both equal copies go.
    QCOMPARE(deleteSavedMessage(marked("one[br]two|Hi|")).failure.text(), QString());
    // A delete writes one more line end after the last record, which is why the list read next has
    // two entries for one message.
    QCOMPARE(fileBytes(m_path), markedBytes("other|x|\r\n\r\n"));
    // The list now ends with an empty entry.
    QCOMPARE(readSavedMessages().contents, QStringList({marked("other|x|"), QString()}));

    // The next save drops that empty line again.
    QCOMPARE(saveMessage(QStringLiteral("new"), QString(), noTime).failure.text(), QString());
    QCOMPARE(fileBytes(m_path), markedBytes("other|x|\r\n") + markedBytes("new||\r\n"));
}

void TestSavedMessages::firstRunFileListsOneEmptyEntry()
{
    writeBytes(m_path, "\r\n");
    // A lone line end counts as one empty entry, unlike a file of zero bytes, which has none.
    // Neither is a missing file or a failure.
    const DataFileRead<QStringList> list = readSavedMessages();
    QVERIFY(!list.missing());
    QVERIFY(list.failure.reason.isEmpty());
    QCOMPARE(list.contents, QStringList({QString()}));

    QCOMPARE(saveMessage(QStringLiteral("first"), QStringLiteral("s"), noTime).failure.text(), QString());
    QCOMPARE(fileBytes(m_path), markedBytes("first|s|\r\n"));
}

void TestSavedMessages::zeroByteFileListsNothing()
{
    writeBytes(m_path, QByteArray());
    const DataFileRead<QStringList> list = readSavedMessages();
    QVERIFY(!list.missing());
    QVERIFY(list.contents.isEmpty());
}

void TestSavedMessages::missingFile()
{
    QVERIFY(readSavedMessages().missing());

    // Saving creates the file.
    QCOMPARE(saveMessage(QStringLiteral("body"), QStringLiteral("subject"), noTime).failure.text(), QString());
    QCOMPARE(fileBytes(m_path), markedBytes("body|subject|\r\n"));

    QVERIFY(QFile::remove(m_path));
    // Deleting from a missing file is not an error: it leaves a file with a single empty line.
    QCOMPARE(deleteSavedMessage(marked("body|subject|")).failure.text(), QString());
    QCOMPARE(fileBytes(m_path), QByteArray("\r\n"));
}

void TestSavedMessages::savingDropsBlankLines()
{
    // Lines of an older file stay exactly as they are.
    writeBytes(m_path, "a|1|x\r\n \r\n\r\n\r\nb[br]|2\r\n\r\n");
    QCOMPARE(saveMessage(QStringLiteral("c"), QStringLiteral("3"), noTime).failure.text(), QString());
    // The line of one space goes together with the empty ones. The old lines keep their plain
    // form, even the third field of the first, so plain and marked lines stand side by side in one
    // file.
    QCOMPARE(fileBytes(m_path), QByteArray("a|1|x\r\nb[br]|2\r\n") + markedBytes("c|3|\r\n"));
}

// A save adds the record at the end only where that gives byte for byte
// what writing the file whole would give.
void TestSavedMessages::appendOnlyWhereItGivesTheSameFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("record");
    QTest::addColumn<bool>("appends");
    const QString record = marked("new|s|");
    QTest::newRow("as a save leaves it") << QByteArray("a|1\r\nb|2\r\n") << record << true;
    QTest::newRow("empty file") << QByteArray() << record << true;
    // Adding here would leave the empty line in front of the record, while a whole write drops it.
    QTest::newRow("first-run empty line") << QByteArray("\r\n") << record << false;
    QTest::newRow("empty line after a delete") << QByteArray("a|1\r\n\r\n") << record << false;
    QTest::newRow("blank line inside") << QByteArray("a|1\r\n\r\nb|2\r\n") << record << false;
    QTest::newRow("line of one space") << QByteArray("a|1\r\n \r\nb|2\r\n") << record << false;
    QTest::newRow("first line one space") << QByteArray(" \r\nb|2\r\n") << record << false;
    // Only lines that are blank throughout are dropped. This one has text after its spaces, so a
    // whole write keeps it unchanged too.
    QTest::newRow("space-led line kept") << QByteArray("a|1\r\n  b|2\r\n") << record << true;
    // The record would be joined to the last line, giving b|2 and the new record as one entry.
    QTest::newRow("no line end at the end") << QByteArray("a|1\r\nb|2") << record << false;
    QTest::newRow("lone LF") << QByteArray("a|1\nb|2\r\n") << record << false;
    QTest::newRow("lone CR") << QByteArray("a|1\rb|2\r\n") << record << false;
    // The literal is split so that the a is not read as part of the hex escape before it.
    QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbf" "a|1\r\n") << record << false;
    QTest::newRow("empty record") << QByteArray("a|1\r\n") << QString() << false;
    // Added as it is, this record would become two entries.
    QTest::newRow("record of two lines") << QByteArray("a|1\r\n") << QStringLiteral("x\r\ny") << false;
}

void TestSavedMessages::appendOnlyWhereItGivesTheSameFile()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, record);
    QFETCH(bool, appends);
    QCOMPARE(savedMessagesAppendAsIs(file, record), appends);
    // Where adding is allowed, the bytes it would give are compared with those of a whole write.
    // For the other rows only the answer itself is checked.
    if (appends) {
        QCOMPARE(file + record.toUtf8() + "\r\n",
                 savedMessagesWithRecord(splitTextLines(QString::fromUtf8(file)), record));
    }
}

// The common save grows the file where it is instead of writing a new one.
void TestSavedMessages::saveAddsToTheFileInPlace()
{
    const QByteArray before = QByteArray("old|1\r\n").repeated(1000);
    writeBytes(m_path, before);
    struct stat first {};
    QCOMPARE(::stat(QFile::encodeName(m_path).constData(), &first), 0);
    QCOMPARE(saveMessage(QStringLiteral("c"), QStringLiteral("3"), noTime).failure.text(), QString());
    struct stat second {};
    QCOMPARE(::stat(QFile::encodeName(m_path).constData(), &second), 0);
    // A file written beside the old one and renamed over it would have another inode, so an equal
    // number shows that the same file has grown.
    QCOMPARE(second.st_ino, first.st_ino);
    QCOMPARE(fileBytes(m_path), before + markedBytes("c|3|\r\n"));
}

void TestSavedMessages::unwritableFolderKeepsTheFile()
{
    const QByteArray before("kept|1\r\n");
    writeBytes(m_path, before);
    {
        UnwritableFolder folder(QFileInfo(m_path).absolutePath());
        if (!folder.isUnwritable())
            QSKIP("the data folder cannot be made unwritable here");
        // A save adds to the file in place: the file refuses writes too.
        const FileFlagGuard frozen(m_path, FS_IMMUTABLE_FL);
        // The immutable flag can be set by root only, and root ignores permission bits. An
        // ordinary user is stopped by the read-only mode set here instead, so between them both
        // cases are covered.
        const QFile::Permissions permissions = QFile::permissions(m_path);
        QFile::setPermissions(m_path, QFile::ReadOwner);
        // A guard, because a failing QVERIFY returns at once. It runs before the flag is cleared,
        // but if the flag was set, the change of mode above was refused as well and there is
        // nothing to restore.
        const auto restore = qScopeGuard([this, permissions] { QFile::setPermissions(m_path, permissions); });
        QVERIFY(!saveMessage(QStringLiteral("lost"), QStringLiteral("2")).ok);
        // The line named here is in the file, so the delete has a real change to write and cannot
        // succeed by having nothing to do.
        QVERIFY(!deleteSavedMessage(QStringLiteral("kept|1")).ok);
    }
    QCOMPARE(fileBytes(m_path), before);
    QCOMPARE(readSavedMessages().contents, QStringList({QStringLiteral("kept|1")}));
}

// Files far beyond any real use are refused at once, with the reason, and
// neither a Save nor a delete writes over them.
void TestSavedMessages::hugeFileIsRefusedAndKept_data()
{
    QTest::addColumn<qint64>("lineBytes");
    QTest::addColumn<qint64>("fileBytes");
    QTest::addColumn<QString>("reason");
    // The file size is the line and its CR LF, 50,000,000 + 2. That is below 64 MiB (67,108,864
    // bytes), so the limit on a line is what refuses it, not the one on the file.
    QTest::newRow("a 50 MB line") << qint64(50'000'000) << qint64(50'000'002)
                                  << "a line in it is longer than 8 MiB, far more than Quorvant ever writes there";
    // Sparse: the test itself writes only its first line.
    QTest::newRow("200 MB") << qint64(10) << qint64(200'000'000)
                            << "it is larger than 64 MiB, far more than Quorvant keeps in it";
}

void TestSavedMessages::hugeFileIsRefusedAndKept()
{
    QFETCH(qint64, lineBytes);
    // This local hides the helper fileBytes() for the rest of the function.
    QFETCH(qint64, fileBytes);
    QFETCH(QString, reason);
    {
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QByteArray line = QByteArray(lineBytes, 'x') + "\r\n";
        QCOMPARE(file.write(line), line.size());
        // For the first row this changes nothing. In the second it stretches 12 written bytes to
        // 200,000,000, and the added part reads as zeros.
        QVERIFY(file.resize(fileBytes));
    }
    // Taken after the block has closed the file, so the test's own writing cannot move the time
    // later.
    const QDateTime written = QFileInfo(m_path).lastModified();

    QElapsedTimer took;
    took.start();
    const DataFileRead<QStringList> read = readSavedMessages();
    QVERIFY(!read.ok);
    QCOMPARE(read.failure.reason, reason);
    QVERIFY(read.contents.isEmpty());
    const FileResult saved = saveMessage(QStringLiteral("new"), QStringLiteral("1"));
    QVERIFY(!saved.ok);
    // A save reads the file first and passes on the reason of that read unchanged.
    QCOMPARE(saved.failure.text(), reason);
    QVERIFY(!deleteSavedMessage(QStringLiteral("x")).ok);
    // Three refusals of a 50 MB file, in well under the seconds a read and
    // split of it took.
    QVERIFY2(took.elapsed() < 5000, qPrintable(QString::number(took.elapsed())));

    // Size and time stand in for the content, which would be slow to read back at this length.
    QCOMPARE(QFileInfo(m_path).size(), fileBytes);
    QCOMPARE(QFileInfo(m_path).lastModified(), written);
    QFile::remove(m_path);
}

void TestSavedMessages::messageTooLargeToLoadIsNotSaved()
{
    const QByteArray before("kept|1\r\n");
    writeBytes(m_path, before);
    // 9 << 20 is 9,437,184 characters of one byte each, above the 8 MiB (8,388,608 bytes) a line
    // may have. Saved, it would make the whole file unreadable, the older messages included, so
    // the save has to refuse it beforehand.
    const FileResult saved = saveMessage(QString(9 << 20, u'x'), QStringLiteral("2"));
    QVERIFY(!saved.ok);
    QCOMPARE(saved.failure.text(), QStringLiteral("with it the file of saved messages would be too large (a line in it is "
                                         "longer than 8 MiB, far more than Quorvant ever writes there); it is left "
                                         "as it is"));
    QCOMPARE(fileBytes(m_path), before);
    // Up to the limit it is kept as any other message.
    QCOMPARE(saveMessage(QString(4 << 20, u'x'), QStringLiteral("3")).failure.text(), QString());
    // The old line and the message of 4 MiB; the refused one has left nothing behind.
    QCOMPARE(readSavedMessages().contents.size(), 2);
}

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included at the
// end, after the class is known.
QUORVANT_TEST_GUILESS_MAIN(TestSavedMessages)
#include "test_saved_messages.moc"
