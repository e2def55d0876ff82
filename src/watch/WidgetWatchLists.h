#pragma once

#include "watch/WatchLists.h"

class QListWidget;

// The watch list as the main window holds it: lstPosts and the hidden
// lstSizes list boxes, paired by position.
class WidgetWatchLists : public WatchLists
{
public:
    WidgetWatchLists(QListWidget *lstPosts, QListWidget *lstSizes);

    int postCount() const override;
    QString postAt(int index) const override;
    int sizeCount() const override;
    QString sizeAt(int index) const override;
    void appendEntry(const QString &post, const QString &size) override;
    void setSizeAt(int index, const QString &size) override;
    void removeEntry(int index) override;

private:
    QListWidget *m_lstPosts;
    QListWidget *m_lstSizes;
};
