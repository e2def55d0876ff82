#include "ui/PopupBrowserWindow.h"

#include <QWebEnginePage>

PopupBrowserWindow::PopupBrowserWindow(QWebEngineProfile *profile)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("PopupBrowserWindow"));
    setPage(new QWebEnginePage(profile, this));
    connect(page(), &QWebEnginePage::titleChanged, this, &QWidget::setWindowTitle);
    connect(page(), &QWebEnginePage::windowCloseRequested, this, &QWidget::close);
    resize(800, 600);
}
