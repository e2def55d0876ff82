#include "kit/widgets/DialogKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace {

class DialogKeyFilter : public QObject
{
public:
    DialogKeyFilter(QWidget *window, QAbstractButton *defaultButton)
        : QObject(window)
        , m_window(window)
        , m_defaultButton(defaultButton)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window || event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (modifiers != Qt::NoModifier)
            return false;
        if (key->key() == Qt::Key_Escape) {
            m_window->close();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            auto *focused = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
            // A check box is not pressed by Enter; the default button is.
            if (focused && !focused->isCheckable() && focused->window() == m_window && focused->isEnabled()) {
                focused->click();
                return true;
            }
            if (m_defaultButton && m_defaultButton->isEnabled() && m_defaultButton->isVisible()) {
                m_defaultButton->click();
                return true;
            }
        }
        return false;
    }

private:
    QWidget *m_window;
    QPointer<QAbstractButton> m_defaultButton;
};

} // namespace

void useDialogKeys(QWidget *window, QAbstractButton *defaultButton)
{
    window->installEventFilter(new DialogKeyFilter(window, defaultButton));
}
