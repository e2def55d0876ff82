#pragma once

#include <QString>

// The watch list as two lists paired by position: the watched addresses
// (lstPosts) and their last-known sizes as decimal text (lstSizes). The main
// window keeps them in its list boxes; the rules and the reply checker reach
// them through this, always as they are at that moment.
class WatchLists
{
public:
    virtual ~WatchLists();

    virtual int postCount() const = 0;
    // An empty string for a position that does not exist.
    virtual QString postAt(int index) const = 0;
    virtual int sizeCount() const = 0;
    virtual QString sizeAt(int index) const = 0;

    // Adds an address and its size together, keeping the pairing.
    virtual void appendEntry(const QString &post, const QString &size) = 0;
    // Replaces a size; a position past the end is reached by adding "0" sizes.
    virtual void setSizeAt(int index, const QString &size) = 0;
    // Removes the size, then the address, at a position; a position that does
    // not exist in one list is skipped there.
    virtual void removeEntry(int index) = 0;
};
