#include "kit/browser/GuardedPage.h"

#include "kit/browser/ExternalAddress.h"
#include "kit/widgets/ExternalOpen.h"
#include "kit/widgets/MessageBox.h"
#include "kit/browser/PageDialog.h"
#include "kit/widgets/ProgramInput.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineQuotaRequest>
#include <QWebEngineProfile>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <utility>

QString pageDialogTitle(const QUrl &securityOrigin)
{
    const QString host = securityOrigin.host();
    return QStringLiteral("The page at %1 says").arg(host.isEmpty() ? securityOrigin.toDisplayString() : host);
}

// Asks the browser's cache to fetch the page of a going back or forward anew:
// a request that says "no-cache" is never answered from the copy kept (as a
// reload by the user asks). It watches the profile's requests, since a
// forum's service worker fetches the page for the going back itself, as a
// request of no page. Runs on the user-interface thread.
class GuardedPage::HistoryFetch : public QWebEngineUrlRequestInterceptor
{
public:
    explicit HistoryFetch(GuardedPage *page)
        : QWebEngineUrlRequestInterceptor(page)
        , m_page(page)
    {
    }

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        // Only the GET of the address being gone back or forward to, once: a
        // POST is a form sent again.
        if (m_page->m_historyFetchUrl.isEmpty() || info.requestMethod() != QByteArrayLiteral("GET")
            || info.requestUrl().adjusted(QUrl::RemoveFragment) != m_page->m_historyFetchUrl)
            return;
        m_page->m_historyFetchUrl.clear();
        info.setHttpHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-cache"));
    }

    // The one the profile asks (the last page to want it).
    static inline HistoryFetch *installed = nullptr;

private:
    GuardedPage *m_page;
};

GuardedPage::GuardedPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
    // Answered at once: a request left pending keeps the page waiting.
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl &securityOrigin, QWebEnginePage::Feature feature) {
                setFeaturePermission(securityOrigin, feature, QWebEnginePage::PermissionDeniedByUser);
            });
    connect(this, &QWebEnginePage::fullScreenRequested, this,
            [](QWebEngineFullScreenRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
            [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::quotaRequested, this, [](QWebEngineQuotaRequest request) { request.reject(); });
    // The user's clicks and keys reach the view's input widget, which the
    // engine may replace; watched from the application, for this page's view.
    qApp->installEventFilter(this);
}

GuardedPage::~GuardedPage()
{
    closeDialogs();
    if (m_historyFetch && HistoryFetch::installed == m_historyFetch) {
        profile()->setUrlRequestInterceptor(nullptr);
        HistoryFetch::installed = nullptr;
    }
}

void GuardedPage::setDialogScope(QWidget *scope)
{
    m_scope = scope;
}

void GuardedPage::closeDialogs()
{
    m_closed = true;
    if (m_openDialog)
        m_openDialog->reject();
}

bool GuardedPage::putOffClose(QCloseEvent *event, QWidget *window)
{
    closeDialogs();
    if (!dialogOpen())
        return false;
    event->ignore();
    QTimer::singleShot(0, window, &QWidget::close);
    return true;
}

void GuardedPage::javaScriptAlert(const QUrl &securityOrigin, const QString &msg)
{
    PageDialogRequest request;
    request.kind = PageDialogRequest::Alert;
    request.message = msg;
    runDialog(securityOrigin, request);
}

bool GuardedPage::javaScriptConfirm(const QUrl &securityOrigin, const QString &msg)
{
    PageDialogRequest request;
    request.kind = PageDialogRequest::Confirm;
    request.message = msg;
    return runDialog(securityOrigin, request).accepted;
}

bool GuardedPage::javaScriptPrompt(const QUrl &securityOrigin, const QString &msg, const QString &defaultValue,
                                   QString *result)
{
    PageDialogRequest request;
    request.kind = PageDialogRequest::Prompt;
    request.message = msg;
    request.defaultText = defaultValue;
    const PageDialogAnswer answer = runDialog(securityOrigin, request);
    if (answer.accepted && result)
        *result = answer.text;
    return answer.accepted;
}

PageDialogAnswer GuardedPage::runDialog(const QUrl &securityOrigin, PageDialogRequest request)
{
    const QString origin = securityOrigin.toString();
    // One box at a time; a stopped or closing page gets the answer of a
    // box closed at once (nothing confirmed, no text).
    if (m_closed || m_openDialog || m_rate.stopped(origin))
        return {};
    request.title = pageDialogTitle(securityOrigin);
    request.offerToStop = m_rate.opening(origin);
    const QPointer<GuardedPage> self(this);
    const PageDialogAnswer answer = pageDialogHandler() ? pageDialogHandler()(request) : showDialog(request);
    if (self)
        m_rate.closed(origin, request.offerToStop && answer.stopDialogs);
    return answer;
}

PageDialogAnswer GuardedPage::showDialog(const PageDialogRequest &request)
{
    QWebEngineView *view = QWebEngineView::forPage(this);
    const QPointer<GuardedPage> self(this);
    const QPointer<QWidget> blocked = m_scope ? m_scope.data() : (view ? view->focusProxy() : nullptr);
    QWidget *owner = m_scope ? m_scope->window() : view;

    // The page waits for the answer, so this waits too, in a loop of its own
    // that leaves every other window working. The loop ends when the box is
    // answered, when closeDialogs rejects it, or when its owner goes away.
    const QPointer<PageDialog> dialog = new PageDialog(request, owner);
    m_openDialog = dialog;
    const bool wasEnabled = blocked && blocked->isEnabled();
    if (blocked)
        blocked->setEnabled(false);
    QEventLoop loop;
    connect(dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    connect(dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    loop.exec();

    PageDialogAnswer answer;
    if (dialog) {
        answer = dialog->answer();
        dialog->hide();
        dialog->deleteLater();
    }
    if (self)
        m_openDialog.clear();
    if (blocked && wasEnabled)
        blocked->setEnabled(true);
    return answer;
}

bool GuardedPage::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        // Only what comes from the window system is the user's.
        if (!event->spontaneous())
            break;
        if (QWidget *widget = qobject_cast<QWidget *>(watched)) {
            QWebEngineView *view = QWebEngineView::forPage(this);
            if (view && (widget == view || view->isAncestorOf(widget))) {
                m_userGesture.setRemainingTime(userGestureMs);
                m_programInputSince = false;
            }
        }
        break;
    default:
        if (isProgramInputAnnouncement(event) && watched == QWebEngineView::forPage(this))
            m_programInputSince = true;
        break;
    }
    return QWebEnginePage::eventFilter(watched, event);
}

void GuardedPage::fetchHistoryPagesAnewWhile(std::function<bool()> when)
{
    m_fetchHistoryAnew = std::move(when);
    if (m_fetchHistoryAnew && !m_historyFetch) {
        m_historyFetch = new HistoryFetch(this);
        profile()->setUrlRequestInterceptor(m_historyFetch);
        HistoryFetch::installed = m_historyFetch;
        // A going back that ends without a request (the page was kept whole,
        // or only its address changed) leaves nothing to fetch later.
        connect(this, &QWebEnginePage::loadFinished, this, [this] { m_historyFetchUrl.clear(); });
    }
}

bool GuardedPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    if (isMainFrame) {
        // Never fetched again by a going back or forward (fetchHistoryPagesAnewWhile).
        const QUrl address = url.adjusted(QUrl::RemoveFragment);
        if (type == NavigationTypeFormSubmitted)
            m_formTargets.insert(address);
        m_historyFetchUrl.clear();
        if (type == NavigationTypeBackForward && m_historyFetch && !m_formTargets.contains(address)
            && m_fetchHistoryAnew && m_fetchHistoryAnew())
            m_historyFetchUrl = address;
    }
    if (browserShowsScheme(url.scheme()))
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    // A frame (perhaps another site's) never gets to ask: Qt 6.8 brings its
    // navigations here after a click inside it, where Qt 6.4 dropped them.
    if (!isMainFrame)
        return false;
    // Called only for a navigation the user's click or key started (the
    // engine drops the others, typed addresses included); the engine would
    // hand it to the desktop as soon as this answers yes.
    offerExternalAddress(url);
    return false;
}

bool GuardedPage::offerExternalWindow(const QUrl &address)
{
    // No address at all is the new window's own blank page.
    if (address.isEmpty() || browserShowsScheme(address.scheme()))
        return false;
    offerExternalAddress(address);
    return true;
}

bool GuardedPage::takeUserGesture()
{
    const bool usable = !m_userGesture.hasExpired() && !m_programInputSince;
    m_userGesture = QDeadlineTimer();
    return usable;
}

void GuardedPage::handUserGestureTo(GuardedPage *opened)
{
    // The click keeps its age: the new page may use it no longer than this
    // one could have.
    const QDeadlineTimer gesture = m_userGesture;
    if (opened && opened != this && takeUserGesture()) {
        opened->m_userGesture = gesture;
        opened->m_programInputSince = false;
    }
}

void GuardedPage::offerExternalAddress(const QUrl &address)
{
    // A page may ask only on the strength of the user's own click or key in
    // it (or in the page that opened its window), not long ago, with no
    // typing of the program since; and it uses that click up. One question
    // at a time: what a page asks meanwhile is refused.
    if (m_closed || judgeExternalAddress(address) == ExternalVerdict::Never || !QWebEngineView::forPage(this)
        || !takeUserGesture() || m_askingExternal) {
        QTimer::singleShot(0, this, &GuardedPage::externalAddressEnded);
        return;
    }
    m_askingExternal = true;
    const QUrl pageUrl = url();
    QTimer::singleShot(0, this, [this, address, pageUrl] {
        const QPointer<GuardedPage> self(this);
        QWebEngineView *view = QWebEngineView::forPage(this);
        const bool agreed = !m_closed && askQuestion(view ? view->window() : nullptr,
                                                     externalAddressQuestion(pageUrl, address));
        if (!self)
            return;
        m_askingExternal = false;
        if (agreed && !m_closed)
            openExternally(addressForDesktop(address));
        Q_EMIT externalAddressEnded();
    });
}
