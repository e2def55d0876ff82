#include "ui/PopupBrowserWindow.h"

#include "ui/GuardedPage.h"

#include <QCloseEvent>
#include <QTimer>

PopupBrowserWindow::PopupBrowserWindow(QWebEngineProfile *profile)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("PopupBrowserWindow"));
    setPage(new GuardedPage(profile, this));
    connect(page(), &QWebEnginePage::titleChanged, this, &QWidget::setWindowTitle);
    connect(page(), &QWebEnginePage::windowCloseRequested, this, &QWidget::close);
    resize(800, 600);
}

void PopupBrowserWindow::closeEvent(QCloseEvent *event)
{
    // The page may be waiting inside one of its dialogs: end that first and
    // close once the wait is over, so the page is never deleted while it
    // waits.
    auto *page = static_cast<GuardedPage *>(this->page());
    page->closeDialogs();
    if (page->dialogOpen()) {
        event->ignore();
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    QWebEngineView::closeEvent(event);
}
