#include "kit/browser/PopupBrowserWindow.h"

#include "kit/browser/GuardedPage.h"

#include <QCloseEvent>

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
    if (static_cast<GuardedPage *>(page())->putOffClose(event, this))
        return;
    QWebEngineView::closeEvent(event);
}
