#pragma once

#include <QObject>
#include "kit/widgets/SingleWindow.h"

#include <QPointer>

#include <functional>
#include <memory>

class Form1;
class Form8;
class frmAbout;
class frmSplash;
class frmWebsite;

// The program's windows and the end of the process. main() makes one; it
// owns the splash, the main window, the help viewer, the about box and the
// stand-alone browser, one of each at a time, all on the UI thread.
//
// The process ends when the user chooses Exit, or when the main window has
// closed and the stand-alone browser is not open; with that browser open the
// program goes on with it alone until it closes too.
class Program : public QObject
{
    Q_OBJECT
public:
    // Switches the skin on for every window.
    explicit Program(QObject *parent = nullptr);
    ~Program() override;

    // Shows the splash window, which builds the main window, reads its data
    // and opens the help viewer while it waits, then hands over to it.
    void start();

    // Loads and shows the splash window. While it waits, once it is on the
    // screen, it calls buildMainWindow (which creates the main window's
    // controls and nothing more); on the 75th tick of its timer it calls
    // loadMainWindow (which runs the main window's start-up and shows it)
    // and hides itself.
    void startSplash(std::function<void()> loadMainWindow, std::function<void()> buildMainWindow = {});

    // Creates the main window (when not yet made) with its commands connected
    // to these windows.
    Form1 *buildMainWindow();
    // Builds it when needed, runs its start-up, then opens the help viewer
    // when the user wants it at start-up (unless the splash's wait did).
    // Not shown.
    Form1 *loadMainWindow();

    // "View &Help": loads the help viewer (again, when it was closed) and
    // shows it without blocking. Without Help.rtf nothing appears. Returns
    // whether it is shown.
    bool showHelpWindow();
    // The last start-up step: opens the help viewer when "showHelp" is
    // exactly "1" (the default when missing). Returns whether it opened.
    bool openHelpAtStartupIfWanted();

    // "About this software": shows the about box, loading it when not open.
    void showAboutBox();

    // The "Visit " button: shows the stand-alone browser, loading it (and
    // going to the product's site) when it is not open.
    void showWebsiteWindow();
    bool websiteWindowVisible() const;

    // A second start asked for the program: the main window comes forward
    // (restored when minimised), or the splash while it still shows, or the
    // stand-alone browser when only that is left.
    void comeForward();

    // How the process ends. Tests replace it.
    void setProcessEnder(std::function<void()> ender);

    // The windows, or nullptr when not loaded.
    Form1 *mainWindow() const;
    frmSplash *splashWindow() const;
    Form8 *helpWindow() const;
    frmAbout *aboutBox() const;
    frmWebsite *websiteWindow() const;

    void unloadSplashWindow();
    void unloadHelpWindow();

private:
    // The main window's data is saved and the windows around it unloaded, in
    // the order splash, template editor, help viewer, saved-messages dialog.
    void shutDown();
    // The help viewer of the start-up, once per run.
    void openStartupHelp();
    void mainWindowClosed();
    void exitRequested();
    void websiteClosed();
    void endProcess();

    std::unique_ptr<Form1> m_mainWindow;
    // Top-level windows without a parent: each is deleted when it closes
    // (WA_DeleteOnClose) or when unloaded here; the holders notice either.
    QPointer<frmSplash> m_splash;
    SingleWindow<Form8> m_help;
    SingleWindow<frmAbout> m_about;
    SingleWindow<frmWebsite> m_website;
    bool m_shutDown = false;
    bool m_startupHelpDone = false;
    // The main window has closed while the stand-alone browser was open:
    // closing that browser ends the program.
    bool m_endOnWebsiteClose = false;
    std::function<void()> m_endProcess;
};
