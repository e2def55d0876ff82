#include "kit/widgets/Controls.h"

#include "kit/widgets/UniformListRows.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

void giveToolTip(QWidget *control, QAnyStringView text)
{
    control->setToolTip(text.toString());
    control->setAccessibleDescription(control->toolTip());
}

QPushButton *makeButton(QWidget *parent, QAnyStringView name, QAnyStringView caption, const QRect &place,
                        QAnyStringView toolTip)
{
    auto *button = new QPushButton(caption.toString(), parent);
    button->setObjectName(name.toString());
    button->setGeometry(place);
    if (!toolTip.isEmpty())
        giveToolTip(button, toolTip);
    return button;
}

QToolButton *makePictureButton(QWidget *parent, QAnyStringView name, QAnyStringView caption, QAnyStringView toolTip,
                               QStyle::StandardPixmap picture, const QRect &place)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name.toString());
    button->setText(caption.toString());
    button->setIcon(parent->style()->standardIcon(picture));
    button->setIconSize(QSize(24, 24));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    giveToolTip(button, toolTip);
    button->setGeometry(place);
    return button;
}

QLabel *makeNamedLabel(QWidget *parent, QAnyStringView name, QAnyStringView caption, const QRect &place)
{
    QLabel *label = makeLabel(parent, name, caption, place);
    label->setAccessibleName(label->text());
    return label;
}

QListWidget *makeList(QWidget *parent, QAnyStringView name, QAnyStringView accessibleName, const QRect &place)
{
    auto *list = new QListWidget(parent);
    list->setObjectName(name.toString());
    if (!accessibleName.isEmpty())
        list->setAccessibleName(accessibleName.toString());
    list->setGeometry(place);
    UniformListRows::install(list);
    return list;
}

void setListEntries(QListWidget *list, const QStringList &entries)
{
    setListEntries(list, entries, Qt::DisplayRole, {});
}

void setListEntries(QListWidget *list, const QStringList &entries, int entryRole,
                    const std::function<QString(const QString &)> &shownText)
{
    const auto isEntry = [&](int row, qsizetype next) {
        return next < entries.size() && list->item(row)->data(entryRole).toString() == entries.at(next);
    };
    // Walks both in order: a row equal to the next wanted entry stays, any
    // other row goes; what is left of the entries is appended. The rows kept
    // are the entries' first ones in order, so the list ends as the entries.
    qsizetype next = 0;
    int row = 0;
    while (row < list->count()) {
        if (isEntry(row, next)) {
            ++next;
            ++row;
            continue;
        }
        // Neighbouring rows that go are taken out as one block.
        int end = row + 1;
        while (end < list->count() && !isEntry(end, next))
            ++end;
        list->model()->removeRows(row, end - row);
    }
    if (next >= entries.size())
        return;
    if (!shownText) {
        list->addItems(entries.mid(next));
        return;
    }
    for (; next < entries.size(); ++next) {
        auto *item = new QListWidgetItem(shownText(entries.at(next)));
        item->setData(entryRole, entries.at(next));
        list->addItem(item);
    }
}
