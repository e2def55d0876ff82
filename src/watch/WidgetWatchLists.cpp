/*
 * Keeps the posts and their sizes directly as the rows of two list boxes, with no copy beside
 * them; the size list may be the shorter one until a size is set.
 */
#include "watch/WidgetWatchLists.h"

#include "watch/WatchListRules.h"

#include <QListWidget>

namespace {

QString itemText(const QListWidget *list, int index)
{
    const QListWidgetItem *item = list->item(index);
    return item ? item->text() : QString();
}

} // namespace

WidgetWatchLists::WidgetWatchLists(QListWidget *lstPosts, QListWidget *lstSizes)
    : m_lstPosts(lstPosts)
    , m_lstSizes(lstSizes)
{
}

int WidgetWatchLists::postCount() const
{
    return m_lstPosts->count();
}

QString WidgetWatchLists::postAt(int index) const
{
    return itemText(m_lstPosts, index);
}

int WidgetWatchLists::sizeCount() const
{
    return m_lstSizes->count();
}

QString WidgetWatchLists::sizeAt(int index) const
{
    return itemText(m_lstSizes, index);
}

void WidgetWatchLists::appendEntry(const QString &post, const QString &size)
{
    m_lstPosts->addItem(post);
    m_lstSizes->addItem(size);
}

void WidgetWatchLists::setSizeAt(int index, const QString &size)
{
    if (index < 0)
        return;
    // Missing rows are filled first: with one size held and index 2, two placeholders are added
    // and the second is overwritten.
    while (m_lstSizes->count() <= index)
        m_lstSizes->addItem(QString::fromLatin1(placeholderSize));
    m_lstSizes->item(index)->setText(size);
}

void WidgetWatchLists::removeEntry(int index)
{
    // takeItem hands the item over to the caller, so it is deleted here.
    delete m_lstSizes->takeItem(index);
    delete m_lstPosts->takeItem(index);
}
