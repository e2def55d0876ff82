/*
 * Tests how data files are named, found and created, and which folder keeps them. initTestCase
 * fills one shared folder that the lookup tests only read; tests that create files or change
 * permissions make temporary folders of their own. Slots ending in _data supply the rows for the
 * slot of the same name. The data folder is a setting for the whole program, so tests that
 * redirect it set it back to the files folder under the test root as their last step.
 */
#include "FileFlags.h"
#include "TestMain.h"

#include "app/DataFiles.h"
#include "app/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

class TestDataFolder : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Creates or overwrites a file in the shared folder. A failed QVERIFY leaves only this helper,
    // not the slot that called it.
    void touch(const QString &name, const QByteArray &contents = "x")
    {
        QFile file(m_dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        touch(QStringLiteral("POSTS.TXT"));
        touch(QStringLiteral("sizes.txt"));
        touch(QStringLiteral(".hidden.txt"));
        touch(QStringLiteral("odd[1].txt"));
        // A folder with a file's name, for the row that expects fileExists to accept files only.
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("folder.txt")));
    }

    void fileNameOf_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("full path") << "/data/posts.txt" << "posts.txt";
        QTest::newRow("bare name") << "posts.txt" << "posts.txt";
        QTest::newRow("folder only") << "/data/" << "";
        QTest::newRow("empty") << "" << "";
        // The C++ literal stands for a/b\c.txt: only the slash separates folders, so the backslash
        // stays in the name.
        QTest::newRow("backslash is a character") << "a/b\\c.txt" << "b\\c.txt";
    }
    void fileNameOf()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        // The leading :: is needed, as the slot of the same name hides the function under test.
        QCOMPARE(::fileNameOf(path), expected);
    }

    void fileExists_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("expected");
        // The file on disk is POSTS.TXT, so this passes only if letter case is ignored.
        QTest::newRow("other case on disk") << "posts.txt" << true;
        QTest::newRow("exact case") << "POSTS.TXT" << true;
        QTest::newRow("asked in upper case") << "SIZES.TXT" << true;
        QTest::newRow("missing") << "messages.txt" << false;
        QTest::newRow("hidden file") << ".hidden.txt" << false;
        QTest::newRow("folder") << "folder.txt" << false;
        // Taken as a pattern this would match sizes.txt; the name has to be compared as plain
        // text.
        QTest::newRow("pattern matching files") << "*.txt" << false;
        QTest::newRow("single-character wildcard") << "sizes.tx?" << false;
        // As a wildcard, [1] would stand for the single character 1 and miss this file, so finding
        // it shows that the brackets are taken literally.
        QTest::newRow("bracket is not a wildcard") << "odd[1].txt" << true;
        QTest::newRow("empty name") << "" << false;
    }
    void fileExists()
    {
        QFETCH(QString, name);
        QFETCH(bool, expected);
        QCOMPARE(::fileExists(m_dir.path() + QLatin1Char('/') + name), expected);
    }

    void fileExistsInMissingFolder()
    {
        QVERIFY(!::fileExists(m_dir.path() + QStringLiteral("/nowhere/posts.txt")));
    }

    void dataFilePathResolvesLetterCase()
    {
        setDataFolderForTesting(m_dir.path());
        // An existing file is returned under its name on disk; a name that matches nothing, as in
        // the next check, comes back as asked, ready for a new file.
        QCOMPARE(dataFilePath(QStringLiteral("posts.txt")), m_dir.filePath(QStringLiteral("POSTS.TXT")));
        QCOMPARE(dataFilePath(QStringLiteral("new.txt")), m_dir.filePath(QStringLiteral("new.txt")));
        setDataFolderForTesting(testRootFolder() + QStringLiteral("/files"));
    }

    void firstStartCreatesFilesAndSecondChangesNothing()
    {
        QTemporaryDir folder;
        setDataFolderForTesting(folder.path());
        // The result lists the files that could not be created, so empty means success.
        QVERIFY(DataFiles::createMissingDataFiles().isEmpty());
        for (const QString &name : DataFiles::createdAtStartup()) {
            QFile file(folder.filePath(name));
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(name));
            // A new data file holds a single CR LF, not zero bytes.
            QCOMPARE(file.readAll(), QByteArray("\r\n"));
        }
        // Existing files are not opened again, whatever they hold.
        QFile posts(folder.filePath(QStringLiteral("posts.txt")));
        // WriteOnly empties the file first, so the CR LF from the first start is gone and only the
        // text written here remains.
        QVERIFY(posts.open(QIODevice::WriteOnly));
        posts.write("http://a\r\n\r\n");
        posts.close();
        // The second start finds every file present; posts.txt must come through with its contents
        // unchanged.
        QVERIFY(DataFiles::createMissingDataFiles().isEmpty());
        QVERIFY(posts.open(QIODevice::ReadOnly));
        QCOMPARE(posts.readAll(), QByteArray("http://a\r\n\r\n"));
        setDataFolderForTesting(testRootFolder() + QStringLiteral("/files"));
    }

    // Which folder keeps the data, for a program run from each kind of place.
    // Folders named with "PREFIX" are made inside a scratch folder first.
    void dataFolderForProgram_data()
    {
        QTest::addColumn<QString>("programFolder");
        QTest::addColumn<QStringList>("madeFolders");
        // True when the program counts as installed, and its data therefore belongs in the user's
        // folder.
        QTest::addColumn<bool>("userDataFolder");
        QTest::newRow("/usr/bin") << "/usr/bin" << QStringList() << true;
        QTest::newRow("/usr/local/bin") << "/usr/local/bin" << QStringList() << true;
        QTest::newRow("/bin") << "/bin" << QStringList() << true;
        // A bin folder outside the system paths counts as installed when the share folder beside
        // it holds the program's own subfolder. The two later bin rows lack that subfolder and
        // expect false.
        QTest::newRow("bin of a prefix holding share/quorvant")
            << "PREFIX/opt/quorvant/bin" << QStringList{QStringLiteral("PREFIX/opt/quorvant/share/quorvant")} << true;
        QTest::newRow("build folder's bin") << "PREFIX/build/bin" << QStringList{QStringLiteral("PREFIX/build/src")} << false;
        QTest::newRow("unpacked folder") << "PREFIX/quorvant-2.02" << QStringList() << false;
        QTest::newRow("bin with another program's share")
            << "PREFIX/other/bin" << QStringList{QStringLiteral("PREFIX/other/share/someone")} << false;
    }
    void dataFolderForProgram()
    {
        QFETCH(QString, programFolder);
        QFETCH(QStringList, madeFolders);
        QFETCH(bool, userDataFolder);
        QTemporaryDir scratch;
        // The path is taken by value because replace() edits it in place. Rows without PREFIX,
        // such as /usr/bin, pass through unchanged.
        const auto place = [&scratch](QString path) { return path.replace(QLatin1String("PREFIX"), scratch.path()); };
        programFolder = place(programFolder);
        // mkpath also succeeds for a folder that already exists, so the system paths need no right
        // to write there.
        QVERIFY(QDir().mkpath(programFolder));
        for (const QString &folder : madeFolders)
            QVERIFY(QDir().mkpath(place(folder)));
        // Built from the environment variable at run time, so the variable must be set for the
        // expected path to make sense.
        const QString userFolder = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Quorvant");
        QCOMPARE(isInstalledProgramFolder(programFolder), userDataFolder);
        // Even where the program could write beside itself (as root in
        // /usr/bin), an installed program uses the user's folder.
        QCOMPARE(dataFolderForProgramIn(programFolder), userDataFolder ? userFolder : programFolder);
    }

    void unwritableProgramFolderUsesTheUserFolder()
    {
        QTemporaryDir scratch;
        QFile::setPermissions(scratch.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        // Root may write whatever the permission bits say; the case cannot be set up then, so it
        // is skipped.
        if (QFileInfo(scratch.path()).isWritable())
            QSKIP("running with rights that ignore folder permissions");
        QCOMPARE(dataFolderForProgramIn(scratch.path()), qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Quorvant"));
        QFile::setPermissions(scratch.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // The data folder moving to the per-user folder because the program's
    // folder became read-only is said, naming both folders; nothing is said
    // when there is nothing left behind.
    void dataFolderNotice_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("holdsData");
        QTest::addColumn<bool>("said");
        QTest::newRow("read-only, lists left in it") << true << true << true;
        QTest::newRow("read-only, nothing in it") << true << false << false;
        QTest::newRow("writable") << false << true << false;
    }
    void dataFolderNotice()
    {
        QFETCH(bool, readOnly);
        QFETCH(bool, holdsData);
        QFETCH(bool, said);
        QTemporaryDir program;
        const QString userFolder = testRootFolder() + QStringLiteral("/data/Quorvant");
        // The file is opened but never written: an empty posts2.txt is already enough to count as
        // data left behind.
        if (holdsData) {
            QFile posts(program.filePath(QStringLiteral("posts2.txt")));
            QVERIFY(posts.open(QIODevice::WriteOnly));
        }
        std::unique_ptr<FileFlagGuard> guard;
        if (readOnly) {
            QFile::setPermissions(program.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            // Permission bits do not stop root, but the immutable flag does where the file system
            // supports it. If the folder is still writable after that, the row is skipped.
            if (QFileInfo(program.path()).isWritable())
                guard = std::make_unique<FileFlagGuard>(program.path(), FS_IMMUTABLE_FL);
            if (QFileInfo(program.path()).isWritable())
                QSKIP("the folder cannot be made read-only here");
        }
        const QString notice = dataFolderNoticeFor(program.path(), userFolder);
        // An immutable folder refuses a change of permissions, so the guard goes first. Both steps
        // come before the checks, because a failing check leaves the slot at once and the
        // temporary folder could not then delete posts2.txt.
        guard.reset();
        QFile::setPermissions(program.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(!notice.isEmpty(), said);
        if (said) {
            // The notice itself is printed when a folder name is missing from it.
            QVERIFY2(notice.contains(program.path()) && notice.contains(userFolder), qPrintable(notice));
            QVERIFY(notice.contains(QStringLiteral("posts2.txt")));
        }
    }

    void uncreatableFilesAreReported()
    {
        QTemporaryDir folder;
        setDataFolderForTesting(folder.path());
        QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        if (QFileInfo(folder.path()).isWritable())
            QSKIP("running with rights that ignore folder permissions");
        // With no right to write, no file can be created, so the list of failures must equal the
        // full list of startup files, in the same order.
        QCOMPARE(DataFiles::createMissingDataFiles(), DataFiles::createdAtStartup());
        QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        setDataFolderForTesting(testRootFolder() + QStringLiteral("/files"));
    }
};

// The class with Q_OBJECT is defined in a source file, so its generated moc code has to be
// included at the end.
QUORVANT_TEST_GUILESS_MAIN(TestDataFolder)
#include "test_data_folder.moc"
