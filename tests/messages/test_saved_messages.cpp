#include "TestMain.h"

#include "UnwritableFolder.h"
#include "app/DataFolder.h"
#include "messages/MessageRecord.h"
#include "messages/SavedMessages.h"

#include <QFile>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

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

    void savingTwiceThenDeletingRemovesBoth();
    void firstRunFileListsOneEmptyEntry();
    void zeroByteFileListsNothing();
    void missingFile();
    void savingDropsBlankLines();
    void unwritableFolderKeepsTheFile();
    void hugeFileIsRefusedAndKept_data();
    void hugeFileIsRefusedAndKept();
    void messageTooLargeToLoadIsNotSaved();

private:
    QString m_path;
};

void TestSavedMessages::init()
{
    m_path = savedMessagesPath();
    QFile::remove(m_path);
}

void TestSavedMessages::encode_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("line");

    QTest::newRow("three lines") << QStringLiteral("Line one\r\nLine two\r\nLine three") << QStringLiteral("Hi")
                                 << QStringLiteral("Line one[br]Line two[br]Line three|Hi");
    QTest::newRow("empty body") << QString() << QStringLiteral("Subject") << QStringLiteral("|Subject");
    QTest::newRow("empty message") << QString() << QString() << QStringLiteral("|");
    QTest::newRow("pipe written unchanged") << QStringLiteral("a|b") << QStringLiteral("c|d")
                                            << QStringLiteral("a|b|c|d");
    QTest::newRow("trailing line break") << QStringLiteral("a\r\n") << QString() << QStringLiteral("a[br]|");
    QTest::newRow("empty lines kept") << QStringLiteral("a\r\n\r\nb") << QStringLiteral("s")
                                      << QStringLiteral("a[br][br]b|s");
    // A bare LF or CR would split the record over two lines of the file.
    QTest::newRow("lone LF and CR") << QStringLiteral("a\nb\rc") << QStringLiteral("s")
                                    << QStringLiteral("a[br]b[br]c|s");
    QTest::newRow("non-ASCII") << QStringLiteral("caf\u00e9 \u20ac") << QStringLiteral("\u00fc")
                               << QStringLiteral("caf\u00e9 \u20ac|\u00fc");
}

void TestSavedMessages::encode()
{
    QFETCH(QString, body);
    QFETCH(QString, subject);
    QFETCH(QString, line);
    QCOMPARE(encodeMessageRecord(body, subject), line);
}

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
    QTest::newRow("[br] typed in the body") << QStringLiteral("see [br] here|s") << true
                                            << QStringLiteral("see \r\n here") << true << QStringLiteral("s");
    QTest::newRow("[BR] in any letter case") << QStringLiteral("a[BR]b[Br]c[bR]d|s") << true
                                             << QStringLiteral("a\r\nb\r\nc\r\nd") << true << QStringLiteral("s");
    QTest::newRow("pipe in the body") << QStringLiteral("before|middle|after") << true << QStringLiteral("before")
                                      << true << QStringLiteral("middle");
    QTest::newRow("no pipe") << QStringLiteral("written by hand[br]two") << true
                             << QStringLiteral("written by hand\r\ntwo") << false << QString();
    QTest::newRow("empty line") << QString() << false << QString() << false << QString();
    QTest::newRow("only a pipe") << QStringLiteral("|") << true << QString() << true << QString();
    QTest::newRow("empty subject") << QStringLiteral("body|") << true << QStringLiteral("body") << true << QString();
    QTest::newRow("broken mark") << QStringLiteral("a[br b[/br]|s") << true << QStringLiteral("a[br b[/br]")
                                 << true << QStringLiteral("s");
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

void TestSavedMessages::savingTwiceThenDeletingRemovesBoth()
{
    writeBytes(m_path, "\r\n");
    QCOMPARE(saveMessage(QStringLiteral("one\r\ntwo"), QStringLiteral("Hi")).error, QString());
    QCOMPARE(saveMessage(QStringLiteral("other"), QStringLiteral("x")).error, QString());
    QCOMPARE(saveMessage(QStringLiteral("one\r\ntwo"), QStringLiteral("Hi")).error, QString());
    QCOMPARE(fileBytes(m_path), QByteArray("one[br]two|Hi\r\nother|x\r\none[br]two|Hi\r\n"));
    QCOMPARE(readSavedMessages().contents,
             QStringList({QStringLiteral("one[br]two|Hi"), QStringLiteral("other|x"),
                          QStringLiteral("one[br]two|Hi")}));

    QCOMPARE(deleteSavedMessage(QStringLiteral("one[br]two|Hi")).error, QString());
    QCOMPARE(fileBytes(m_path), QByteArray("other|x\r\n\r\n"));
    // The list now ends with an empty entry.
    QCOMPARE(readSavedMessages().contents, QStringList({QStringLiteral("other|x"), QString()}));

    // The next save drops that empty line again.
    QCOMPARE(saveMessage(QStringLiteral("new"), QString()).error, QString());
    QCOMPARE(fileBytes(m_path), QByteArray("other|x\r\nnew|\r\n"));
}

void TestSavedMessages::firstRunFileListsOneEmptyEntry()
{
    writeBytes(m_path, "\r\n");
    const DataFileRead<QStringList> list = readSavedMessages();
    QVERIFY(!list.missing);
    QVERIFY(list.error.isEmpty());
    QCOMPARE(list.contents, QStringList({QString()}));

    QCOMPARE(saveMessage(QStringLiteral("first"), QStringLiteral("s")).error, QString());
    QCOMPARE(fileBytes(m_path), QByteArray("first|s\r\n"));
}

void TestSavedMessages::zeroByteFileListsNothing()
{
    writeBytes(m_path, QByteArray());
    const DataFileRead<QStringList> list = readSavedMessages();
    QVERIFY(!list.missing);
    QVERIFY(list.contents.isEmpty());
}

void TestSavedMessages::missingFile()
{
    QVERIFY(readSavedMessages().missing);

    // Saving creates the file.
    QCOMPARE(saveMessage(QStringLiteral("body"), QStringLiteral("subject")).error, QString());
    QCOMPARE(fileBytes(m_path), QByteArray("body|subject\r\n"));

    QVERIFY(QFile::remove(m_path));
    QCOMPARE(deleteSavedMessage(QStringLiteral("body|subject")).error, QString());
    QCOMPARE(fileBytes(m_path), QByteArray("\r\n"));
}

void TestSavedMessages::savingDropsBlankLines()
{
    writeBytes(m_path, "a|1\r\n \r\n\r\n\r\nb|2\r\n\r\n");
    QCOMPARE(saveMessage(QStringLiteral("c"), QStringLiteral("3")).error, QString());
    QCOMPARE(fileBytes(m_path), QByteArray("a|1\r\nb|2\r\nc|3\r\n"));
}

void TestSavedMessages::unwritableFolderKeepsTheFile()
{
    const QByteArray before("kept|1\r\n");
    writeBytes(m_path, before);
    {
        UnwritableFolder folder(QFileInfo(m_path).absolutePath());
        if (!folder.isUnwritable())
            QSKIP("the data folder cannot be made unwritable here");
        QVERIFY(!saveMessage(QStringLiteral("lost"), QStringLiteral("2")).ok);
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
    QTest::newRow("a 50 MB line") << qint64(50'000'000) << qint64(50'000'002)
                                  << "a line in it is longer than 8 MiB, far more than Quorvant ever writes there";
    // Sparse: the test itself writes only its first line.
    QTest::newRow("200 MB") << qint64(10) << qint64(200'000'000)
                            << "it is larger than 64 MiB, far more than Quorvant keeps in it";
}

void TestSavedMessages::hugeFileIsRefusedAndKept()
{
    QFETCH(qint64, lineBytes);
    QFETCH(qint64, fileBytes);
    QFETCH(QString, reason);
    {
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QByteArray line = QByteArray(lineBytes, 'x') + "\r\n";
        QCOMPARE(file.write(line), line.size());
        QVERIFY(file.resize(fileBytes));
    }
    const QDateTime written = QFileInfo(m_path).lastModified();

    QElapsedTimer took;
    took.start();
    const DataFileRead<QStringList> read = readSavedMessages();
    QVERIFY(!read.ok);
    QCOMPARE(read.error, reason);
    QVERIFY(read.contents.isEmpty());
    const FileResult saved = saveMessage(QStringLiteral("new"), QStringLiteral("1"));
    QVERIFY(!saved.ok);
    QCOMPARE(saved.error, reason);
    QVERIFY(!deleteSavedMessage(QStringLiteral("x")).ok);
    // Three refusals of a 50 MB file, in well under the seconds a read and
    // split of it took.
    QVERIFY2(took.elapsed() < 5000, qPrintable(QString::number(took.elapsed())));

    QCOMPARE(QFileInfo(m_path).size(), fileBytes);
    QCOMPARE(QFileInfo(m_path).lastModified(), written);
    QFile::remove(m_path);
}

void TestSavedMessages::messageTooLargeToLoadIsNotSaved()
{
    const QByteArray before("kept|1\r\n");
    writeBytes(m_path, before);
    const FileResult saved = saveMessage(QString(9 << 20, u'x'), QStringLiteral("2"));
    QVERIFY(!saved.ok);
    QCOMPARE(saved.error, QStringLiteral("with it the file of saved messages would be too large (a line in it is "
                                         "longer than 8 MiB, far more than Quorvant ever writes there); it is left "
                                         "as it is"));
    QCOMPARE(fileBytes(m_path), before);
    // Up to the limit it is kept as any other message.
    QCOMPARE(saveMessage(QString(4 << 20, u'x'), QStringLiteral("3")).error, QString());
    QCOMPARE(readSavedMessages().contents.size(), 2);
}

QUORVANT_TEST_GUILESS_MAIN(TestSavedMessages)
#include "test_saved_messages.moc"
