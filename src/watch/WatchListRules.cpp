/*
 * Decides what may enter the watch list, where a measured size belongs and what a change in size
 * means. Entries are found by address, and positions are checked again before use because the list
 * can change while a page is being measured.
 */
#include "watch/WatchListRules.h"

#include "watch/WatchLists.h"

#include "app/FileIo.h"

int watchIndexOf(const WatchLists &lists, const QString &address)
{
    const int count = lists.postCount();
    for (int i = 0; i < count; ++i) {
        if (lists.postAt(i) == address)
            return i;
    }
    // With duplicates the lowest position wins.
    return -1;
}

bool isWatched(const WatchLists &lists, const QString &address)
{
    return watchIndexOf(lists, address) >= 0;
}

bool isStorableAddress(const QString &address)
{
    return !isSkippedListLine(address) && !address.contains(QLatin1Char('\r'))
        && !address.contains(QLatin1Char('\n'));
}

int watchThisPost(WatchLists &lists, const QString &address)
{
    if (!isStorableAddress(address))
        return -1;
    const int existing = watchIndexOf(lists, address);
    if (existing >= 0)
        return existing;
    lists.appendEntry(address, QString::fromLatin1(placeholderSize));
    return lists.postCount() - 1;
}

int storeWatchedSize(WatchLists &lists, int targetIndex, const QString &probedAddress, qint32 size)
{
    int index = -1;
    // A probe started for position 3 finds its address at 2 once an earlier entry is removed; the
    // search then takes over.
    if (targetIndex >= 0 && targetIndex < lists.postCount() && lists.postAt(targetIndex) == probedAddress)
        index = targetIndex;
    else
        index = watchIndexOf(lists, probedAddress);
    if (index >= 0)
        lists.setSizeAt(index, QString::number(size));
    return index;
}

double storedSizeValue(const QString &text)
{
    bool ok = false;
    // Read as 64 bits and compared as double, so the differences below cannot overflow a 32-bit
    // integer.
    const qlonglong value = text.trimmed().toLongLong(&ok, 10);
    return ok ? double(value) : 0.0;
}

bool hasNewReplies(qint32 measured, const QString &stored)
{
    // Stored "10000": 10500 is not news, 10501 is.
    return double(measured) - storedSizeValue(stored) > 500.0;
}

bool looksLoggedOut(qint32 measured, const QString &stored)
{
    return storedSizeValue(stored) - double(measured) > 500.0;
}
