#pragma once

#include "kit/browser/PageDialog.h"

#include <QApplication>
#include <QTimer>

#include <functional>

// Waits for the first page box (a real PageDialog, not a test handler) to be
// shown and hands it to `shown`, once, from inside the page's wait for the
// answer. The top-level windows are looked at every 50 ms from the moment
// the watch is made until it goes.
class PageDialogWatch : public QObject
{
public:
    explicit PageDialogWatch(std::function<void(PageDialog *)> shown)
        : m_shown(std::move(shown))
    {
        m_timer.setInterval(50);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (PageDialog *dialog = visiblePageDialog()) {
                m_timer.stop();
                m_shown(dialog);
            }
        });
        m_timer.start();
    }

    // A page box on screen, or nullptr.
    static PageDialog *visiblePageDialog()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<PageDialog *>(widget);
            if (dialog && dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

private:
    std::function<void(PageDialog *)> m_shown;
    QTimer m_timer;
};
