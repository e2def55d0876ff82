#pragma once

#include <QObject>
#include <QRect>
#include <QString>

class QItemSelectionModel;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QSortFilterProxyModel;
class QToolButton;
class QWidget;

// Whether an entry is shown for the filter text: the text (without spaces
// around it) anywhere in the entry, in any letter case. An empty filter
// shows everything.
bool entryMatchesFilter(const QString &entry, const QString &filter);

// "1 forum", "12 forums", or "3 of 12" while a filter hides some.
struct ListCountWords {
    QString one;  // "1 forum"
    QString many; // "%1 forums"
};
QString listCountText(int shown, int total, const ListCountWords &words);

// A filter box, a count and an "A-Z" switch for a list box whose rows stand
// for records by their position (a parallel list, a file in list order).
// It is a view only: the list's rows are never moved or hidden. While a
// filter or the sorting is on, a second view of the same rows (filtered and
// sorted by their text) takes the list's place; its current row and
// selection are the list's, so every command that reads the list's selected
// row acts on the entry the user picked, and its clicks are the list's
// clicks (itemClicked, itemDoubleClicked). An entry the filter hides is not
// left selected.
class ListFilter : public QObject
{
    Q_OBJECT
public:
    // The bar (filter box, count, switch) is put at barPlace in the list's
    // parent; the second view at the list's place.
    ListFilter(QListWidget *list, const ListCountWords &words, const QString &filterName, const QRect &barPlace);

    QLineEdit *filterBox() const { return m_filterBox; }
    QLabel *countLabel() const { return m_countLabel; }
    QToolButton *sortSwitch() const { return m_sortSwitch; }
    QListView *sortedView() const { return m_view; }
    // The list the user sees now: the list itself, or the second view.
    QListView *shownList() const;

    QString filterText() const;
    void setFilterText(const QString &text);
    bool isSorted() const;
    // Sorting by the entries' text, in any letter case (ties in list order).
    void setSorted(bool sorted);

    // Shows or hides the bar with the list (a pane's view switch).
    void setShown(bool shown);
    // The height of the list, given to the second view too.
    void setListHeight(int pixels);
    // The filter is cleared when it hides this row of the list.
    void reveal(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    // The user turned the sorting on or off.
    void sortedChanged(bool sorted);

private:
    void filterTyped();
    void showCount();
    void placeBar();
    void showActiveList();
    void copySelectionToView();
    void copySelectionToList();

    bool viewsAlive() const;

    QListWidget *m_list;
    ListCountWords m_words;
    QWidget *m_bar = nullptr;
    QLineEdit *m_filterBox = nullptr;
    QLabel *m_countLabel = nullptr;
    QToolButton *m_sortSwitch = nullptr;
    QListView *m_view = nullptr;
    QSortFilterProxyModel *m_proxy = nullptr;
    // The two views as objects, taken while they are whole: asked about
    // while one is being destroyed, a pointer of its own class would already
    // be a wrong one.
    const QObject *m_listObject = nullptr;
    const QObject *m_viewObject = nullptr;
    QString m_filter;
    bool m_shown = true;
    // One view's selection is being copied to the other.
    bool m_copying = false;
    // The list's rows are changing: the second view follows once its model
    // has taken the change in.
    bool m_rowsChanging = false;
};
