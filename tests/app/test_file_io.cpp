#include "TestMain.h"

#include "app/DataFiles.h"
#include "app/DataFolder.h"
#include "app/FileIo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// What a test puts at a data file's name instead of a regular file.
enum class Oddity { NamedPipe, LinkToFile, DanglingLink, Folder, OtherUsersFile };

// Makes it at path; false when this system or user cannot.
bool makeOddity(Oddity kind, const QString &path, const QString &linkTarget)
{
    const QByteArray name = QFile::encodeName(path);
    switch (kind) {
    case Oddity::NamedPipe:
        // Opening a pipe for reading normally waits for a writer, so code that opens this path
        // carelessly hangs the test.
        return ::mkfifo(name.constData(), 0600) == 0;
    case Oddity::LinkToFile:
    case Oddity::DanglingLink:
        // symlink does not look at its target, so one call serves both kinds; the link dangles
        // unless the caller made the target first.
        return ::symlink(QFile::encodeName(linkTarget).constData(), name.constData()) == 0;
    case Oddity::Folder:
        return QDir().mkdir(path);
    case Oddity::OtherUsersFile: {
        QFile file(path);
        // "theirs" and its CR LF are 8 bytes; a shorter write counts as failure.
        if (!file.open(QIODevice::WriteOnly) || file.write("theirs\r\n") != 8)
            return false;
        file.close();
        // An ordinary user cannot give a file away, so this is false for them although the file
        // now exists; the caller then skips.
        return ::geteuid() == 0 && ::chown(name.constData(), 65534, 65534) == 0;
    }
    }
    return false;
}

// A default-made value stands for a path with nothing there, so two records of an absent file are
// equal.
struct FileState {
    bool isLink = false;
    mode_t type = 0;
    uid_t owner = 0;
    int mode = 0;
    QByteArray bytes;
    bool operator==(const FileState &) const = default;
};

FileState stateOf(const QString &path)
{
    FileState state;
    struct stat info {};
    // lstat describes a link itself, so a dangling link is still recorded and a link is not
    // mistaken for its target.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return state;
    state.isLink = S_ISLNK(info.st_mode);
    state.type = info.st_mode & S_IFMT;
    state.owner = info.st_uid;
    state.mode = int(info.st_mode & 07777);
    // Only regular files are opened, since reading a pipe here could block. If the open fails,
    // bytes stays empty.
    if (S_ISREG(info.st_mode)) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            state.bytes = file.readAll();
    }
    return state;
}

} // namespace

// Lets test columns hold an Oddity; the macro must stand at global scope, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Oddity)

class TestFileIo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void splitTextLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        // A line end closes a line and does not separate two: no text gives no lines, while a lone
        // CR LF gives one empty line.
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("one empty line") << "\r\n" << QStringList{QString()};
        QTest::newRow("crlf") << "a\r\n\r\nb\r\n" << QStringList{u"a"_s, u""_s, u"b"_s};
        QTest::newRow("lf only") << "a\nb\n" << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("cr only") << "a\rb\r" << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("no final line end") << "a\r\nb" << QStringList{u"a"_s, u"b"_s};
        // CR ends "a", CR LF ends an empty line, LF ends "b", CR ends another empty line, and "c"
        // runs to the end: five lines.
        QTest::newRow("mixed") << "a\r\r\nb\n\rc" << QStringList{u"a"_s, u""_s, u"b"_s, u""_s, u"c"_s};
    }
    void splitTextLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        // The leading :: is needed because the slot of the same name hides the function under
        // test.
        QCOMPARE(::splitTextLines(text), lines);
    }

    // Bytes that are not UTF-8 are never read as replacement characters
    // (which a save would then write over the user's own bytes): such a file
    // is refused with the reason and left as it is. Valid text is read
    // exactly, control characters and a byte-order mark included.
    void onlyStrictUtf8IsRead_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        const QStringList refused{u"<refused>"_s};
        QTest::newRow("Windows-1252") << QByteArray("Gr\xfc\xdf" "e\r\n") << refused;
        QTest::newRow("a stray continuation byte") << QByteArray("good\r\nbad \x80 here\r\n") << refused;
        QTest::newRow("cut short at the end") << QByteArray("euro \xe2\x82") << refused;
        QTest::newRow("an encoded surrogate") << QByteArray("\xed\xa0\x80") << refused;
        QTest::newRow("overlong") << QByteArray("\xc0\xaf") << refused;
        QTest::newRow("beyond U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << refused;
        QTest::newRow("control characters")
            << QByteArray("\x00\x01 binary\r\n\x7f", 12) << QStringList{QString::fromLatin1("\x00\x01 binary", 9), u"\x7f"_s};
        QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbf\xc3\xa9t\xc3\xa9\r\n")
                                         << QStringList{u"\u00e9t\u00e9"_s};
        QTest::newRow("four-byte character") << QByteArray("\xf0\x9f\x98\x80") << QStringList{u"\U0001F600"_s};
    }
    void onlyStrictUtf8IsRead()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("posts2.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();
        const DataFileRead<QStringList> read = readTextFileLines(path);
        if (lines == QStringList{u"<refused>"_s}) {
            QVERIFY(!read.ok);
            QVERIFY(!read.missing());
            QVERIFY(read.failure.reason.startsWith(u"it is not UTF-8 text"_s));
            // The reason found in the bytes still names the file it came from.
            QCOMPARE(read.failure.file, u"posts2.txt"_s);
            QCOMPARE(read.failure.kind, FileFailureKind::Refused);
            QVERIFY(read.contents.isEmpty());
        } else {
            QCOMPARE(read.failure.reason, QString());
            QVERIFY(read.ok);
            QCOMPARE(read.contents, lines);
        }
        QCOMPARE(stateOf(path).bytes, bytes);
    }

    void missingFileIsNotOk()
    {
        const DataFileRead<QStringList> read = readTextFileLines(QStringLiteral("/nonexistent/x.txt"));
        QVERIFY(!read.ok);
        QVERIFY(!read.failure.reason.isEmpty());
    }

    void atomicWriteReplacesWholeFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("posts.txt"));
        QCOMPARE(writeFileAtomically(path, "first version, rather long\r\n").failure.text(), QString());
        QCOMPARE(writeFileAtomically(path, "second\r\n").failure.text(), QString());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("second\r\n"));
    }

    void failedWriteLeavesOldFileWhole()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("posts.txt"));
        QCOMPARE(writeFileAtomically(path, "old contents\r\n").failure.text(), QString());
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        if (QFileInfo(dir.path()).isWritable())
            QSKIP("running with rights that ignore folder permissions");
        QVERIFY(!writeFileAtomically(path, "new").ok);
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("old contents\r\n"));
    }

    void privateFilesAreOwnerOnly()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("posts2.txt"));
        QCOMPARE(writeFileAtomically(path, "x", true).failure.text(), QString());
        // Nothing for the group or others.
        QCOMPARE(QFileInfo(path).permissions() & 0x0777, QFileDevice::ReadUser | QFileDevice::WriteUser);
    }

    // A data file that is not a regular file of this user is never opened
    // in a way that blocks, never followed, never replaced; the refusal says
    // why.
    void oddDataFilesAreRefused_data()
    {
        QTest::addColumn<Oddity>("kind");
        QTest::addColumn<QString>("reason");
        // Whether the start-up's file lookup sees a file there: then the
        // creation step leaves it to the reader to refuse.
        QTest::addColumn<bool>("looksPresent");
        QTest::newRow("named pipe") << Oddity::NamedPipe << u"it is a named pipe, not a regular file"_s << false;
        QTest::newRow("link to a file") << Oddity::LinkToFile << u"it is a symbolic link, not a regular file"_s
                                        << true;
        QTest::newRow("dangling link") << Oddity::DanglingLink << u"it is a symbolic link, not a regular file"_s
                                       << false;
        QTest::newRow("folder") << Oddity::Folder << u"it is a folder, not a regular file"_s << false;
        QTest::newRow("another user's file") << Oddity::OtherUsersFile << u"it belongs to another user"_s << true;
    }
    void oddDataFilesAreRefused()
    {
        QFETCH(Oddity, kind);
        QFETCH(QString, reason);
        QFETCH(bool, looksPresent);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"posts2.txt"_s);
        const QString elsewhere = dir.filePath(u"elsewhere.txt"_s);
        if (kind == Oddity::LinkToFile) {
            QFile target(elsewhere);
            QVERIFY(target.open(QIODevice::WriteOnly));
            target.write("someone else's file\r\n");
        }
        if (!makeOddity(kind, path, elsewhere))
            QSKIP("this kind of file cannot be made here (another user's file needs root)");
        const FileState before = stateOf(path);
        const FileState targetBefore = stateOf(elsewhere);

        const DataFileRead<QStringList> read = readTextFileLines(path);
        QVERIFY(!read.ok);
        QVERIFY(!read.missing());
        QCOMPARE(read.failure, (FileFailure{u"posts2.txt"_s, reason, FileFailureKind::Refused}));
        QCOMPARE(refusedFileReason(path), reason);

        const FileResult written = writeFileAtomically(path, "new\r\n", true);
        QCOMPARE(written.failure.text(), u"posts2.txt: "_s + reason + u"; it is left as it is"_s);
        QCOMPARE(written.failure.kind, FileFailureKind::Refused);

        setDataFolderForTesting(dir.path());
        QList<FileFailure> refused;
        const QStringList uncreated = DataFiles::createMissingDataFiles(&refused);
        setDataFolderForTesting(testRootFolder() + u"/files"_s);
        QVERIFY(uncreated.isEmpty());
        const QList<FileFailure> expected{{u"posts2.txt"_s, reason, FileFailureKind::Refused}};
        QCOMPARE(refused, looksPresent ? QList<FileFailure>() : expected);

        QCOMPARE(stateOf(path), before);
        QCOMPARE(stateOf(elsewhere), targetBefore);
    }

    // Text beyond the limits is refused in one pass over its bytes; the
    // lines are counted the way the reader splits them (the oracle here).
    void textBeyondTheLimitsIsRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("refusal");
        const QString tooLong = u"a line in it is longer than 16 bytes, far more than Quorvant ever writes there"_s;
        const QString tooMany = u"it has more than 4 lines, far more than Quorvant keeps in it"_s;
        QTest::newRow("lines of 16 bytes") << QByteArray("0123456789abcdef\r\n0123456789abcdef") << QString();
        QTest::newRow("17 bytes before CR LF") << QByteArray("ab\r\n0123456789abcdefX\r\n") << tooLong;
        QTest::newRow("17 bytes before a lone CR") << QByteArray("0123456789abcdefX\rab") << tooLong;
        QTest::newRow("17 bytes before a lone LF") << QByteArray("ab\n0123456789abcdefX\nab") << tooLong;
        QTest::newRow("17 bytes, last line") << QByteArray("ab\n0123456789abcdefX") << tooLong;
        QTest::newRow("a lone CR ends a line") << QByteArray("01234\r0123456789abcdef") << QString();
        QTest::newRow("4 lines with a final line end") << QByteArray("a\r\n\r\nb\r\n\r\n") << QString();
        QTest::newRow("5 lines") << QByteArray("a\r\n\r\nb\r\n\r\nc") << tooMany;
        QTest::newRow("5 empty lines, CR and LF") << QByteArray("\r\r\n\n\r\n\r") << tooMany;
        QTest::newRow("4 empty lines, CR and LF") << QByteArray("\r\r\n\n\r\n") << QString();
        QTest::newRow("64 bytes") << QByteArray(QByteArray(16, 'x') + "\r\n").repeated(3) + QByteArray(10, 'x') << QString();
        QTest::newRow("65 bytes") << QByteArray(65, '\n')
                                  << u"it is larger than 64 bytes, far more than Quorvant keeps in it"_s;
    }
    void textBeyondTheLimitsIsRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, refusal);
        const TextFileLimits limits{64, 16, 4};
        QCOMPARE(textLimitProblem(bytes, limits), refusal);

        const QStringList lines = ::splitTextLines(QString::fromLatin1(bytes));
        const bool fits = bytes.size() <= limits.maxBytes && lines.size() <= limits.maxLines
            && std::all_of(lines.cbegin(), lines.cend(), [&](const QString &line) { return line.size() <= limits.maxLineBytes; });
        QCOMPARE(refusal.isEmpty(), fits);

        // The reader refuses the same file and says why; the file stays.
        QTemporaryDir dir;
        const QString path = dir.filePath(u"posts.txt"_s);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(bytes), bytes.size());
        }
        const DataFileRead<QStringList> read = readTextFileLines(path, limits);
        QCOMPARE(read.ok, fits);
        QCOMPARE(read.failure.reason, refusal);
        QCOMPARE(read.contents, fits ? lines : QStringList());
        QCOMPARE(stateOf(path).bytes, bytes);
    }

    // A crash between the renames of a pair save (here the process ends at
    // that step, as a kill would end it) leaves posts.txt new beside the old
    // sizes.txt; the next start finishes the save, or drops it when the crash
    // came before the save had noted its new files, and leaves no side file.
    void interruptedPairSaveIsFinishedAtStart_data()
    {
        QTest::addColumn<int>("crashAt");
        QTest::addColumn<bool>("newPair");
        QTest::newRow("new versions written") << -1 << false;
        QTest::newRow("journal written") << 0 << true;
        QTest::newRow("first file renamed") << 1 << true;
        QTest::newRow("both renamed") << 2 << true;
    }
    void interruptedPairSaveIsFinishedAtStart()
    {
        QFETCH(int, crashAt);
        QFETCH(bool, newPair);
        QTemporaryDir dir;
        const QString posts = dir.filePath(u"posts.txt"_s);
        const QString sizes = dir.filePath(u"sizes.txt"_s);
        QVERIFY(writeFilesAtomically({{posts, "http://old/\r\n\r\n"}, {sizes, "1\r\n\r\n"}}).ok);

        static int crashStep;
        crashStep = crashAt;
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            setSaveStepHookForTesting([](int step) {
                if (step == crashStep)
                    ::_exit(0);
            });
            (void)writeFilesAtomically({{posts, "http://new/\r\n\r\n"}, {sizes, "2\r\n\r\n"}});
            ::_exit(3); // the save ran through without reaching that step
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        if (crashAt == 1) {
            // What a start would otherwise read: a pair that does not belong together.
            QCOMPARE(stateOf(posts).bytes, QByteArray("http://new/\r\n\r\n"));
            QCOMPARE(stateOf(sizes).bytes, QByteArray("1\r\n\r\n"));
        }
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size() > 2);

        const QStringList finished = finishInterruptedSaves(dir.path(), {u"posts.txt"_s, u"sizes.txt"_s});
        QCOMPARE(stateOf(posts).bytes, newPair ? QByteArray("http://new/\r\n\r\n") : QByteArray("http://old/\r\n\r\n"));
        QCOMPARE(stateOf(sizes).bytes, newPair ? QByteArray("2\r\n\r\n") : QByteArray("1\r\n\r\n"));
        QCOMPARE(finished.size(), crashAt == 0 ? 2 : crashAt == 1 ? 1 : 0);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{u"posts.txt"_s, u"sizes.txt"_s}));
    }

    // Replacing the ends of two files in place is all or nothing: a crash at
    // any step (here the process ends there, as a kill would end it) leaves
    // a journal, and the next start gives both files their old ends back; a
    // save that ran through leaves the same files (inodes) with the new ends
    // and nothing beside them.
    void fileEndsReplacedTogetherOrNotAtAll_data()
    {
        QTest::addColumn<int>("crashAt");
        QTest::newRow("journal written") << 0;
        QTest::newRow("first file done") << 1;
        QTest::newRow("both done, journal not yet removed") << 2;
        QTest::newRow("no crash") << 99;
    }
    void fileEndsReplacedTogetherOrNotAtAll()
    {
        QFETCH(int, crashAt);
        QTemporaryDir dir;
        const QString posts = dir.filePath(u"posts.txt"_s);
        const QString sizes = dir.filePath(u"sizes.txt"_s);
        const QByteArray oldPosts = "http://a/\r\n\r\nhttp://b/\r\n\r\n";
        const QByteArray oldSizes = "10\r\n\r\n0\r\n\r\n";
        QVERIFY(writeFilesAtomically({{posts, oldPosts}, {sizes, oldSizes}}).ok);
        struct stat before {};
        QCOMPARE(::stat(QFile::encodeName(posts).constData(), &before), 0);
        // The second entry measured, a third one added.
        const QList<FileEnd> ends{{posts, 13, "http://b/\r\n\r\nhttp://c/\r\n\r\n", oldPosts.size()},
                                  {sizes, 6, "2048\r\n\r\n0\r\n\r\n", oldSizes.size()}};

        static int crashStep;
        crashStep = crashAt;
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            setSaveStepHookForTesting([](int step) {
                if (step == crashStep)
                    ::_exit(0);
            });
            ::_exit(replaceFileEndsTogether(ends).ok ? 3 : 4);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), crashAt == 99 ? 3 : 0);

        finishInterruptedSaves(dir.path(), {u"posts.txt"_s, u"sizes.txt"_s});
        const bool done = crashAt == 99;
        QCOMPARE(stateOf(posts).bytes, done ? QByteArray("http://a/\r\n\r\nhttp://b/\r\n\r\nhttp://c/\r\n\r\n") : oldPosts);
        QCOMPARE(stateOf(sizes).bytes, done ? QByteArray("10\r\n\r\n2048\r\n\r\n0\r\n\r\n") : oldSizes);
        struct stat after {};
        QCOMPARE(::stat(QFile::encodeName(posts).constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{u"posts.txt"_s, u"sizes.txt"_s}));
    }

    // A file that is not as the caller last saved it (another length), or
    // that may not be written, leaves both files untouched.
    void fileEndsLeftAloneWhenAFileIsNotAsSaved()
    {
        QTemporaryDir dir;
        const QString posts = dir.filePath(u"posts.txt"_s);
        const QString sizes = dir.filePath(u"sizes.txt"_s);
        QVERIFY(writeFilesAtomically({{posts, "http://a/\r\n\r\n"}, {sizes, "10\r\n\r\n"}}).ok);
        const FileResult changed = replaceFileEndsTogether({{posts, 13, "http://b/\r\n\r\n", 13},
                                                            {sizes, 6, "0\r\n\r\n", 7}});
        QVERIFY(!changed.ok);
        QCOMPARE(changed.failure.file, u"sizes.txt"_s);
        QCOMPARE(stateOf(posts).bytes, QByteArray("http://a/\r\n\r\n"));
        QCOMPARE(stateOf(sizes).bytes, QByteArray("10\r\n\r\n"));
        QVERIFY(::symlink("posts.txt", QFile::encodeName(dir.filePath(u"link.txt"_s)).constData()) == 0);
        const FileResult linked = replaceFileEndsTogether({{posts, 13, "http://b/\r\n\r\n", 13},
                                                           {dir.filePath(u"link.txt"_s), 13, "x", 13}});
        QVERIFY(!linked.ok);
        QCOMPARE(linked.failure.kind, FileFailureKind::Refused);
        QCOMPARE(stateOf(posts).bytes, QByteArray("http://a/\r\n\r\n"));
    }

    // The start clears what interrupted saves of the data files left and
    // nothing else: not a file of the user's that merely looks alike, not a
    // link, and a journal can rename nothing but a save's own new version
    // over its own file.
    void onlyASavesOwnSideFilesAreTouched()
    {
        QTemporaryDir dir;
        const auto put = [&dir](const QString &name, const QByteArray &bytes) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(bytes), bytes.size());
        };
        put(u"posts.txt"_s, "mine\r\n");
        put(u"posts.txt.new-a1B2c3"_s, "left by a crash\r\n");
        put(u"posts.txt.old-Zz9900"_s, "left by a crash\r\n");
        put(u"posts.txt.backup"_s, "the user's own copy\r\n");
        put(u"posts.txt.new-abc"_s, "not a save's name\r\n");
        put(u"notes.txt"_s, "the user's notes\r\n");
        QCOMPARE(::symlink("notes.txt", QFile::encodeName(dir.filePath(u"posts.txt.new-linkkk"_s)).constData()), 0);
        // A journal that names files no save of these makes.
        put(u".quorvant-save"_s, QFile::encodeName(dir.filePath(u"notes.txt"_s)) + '\0'
                                     + QFile::encodeName(dir.filePath(u"posts.txt"_s)) + '\0'
                                     + QFile::encodeName(dir.filePath(u"posts.txt.new-linkkk"_s)) + '\0'
                                     + QFile::encodeName(dir.filePath(u"posts.txt"_s)) + '\0');

        QCOMPARE(finishInterruptedSaves(dir.path(), {u"posts.txt"_s, u"sizes.txt"_s}), QStringList());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 (QStringList{u"notes.txt"_s, u"posts.txt"_s, u"posts.txt.backup"_s, u"posts.txt.new-abc"_s,
                              u"posts.txt.new-linkkk"_s}));
        QCOMPARE(stateOf(dir.filePath(u"posts.txt"_s)).bytes, QByteArray("mine\r\n"));
        QCOMPARE(stateOf(dir.filePath(u"notes.txt"_s)).bytes, QByteArray("the user's notes\r\n"));
    }

    void missingFileIsMissing()
    {
        QTemporaryDir dir;
        const DataFileRead<QStringList> read = readTextFileLines(dir.filePath(u"posts.txt"_s));
        QVERIFY(!read.ok);
        QVERIFY(read.missing());
        QCOMPARE(read.failure.file, u"posts.txt"_s);
        QCOMPARE(refusedFileReason(dir.filePath(u"posts.txt"_s)), QString());
    }

    void recordListLayout()
    {
        QCOMPARE(encodeRecordList({}), QByteArray());
        // The blank line follows each record, the last one included.
        QCOMPARE(encodeRecordList({QStringLiteral("a"), QStringLiteral("b")}), QByteArray("a\r\n\r\nb\r\n\r\n"));
    }

    // A record list read and written again without a change is the same
    // bytes: its byte-order mark (a second one is the first record's) and
    // its line ends stay. Line ends that are mixed, or a file without any,
    // are written the program's way.
    void unchangedListIsWrittenBackExactly_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("written");
        const QByteArray same("=");
        QTest::newRow("CR LF") << QByteArray("a\r\n\r\nb\r\n\r\n") << same;
        QTest::newRow("LF") << QByteArray("a\n\nb\n\n") << same;
        QTest::newRow("lone CR") << QByteArray("a\r\rb\r\r") << same;
        QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbf" "a\r\n\r\n") << same;
        QTest::newRow("two byte-order marks, LF") << QByteArray("\xef\xbb\xbf\xef\xbb\xbf" "a\n\nb\n\n") << same;
        QTest::newRow("long LF file") << QByteArray("http://forum.example/t/1\n\n").repeated(20000) << same;
        QTest::newRow("mixed") << QByteArray("a\n\nb\r\n\r\n") << QByteArray("a\r\n\r\nb\r\n\r\n");
        QTest::newRow("LF, then one CR") << QByteArray("a\n\nb\r") << QByteArray("a\r\n\r\nb\r\n\r\n");
        QTest::newRow("no line end") << QByteArray("a") << QByteArray("a\r\n\r\n");
        QTest::newRow("byte-order mark alone") << QByteArray("\xef\xbb\xbf") << QByteArray();
    }
    void unchangedListIsWrittenBackExactly()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, written);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("posts.txt"));
        QVERIFY(writeFileAtomically(path, bytes).ok);
        TextFileStyle style;
        const DataFileRead<QStringList> read = readTextFileLines(path, {}, &style);
        QVERIFY(read.ok);
        QStringList records;
        for (const QString &line : read.contents) {
            if (!isSkippedListLine(line))
                records.append(line);
        }
        QCOMPARE(encodeRecordList(records, style), written == "=" ? bytes : written);
    }
};

QUORVANT_TEST_GUILESS_MAIN(TestFileIo)
#include "test_file_io.moc"
