#pragma once

// Include after <QApplication>: the helper needs the widgets module.

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionToolButton>
#include <QToolButton>
#include <QWidget>

// Whether every caption of a window can be read in full: each button, label,
// check box and frame title is measured with its own font and compared with
// the room its control gives it in the current style. Status bar panels are
// left out (their texts come and go). Reusable at any scale factor: every
// length is in the window's own (device-independent) pixels.
namespace CaptionFit {

// The text as drawn: a "&" marks a mnemonic and is not shown ("&&" is one "&").
inline QString shownText(const QString &caption)
{
    QString shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        shown += caption.at(i);
    }
    return shown;
}

// The widest line of the text.
inline int textWidth(const QFontMetrics &metrics, const QString &text)
{
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, metrics.horizontalAdvance(line));
    return widest;
}

struct Room {
    int needed = 0;    // pixels the caption needs across
    int available = 0; // pixels the control gives it
};

inline QStyleOptionButton buttonOption(const QAbstractButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    return option;
}

inline Room pushButtonRoom(const QPushButton *button, const QString &text)
{
    QStyleOptionButton option = buttonOption(button);
    if (button->isDefault())
        option.features |= QStyleOptionButton::DefaultButton;
    if (button->autoDefault())
        option.features |= QStyleOptionButton::AutoDefaultButton;
    const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    // The picture sits beside the caption with 4 pixels between them.
    const int picture = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
    return {picture + textWidth(button->fontMetrics(), text), contents.width()};
}

inline Room toolButtonRoom(const QToolButton *button, const QString &text)
{
    const int frame = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
    const int inside = button->width() - 2 * frame;
    const bool beside = !button->icon().isNull()
        && (button->toolButtonStyle() == Qt::ToolButtonTextBesideIcon
            || button->toolButtonStyle() == Qt::ToolButtonFollowStyle);
    const int picture = beside ? button->iconSize().width() + 4 : 0;
    return {picture + textWidth(button->fontMetrics(), text), inside};
}

inline Room checkBoxRoom(const QAbstractButton *box, const QString &text)
{
    const QStyleOptionButton option = buttonOption(box);
    const bool radio = qobject_cast<const QRadioButton *>(box) != nullptr;
    const QRect contents = box->style()->subElementRect(
        radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &option, box);
    const int picture = box->icon().isNull() ? 0 : box->iconSize().width() + 4;
    return {picture + textWidth(box->fontMetrics(), text), contents.width()};
}

inline Room labelRoom(const QLabel *label, const QString &text)
{
    const QRect contents = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                          -label->margin());
    const int indent = qMax(0, label->indent());
    if (label->wordWrap()) {
        // A wrapped caption must fit in height instead.
        const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, contents.width() - indent, 100000),
                                                               Qt::TextWordWrap, text);
        return {needed.height(), contents.height()};
    }
    return {indent + textWidth(label->fontMetrics(), text), contents.width()};
}

inline bool insideStatusBar(const QWidget *widget, const QWidget *window)
{
    for (const QWidget *w = widget; w && w != window; w = w->parentWidget()) {
        if (qobject_cast<const QStatusBar *>(w))
            return true;
    }
    return false;
}

// One line per caption that does not fit, naming the control, its caption
// and the pixels needed and given; empty when every caption fits.
inline QStringList clippedCaptions(QWidget *window)
{
    QStringList clipped;
    const auto widgets = window->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        if (insideStatusBar(widget, window))
            continue;
        QString caption;
        Room room;
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            if (!label->pixmap().isNull())
                continue;
            caption = label->buddy() ? shownText(label->text()) : label->text();
            room = labelRoom(label, caption);
        } else if (auto *button = qobject_cast<QPushButton *>(widget)) {
            caption = shownText(button->text());
            room = pushButtonRoom(button, caption);
        } else if (auto *button = qobject_cast<QToolButton *>(widget)) {
            if (button->toolButtonStyle() == Qt::ToolButtonIconOnly)
                continue;
            caption = shownText(button->text());
            room = toolButtonRoom(button, caption);
        } else if (auto *box = qobject_cast<QAbstractButton *>(widget);
                   box && (qobject_cast<QCheckBox *>(box) || qobject_cast<QRadioButton *>(box))) {
            caption = shownText(box->text());
            room = checkBoxRoom(box, caption);
        } else if (auto *frame = qobject_cast<QGroupBox *>(widget)) {
            caption = shownText(frame->title());
            // The title runs along the top edge, inset by the frame's corner.
            room = {textWidth(frame->fontMetrics(), caption), frame->width() - 2 * 8};
        } else {
            continue;
        }
        if (caption.isEmpty() || room.needed <= room.available)
            continue;
        clipped << QStringLiteral("%1 \"%2\": needs %3 px, has %4")
                       .arg(widget->objectName(), caption)
                       .arg(room.needed)
                       .arg(room.available);
    }
    return clipped;
}

} // namespace CaptionFit
