#pragma once

#include <QWebEngineView>

class QWebEngineProfile;

// A separate browser window for a page that was allowed to open one: the
// page's title as caption, closed when the page asks to close. None of the
// program's features work in it. Deleted when closed.
class PopupBrowserWindow : public QWebEngineView
{
    Q_OBJECT

public:
    explicit PopupBrowserWindow(QWebEngineProfile *profile);

protected:
    void closeEvent(QCloseEvent *event) override;
};
