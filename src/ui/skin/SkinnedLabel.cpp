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
    raise();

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

bool SkinnedLabel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_covered) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            setGeometry(m_covered->geometry());
            break;
        case QEvent::FontChange:
            setFont(m_covered->font());
            break;
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            followVisibility();
            if (isVisible())
                raise();
            break;
        default:
            break;
        }
    }
    return QLabel::eventFilter(watched, event);
}
