#include "ui/main/BrowserPane.h"

#include "watch/CertificateExceptions.h"
#include "webforms/AutoInsert.h"

#include "kit/browser/BrowserProfile.h"
#include "kit/widgets/MessageBox.h"
#include "kit/browser/BrowserStatusText.h"
#include "kit/widgets/Controls.h"
#include "kit/browser/PopupBrowserWindow.h"
#include "kit/widgets/Twips.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QWebEngineCertificateError>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineView>

BrowserPage::BrowserPage(QWebEngineProfile *profile, QCheckBox *noPopups, QObject *parent)
    : GuardedPage(profile, parent)
    , m_noPopups(noPopups)
{
    // The page has no window of its own to give (createWindow), so every
    // new window comes here, with whether the user asked for it.
    connect(this, &QWebEnginePage::newWindowRequested, this, &BrowserPage::openRequestedWindow);
    connect(this, &QWebEnginePage::loadStarted, this, [this] { m_popupsOpened = 0; });
    connect(this, &QWebEnginePage::certificateError, this, &BrowserPage::onCertificateError);
}

void BrowserPage::onCertificateError(const QWebEngineCertificateError &certificateError)
{
    QWebEngineCertificateError error = certificateError;
    const QUrl url = error.url();
    const QString host = url.host();
    const quint16 port = quint16(url.port(443));
    const QSslCertificate certificate = error.certificateChain().value(0);
    if (error.isOverridable() && m_exceptions && m_exceptions->allows(host, port, certificate)) {
        error.acceptCertificate();
        return;
    }
    if (!error.isOverridable()) {
        // Refused when this returns; the box comes after, once the engine
        // has its answer.
        const QString text = CertificateExceptions::refusalText(host, error.description(), certificate);
        QTimer::singleShot(0, this, [this, text] {
            showMessageBox(QWebEngineView::forPage(this), text, QStringLiteral("Certificate not trusted"),
                           QMessageBox::Warning);
        });
        return;
    }
    // The question is asked from the event loop, not inside the engine's
    // call; the page waits meanwhile.
    error.defer();
    QTimer::singleShot(0, this, [this, error, host, port, certificate]() mutable {
        const bool trust = askQuestion(QWebEngineView::forPage(this),
                                       CertificateExceptions::warningText(host, error.description(), certificate),
                                       QStringLiteral("Certificate not trusted"));
        if (trust && m_exceptions) {
            m_exceptions->add(host, port, certificate);
            error.acceptCertificate();
        } else {
            error.rejectCertificate();
        }
    });
}

void BrowserPage::openRequestedWindow(QWebEngineNewWindowRequest &request)
{
    // Not opened: a script alone cannot open windows, however many it asks for.
    if (!m_noPopups || m_noPopups->isChecked() || !request.isUserInitiated())
        return;
    if (offerExternalWindow(request.requestedUrl()) || m_popupsOpened >= popupsPerPage)
        return;
    ++m_popupsOpened;
    PopupBrowserWindow::open(this, request);
}

BrowserPane::BrowserPane(QWidget *parent)
    : QGroupBox(QStringLiteral("Browser"), parent)
{
    setObjectName(QStringLiteral("Frame2"));
    buildControls();

    // The toolbar follows the page first: the address box shows where the
    // browser ended up before downloadCompleted reports it.
    m_toolbar->drive(WebBrowser1, [this](const QString &address) { navigate(address); });

    QWebEnginePage *page = WebBrowser1->page();
    connect(page, &QWebEnginePage::loadStarted, this, &BrowserPane::downloadBegan);
    connect(page, &QWebEnginePage::loadFinished, this, [this](bool) { Q_EMIT downloadCompleted(); });
    followBrowserStatusText(page, this, [this](const QString &text) { Q_EMIT statusTextChanged(text); });
}

void BrowserPane::buildControls()
{
    // The navigation buttons show their captions only: at their designed
    // widths a picture beside the caption would cut "Forward" and "Refresh"
    // short.
    BrowserToolbarDesign design;
    design.label = {"Label5", "URL:", QRect(120, 300, 1215, 315), ""};
    design.labelAlignment = Qt::AlignLeft | Qt::AlignTop;
    design.address = {"Text5", "", QRect(540, 240, 3000, 315), ""};
    design.go = {"Command3", "Go", QRect(3600, 240, 795, 375), "browse the entered url"};
    design.back = {"Command4", "Back", QRect(540, 600, 855, 435), "back"};
    design.forward = {"Command5", "Forward", QRect(1440, 600, 855, 435), "forward"};
    design.stop = {"Command6", "Stop", QRect(2340, 600, 795, 435), "stop"};
    design.refresh = {"Command7", "Refresh", QRect(3180, 600, 855, 435), "refresh"};
    // Encoded, as locationUrl gives it, and again with each new title.
    design.addressFormat = QUrl::FullyEncoded;
    design.followTitle = true;
    m_toolbar = std::make_unique<BrowserToolbar>(this, design);

    Check1 = new QCheckBox(QStringLiteral("No Popups"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setGeometry(twipsRect(4140, 780, 1635, 255));
    Check1->setChecked(true);

    WebBrowser1 = new QWebEngineView(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setAccessibleName(QStringLiteral("Web page"));
    auto *page = new BrowserPage(browserProfile(), Check1, WebBrowser1);
    // A page's dialog holds up this pane only, never the rest of the window.
    page->setDialogScope(this);
    WebBrowser1->setPage(page);
    WebBrowser1->setGeometry(twipsRect(120, 1140, 3000, 3000));
}

void BrowserPane::layOut(QSize pane, QSize page, int addressWidth, int goLeft)
{
    resize(pane);
    WebBrowser1->resize(page);
    m_toolbar->address->resize(addressWidth, m_toolbar->address->height());
    m_toolbar->goButton->move(goLeft, m_toolbar->goButton->y());
}

void BrowserPane::focusAddress()
{
    m_toolbar->address->setFocus(Qt::ShortcutFocusReason);
    m_toolbar->address->selectAll();
}

void BrowserPane::pressRefresh()
{
    m_toolbar->refresh->click();
}

void BrowserPane::setCertificateExceptions(CertificateExceptions *exceptions)
{
    static_cast<BrowserPage *>(WebBrowser1->page())->setCertificateExceptions(exceptions);
}

void BrowserPane::followPostChecks(AutoInsert *autoInsert)
{
    // The check runs after the pane has shown the new address and "Complete".
    connect(this, &BrowserPane::downloadCompleted, autoInsert, &AutoInsert::checkPostedMessage);
    static_cast<BrowserPage *>(WebBrowser1->page())
        ->fetchHistoryPagesAnewWhile([autoInsert = QPointer<AutoInsert>(autoInsert)] {
            return autoInsert && autoInsert->pendingPostChecks() > 0;
        });
}

void BrowserPane::navigate(const QString &address)
{
    // What the user types in the address box: a bare host name or a local
    // path opens as they would expect; anything with a scheme is taken as
    // written.
    const QUrl url = QUrl::fromUserInput(address);
    if (url.isValid())
        WebBrowser1->load(url);
}

QString BrowserPane::locationUrl() const
{
    // Encoded: the watch list, the forum file and the HTTP request line all
    // take the address as written here, and a request line may not hold
    // spaces or other characters a server would refuse.
    return WebBrowser1->url().toString(QUrl::FullyEncoded);
}

void BrowserPane::closePage()
{
    // Deleting the page closes it in the engine; the view is left without a
    // page of its own.
    delete WebBrowser1->page();
}

void BrowserPane::closePageDialogs()
{
    if (auto *page = qobject_cast<GuardedPage *>(WebBrowser1->page()))
        page->closeDialogs();
}
