#pragma once

#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class WebsiteBrowserView;

// The stand-alone browser that shows the product's own site. Closing it
// discards the window and reports closed(); whoever owns the program's
// windows decides whether the program ends with it.
class frmWebsite : public QWidget
{
    Q_OBJECT

public:
    explicit frmWebsite(QWidget *parent = nullptr);

    // Caption, skin, the product's site, maximised; on top only while loading.
    void load();

    // The status bar's panels: the browser's status text, and a second one
    // that load adds and nothing writes to.
    enum class Panel {
        Status = 1,
        Spare = 2,
    };
    QString panelText(Panel panel) const;
    int panelWidth(Panel panel) const;

    QGroupBox *frmBrowser = nullptr;
    QLabel *Label5 = nullptr;
    QLineEdit *Text1 = nullptr;
    QPushButton *Command3 = nullptr; // Go
    QPushButton *Command4 = nullptr; // Back
    QPushButton *Command5 = nullptr; // Forward
    QPushButton *Command6 = nullptr; // Stop
    QPushButton *Command7 = nullptr; // Refresh
    WebsiteBrowserView *WebBrowser1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;

Q_SIGNALS:
    // The user closed the window; it is deleted next.
    void closed();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void goTo(const QString &address);
    void webBrowser1DownloadComplete();
    void webBrowser1TitleChange(const QString &title);
    void applyLayout();
    void addStatusPanel();

    QList<QLabel *> m_panels;
    bool m_loading = false;
};
