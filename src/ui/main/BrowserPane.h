#pragma once

#include "watch/CertificateExceptions.h"

#include "kit/widgets/CurrentPage.h"
#include "kit/browser/BrowserToolbar.h"
#include "kit/browser/GuardedPage.h"

#include <QGroupBox>
#include <QPointer>

#include <memory>

class AutoInsert;
class QCheckBox;
class QWebEngineCertificateError;
class QLabel;
class QLineEdit;
class QPushButton;
class QWebEngineNewWindowRequest;
class QWebEngineView;

// The main browser's page. It refuses new windows while "No Popups" is
// ticked; otherwise a new window that the user asked for with a click or a
// key opens as a plain browser window of its own, at most a few per page;
// one for another program's address opens none and is asked about instead.
class BrowserPage : public GuardedPage
{
    Q_OBJECT
public:
    // Pop-up windows one page may open.
    static constexpr int popupsPerPage = 3;

    BrowserPage(QWebEngineProfile *profile, QCheckBox *noPopups, QObject *parent);

    // A certificate nobody trusts is shown with its details; the user may
    // trust it for its site after a warning (a question, No by default), and
    // the exception is kept here. Without exceptions every such page fails.
    void setCertificateExceptions(CertificateExceptions *exceptions) { m_exceptions = exceptions; }

private:
    void openRequestedWindow(QWebEngineNewWindowRequest &request);
    void onCertificateError(const QWebEngineCertificateError &error);
    QPointer<CertificateExceptions> m_exceptions;

    QPointer<QCheckBox> m_noPopups;
    int m_popupsOpened = 0;
};

// The "Browser" frame of the main window: address box, navigation buttons,
// "No Popups" and the embedded browser, and the current page the other panes
// read and navigate. It reports the browser's downloads and status text; the
// main window puts them into its status bar.
class BrowserPane : public QGroupBox, public CurrentPage
{
    Q_OBJECT
public:
    explicit BrowserPane(QWidget *parent = nullptr);

    void navigate(const QString &address) override;
    QString locationUrl() const override;
    // Ends the page for good, as closing a browser window does: its scripts,
    // timers, sounds and requests stop. For the window's close while the
    // program goes on without it.
    void closePage();

    // Closes a dialog the page has open and refuses later ones (the main
    // window is closing).
    void closePageDialogs();
    void setCertificateExceptions(CertificateExceptions *exceptions);
    // Each page that finishes loading is read for the posted message; while
    // pages are still watched for the post, going back to the thread (as a
    // reply page that posts with a script does) fetches it anew instead of
    // showing the copy the browser kept from before the reply.
    void followPostChecks(AutoInsert *autoInsert);

    // The window's layout, in pixels: the pane's size, the page's, the
    // address box's width and where "Go" stands.
    void layOut(QSize pane, QSize page, int addressWidth, int goLeft);
    // The page, for the commands that read it or type into it.
    QWebEngineView *view() const { return WebBrowser1; }
    // View › "Go to Address": the address box focused, its text selected.
    void focusAddress();
    // View › "Reload Page", as a click on "Refresh".
    void pressRefresh();

Q_SIGNALS:
    void downloadBegan();
    // After the address box shows where the browser ended up.
    void downloadCompleted();
    void statusTextChanged(const QString &text);

private:
    // Label5 "URL:", Text5 the address box, Command3 "Go", Command4
    // "Back", Command5 "Forward", Command6 "Stop", Command7 "Refresh"
    // (element 1 of its array).
    std::unique_ptr<BrowserToolbar> m_toolbar;
    QCheckBox *Check1 = nullptr;     // "No Popups"
    QWebEngineView *WebBrowser1 = nullptr;

    void buildControls();
};
