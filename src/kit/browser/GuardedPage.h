#pragma once

#include "kit/browser/PageDialogRate.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QWebEnginePage>

#include <functional>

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
// - new windows are refused unless a subclass opens them (and none opens
//   for the address of another program: offerExternalWindow);
// - an address the browser does not show itself (ssh:, mailto:, a custom
//   scheme) is never opened by the engine: right after the user's own click
//   or key in the page (or in the page that opened its window) the user is
//   asked, naming the page's site, the scheme and the whole address, and
//   only a yes hands it to the desktop (ExternalAddress.h). What a page
//   does in answer to the program's own typing is never taken for the
//   user's doing.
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

    // A new window the page asks for to show an address the browser does
    // not show itself (window.open('ssh:...'), a mailto: link with
    // target="_blank"): no window opens, as it would stay empty; the address
    // is offered as a link to it clicked in this page would be. True when
    // that was the case: the caller opens nothing.
    bool offerExternalWindow(const QUrl &address);
    // A window this page opens for the user's click or key in it: its page
    // may use that click, as this page could have (a window whose address
    // is redirected to another program's is asked about too). The click is
    // used up here.
    void handUserGestureTo(GuardedPage *opened);

    // While `when` answers yes, going back or forward to another document
    // of the main frame fetches its page anew instead of showing the copy
    // the browser kept of it: the page may have changed since it was kept
    // (a thread the user has just replied to, as a forum's reply page goes
    // back to it). Only a plain GET is fetched again; a page that a form was
    // sent for (by POST, or a form's GET to this address) keeps the kept
    // copy, since fetching it would send the form again. For one page of
    // the profile: it watches the profile's requests.
    void fetchHistoryPagesAnewWhile(std::function<bool()> when);

    // How long after the user's click or key in the page a page may still
    // ask to open another program, as long as browsers let a page use a
    // click.
    static constexpr qint64 userGestureMs = 5000;

Q_SIGNALS:
    // A navigation of the main frame to an address the browser does not
    // show itself has ended here, refused or asked about and answered;
    // sent from the event loop.
    void externalAddressEnded();

protected:
    void javaScriptAlert(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &msg, const QString &defaultValue,
                          QString *result) override;
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class HistoryFetch;
    friend class HistoryFetch;
    // Addresses a form of the main frame was sent to, without fragment.
    QSet<QUrl> m_formTargets;
    std::function<bool()> m_fetchHistoryAnew;
    HistoryFetch *m_historyFetch = nullptr; // a child, made on first use
    // The address a going back or forward is to fetch anew, until its
    // request has been seen.
    QUrl m_historyFetchUrl;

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
    // The last click or key of the user in this page's view may be used
    // until then (expired: none, too old or used up), unless the program
    // typed into the view since.
    bool takeUserGesture();
    QDeadlineTimer m_userGesture;
    bool m_programInputSince = false;
    bool m_askingExternal = false;
};

// "The page at <host> says" (the origin as written when it has no host).
QString pageDialogTitle(const QUrl &securityOrigin);
