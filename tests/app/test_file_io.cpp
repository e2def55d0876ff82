#include "TestMain.h"

#include "app/FileIo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

class TestFileIo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void splitTextLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("one empty line") << "\r\n" << QStringList{QString()};
        QTest::newRow("crlf") << "a\r\n\r\nb\r\n" << QStringList{u"a"_s, u""_s, u"b"_s};
        QTest::newRow("lf only") << "a\nb\n" << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("cr only") << "a\rb\r" << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("no final line end") << "a\r\nb" << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("mixed") << "a\r\r\nb\n\rc" << QStringList{u"a"_s, u""_s, u"b"_s, u""_s, u"c"_s};
    }
    void splitTextLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(::splitTextLines(text), lines);
    }

    void invalidUtf8KeepsWhatCanBeRead()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("junk.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("good\r\nbad \xff\xfe here\r\n\x00\x01 binary\r\n", 27);
        file.close();
        const TextFileLines read = readTextFileLines(file.fileName());
        QVERIFY(read.ok);
        QCOMPARE(read.lines.size(), 3);
        QCOMPARE(read.lines.at(0), QStringLiteral("good"));
        QVERIFY(read.lines.at(1).startsWith(QStringLiteral("bad ")));
        QVERIFY(read.lines.at(1).endsWith(QStringLiteral(" here")));
    }

    void missingFileIsNotOk()
    {
        const TextFileLines read = readTextFileLines(QStringLiteral("/nonexistent/x.txt"));
        QVERIFY(!read.ok);
        QVERIFY(!read.error.isEmpty());
    }

    void atomicWriteReplacesWholeFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("posts.txt"));
        QCOMPARE(writeFileAtomically(path, "first version, rather long\r\n"), QString());
        QCOMPARE(writeFileAtomically(path, "second\r\n"), QString());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("second\r\n"));
    }

    void failedWriteLeavesOldFileWhole()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("posts.txt"));
        QCOMPARE(writeFileAtomically(path, "old contents\r\n"), QString());
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        if (QFileInfo(dir.path()).isWritable())
            QSKIP("running with rights that ignore folder permissions");
        QVERIFY(!writeFileAtomically(path, "new").isEmpty());
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("old contents\r\n"));
    }

    void privateFilesAreOwnerOnly()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("posts2.txt"));
        QCOMPARE(writeFileAtomically(path, "x", true), QString());
        // Nothing for the group or others.
        QCOMPARE(QFileInfo(path).permissions() & 0x0777, QFileDevice::ReadUser | QFileDevice::WriteUser);
    }

    void recordListLayout()
    {
        QCOMPARE(encodeRecordList({}), QByteArray());
        QCOMPARE(encodeRecordList({QStringLiteral("a"), QStringLiteral("b")}), QByteArray("a\r\n\r\nb\r\n\r\n"));
    }
};

QUORVANT_TEST_GUILESS_MAIN(TestFileIo)
#include "test_file_io.moc"
