#pragma once

#include <QListWidget>
#include <QStringList>

// The texts of a list's rows, in order.
inline QStringList itemsOf(const QListWidget *list)
{
    QStringList items;
    for (int row = 0; row < list->count(); ++row)
        items << list->item(row)->text();
    return items;
}
