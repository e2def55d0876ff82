#include "SmallTmpfs.h"
#include "TestFiles.h"
#include "TestMain.h"

#include "app/DataFiles.h"
#include "app/DataFolder.h"
#include "app/FileIo.h"
#include "messages/SavedMessages.h"
#include "watch/WatchListFiles.h"
#include "webforms/LoginFile.h"
#include "webforms/PasswordProtector.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Three forums, or enough of them to pass the save buffer and the disk.
QList<ForumLogin> forumList(bool large, const QString &password)
{
    QList<ForumLogin> forums;
    const int count = large ? 900 : 3;
    for (int i = 0; i < count; ++i) {
        ForumLogin forum;
        forum.address = u"http://forum%1.example/post.php"_s.arg(i);
        forum.login = makeLogin(u"user%1"_s.arg(i), password);
        forums.append(forum);
    }
    return forums;
}

QStringList numbered(const QString &pattern, bool large)
{
    QStringList list;
    for (int i = 0; i < (large ? 4000 : 6); ++i)
        list.append(pattern.arg(i));
    return list;
}

QString messageBody(bool large)
{
    return large ? QString(100000, u'm') : u"A short message.\r\n"_s;
}

// Saves one data file through the program's own writer for it; false when
// the writer reported a failure.
bool saveDataFile(const QString &file, bool large, const QString &version, PasswordProtector &protector)
{
    if (file == QLatin1String(DataFiles::forums)) {
        QList<ForumLogin> forums = forumList(large, version);
        return writeLoginFile(loginFilePath(), forums, protector).ok;
    }
    if (file == QLatin1String(DataFiles::posts))
        return saveWatchListFiles(numbered(u"http://forum.example/t/%1/"_s + version, large),
                                  numbered(u"%1"_s + QString::number(version.size()), large))
            .ok;
    if (file == QLatin1String(DataFiles::messages))
        return saveMessage(messageBody(large), version).ok;
    qFatal("no writer for %s", qPrintable(file));
}

QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestFullDisk : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { setDataFolderForTesting(testRootFolder() + u"/files"_s); }

    // A save on a full disk fails, says so, and leaves the file as it was.
    void fullDiskKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("together"); // files written with it
        QTest::addColumn<bool>("large");
        // htmltemp.txt is left out: a work file written in place, whose old
        // contents nobody needs (the scan works on the text in memory).
        const QStringList files{QString::fromLatin1(DataFiles::forums), QString::fromLatin1(DataFiles::posts),
                                QString::fromLatin1(DataFiles::messages)};
        for (const QString &file : files) {
            QStringList together(file);
            if (file == QLatin1String(DataFiles::posts))
                together.append(QString::fromLatin1(DataFiles::sizes));
            QTest::addRow("%s small", qPrintable(file)) << file << together << false;
            QTest::addRow("%s large", qPrintable(file)) << file << together << true;
        }
    }
    void fullDiskKeepsTheOldFile()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, together);
        QFETCH(bool, large);
        SmallTmpfs disk(512);
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.skipReason()));
        setDataFolderForTesting(disk.path());
        PasswordProtector protector;

        QVERIFY(saveDataFile(file, false, u"old"_s, protector));
        if (file == QLatin1String(DataFiles::messages)) {
            // A message is added at the end of the file in place: on a full
            // disk that fails only when it needs a new page, so the old file
            // ends on a page boundary (with a line of its own).
            QFile messages(dataFilePath(file));
            QVERIFY(messages.open(QIODevice::Append));
            const qint64 pad = 4096 - messages.size() % 4096;
            QVERIFY(messages.write(QByteArray(pad < 3 ? pad + 4094 : pad - 2, 'y') + "\r\n") > 0);
            messages.close();
            QCOMPARE(QFileInfo(messages).size() % 4096, 0);
        }
        QMap<QString, QByteArray> before;
        for (const QString &name : together) {
            before[name] = readBytes(dataFilePath(name));
            QVERIFY(before[name].size() > 10);
        }
        QVERIFY(disk.fill());
        const QStringList namesBefore = namesIn(disk.path());
        QVERIFY2(!saveDataFile(file, large, u"new version"_s, protector), "a save on a full disk reported success");
        for (const QString &name : together)
            QCOMPARE(readBytes(dataFilePath(name)), before.value(name));
        // No half-written temporary file is left behind.
        QCOMPARE(namesIn(disk.path()), namesBefore);

        // With room again the same save goes through.
        disk.unfill();
        QVERIFY(saveDataFile(file, large, u"new version"_s, protector));
        for (const QString &name : together)
            QVERIFY(readBytes(dataFilePath(name)) != before.value(name));
    }

    // The reason reaches the caller with the file's name.
    void failureSaysWhichFileAndWhy()
    {
        SmallTmpfs disk(512);
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.skipReason()));
        const QString path = disk.path() + u"/posts.txt"_s;
        QCOMPARE(writeFileAtomically(path, "old\r\n\r\n").failure.text(), QString());
        QVERIFY(disk.fill());
        QCOMPARE(writeFileAtomically(path, "new\r\n\r\n").failure.text(), u"posts.txt: No space left on device"_s);
    }
};

QUORVANT_TEST_GUILESS_MAIN(TestFullDisk)
#include "test_full_disk.moc"
