#include "kit/widgets/UniformListRows.h"

#include <QApplication>
#include <QListView>

UniformListRows *UniformListRows::install(QListView *list)
{
    auto *rows = new UniformListRows(list);
    list->setItemDelegate(rows);
    list->setUniformItemSizes(true);
    return rows;
}

UniformListRows::UniformListRows(QListView *list)
    : QStyledItemDelegate(list)
    , m_list(list)
{
    QAbstractItemModel *model = list->model();
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { rowsInserted(first, last); });
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &, int first, int last) { rowsAboutToBeRemoved(first, last); });
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                rowsChanged(topLeft.row(), bottomRight.row());
            });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { m_rescan = true; });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] { m_rescan = true; });
    connect(model, &QAbstractItemModel::rowsMoved, this, [this] { m_rescan = true; });
    rowsInserted(0, model->rowCount() - 1);
}

QString UniformListRows::entryAt(int row) const
{
    return m_list->model()->index(row, m_list->modelColumn()).data(Qt::DisplayRole).toString();
}

void UniformListRows::rowsInserted(int first, int last)
{
    for (int row = first; row <= last; ++row) {
        const QString entry = entryAt(row);
        if (entry.size() > m_longest.size())
            m_longest = entry;
    }
}

void UniformListRows::rowsAboutToBeRemoved(int first, int last)
{
    if (m_rescan)
        return;
    for (int row = first; row <= last; ++row) {
        if (entryAt(row).size() == m_longest.size()) {
            m_rescan = true;
            return;
        }
    }
}

void UniformListRows::rowsChanged(int first, int last)
{
    // The changed row may have been the longest one; its old text is gone.
    m_rescan = true;
    Q_UNUSED(first);
    Q_UNUSED(last);
}

QString UniformListRows::longestEntry() const
{
    if (m_rescan) {
        m_rescan = false;
        m_longest.clear();
        const int count = m_list->model()->rowCount();
        for (int row = 0; row < count; ++row) {
            const QString entry = entryAt(row);
            if (entry.size() > m_longest.size())
                m_longest = entry;
        }
    }
    return m_longest;
}

QSize UniformListRows::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The size the row would have if it held the longest entry: the style's
    // margins, icon and font of the row asked about, one text measured.
    QStyleOptionViewItem row(option);
    initStyleOption(&row, index);
    const QString longest = longestEntry();
    row.text = longest.isEmpty() ? QStringLiteral(" ") : longest;
    row.features |= QStyleOptionViewItem::HasDisplay;
    const QWidget *widget = row.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    return style->sizeFromContents(QStyle::CT_ItemViewItem, &row, QSize(), widget);
}
