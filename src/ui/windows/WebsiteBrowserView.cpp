#include "ui/windows/WebsiteBrowserView.h"

#include "kit/browser/BrowserProfile.h"
#include "kit/browser/PopupBrowserWindow.h"
#include "kit/browser/GuardedPage.h"

WebsiteBrowserView::WebsiteBrowserView(QWidget *parent)
    : QWebEngineView(parent)
{
    // The same persistent profile as the main window's browser: one set of
    // cookies and one cache for the whole program.
    setPage(new GuardedPage(browserProfile(), this));
}

QWebEngineView *WebsiteBrowserView::createWindow(QWebEnginePage::WebWindowType type)
{
    Q_UNUSED(type);
    // Tabs and dialogs alike open as a window of their own: this browser
    // has no tabs.
    auto *window = new PopupBrowserWindow(page()->profile());
    window->show();
    return window;
}
