#include "ui/skin/SkinnedLabel.h"

#include <QEvent>

SkinnedLabel::SkinnedLabel(QWidget *parent)
    : QLabel(parent)
{
    setAutoFillBackground(true);
}

void SkinnedLabel::cover(QLabel *label)
{
    if (m_covered)
        m_covered->removeEventFilter(this);
    m_covered = label;
    m_coveredObject = label;
    if (!label)
        return;

    // Top, left, height, width, font, caption, visibility.
    setGeometry(label->geometry());
    setFont(label->font());
    setText(label->text());
    setAccessibleName(label->text());
    setAlignment(label->alignment());
    setWordWrap(label->wordWrap());
    setTextFormat(label->textFormat());
    setContentsMargins(label->contentsMargins());
    setIndent(label->indent());
    setMargin(label->margin());
    followVisibility();
    stackAboveCovered();

    label->installEventFilter(this);
}

QLabel *SkinnedLabel::coveredLabel() const
{
    return m_covered;
}

void SkinnedLabel::followVisibility()
{
    // The label's own visibility flag, not whether it is on screen yet: a
    // label of a window that has not been shown still counts as visible.
    if (m_covered)
        setVisible(!m_covered->isHidden());
}

void SkinnedLabel::stackAboveCovered()
{
    // Directly above the plain label and no higher: a label that reaches
    // under a neighbouring control (a caption running under its edit box)
    // must not have its twin paint over that control.
    if (!m_covered || m_covered->parentWidget() != parentWidget())
        return;
    const QObjectList siblings = parentWidget()->children();
    const qsizetype labelIndex = siblings.indexOf(m_covered);
    for (qsizetype i = labelIndex + 1; i < siblings.size(); ++i) {
        auto *sibling = qobject_cast<QWidget *>(siblings.at(i));
        if (sibling && sibling != this && !sibling->isWindow()) {
            stackUnder(sibling);
            return;
        }
    }
    raise();
}

bool SkinnedLabel::eventFilter(QObject *watched, QEvent *event)
{
    // Compared as plain objects: while the label is being destroyed it is no
    // longer a QLabel, and reading it through the QLabel pointer would be
    // undefined. qobject_cast then gives null and the event is left alone.
    const QLabel *label = watched == m_coveredObject ? qobject_cast<QLabel *>(watched) : nullptr;
    if (label) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            setGeometry(label->geometry());
            break;
        case QEvent::FontChange:
            setFont(label->font());
            break;
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            followVisibility();
            break;
        default:
            break;
        }
    }
    return QLabel::eventFilter(watched, event);
}
