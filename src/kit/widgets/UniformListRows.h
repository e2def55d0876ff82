#pragma once

#include <QString>
#include <QStyledItemDelegate>

class QListView;

// Makes a list box cheap to lay out at any length: every row is one line of
// text high and as wide as the list's longest entry, so the view measures one
// text per layout instead of every row's (a list of 10,000 entries spent
// seconds shaping text on each change). The longest entry is followed as
// rows come and go, looking only at the rows that changed; only when the
// longest one goes are the entries' lengths scanned again (no text is
// measured for that). Longest means most characters.
class UniformListRows : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // Installs itself as the list's delegate and turns on uniform item sizes.
    // The list's model must be set already and stay the same.
    static UniformListRows *install(QListView *list);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The entry the rows are as wide as.
    QString longestEntry() const;

private:
    explicit UniformListRows(QListView *list);
    void rowsInserted(int first, int last);
    void rowsAboutToBeRemoved(int first, int last);
    void rowsChanged(int first, int last);
    QString entryAt(int row) const;

    QListView *m_list;
    mutable QString m_longest;
    mutable bool m_rescan = false;
};
