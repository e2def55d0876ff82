#include "kit/widgets/ListFilter.h"

#include "kit/widgets/Controls.h"
#include "kit/widgets/UniformListRows.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScopedValueRollback>
#include <QSortFilterProxyModel>
#include <QToolButton>

bool entryMatchesFilter(const QString &entry, const QString &filter)
{
    const QString wanted = filter.trimmed();
    return wanted.isEmpty() || entry.contains(wanted, Qt::CaseInsensitive);
}

QString listCountText(int shown, int total, const ListCountWords &words)
{
    if (shown != total)
        return QStringLiteral("%1 of %2").arg(shown).arg(total);
    return total == 1 ? words.one : words.many.arg(total);
}

namespace {

// The list's rows as the user wants to see them: the filter's and, when
// asked, sorted by their text.
class EntryView : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setFilter(const QString &filter)
    {
        m_filter = filter;
        invalidateRowsFilter();
    }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override
    {
        return m_filter.isEmpty()
            || entryMatchesFilter(sourceModel()->index(sourceRow, 0, sourceParent).data().toString(), m_filter);
    }

    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override
    {
        const QString a = left.data().toString();
        const QString b = right.data().toString();
        int order = QString::compare(a, b, Qt::CaseInsensitive);
        if (order == 0)
            order = QString::compare(a, b, Qt::CaseSensitive);
        // Equal entries keep their order in the list.
        return order != 0 ? order < 0 : left.row() < right.row();
    }

private:
    QString m_filter;
};

} // namespace

ListFilter::ListFilter(QListWidget *list, const ListCountWords &words, const QString &filterName,
                       const QRect &barPlace)
    : QObject(list)
    , m_list(list)
    , m_words(words)
{
    QWidget *parent = list->parentWidget();
    const QString name = list->objectName();
    QAbstractItemModel *model = list->model();

    auto *view = new EntryView(this);
    m_proxy = view;
    // Connected before the proxy sees the model: while the rows change, the
    // second view's model is not up to date, and neither view's current row
    // may be copied to the other.
    const auto changing = [this] { m_rowsChanging = true; };
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, changing);
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, changing);
    connect(model, &QAbstractItemModel::rowsAboutToBeMoved, this, changing);
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, changing);
    connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, changing);
    m_proxy->setSourceModel(model);
    // ... and after it, so the proxy has taken the change in.
    const auto changed = [this] {
        m_rowsChanging = false;
        if (!viewsAlive())
            return;
        copySelectionToView();
        showCount();
    };
    connect(model, &QAbstractItemModel::rowsInserted, this, changed);
    connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(model, &QAbstractItemModel::rowsMoved, this, changed);
    connect(model, &QAbstractItemModel::modelReset, this, changed);
    connect(model, &QAbstractItemModel::layoutChanged, this, changed);

    m_view = new QListView(parent);
    m_view->setObjectName(name + QStringLiteral("Sorted"));
    m_view->setAccessibleName(list->accessibleName());
    m_view->setModel(m_proxy);
    m_view->setSelectionMode(list->selectionMode());
    m_view->setGeometry(list->geometry());
    m_view->hide();
    m_listObject = m_list;
    m_viewObject = m_view;
    UniformListRows::install(m_view);
    QWidget::setTabOrder(list, m_view);

    m_bar = new QWidget(parent);
    m_bar->setObjectName(name + QStringLiteral("FilterBar"));
    m_bar->setGeometry(barPlace);
    m_filterBox = new QLineEdit(m_bar);
    m_filterBox->setObjectName(name + QStringLiteral("Filter"));
    m_filterBox->setAccessibleName(filterName);
    m_filterBox->setPlaceholderText(QStringLiteral("Filter"));
    m_filterBox->setClearButtonEnabled(true);
    m_countLabel = new QLabel(m_bar);
    m_countLabel->setObjectName(name + QStringLiteral("Count"));
    m_countLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Its text follows the list: the skin leaves it without a twin.
    m_countLabel->setProperty("skinNoTwin", true);
    m_sortSwitch = new QToolButton(m_bar);
    m_sortSwitch->setObjectName(name + QStringLiteral("Sort"));
    m_sortSwitch->setText(QStringLiteral("A-Z"));
    m_sortSwitch->setAccessibleName(QStringLiteral("Sort by address"));
    giveToolTip(m_sortSwitch, "Sort by address");
    m_sortSwitch->setCheckable(true);
    m_sortSwitch->setToolButtonStyle(Qt::ToolButtonTextOnly);

    // Placed again when a font or the style (the skin) changes its
    // captions' widths.
    m_bar->installEventFilter(this);
    connect(m_filterBox, &QLineEdit::textChanged, this, &ListFilter::filterTyped);
    connect(m_sortSwitch, &QToolButton::toggled, this, [this](bool sorted) {
        m_proxy->sort(sorted ? 0 : -1);
        showActiveList();
    });
    connect(m_sortSwitch, &QToolButton::clicked, this, &ListFilter::sortedChanged);

    QItemSelectionModel *listSelection = list->selectionModel();
    connect(listSelection, &QItemSelectionModel::currentChanged, this, &ListFilter::copySelectionToView);
    connect(listSelection, &QItemSelectionModel::selectionChanged, this, &ListFilter::copySelectionToView);
    QItemSelectionModel *viewSelection = m_view->selectionModel();
    connect(viewSelection, &QItemSelectionModel::currentChanged, this, &ListFilter::copySelectionToList);
    connect(viewSelection, &QItemSelectionModel::selectionChanged, this, &ListFilter::copySelectionToList);
    // The second view's clicks are the list's.
    connect(m_view, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (QListWidgetItem *item = m_list->item(m_proxy->mapToSource(index).row()))
            Q_EMIT m_list->itemClicked(item);
    });
    connect(m_view, &QListView::doubleClicked, this, [this](const QModelIndex &index) {
        if (QListWidgetItem *item = m_list->item(m_proxy->mapToSource(index).row()))
            Q_EMIT m_list->itemDoubleClicked(item);
    });
    showCount();
}

QListView *ListFilter::shownList() const
{
    return !m_filter.isEmpty() || isSorted() ? m_view : m_list;
}

QString ListFilter::filterText() const
{
    return m_filterBox->text();
}

void ListFilter::setFilterText(const QString &text)
{
    m_filterBox->setText(text);
}

bool ListFilter::isSorted() const
{
    return m_sortSwitch->isChecked();
}

void ListFilter::setSorted(bool sorted)
{
    m_sortSwitch->setChecked(sorted);
}

void ListFilter::setShown(bool shown)
{
    m_shown = shown;
    showActiveList();
}

void ListFilter::setListHeight(int pixels)
{
    m_list->resize(m_list->width(), pixels);
    m_view->setGeometry(m_list->geometry());
}

void ListFilter::reveal(int row)
{
    const QListWidgetItem *item = m_list->item(row);
    if (item && !entryMatchesFilter(item->text(), m_filter))
        m_filterBox->clear();
}

void ListFilter::filterTyped()
{
    const QString filter = m_filterBox->text().trimmed();
    if (filter == m_filter)
        return;
    // An entry the filter hides is neither selected nor current any more:
    // a command for the selected entry would act on one the user cannot see.
    const QListWidgetItem *current = m_list->currentItem();
    bool hidesSelection = current && !entryMatchesFilter(current->text(), filter);
    for (const QListWidgetItem *item : m_list->selectedItems())
        hidesSelection = hidesSelection || !entryMatchesFilter(item->text(), filter);
    if (hidesSelection)
        m_list->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    m_filter = filter;
    static_cast<EntryView *>(m_proxy)->setFilter(filter);
    showActiveList();
    showCount();
}

void ListFilter::showCount()
{
    const int total = m_list->count();
    const int shown = m_filter.isEmpty() ? total : m_proxy->rowCount();
    const QString text = listCountText(shown, total, m_words);
    if (text == m_countLabel->text())
        return;
    m_countLabel->setText(text);
    placeBar();
}

bool ListFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_bar
        && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange
            || event->type() == QEvent::StyleChange || event->type() == QEvent::Show))
        placeBar();
    return QObject::eventFilter(watched, event);
}

void ListFilter::placeBar()
{
    // The count and the switch as wide as their captions, the filter box
    // takes the rest: no count clips, whatever its number.
    const int gap = 4;
    const int height = m_bar->height();
    const int switchWidth = m_sortSwitch->sizeHint().width();
    const int countWidth = m_countLabel->fontMetrics().horizontalAdvance(m_countLabel->text()) + 2 * gap;
    const int boxWidth = qMax(0, m_bar->width() - switchWidth - countWidth - gap);
    m_filterBox->setGeometry(0, 0, boxWidth, height);
    m_countLabel->setGeometry(boxWidth, 0, countWidth, height);
    m_sortSwitch->setGeometry(m_bar->width() - switchWidth, 0, switchWidth, height);
}

void ListFilter::showActiveList()
{
    m_bar->setVisible(m_shown);
    QListView *shown = shownList();
    QListView *other = shown == m_view ? static_cast<QListView *>(m_list) : m_view;
    if (!m_shown) {
        m_list->hide();
        m_view->hide();
        return;
    }
    const bool hadFocus = other->hasFocus();
    m_view->setGeometry(m_list->geometry());
    shown->show();
    other->hide();
    if (hadFocus)
        shown->setFocus();
    if (shown->currentIndex().isValid())
        shown->scrollTo(shown->currentIndex());
}

bool ListFilter::viewsAlive() const
{
    // The list takes its model down in its own destructor, and the model's
    // last signals (a reset) come while the list is half gone: its dynamic
    // type is then back to QWidget, while a whole view is still a QListView.
    // (This filter is the list's child and goes with it, so neither pointer
    // is left dangling.)
    return qobject_cast<const QListView *>(m_listObject) && qobject_cast<const QListView *>(m_viewObject);
}

void ListFilter::copySelectionToView()
{
    if (m_copying || m_rowsChanging || !viewsAlive())
        return;
    const QScopedValueRollback copying(m_copying, true);
    const QItemSelectionModel *from = m_list->selectionModel();
    QItemSelectionModel *to = m_view->selectionModel();
    const QModelIndex current = m_proxy->mapFromSource(from->currentIndex());
    to->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    to->select(m_proxy->mapSelectionFromSource(from->selection()), QItemSelectionModel::ClearAndSelect);
    if (current.isValid() && m_view->isVisible())
        m_view->scrollTo(current);
}

void ListFilter::copySelectionToList()
{
    if (m_copying || m_rowsChanging || !viewsAlive())
        return;
    const QScopedValueRollback copying(m_copying, true);
    const QItemSelectionModel *from = m_view->selectionModel();
    QItemSelectionModel *to = m_list->selectionModel();
    // The current row first: what the list's selection signal makes of the
    // selection reads it.
    to->setCurrentIndex(m_proxy->mapToSource(from->currentIndex()), QItemSelectionModel::NoUpdate);
    to->select(m_proxy->mapSelectionToSource(from->selection()), QItemSelectionModel::ClearAndSelect);
}
