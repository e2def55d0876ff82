/*
 * Reads and writes the watch list's two paired files and the separate list of new replies. Loading
 * drops the skippable lines, records why a file could not be read and fits the sizes to the posts,
 * so both lists can be walked by position. Saving the pair encodes both lists and checks them
 * against the reading limits before anything reaches the disk. The save that is handed the last
 * written lists compares them with the new ones and replaces just the files' ends where it can,
 * otherwise both files whole.
 */
#include "watch/WatchListFiles.h"

#include "app/DataFiles.h"
#include "app/DataFolder.h"
#include "app/FileIo.h"
#include "watch/WatchListRules.h"

#include <utility>

namespace {

// More entries than this replaced or removed at the end rewrite the files.
constexpr qsizetype maxReplacedAtTheEnd = 16;

// Gives back the entries alone; a failure is added to contents, so calls for several files gather
// their problems in one place.
QStringList readListFile(const QString &name, WatchListFileContents &contents, TextFileStyle *style = nullptr)
{
    const DataFileRead<QStringList> file = readTextFileLines(dataFilePath(name), {}, style);
    // Missing is tested before ok, so a first start without files records no problem and does not
    // block later saves.
    if (file.missing())
        return {};
    if (!file.ok) {
        contents.unreadableFiles.append(name);
        contents.problems.append(file.failure);
        return {};
    }
    QStringList entries;
    for (const QString &line : file.contents) {
        if (!isSkippedListLine(line))
            entries.append(line);
    }
    return entries;
}

} // namespace

void pairSizesWithPosts(QStringList &sizes, qsizetype postCount)
{
    // With 3 posts, the sizes {"10"} become {"10", "0", "0"}, and 5 sizes are cut to the first 3.
    if (sizes.size() > postCount)
        sizes.resize(postCount);
    while (sizes.size() < postCount)
        sizes.append(QString::fromLatin1(placeholderSize));
}

WatchListFileContents loadWatchListFiles()
{
    WatchListFileContents contents;
    contents.posts = readListFile(QString::fromLatin1(DataFiles::posts), contents, &contents.styles.posts);
    contents.sizes = readListFile(QString::fromLatin1(DataFiles::sizes), contents, &contents.styles.sizes);
    // Also runs when a file was unreadable: posts may then stand with "0" sizes throughout, and it
    // is readable() that tells the caller not to write them back.
    pairSizesWithPosts(contents.sizes, contents.posts.size());
    return contents;
}

namespace {

// The two files' new contents, and why the next start would refuse them.
struct EncodedWatchList {
    QByteArray posts;
    QByteArray sizes;
    FileFailure problem;
};

EncodedWatchList encodeWatchList(const QStringList &posts, const QStringList &sizes, const WatchListStyles &styles)
{
    EncodedWatchList encoded{encodeRecordList(posts, styles.posts), encodeRecordList(sizes, styles.sizes), {}};
    for (const auto &[name, bytes] : {std::pair{DataFiles::posts, &encoded.posts},
                                      std::pair{DataFiles::sizes, &encoded.sizes}}) {
        // Checked on the encoded bytes, since the byte-order mark and line ends count towards the
        // file's length too.
        const QString problem = textLimitProblem(*bytes);
        if (!problem.isEmpty()) {
            // The first file over a limit is the one reported: posts when both are.
            encoded.problem = {QString::fromLatin1(name), problem, FileFailureKind::Contents};
            break;
        }
    }
    return encoded;
}

FileFailure tooLargeFailure(FileFailure problem)
{
    // Only the reason is reworded; the file name and kind stay, so the result still counts as a
    // failure.
    problem.reason = QStringLiteral("with these lists it would be too large (%1); it is left as it is").arg(problem.reason);
    return problem;
}

} // namespace

FileResult saveWatchListFiles(const QStringList &posts, const QStringList &sizes, const WatchListStyles &styles)
{
    const EncodedWatchList encoded = encodeWatchList(posts, sizes, styles);
    if (encoded.problem.kind != FileFailureKind::None)
        return FileResult::failed(tooLargeFailure(encoded.problem));
    return writeFilesAtomically({{dataFilePath(QString::fromLatin1(DataFiles::posts)), encoded.posts},
                                 {dataFilePath(QString::fromLatin1(DataFiles::sizes)), encoded.sizes}});
}

FileFailure watchListLimitProblem(const QStringList &posts, const QStringList &sizes, const WatchListStyles &styles)
{
    // The bare reason, without the wording a refused save adds: the caller builds its own sentence
    // around it.
    return encodeWatchList(posts, sizes, styles).problem;
}

FileResult saveWatchListFiles(const QStringList &posts, const QStringList &sizes, const WatchListStyles &styles,
                              WrittenWatchLists &written)
{
    // The entries both lists keep from the start since the last save.
    qsizetype kept = 0;
    if (written.known && written.posts.size() == written.sizes.size() && posts.size() == sizes.size()) {
        // Stops at the first pair that differs in either list. With 20 written entries and the
        // last 3 removed, kept is 17 and 3 are replaced at the end; removing the first of several
        // different entries gives kept 0 and a whole rewrite.
        const qsizetype most = qMin(posts.size(), written.posts.size());
        while (kept < most && posts.at(kept) == written.posts.at(kept) && sizes.at(kept) == written.sizes.at(kept))
            ++kept;
    }
    // In place when the change is at the end (entries added, or the last few
    // measured again or removed: a post watched, then its first size), and
    // the files stay well inside what the next start reads: only the ends are
    // encoded, checked and written, so the save costs what changed.
    if (kept > 0 && written.posts.size() - kept <= maxReplacedAtTheEnd) {
        const auto end = [kept](const char *name, const QStringList &now, const QStringList &before,
                                qint64 writtenBytes, TextFileStyle style) {
            // The byte-order mark, if any, is before the kept entries.
            style.byteOrderMark = false;
            // The old tail is encoded again to learn its length, so the style must be the one the
            // file was written in. Sizes "10" and "0" with one-byte line ends take 4 + 3 = 7
            // bytes; when the last becomes "512", the offset is 7 - 3 = 4 and the new tail is 5
            // bytes long.
            const qint64 offset = writtenBytes - encodeRecordList(before.mid(kept), style).size();
            return FileEnd{dataFilePath(QString::fromLatin1(name)), offset, encodeRecordList(now.mid(kept), style),
                           writtenBytes};
        };
        const FileEnd postsEnd = end(DataFiles::posts, posts, written.posts, written.postsBytes, styles.posts);
        const FileEnd sizesEnd = end(DataFiles::sizes, sizes, written.sizes, written.sizesBytes, styles.sizes);
        const TextFileLimits limits;
        const auto fits = [&limits](const FileEnd &fileEnd) {
            // The limit check sees the new tail alone, so the whole file's length is added up
            // here, and its lines below at two per entry. A list at or over these bounds takes the
            // whole rewrite, whose check decides.
            return fileEnd.offset >= 0 && fileEnd.offset + fileEnd.bytes.size() < limits.maxBytes
                && textLimitProblem(fileEnd.bytes).isEmpty();
        };
        if (fits(postsEnd) && fits(sizesEnd) && 2 * posts.size() < limits.maxLines) {
            const FileResult saved = replaceFileEndsTogether({postsEnd, sizesEnd});
            // After a failure the remembered lengths can no longer be relied on for offsets; known
            // goes back to false, which forces the next save to write whole.
            written = saved.ok ? WrittenWatchLists{true, posts, sizes, postsEnd.offset + postsEnd.bytes.size(),
                                                   sizesEnd.offset + sizesEnd.bytes.size()}
                               : WrittenWatchLists{};
            return saved;
        }
    }
    const EncodedWatchList encoded = encodeWatchList(posts, sizes, styles);
    // Returns before any write, so written is left alone and still describes the files.
    if (encoded.problem.kind != FileFailureKind::None)
        return FileResult::failed(tooLargeFailure(encoded.problem));
    const FileResult saved = writeFilesAtomically({{dataFilePath(QString::fromLatin1(DataFiles::posts)), encoded.posts},
                                                   {dataFilePath(QString::fromLatin1(DataFiles::sizes)), encoded.sizes}});
    written = saved.ok ? WrittenWatchLists{true, posts, sizes, encoded.posts.size(), encoded.sizes.size()}
                       : WrittenWatchLists{};
    return saved;
}

DataFileRead<QStringList> loadNewRepliesFile()
{
    DataFileRead<QStringList> result;
    WatchListFileContents contents;
    result.contents = readListFile(QString::fromLatin1(DataFiles::newReplies), contents);
    // The local contents serves only to collect the failure; one file is read, so there is at most
    // one problem.
    if (!contents.problems.isEmpty()) {
        result.ok = false;
        result.failure = contents.problems.constFirst();
        result.contents.clear();
    }
    return result;
}

FileResult saveNewRepliesFile(const QStringList &addresses)
{
    return writeFileAtomically(dataFilePath(QString::fromLatin1(DataFiles::newReplies)), encodeRecordList(addresses));
}
