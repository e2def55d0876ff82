#include "ui/windows/WebsiteBrowserView.h"

#include "ui/BrowserProfile.h"

#include <QWebEnginePage>

WebsiteBrowserView::WebsiteBrowserView(QWidget *parent)
    : QWebEngineView(parent)
{
    // The same persistent profile as the main window's browser: one set of
    // cookies and one cache for the whole program.
    setPage(new QWebEnginePage(browserProfile(), this));
}

QWebEngineView *WebsiteBrowserView::createWindow(QWebEnginePage::WebWindowType type)
{
    switch (type) {
    case QWebEnginePage::WebBrowserWindow:
    case QWebEnginePage::WebBrowserTab:
    case QWebEnginePage::WebDialog:
    case QWebEnginePage::WebBrowserBackgroundTab:
        break;
    }
    // This window has no pop-up switch: a refused pop-up is the safe default.
    ++m_refusedWindows;
    return nullptr;
}
