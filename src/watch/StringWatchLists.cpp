/*
 * Keeps the watch list in two plain string lists, where a shared position is the only link between
 * an address and its size.
 */
#include "watch/StringWatchLists.h"

#include "watch/WatchListRules.h"

StringWatchLists::StringWatchLists(const QStringList &posts, const QStringList &sizes)
    : posts(posts)
    , sizes(sizes)
{
}

int StringWatchLists::postCount() const
{
    return int(posts.size());
}

QString StringWatchLists::postAt(int index) const
{
    return posts.value(index);
}

int StringWatchLists::sizeCount() const
{
    return int(sizes.size());
}

QString StringWatchLists::sizeAt(int index) const
{
    return sizes.value(index);
}

void StringWatchLists::appendEntry(const QString &post, const QString &size)
{
    posts.append(post);
    sizes.append(size);
}

void StringWatchLists::setSizeAt(int index, const QString &size)
{
    if (index < 0)
        return;
    // With two sizes and index 4, placeholders fill positions 2 to 4 before position 4 is
    // overwritten.
    while (sizes.size() <= index)
        sizes.append(QString::fromLatin1(placeholderSize));
    sizes[index] = size;
}

void StringWatchLists::removeEntry(int index)
{
    // Each list is checked against its own length, since sizes may be shorter than posts.
    if (index >= 0 && index < sizes.size())
        sizes.removeAt(index);
    if (index >= 0 && index < posts.size())
        posts.removeAt(index);
}
