#pragma once

#include <QGroupBox>
#include <QPointer>
#include <QWebEnginePage>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWebEngineView;

// A page that refuses new windows while "No Popups" is ticked; otherwise a
// new window opens as a plain browser window of its own.
class BrowserPage : public QWebEnginePage
{
    Q_OBJECT
public:
    BrowserPage(QWebEngineProfile *profile, QCheckBox *noPopups, QObject *parent);

protected:
    QWebEnginePage *createWindow(WebWindowType type) override;

private:
    QPointer<QCheckBox> m_noPopups;
};

// The "Browser" frame of the main window: address box, navigation buttons,
// "No Popups" and the embedded browser. It reports the browser's downloads
// and status text; the main window puts them into its status bar.
class BrowserPane : public QGroupBox
{
    Q_OBJECT
public:
    explicit BrowserPane(QWidget *parent = nullptr);

    // The browser's own operations, under the names the rest of the program
    // knows them by.
    void Navigate(const QString &address);
    QString LocationURL() const;
    // Ends the page for good, as closing a browser window does: its scripts,
    // timers, sounds and requests stop. For the window's close while the
    // program goes on without it.
    void closePage();

    QLabel *Label5 = nullptr;
    QLineEdit *Text5 = nullptr;
    QPushButton *Command3 = nullptr; // "Go"
    QPushButton *Command4 = nullptr; // "Back"
    QPushButton *Command5 = nullptr; // "Forward"
    QPushButton *Command6 = nullptr; // "Stop"
    QPushButton *Command7 = nullptr; // "Refresh" (element 1 of its array)
    QCheckBox *Check1 = nullptr;     // "No Popups"
    QWebEngineView *WebBrowser1 = nullptr;

public Q_SLOTS:
    void command3Click(); // Go
    void command4Click(); // Back
    void command5Click(); // Forward
    void command6Click(); // Stop
    void command7Click(); // Refresh

Q_SIGNALS:
    void downloadBegan();
    // After the address box shows where the browser ended up.
    void downloadCompleted();
    void statusTextChanged(const QString &text);

private:
    void buildControls();
};
