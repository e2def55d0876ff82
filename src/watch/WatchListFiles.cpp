#include "watch/WatchListFiles.h"

#include "app/DataFiles.h"
#include "app/DataFolder.h"
#include "app/FileIo.h"
#include "watch/WatchListRules.h"

namespace {

QStringList readListFile(const QString &name, WatchListFileContents &contents, TextFileStyle *style = nullptr)
{
    const DataFileRead<QStringList> file = readTextFileLines(dataFilePath(name), {}, style);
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
    pairSizesWithPosts(contents.sizes, contents.posts.size());
    return contents;
}

FileResult saveWatchListFiles(const QStringList &posts, const QStringList &sizes, const WatchListStyles &styles)
{
    return writeFilesAtomically(
        {{dataFilePath(QString::fromLatin1(DataFiles::posts)), encodeRecordList(posts, styles.posts)},
         {dataFilePath(QString::fromLatin1(DataFiles::sizes)), encodeRecordList(sizes, styles.sizes)}});
}

DataFileRead<QStringList> loadNewRepliesFile()
{
    DataFileRead<QStringList> result;
    WatchListFileContents contents;
    result.contents = readListFile(QString::fromLatin1(DataFiles::newReplies), contents);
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
