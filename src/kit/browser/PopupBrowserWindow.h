#pragma once

#include <QWebEngineView>

class GuardedPage;
class QWebEngineNewWindowRequest;
class QWebEngineProfile;

// A separate browser window for a page that was allowed to open one: the
// page's title as caption, closed when the page asks to close. None of the
// program's features work in it. Deleted when closed.
class PopupBrowserWindow : public QWebEngineView
{
    Q_OBJECT

public:
    explicit PopupBrowserWindow(QWebEngineProfile *profile);

    // Opens and shows the window the opener's page asked for. The user's
    // click that asked for it goes with it: the new page may ask about
    // another program's address on it, as the opener could have.
    static PopupBrowserWindow *open(GuardedPage *opener, QWebEngineNewWindowRequest &request);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // Some page has been shown here: until then the window is empty.
    bool m_shownPage = false;
};
