// The watch list files and the rules that keep addresses and sizes paired.
#include "FileFlags.h"
#include "TestMain.h"

#include "watch/StringWatchLists.h"
#include "watch/WatchListFiles.h"
#include "watch/WatchListRules.h"

#include "app/DataFiles.h"
#include "app/DataFolder.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace {

// Covers the two watch list files and the functions that change the lists in memory, where an
// address and its size belong together by position alone. The file tests put raw bytes on disk,
// save or load through the watch list functions, then compare bytes, lists or the failure text.
// The rule tests work on a StringWatchLists and check the returned position together with the
// lists. Tests share the two files in the data folder, so these are removed before each test and
// each data row.
QString postsPath()
{
    return dataFilePath(QString::fromLatin1(DataFiles::posts));
}

QString sizesPath()
{
    return dataFilePath(QString::fromLatin1(DataFiles::sizes));
}

// A file that cannot be opened gives a marker text instead of empty bytes, so a comparison with an
// empty or expected file fails visibly.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Truncates first, so shorter contents leave no tail of older ones. A failed check in here ends
// this helper only; the calling test goes on with the failure recorded.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Some tests make a folder where a list file belongs. QFile::remove() does not delete a folder, so
// removeRecursively() follows for that case; it does nothing harmful when the path is already
// gone.
void removeListFiles()
{
    for (const QString &path : {postsPath(), sizesPath()}) {
        QFile::remove(path);
        QDir(path).removeRecursively();
    }
}

} // namespace

class TestWatchList : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init() before each test function and again before each data row, so no row
    // sees the files of the row before it.
    void init() { removeListFiles(); }

    void savesAndLoadsBack();
    void emptyListsAreZeroByteFiles();
    void missingFilesLoadEmpty();
    void loadsFileLines_data();
    void loadsFileLines();
    void unreadableFileIsReported();
    void failedPostsWriteLeavesSizesAlone();
    void listsBeyondTheLimitsAreNotWritten_data();
    void listsBeyondTheLimitsAreNotWritten();
    void savesGrowWithAChangeAtTheEnd_data();
    void savesGrowWithAChangeAtTheEnd();
    void listFilesChangeTogether_data();
    void listFilesChangeTogether();

    void watchThisPost_data();
    void watchThisPost();
    void storesSizeWhereTheAddressIs_data();
    void storesSizeWhereTheAddressIs();
    void failedFirstProbeKeepsPairsAcrossRestart();
    void newReplyThreshold_data();
    void newReplyThreshold();
};

void TestWatchList::savesAndLoadsBack()
{
    // The two addresses differ only in the case of one letter and must stay two entries.
    const QStringList posts{QStringLiteral("http://forum.example/t?id=1"), QStringLiteral("http://Forum.example/t?id=1")};
    const QStringList sizes{QStringLiteral("12345"), QStringLiteral("0")};
    QCOMPARE(saveWatchListFiles(posts, sizes).failure.text(), QString());
    // Each record is its text, a CRLF and then an empty line, the last record included.
    QCOMPARE(readBytes(postsPath()), QByteArray("http://forum.example/t?id=1\r\n\r\nhttp://Forum.example/t?id=1\r\n\r\n"));
    QCOMPARE(readBytes(sizesPath()), QByteArray("12345\r\n\r\n0\r\n\r\n"));

    const WatchListFileContents loaded = loadWatchListFiles();
    QCOMPARE(loaded.posts, posts);
    QCOMPARE(loaded.sizes, sizes);
    QVERIFY(loaded.readable());
}

void TestWatchList::emptyListsAreZeroByteFiles()
{
    // Old contents are put in place first, so the sizes of 0 below show that saving empty lists
    // cleared them and wrote not even a line end.
    writeBytes(postsPath(), "http://old\r\n\r\n");
    writeBytes(sizesPath(), "5\r\n\r\n");
    QCOMPARE(saveWatchListFiles({}, {}).failure.text(), QString());
    QCOMPARE(QFileInfo(postsPath()).size(), 0);
    QCOMPARE(QFileInfo(sizesPath()).size(), 0);
    const WatchListFileContents loaded = loadWatchListFiles();
    QVERIFY(loaded.posts.isEmpty());
    QVERIFY(loaded.sizes.isEmpty());
    QVERIFY(loaded.readable());
}

void TestWatchList::missingFilesLoadEmpty()
{
    // init() has just removed both files. Missing files count as readable empty lists with no
    // problem reported, unlike a path that exists but cannot be read.
    const WatchListFileContents loaded = loadWatchListFiles();
    QVERIFY(loaded.posts.isEmpty());
    QVERIFY(loaded.sizes.isEmpty());
    QVERIFY(loaded.readable());
    QVERIFY(loaded.problems.isEmpty());
}

void TestWatchList::loadsFileLines_data()
{
    QTest::addColumn<QByteArray>("postsFile");
    QTest::addColumn<QByteArray>("sizesFile");
    QTest::addColumn<QStringList>("posts");
    QTest::addColumn<QStringList>("sizes");

    // A file holding just one empty line has no entries.
    QTest::newRow("created at start-up") << QByteArray("\r\n") << QByteArray("\r\n") << QStringList{}
                                         << QStringList{};
    // The posts file has the lines "a", one space, "  b", an empty line and " c ". The empty line
    // and the one-space line are dropped, while the blanks around b and c stay part of the entry.
    QTest::newRow("one-space lines skipped, other blanks kept")
        << QByteArray("a\r\n \r\n  b\r\n\r\n c \r\n") << QByteArray("1\r\n \r\n2\r\n\r\n3\r\n")
        << QStringList{QStringLiteral("a"), QStringLiteral("  b"), QStringLiteral(" c ")}
        << QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    // Three addresses but one size: 7 stays with a, and b and c get the placeholder 0, so both
    // lists end up equally long.
    QTest::newRow("missing sizes become 0")
        << QByteArray("a\r\n\r\nb\r\n\r\nc\r\n\r\n") << QByteArray("7\r\n\r\n")
        << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}
        << QStringList{QStringLiteral("7"), QStringLiteral("0"), QStringLiteral("0")};
    // The posts file decides the length: with one address the sizes 8 and 9 belong to nothing and
    // go.
    QTest::newRow("extra sizes dropped")
        << QByteArray("a\r\n\r\n") << QByteArray("7\r\n\r\n8\r\n\r\n9\r\n\r\n")
        << QStringList{QStringLiteral("a")} << QStringList{QStringLiteral("7")};
    QTest::newRow("sizes without posts") << QByteArray() << QByteArray("7\r\n\r\n") << QStringList{}
                                         << QStringList{};
    // A lone LF ends a line as CRLF does, and the last line needs no end at all.
    QTest::newRow("last line without line end, lone LF")
        << QByteArray("a\nb") << QByteArray("1\n2")
        << QStringList{QStringLiteral("a"), QStringLiteral("b")} << QStringList{QStringLiteral("1"), QStringLiteral("2")};
    // Loading does not check that sizes are numbers; the texts come back unchanged, and
    // hasNewReplies() decides what they count for.
    QTest::newRow("sizes kept as written")
        << QByteArray("a\r\n\r\nb\r\n\r\n") << QByteArray("abc\r\n\r\n-4\r\n\r\n")
        << QStringList{QStringLiteral("a"), QStringLiteral("b")}
        << QStringList{QStringLiteral("abc"), QStringLiteral("-4")};
}

void TestWatchList::loadsFileLines()
{
    QFETCH(QByteArray, postsFile);
    QFETCH(QByteArray, sizesFile);
    QFETCH(QStringList, posts);
    QFETCH(QStringList, sizes);

    writeBytes(postsPath(), postsFile);
    writeBytes(sizesPath(), sizesFile);
    const WatchListFileContents loaded = loadWatchListFiles();
    QCOMPARE(loaded.posts, posts);
    QCOMPARE(loaded.sizes, sizes);
    QVERIFY(loaded.readable());
}

// A file that is there but cannot be read is not an empty list: the caller
// must learn of it so that it does not overwrite the file at shutdown.
void TestWatchList::unreadableFileIsReported()
{
    writeBytes(postsPath(), "http://a\r\n\r\n");
    // Opening a folder as a file fails even for root, which a file without read permission would
    // not guarantee.
    QVERIFY(QDir().mkpath(sizesPath())); // a folder where the file should be
    const WatchListFileContents loaded = loadWatchListFiles();
    QVERIFY(!loaded.readable());
    QCOMPARE(loaded.unreadableFiles, QStringList{QStringLiteral("sizes.txt")});
    QCOMPARE(loaded.problems.size(), 1);
    QVERIFY(loaded.problems.at(0).text().startsWith(QStringLiteral("sizes.txt: ")));
    // The file that could be read is still loaded, and its address gets the placeholder 0 because
    // no sizes are known. Only readable() and unreadableFiles tell this from a real 0.
    QCOMPARE(loaded.posts, QStringList{QStringLiteral("http://a")});
    QCOMPARE(loaded.sizes, QStringList{QStringLiteral("0")});
}

void TestWatchList::failedPostsWriteLeavesSizesAlone()
{
    // A folder at the path of posts.txt makes its replacement fail, while sizes.txt could be
    // written.
    QVERIFY(QDir().mkpath(postsPath()));
    writeBytes(sizesPath(), "5\r\n\r\n");
    const QString error = saveWatchListFiles({QStringLiteral("http://a")}, {QStringLiteral("9")}).failure.text();
    QVERIFY(error.startsWith(QStringLiteral("posts.txt: ")));
    // The old 5 must still be there and not the new 9, which belongs to a posts list that was
    // never saved.
    QCOMPARE(readBytes(sizesPath()), QByteArray("5\r\n\r\n"));
}

// Lists the next start would refuse are never written: both files stay as
// they are, and the failure names the file and the reason. A list right at
// the limits is written.
void TestWatchList::listsBeyondTheLimitsAreNotWritten_data()
{
    QTest::addColumn<int>("posts");
    QTest::addColumn<int>("addressLength");
    QTest::addColumn<QString>("reason");
    // Each record takes two lines, its text and the empty line after it: 250,000 records make
    // exactly 500,000 lines, and one more makes 500,002.
    QTest::newRow("at the limit") << 250'000 << 20 << QString();
    QTest::newRow("one record more") << 250'001 << 20 << u"it has more than 500,000 lines"_qs;
    // 8 << 20 is 8,388,608, the bytes in 8 MiB. The address is plain ASCII, one byte a character,
    // so the added 1 puts the line a single byte over.
    QTest::newRow("an address longer than a line may be") << 1 << (8 << 20) + 1
                                                         << u"a line in it is longer than 8 MiB"_qs;
}

void TestWatchList::listsBeyondTheLimitsAreNotWritten()
{
    QFETCH(int, posts);
    QFETCH(int, addressLength);
    QFETCH(QString, reason);
    writeBytes(postsPath(), "http://a\r\n\r\n");
    writeBytes(sizesPath(), "5\r\n\r\n");
    QStringList addresses;
    // leftJustified() only pads and does not cut: number 7 gives 18 characters plus two x, while
    // 249999 gives 23 characters and stays that long. The number keeps the addresses distinct.
    for (int n = 0; n < posts; ++n)
        addresses.append(QString(u"http://f.example/"_qs + QString::number(n)).leftJustified(addressLength, u'x'));
    const QStringList sizes(posts, u"1"_qs);
    const FileResult saved = saveWatchListFiles(addresses, sizes);
    // An empty reason marks the row that must be saved. Loading it again shows that the reader
    // accepts a list of exactly the size the writer allows.
    if (reason.isEmpty()) {
        QVERIFY2(saved.ok, qPrintable(saved.failure.text()));
        QCOMPARE(loadWatchListFiles().posts.size(), posts);
        return;
    }
    QVERIFY(!saved.ok);
    // The failure is one of contents and not of reading or writing, and it is found before either
    // file is touched.
    QCOMPARE(saved.failure.kind, FileFailureKind::Contents);
    QVERIFY2(saved.failure.text().startsWith(QStringLiteral("posts.txt: with these lists it would be too large (")
                                             + reason),
             qPrintable(saved.failure.text()));
    QCOMPARE(readBytes(postsPath()), QByteArray("http://a\r\n\r\n"));
    QCOMPARE(readBytes(sizesPath()), QByteArray("5\r\n\r\n"));
}

// A save after this run's last one rewrites only the files' ends when the
// change is at the end (the files stay the same files); any other change
// rewrites both whole. Either way the files hold what a whole rewrite gives.
void TestWatchList::savesGrowWithAChangeAtTheEnd_data()
{
    QTest::addColumn<bool>("savedBefore"); // this run saved the lists before
    QTest::addColumn<int>("entries");      // before the change
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<bool>("withMarkAndLf"); // files read with a byte-order mark and LF line ends
    QTest::newRow("a post watched") << true << 40 << "add" << true << false;
    QTest::newRow("its first size") << true << 40 << "measure last" << true << false;
    QTest::newRow("three watched") << true << 40 << "add 3" << true << false;
    // Removing the last record only shortens the files, so that too is done in place.
    QTest::newRow("the last removed") << true << 40 << "remove last" << true << false;
    QTest::newRow("a post watched, mark and LF kept") << true << 40 << "add" << true << true;
    // Without the first record all others move up, so there is no unchanged beginning to keep.
    QTest::newRow("the first removed") << true << 40 << "remove first" << false << false;
    // Only a size changes here, yet posts.txt is expected to be a new file as well.
    QTest::newRow("a size in the middle") << true << 40 << "measure 10" << false << false;
    QTest::newRow("first save of the run") << false << 40 << "add" << false << false;
    // Adding to an empty list rewrites the files whole although the addition is at the end; going
    // back to an empty list does the same.
    QTest::newRow("to an empty list") << true << 0 << "add" << false << false;
    QTest::newRow("all removed") << true << 3 << "remove all" << false << false;
}

void TestWatchList::savesGrowWithAChangeAtTheEnd()
{
    QFETCH(bool, savedBefore);
    QFETCH(int, entries);
    QFETCH(QString, change);
    QFETCH(bool, inPlace);
    QFETCH(bool, withMarkAndLf);
    QStringList posts;
    QStringList sizes;
    for (int i = 0; i < entries; ++i) {
        posts << QStringLiteral("http://forum.example/t/%1").arg(i);
        sizes << QString::number(1000 + i);
    }
    WatchListStyles styles;
    // The first field asks for the byte-order mark, the second gives the line end. Both files get
    // the same style, and the second save must keep it.
    if (withMarkAndLf)
        styles.posts = styles.sizes = TextFileStyle{true, "\n"};
    WrittenWatchLists written;
    // This save fills written with the lists it put on disk. The next save compares against it to
    // find out whether only the end differs.
    QCOMPARE(saveWatchListFiles(posts, sizes, styles, written).failure.text(), QString());
    // Emptying written gives the state at the start of a run: the files are there, but nothing is
    // known of what they hold, so the next save cannot just change the end.
    if (!savedBefore)
        written = {};
    // A whole rewrite puts a new file in place of the old one, which changes the inode number; a
    // change at the end keeps it. A failed stat() gives -1.
    const auto inode = [](const QString &path) {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? qint64(info.st_ino) : qint64(-1);
    };
    const qint64 postsInode = inode(postsPath());
    const qint64 sizesInode = inode(sizesPath());

    if (change.startsWith(QLatin1String("add"))) {
        const int count = change == QLatin1String("add 3") ? 3 : 1;
        for (int i = 0; i < count; ++i) {
            posts << QStringLiteral("http://forum.example/new/%1").arg(i);
            sizes << QStringLiteral("0");
        }
    } else if (change == QLatin1String("measure last")) {
        // As when the first measurement arrives: the address list is the same, and only the last
        // size turns from one text into a longer one.
        sizes.last() = QStringLiteral("123456");
    } else if (change == QLatin1String("measure 10")) {
        sizes[10] = QStringLiteral("7");
    } else if (change == QLatin1String("remove last")) {
        posts.removeLast();
        sizes.removeLast();
    } else if (change == QLatin1String("remove first")) {
        posts.removeFirst();
        sizes.removeFirst();
    } else if (change == QLatin1String("remove all")) {
        posts.clear();
        sizes.clear();
    }
    QCOMPARE(saveWatchListFiles(posts, sizes, styles, written).failure.text(), QString());
    // The bytes must equal a full encoding of the lists, whichever way they were written, so an
    // in-place change cannot leave remains of a longer old ending.
    QCOMPARE(readBytes(postsPath()), encodeRecordList(posts, styles.posts));
    QCOMPARE(readBytes(sizesPath()), encodeRecordList(sizes, styles.sizes));
    QCOMPARE(inode(postsPath()) == postsInode, inPlace);
    QCOMPARE(inode(sizesPath()) == sizesInode, inPlace);
    // written must follow the second save too, or a third one would compare with outdated lists.
    QCOMPARE(written.posts, posts);
    QCOMPARE(written.sizes, sizes);
    // Read back as saved.
    const WatchListFileContents loaded = loadWatchListFiles();
    QCOMPARE(loaded.posts, posts);
    QCOMPARE(loaded.sizes, sizes);
    // The patterns also match names that continue after .txt and hidden .quorvant files, so a
    // leftover temporary file would show up here. entryList() sorts by name, which puts posts.txt
    // first.
    QCOMPARE(QDir(dataFolderPath()).entryList({QStringLiteral("*.txt*"), QStringLiteral(".quorvant*")},
                                              QDir::Files | QDir::Hidden),
             (QStringList{QString::fromLatin1(DataFiles::posts), QString::fromLatin1(DataFiles::sizes)}));
}

// If either file cannot be replaced, neither changes: otherwise every later
// post would be compared with its predecessor's size.
void TestWatchList::listFilesChangeTogether_data()
{
    QTest::addColumn<QString>("blocked");
    QTest::addColumn<int>("flag");
    // Refused before anything is written.
    QTest::newRow("sizes.txt immutable") << QString::fromLatin1(DataFiles::sizes) << int(FS_IMMUTABLE_FL);
    // Written, but the rename over it fails after posts.txt was replaced.
    QTest::newRow("sizes.txt append-only") << QString::fromLatin1(DataFiles::sizes) << int(FS_APPEND_FL);
    // Here the first file is the one that cannot be replaced, so sizes.txt must not be changed
    // either.
    QTest::newRow("posts.txt append-only") << QString::fromLatin1(DataFiles::posts) << int(FS_APPEND_FL);
}

void TestWatchList::listFilesChangeTogether()
{
    QFETCH(QString, blocked);
    QFETCH(int, flag);
    const QByteArray oldPosts = "http://a\r\n\r\n";
    const QByteArray oldSizes = "5\r\n\r\n";
    writeBytes(postsPath(), oldPosts);
    writeBytes(sizesPath(), oldSizes);
    // The flag is set after the old contents are written: an immutable file cannot be opened for
    // writing, and an append-only one cannot be truncated.
    const FileFlagGuard guard(dataFilePath(blocked), flag);
    if (!guard.isSet())
        QSKIP("the file attributes cannot be set here (needs root on a file system that has them)");

    const QString error = saveWatchListFiles({QStringLiteral("http://a"), QStringLiteral("http://b")},
                                             {QStringLiteral("9"), QStringLiteral("7")}).failure.text();
    // The message starts with the name of the file that was blocked, also when the other one had
    // been replaced by then and had to be put back.
    QVERIFY(error.startsWith(blocked + QStringLiteral(": ")));
    QCOMPARE(readBytes(postsPath()), oldPosts);
    QCOMPARE(readBytes(sizesPath()), oldSizes);
    // Nothing but the two files is left in the folder.
    QCOMPARE(QDir(dataFolderPath()).entryList({QStringLiteral("*.txt*")}, QDir::Files | QDir::Hidden),
             (QStringList{QString::fromLatin1(DataFiles::posts), QString::fromLatin1(DataFiles::sizes)}));
}

void TestWatchList::watchThisPost_data()
{
    QTest::addColumn<QStringList>("posts");
    QTest::addColumn<QString>("address");
    // The position watchThisPost() returns for the later measurement; -1 means the address was
    // refused and the lists stay as they were.
    QTest::addColumn<int>("target");
    QTest::addColumn<QStringList>("postsAfter");
    QTest::addColumn<QStringList>("sizesAfter");

    const QString a = QStringLiteral("http://forum.example/a");
    const QString b = QStringLiteral("http://forum.example/b");
    // The new address goes to the end with size 0 as a placeholder, so the lists stay equally long
    // before any measurement arrives.
    QTest::newRow("new address with placeholder") << QStringList{a} << b << 1 << QStringList{a, b}
                                                  << QStringList{QStringLiteral("10"), QStringLiteral("0")};
    // An address already in the list gets no second entry. Its old size, 20, stays until a new one
    // is stored.
    QTest::newRow("watched address measured again") << QStringList{a, b} << b << 1 << QStringList{a, b}
                                                    << QStringList{QStringLiteral("10"), QStringLiteral("20")};
    // With b at positions 0 and 2 the first one is the target.
    QTest::newRow("first of duplicates") << QStringList{b, a, b} << b << 0 << QStringList{b, a, b}
                                         << QStringList{QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30")};
    // Addresses are compared with letter case, so the upper-case form is a new entry at position
    // 1.
    QTest::newRow("letter case differs") << QStringList{a} << a.toUpper() << 1 << QStringList{a, a.toUpper()}
                                         << QStringList{QStringLiteral("10"), QStringLiteral("0")};
    QTest::newRow("empty list") << QStringList{} << a << 0 << QStringList{a} << QStringList{QStringLiteral("0")};
    // Addresses the list files could not hold as one entry.
    QTest::newRow("empty address") << QStringList{a} << QString() << -1 << QStringList{a}
                                   << QStringList{QStringLiteral("10")};
    // The loader skips a line of one space, so this entry would vanish on the next start and the
    // sizes after it would move to the wrong addresses.
    QTest::newRow("one space") << QStringList{a} << QStringLiteral(" ") << -1 << QStringList{a}
                               << QStringList{QStringLiteral("10")};
    // A line break inside an address would be read back as two entries.
    QTest::newRow("line break") << QStringList{a} << QStringLiteral("http://x/\r\ny") << -1 << QStringList{a}
                                << QStringList{QStringLiteral("10")};
}

void TestWatchList::watchThisPost()
{
    QFETCH(QStringList, posts);
    QFETCH(QString, address);
    QFETCH(int, target);
    QFETCH(QStringList, postsAfter);
    QFETCH(QStringList, sizesAfter);

    QStringList sizes;
    // Sizes are 10, 20, 30 by position, so a size that moved or was overwritten shows in the
    // comparison.
    for (qsizetype i = 0; i < posts.size(); ++i)
        sizes.append(QString::number((i + 1) * 10));
    StringWatchLists lists(posts, sizes);
    // The leading :: is needed because the test method of the same name hides the free function
    // inside this class.
    QCOMPARE(::watchThisPost(lists, address), target);
    QCOMPARE(lists.posts, postsAfter);
    QCOMPARE(lists.sizes, sizesAfter);
}

void TestWatchList::storesSizeWhereTheAddressIs_data()
{
    QTest::addColumn<QStringList>("posts");
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("storedAt");
    QTest::addColumn<QStringList>("sizesAfter");

    // The probe was started for "p" at position 1.
    QTest::newRow("target still holds it") << QStringList{QStringLiteral("x"), QStringLiteral("p")} << 1 << 1
                                           << QStringList{QStringLiteral("0"), QStringLiteral("777")};
    // p has moved from position 1 to 0 while it was being measured. Storing by position alone
    // would give 777 to y.
    QTest::newRow("an earlier entry was removed") << QStringList{QStringLiteral("p"), QStringLiteral("y")} << 1 << 0
                                                  << QStringList{QStringLiteral("777"), QStringLiteral("0")};
    // The post is no longer watched, so its size is dropped: -1 comes back and no other entry
    // changes.
    QTest::newRow("the post was removed") << QStringList{QStringLiteral("x"), QStringLiteral("y")} << 1 << -1
                                          << QStringList{QStringLiteral("0"), QStringLiteral("0")};
    QTest::newRow("list emptied") << QStringList{} << 1 << -1 << QStringList{};
    // A position beyond the list must not be used as an index; the search by address still finds p
    // at 0.
    QTest::newRow("target past the end") << QStringList{QStringLiteral("p")} << 5 << 0
                                         << QStringList{QStringLiteral("777")};
}

void TestWatchList::storesSizeWhereTheAddressIs()
{
    QFETCH(QStringList, posts);
    QFETCH(int, target);
    QFETCH(int, storedAt);
    QFETCH(QStringList, sizesAfter);

    QStringList sizes;
    for (qsizetype i = 0; i < posts.size(); ++i)
        sizes.append(QStringLiteral("0"));
    StringWatchLists lists(posts, sizes);
    // The address is passed along with the position because the list may have changed since the
    // probe began; the position only helps where it still holds that address.
    QCOMPARE(storeWatchedSize(lists, target, QStringLiteral("p"), 777), storedAt);
    QCOMPARE(lists.sizes, sizesAfter);
    QCOMPARE(lists.posts, posts);
}

// The first measurement of a new post never arrives (a failed or abandoned
// probe): the next post's size must still land next to its own address, in
// memory and after a restart.
void TestWatchList::failedFirstProbeKeepsPairsAcrossRestart()
{
    StringWatchLists lists({QStringLiteral("http://a")}, {QStringLiteral("100")});
    // b is appended with the placeholder 0, and no size is ever stored for it.
    const int lost = ::watchThisPost(lists, QStringLiteral("http://b")); // its probe fails
    QCOMPARE(lost, 1);
    const int target = ::watchThisPost(lists, QStringLiteral("http://c"));
    // c is at position 2, and its 3000 must land there. Without b's placeholder the sizes would
    // hold one item fewer, and 3000 would end up beside b.
    QCOMPARE(storeWatchedSize(lists, target, QStringLiteral("http://c"), 3000), 2);
    QCOMPARE(lists.sizes, (QStringList{QStringLiteral("100"), QStringLiteral("0"), QStringLiteral("3000")}));

    // The 0 is written as a record of its own, so the three pairs come back in the same places.
    QCOMPARE(saveWatchListFiles(lists.posts, lists.sizes).failure.text(), QString());
    const WatchListFileContents loaded = loadWatchListFiles();
    QCOMPARE(loaded.posts, (QStringList{QStringLiteral("http://a"), QStringLiteral("http://b"), QStringLiteral("http://c")}));
    QCOMPARE(loaded.sizes, (QStringList{QStringLiteral("100"), QStringLiteral("0"), QStringLiteral("3000")}));
}

void TestWatchList::newReplyThreshold_data()
{
    QTest::addColumn<qint32>("measured");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("grown");

    // 1500 - 1000 is exactly 500, which is not enough; growth has to be more than 500.
    QTest::newRow("grew by 500") << 1500 << "1000" << false;
    QTest::newRow("grew by 501") << 1501 << "1000" << true;
    QTest::newRow("shrank") << 200 << "1000" << false;
    QTest::newRow("unchanged") << 1000 << "1000" << false;
    // A post whose size is still the placeholder 0 counts as grown as soon as more than 500 is
    // measured.
    QTest::newRow("placeholder") << 501 << "0" << true;
    // The text must be a number as a whole. Reading only its leading 12 would give 501 - 12 = 489
    // and no new replies.
    QTest::newRow("not a number counts as 0, 501") << 501 << "12abc" << true;
    QTest::newRow("not a number counts as 0, 500") << 500 << "abc" << false;
    QTest::newRow("missing size") << 501 << "" << true;
    // Blanks around a number are ignored: the growth is 500. Taken as no number it would count as
    // 0, and 1500 would be reported.
    QTest::newRow("blanks around") << 1500 << " 1000 " << false;
    // 3,000,000,000 does not fit into 32 bits but must keep its value: the difference is negative.
    // Counted as 0 it would make the post look grown.
    QTest::newRow("stored beyond 32 bits") << 2147483647 << "3000000000" << false;
    // A negative size is used as it stands: 0 - (-501) is 501, just over the threshold.
    QTest::newRow("negative stored") << 0 << "-501" << true;
}

void TestWatchList::newReplyThreshold()
{
    QFETCH(qint32, measured);
    QFETCH(QString, stored);
    QFETCH(bool, grown);
    QCOMPARE(hasNewReplies(measured, stored), grown);
}

QUORVANT_TEST_GUILESS_MAIN(TestWatchList)
#include "test_list.moc"
