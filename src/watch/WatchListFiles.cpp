#include "watch/WatchListFiles.h"

#include "app/DataFiles.h"
#include "app/DataFolder.h"
#include "app/FileIo.h"

#include <QFileInfo>

namespace {

QStringList readListFile(const QString &name, WatchListFileContents &contents)
{
    const QString path = dataFilePath(name);
    if (!QFileInfo::exists(path))
        return {};
    const TextFileLines file = readTextFileLines(path);
    if (!file.ok) {
        contents.unreadableFiles.append(name);
        contents.problems.append(name + QStringLiteral(": ") + file.error);
        return {};
    }
    QStringList entries;
    for (const QString &line : file.lines) {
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
        sizes.append(QStringLiteral("0"));
}

WatchListFileContents loadWatchListFiles()
{
    WatchListFileContents contents;
    contents.posts = readListFile(QString::fromLatin1(DataFiles::posts), contents);
    contents.sizes = readListFile(QString::fromLatin1(DataFiles::sizes), contents);
    pairSizesWithPosts(contents.sizes, contents.posts.size());
    return contents;
}

QString saveWatchListFiles(const QStringList &posts, const QStringList &sizes)
{
    const QString postsName = QString::fromLatin1(DataFiles::posts);
    const QString postsError = writeFileAtomically(dataFilePath(postsName), encodeRecordList(posts));
    if (!postsError.isEmpty())
        return postsName + QStringLiteral(": ") + postsError;
    const QString sizesName = QString::fromLatin1(DataFiles::sizes);
    const QString sizesError = writeFileAtomically(dataFilePath(sizesName), encodeRecordList(sizes));
    if (!sizesError.isEmpty())
        return sizesName + QStringLiteral(": ") + sizesError;
    return {};
}
