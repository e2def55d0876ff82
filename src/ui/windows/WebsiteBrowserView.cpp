#include "ui/windows/WebsiteBrowserView.h"

#include "kit/browser/BrowserProfile.h"
#include "kit/browser/PopupBrowserWindow.h"
#include "kit/browser/GuardedPage.h"

#include <QWebEngineNewWindowRequest>

WebsiteBrowserView::WebsiteBrowserView(QWidget *parent)
    : QWebEngineView(parent)
{
    // The same persistent profile as the main window's browser: one set of
    // cookies and one cache for the whole program.
    auto *page = new GuardedPage(browserProfile(), this);
    setPage(page);
    // Tabs and dialogs alike open as a window of their own: this browser
    // has no tabs. Another program's address opens no window: it is asked
    // about as a link to it in the page would be.
    connect(page, &QWebEnginePage::newWindowRequested, this, [page](QWebEngineNewWindowRequest &request) {
        if (!page->offerExternalWindow(request.requestedUrl()))
            PopupBrowserWindow::open(page, request);
    });
}
