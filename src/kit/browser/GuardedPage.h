#pragma once

#include "kit/browser/PageDialogRate.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWebEnginePage>

class PageDialog;
class QCloseEvent;
struct PageDialogAnswer;
struct PageDialogRequest;
class QWidget;

// The page of every browser in the program. A page can neither lock the
// program nor be granted anything:
// - its alert(), confirm() and prompt() boxes block only the browser they
//   belong to, are titled "The page at <host> says", and a page that keeps
//   opening them is offered to be silenced (PageDialogRate);
// - every permission request (notifications, location, camera, microphone,
//   pointer lock, full screen, file system, protocol handlers) is denied at
//   once, since the program needs none;
// - new windows are refused unless a subclass opens them;
// - an address the browser does not show itself (ssh:, mailto:, a custom
//   scheme) is never opened by the engine: right after the user's own click
//   or key in the page the user is asked, naming the page's site, the scheme
//   and the whole address, and only a yes hands it to the desktop
//   (ExternalAddress.h). What a page does in answer to the program's own
//   typing is never taken for the user's doing.
class GuardedPage : public QWebEnginePage
{
    Q_OBJECT
public:
    GuardedPage(QWebEngineProfile *profile, QObject *parent);
    ~GuardedPage() override;

    // The widget a page dialog blocks while it is open; by default the
    // view's input widget.
    void setDialogScope(QWidget *scope);

    // Closes an open page dialog and refuses every later one: the window
    // is going away and nothing may hold it up.
    void closeDialogs();
    // A page dialog is open: the page is waiting inside it.
    bool dialogOpen() const { return !m_openDialog.isNull(); }
    // For the close of the window that shows this page: ends an open page
    // dialog and, while the page still waits inside it, refuses this close
    // and asks again once the wait is over. The page is never deleted
    // while it waits. True when the close was put off.
    bool putOffClose(QCloseEvent *event, QWidget *window);

    // How long after the user's click or key in the page a page may still
    // ask to open another program, as long as browsers let a page use a
    // click.
    static constexpr qint64 userGestureMs = 5000;

protected:
    void javaScriptAlert(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &msg, const QString &defaultValue,
                          QString *result) override;
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The page asked to open an address the browser does not show itself.
    // Nothing is opened here; the question, when there is one, follows from
    // the event loop, so the engine is never held waiting for it.
    void offerExternalAddress(const QUrl &address);
    PageDialogAnswer runDialog(const QUrl &securityOrigin, PageDialogRequest request);
    PageDialogAnswer showDialog(const PageDialogRequest &request);

    PageDialogRate m_rate;
    QPointer<QWidget> m_scope;
    QPointer<PageDialog> m_openDialog;
    bool m_closed = false;
    // The last click or key of the user in this page's view (ms of
    // m_inputClock, -1 for none or used up), and whether the program typed
    // into it since.
    QElapsedTimer m_inputClock;
    qint64 m_userInputAt = -1;
    bool m_programInputSince = false;
    bool m_askingExternal = false;
};

// "The page at <host> says" (the origin as written when it has no host).
QString pageDialogTitle(const QUrl &securityOrigin);
