#include "ui/windows/frmWebsite.h"

#include "app/ProductIdentity.h"
#include "kit/browser/BrowserStatusText.h"
#include "kit/browser/BrowserToolbar.h"
#include "kit/widgets/Controls.h"
#include "kit/widgets/DialogKeys.h"
#include "kit/browser/GuardedPage.h"
#include "kit/widgets/Twips.h"
#include "kit/widgets/WindowPlacement.h"
#include "kit/widgets/WindowRole.h"
#include "ui/skin/Skin.h"
#include "ui/windows/WebsiteBrowserView.h"
#include "ui/windows/WebsiteLayout.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QUrl>

frmWebsite::frmWebsite(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmWebsite"));
    setAccessibleWindowRole(this, QAccessible::Window);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(twipsToPixels(9600), twipsToPixels(7200));
    // Esc closes the window; a page with the focus keeps Esc for itself.
    useDialogKeys(this);

    frmBrowser = new QGroupBox(QStringLiteral("Browser"), this);
    frmBrowser->setObjectName(QStringLiteral("frmBrowser"));
    frmBrowser->move(0, 0);

    BrowserToolbarDesign design;
    design.label = {"Label5", "URL:", QRect(120, 300, 1215, 255), ""};
    design.address = {"Text1", "", QRect(540, 240, 3000, 315), ""};
    design.go = {"Command3", "Go", QRect(3640, 240, 795, 315), ""};
    design.back = {"Command4", "Back", QRect(540, 600, 1000, 435), ""};
    design.forward = {"Command5", "Forward", QRect(1620, 600, 1000, 435), ""};
    design.stop = {"Command6", "Stop", QRect(2700, 600, 1000, 435), ""};
    design.refresh = {"Command7", "Refresh", QRect(3780, 600, 1000, 435), ""};
    design.icons = true;
    BrowserToolbar toolbar(frmBrowser, design);
    Label5 = toolbar.label;
    Text1 = toolbar.address;
    Command3 = toolbar.goButton;
    Command4 = toolbar.back;
    Command5 = toolbar.forward;
    Command6 = toolbar.stop;
    Command7 = toolbar.refresh;

    WebBrowser1 = new WebsiteBrowserView(frmBrowser);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setGeometry(twipsRect(120, 1140, 4000, 3000));

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    addStatusPanel(); // designed with one panel; load adds the second

    toolbar.drive(WebBrowser1, [this](const QString &address) { goTo(address); });

    connect(WebBrowser1, &QWebEngineView::loadStarted, this, [this] { m_loading = true; });
    connect(WebBrowser1, &QWebEngineView::loadFinished, this, &frmWebsite::webBrowser1DownloadComplete);
    connect(WebBrowser1, &QWebEngineView::titleChanged, this, &frmWebsite::webBrowser1TitleChange);
    followBrowserStatusText(WebBrowser1->page(), this,
                            [this](const QString &text) { m_panels.value(0)->setText(text); });

    applyLayout();
}

void frmWebsite::addStatusPanel()
{
    auto *panel = new QLabel(StatusBar1);
    panel->setObjectName(QStringLiteral("StatusBar1Panel") + QString::number(m_panels.size() + 1));
    // The text comes from web pages, so anything in it that looks like markup is shown as typed
    // instead of being rendered.
    panel->setTextFormat(Qt::PlainText);
    // Status text changes all the time: it must never be covered by a twin.
    panel->setProperty("skinNoTwin", true);
    StatusBar1->addWidget(panel);
    m_panels << panel;
}

void frmWebsite::load()
{
    const ProductIdentity &identity = loadProductIdentity();
    addStatusPanel();
    setWindowTitle(identity.webAddress);
    setAlwaysOnTop(this, true);
    skinIfEnabled(this);
    m_loading = true;
    WebBrowser1->load(QUrl::fromUserInput(identity.webAddressUrl()));
    // Maximised at first; afterwards as the user left it.
    if (!restoreWindowPlacement(this, WindowPlacementKeys::browser))
        setWindowState(windowState() | Qt::WindowMaximized);
    setAlwaysOnTop(this, false);
}

QString frmWebsite::panelText(Panel panel) const
{
    const QLabel *label = m_panels.value(static_cast<int>(panel) - static_cast<int>(Panel::Status));
    return label ? label->text() : QString();
}

int frmWebsite::panelWidth(Panel panel) const
{
    const QLabel *label = m_panels.value(static_cast<int>(panel) - static_cast<int>(Panel::Status));
    return label ? label->width() : 0;
}

void frmWebsite::goTo(const QString &address)
{
    // The address as typed; a bare host name gets a scheme, as it would in
    // any browser's address box.
    m_loading = true;
    WebBrowser1->load(QUrl::fromUserInput(address));
}

void frmWebsite::webBrowser1DownloadComplete()
{
    // The toolbar has put the address into its box.
    m_loading = false;
    setWindowTitle(WebBrowser1->title());
}

void frmWebsite::webBrowser1TitleChange(const QString &title)
{
    // A title that arrives after its page finished loading still reaches
    // the caption; during a load the caption waits for its end.
    if (!m_loading)
        setWindowTitle(title);
}

void frmWebsite::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyLayout();
}

// The calculation works in twips: the current pixel sizes are converted, websiteLayout() works out
// the new ones, and the results are converted back. Positions that stay fixed, such as the left
// edge of Text1, are read from the controls themselves, so moving one in the constructor carries
// through to here.
void frmWebsite::applyLayout()
{
    const int statusHeight = StatusBar1->sizeHint().height();
    WebsiteLayoutInput in;
    in.windowWidth = pixelsToTwips(width());
    in.windowHeight = pixelsToTwips(height());
    in.statusBarHeight = pixelsToTwips(statusHeight);
    in.text1Left = pixelsToTwips(Text1->x());
    in.command3Width = pixelsToTwips(Command3->width());
    in.browserLeft = pixelsToTwips(WebBrowser1->x());
    in.browserTop = pixelsToTwips(WebBrowser1->y());
    const WebsiteLayout out = websiteLayout(in);

    StatusBar1->setGeometry(0, height() - statusHeight, width(), statusHeight);
    const int panelWidths[] = {out.panel1Width, out.panel2Width};
    // Bounded by both counts: the constructor's call finds one panel, later calls after load()
    // find two.
    for (int i = 0; i < m_panels.size() && i < 2; ++i)
        m_panels[i]->setFixedWidth(twipsToPixels(panelWidths[i]));
    frmBrowser->resize(twipsToPixels(out.frameWidth), twipsToPixels(out.frameHeight));
    Text1->resize(twipsToPixels(out.text1Width), Text1->height());
    Command3->move(twipsToPixels(out.command3Left), Command3->y());
    WebBrowser1->resize(twipsToPixels(out.browserWidth), twipsToPixels(out.browserHeight));
}

void frmWebsite::closeEvent(QCloseEvent *event)
{
    // The window is deleted once closed: its page may first have to leave
    // a dialog it waits in.
    if (static_cast<GuardedPage *>(WebBrowser1->page())->putOffClose(event, this))
        return;
    QWidget::closeEvent(event);
    if (event->isAccepted()) {
        saveWindowPlacement(this, WindowPlacementKeys::browser);
        Q_EMIT closed();
    }
}
