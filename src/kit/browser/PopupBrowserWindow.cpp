/*
 * Shows a page's new window around a GuardedPage of its own, on the opener's profile. The window
 * closes itself when the page asks to, or when an external address has been dealt with and no page
 * was ever shown. Closing deletes it, so callers must not count on the pointer lasting.
 */
#include "kit/browser/PopupBrowserWindow.h"

#include "kit/browser/GuardedPage.h"

#include <QCloseEvent>
#include <QWebEngineNewWindowRequest>

PopupBrowserWindow::PopupBrowserWindow(QWebEngineProfile *profile)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("PopupBrowserWindow"));
    auto *page = new GuardedPage(profile, this);
    setPage(page);
    connect(page, &QWebEnginePage::titleChanged, this, &QWidget::setWindowTitle);
    connect(page, &QWebEnginePage::windowCloseRequested, this, &QWidget::close);
    connect(page, &QWebEnginePage::loadFinished, this, [this, page](bool ok) {
        const QUrl shown = page->url();
        if (ok && !shown.isEmpty() && shown != QUrl(QStringLiteral("about:blank")))
            m_shownPage = true;
    });
    // A window opened for another program's address (directly, through a
    // redirect) would stay empty once that address is dealt with.
    connect(page, &GuardedPage::externalAddressEnded, this, [this] {
        if (!m_shownPage)
            close();
    });
    resize(800, 600);
}

PopupBrowserWindow *PopupBrowserWindow::open(GuardedPage *opener, QWebEngineNewWindowRequest &request)
{
    auto *window = new PopupBrowserWindow(opener->profile());
    // The click goes over before openIn, so that the new page has it by the time its address
    // loads.
    if (request.isUserInitiated())
        opener->handUserGestureTo(static_cast<GuardedPage *>(window->page()));
    request.openIn(window->page());
    window->show();
    return window;
}

void PopupBrowserWindow::closeEvent(QCloseEvent *event)
{
    // Accepting the close would delete the page while its dialog still waits in a nested loop;
    // putOffClose has then scheduled another close.
    if (static_cast<GuardedPage *>(page())->putOffClose(event, this))
        return;
    QWebEngineView::closeEvent(event);
}
