// posts.txt and sizes.txt: the watch list and its sizes.
//
// Input: a byte of flags (which files exist), the bytes of posts.txt (a
// stretch of the input), then the bytes of sizes.txt.
//
// Checks:
// - the posts are the lines of posts.txt that are not empty or a single
//   space, in order; a missing file is an empty list;
// - the sizes are as many as the posts: the first ones of sizes.txt, "0" for
//   each one missing;
// - each post, used as the probe's address, gives a request of exactly the
//   request line and the three head lines, whatever the file held; each size
//   reads as a whole number (0 when it is not one);
// - saving the lists and loading them again gives the same lists (but for a
//   U+FEFF starting the first entry, which reads as a byte-order mark; see
//   FuzzSupport::withoutByteOrderMark).

#include "FuzzSupport.h"

#include "app/DataFiles.h"
#include "app/FileIo.h"
#include "watch/ProbeRequest.h"
#include "watch/WatchListFiles.h"
#include "watch/WatchListRules.h"

#include <QFile>

#include <cmath>

#include <fuzzer/FuzzedDataProvider.h>

namespace {

QStringList entriesOf(const QByteArray &bytes)
{
    QStringList entries;
    for (const QString &line : splitTextLines(QString::fromUtf8(bytes))) {
        if (!isSkippedListLine(line))
            entries.append(line);
    }
    return entries;
}

bool isPlainField(QByteArrayView field)
{
    for (const char c : field) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f)
            return false;
    }
    return !field.isEmpty();
}

void checkRequest(const QString &post)
{
    const QByteArray request = probeRequestText(splitProbeAddress(post));
    const QList<QByteArray> lines = request.split('\n');
    FUZZ_CHECK(lines.size() == 6);
    for (qsizetype i = 0; i < 5; ++i)
        FUZZ_CHECK(lines.at(i).endsWith('\r') && lines.at(i).count('\r') == 1);
    FUZZ_CHECK(lines.at(0).startsWith("GET ") && lines.at(0).endsWith(" HTTP/1.1\r"));
    FUZZ_CHECK(isPlainField(QByteArrayView(lines.at(0)).sliced(4, lines.at(0).size() - 4 - 10)));
    FUZZ_CHECK(lines.at(1).startsWith("Host: "));
    FUZZ_CHECK(lines.at(1).size() == 7 || isPlainField(QByteArrayView(lines.at(1)).sliced(6, lines.at(1).size() - 7)));
    FUZZ_CHECK(lines.at(2) == "Connection: close\r");
    FUZZ_CHECK(lines.at(3) == "Accept: */*\r");
    FUZZ_CHECK(lines.at(4) == "\r");
    FUZZ_CHECK(lines.at(5).isEmpty());
}

void placeFile(const char *name, bool exists, const QByteArray &bytes)
{
    const QString path = dataFilePath(QString::fromLatin1(name));
    if (exists)
        FUZZ_CHECK(writeFileAtomically(path, bytes).ok);
    else
        QFile::remove(path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString folder = FuzzSupport::useScratchDataFolder();
    FuzzedDataProvider provider(data, size);
    const uint8_t flags = provider.ConsumeIntegral<uint8_t>();
    const std::string postsBytes = provider.ConsumeRandomLengthString(4096);
    const std::string sizesBytes = provider.ConsumeRemainingBytesAsString();
    const QByteArray posts(postsBytes.data(), qsizetype(postsBytes.size()));
    const QByteArray sizes(sizesBytes.data(), qsizetype(sizesBytes.size()));
    const bool postsExist = (flags & 1) == 0;
    const bool sizesExist = (flags & 2) == 0;
    placeFile(DataFiles::posts, postsExist, posts);
    placeFile(DataFiles::sizes, sizesExist, sizes);

    const WatchListFileContents loaded = loadWatchListFiles();
    const bool postsRefused = postsExist && !FuzzSupport::isWellFormedUtf8(posts);
    const bool sizesRefused = sizesExist && !FuzzSupport::isWellFormedUtf8(sizes);
    if (postsRefused || sizesRefused) {
        // Not UTF-8: reported, and the pair is never written back.
        FUZZ_CHECK(!loaded.readable());
        FUZZ_CHECK(loaded.unreadableFiles.contains(QString::fromLatin1(DataFiles::posts)) == postsRefused);
        FUZZ_CHECK(loaded.unreadableFiles.contains(QString::fromLatin1(DataFiles::sizes)) == sizesRefused);
        return 0;
    }
    FUZZ_CHECK(loaded.readable());
    FUZZ_CHECK(loaded.problems.isEmpty());
    const QStringList expectedPosts = postsExist ? entriesOf(posts) : QStringList();
    FUZZ_CHECK(loaded.posts == expectedPosts);
    FUZZ_CHECK(loaded.sizes.size() == loaded.posts.size());
    const QStringList storedSizes = sizesExist ? entriesOf(sizes) : QStringList();
    for (qsizetype i = 0; i < loaded.sizes.size(); ++i)
        FUZZ_CHECK(loaded.sizes.at(i) == (i < storedSizes.size() ? storedSizes.at(i) : QStringLiteral("0")));

    for (const QString &post : loaded.posts)
        checkRequest(post);
    for (const QString &size : loaded.sizes) {
        const double value = storedSizeValue(size);
        FUZZ_CHECK(value == std::floor(value) && std::abs(value) < 1e19);
        bool isNumber = false;
        const qlonglong number = size.trimmed().toLongLong(&isNumber);
        FUZZ_CHECK(value == (isNumber ? double(number) : 0.0));
    }

    FUZZ_CHECK(saveWatchListFiles(loaded.posts, loaded.sizes).ok);
    const WatchListFileContents again = loadWatchListFiles();
    FUZZ_CHECK(again.readable());
    QStringList expectedPosts2 = loaded.posts;
    QStringList expectedSizes2 = loaded.sizes;
    if (!expectedPosts2.isEmpty()) {
        expectedPosts2.first() = FuzzSupport::withoutByteOrderMark(expectedPosts2.first());
        expectedSizes2.first() = FuzzSupport::withoutByteOrderMark(expectedSizes2.first());
    }
    if (expectedPosts2.isEmpty() || !isSkippedListLine(expectedPosts2.first())) {
        FUZZ_CHECK(again.posts == expectedPosts2);
        if (expectedSizes2.isEmpty() || !isSkippedListLine(expectedSizes2.first()))
            FUZZ_CHECK(again.sizes == expectedSizes2);
    }
    return 0;
}
