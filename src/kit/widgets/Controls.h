#pragma once

#include <QAnyStringView>
#include <QRect>
#include <QStringList>
#include <QStyle>

#include <functional>

class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;
class QWidget;

// The controls every window places at its designed positions, under the
// program's control names. Names and texts are taken as UTF-8.

// A tool tip that screen readers read as the control's description.
void giveToolTip(QWidget *control, QAnyStringView text);

QPushButton *makeButton(QWidget *parent, QAnyStringView name, QAnyStringView caption, const QRect &place,
                        QAnyStringView toolTip = {});

// A picture button: a standard picture with the caption under it.
QToolButton *makePictureButton(QWidget *parent, QAnyStringView name, QAnyStringView caption, QAnyStringView toolTip,
                               QStyle::StandardPixmap picture, const QRect &place);

// A label of the given class (QLabel or one derived from it); the alignment
// is the toolkit's unless one is given.
template <typename Label = QLabel>
Label *makeLabel(QWidget *parent, QAnyStringView name, QAnyStringView caption, const QRect &place,
                 Qt::Alignment alignment = {})
{
    auto *label = new Label(parent);
    label->setText(caption.toString());
    label->setObjectName(name.toString());
    label->setGeometry(place);
    if (alignment)
        label->setAlignment(alignment);
    return label;
}

// A label whose caption is also its accessible name.
QLabel *makeNamedLabel(QWidget *parent, QAnyStringView name, QAnyStringView caption, const QRect &place);

// A list that stays quick at any length (see UniformListRows); the
// accessible name is left to the toolkit when none is given.
QListWidget *makeList(QWidget *parent, QAnyStringView name, QAnyStringView accessibleName, const QRect &place);

// Makes the list's entries these texts, touching only the rows that differ:
// rows no longer there are taken out and new ones added at the end, so the
// usual change (some rows gone, some appended) keeps the other rows, and the
// selection on them, as they are.
void setListEntries(QListWidget *list, const QStringList &entries);

// The same for rows that show something else than the entry they stand for:
// each row keeps its entry under entryRole and shows shownText(entry).
void setListEntries(QListWidget *list, const QStringList &entries, int entryRole,
                    const std::function<QString(const QString &)> &shownText);
