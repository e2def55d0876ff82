#pragma once

#include "watch/WatchLists.h"

#include <QStringList>

// The watch list held in two string lists: for code without list boxes.
class StringWatchLists : public WatchLists
{
public:
    StringWatchLists() = default;
    StringWatchLists(const QStringList &posts, const QStringList &sizes);

    int postCount() const override;
    QString postAt(int index) const override;
    int sizeCount() const override;
    QString sizeAt(int index) const override;
    void appendEntry(const QString &post, const QString &size) override;
    void setSizeAt(int index, const QString &size) override;
    void removeEntry(int index) override;

    QStringList posts;
    QStringList sizes;
};
