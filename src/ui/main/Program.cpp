#include "ui/main/Program.h"

#include "app/ProductIdentity.h"
#include "app/SettingsKeys.h"
#include "app/SettingsStore.h"
#include "kit/widgets/SingleWindow.h"
#include "ui/main/Form1.h"
#include "ui/skin/Skin.h"
#include "ui/windows/Form8.h"
#include "ui/windows/HelpFile.h"
#include "ui/windows/frmAbout.h"
#include "ui/windows/frmSplash.h"
#include "ui/windows/frmWebsite.h"

#include <QCoreApplication>

#include <utility>

Program::Program(QObject *parent)
    : QObject(parent)
    , m_endProcess([] { QCoreApplication::exit(0); })
{
    // Every window of the program wears the skin.
    processState().skinEnabled = true;
}

Program::~Program()
{
    // None of the windows (nor their browser pages) may outlive the
    // application object.
    m_website.unload();
    m_about.unload();
    m_help.unload();
    delete m_splash;
    m_mainWindow.reset();
}

void Program::start()
{
    startSplash(
        [this] {
            loadMainWindow();
            m_mainWindow->show();
        },
        // The wait does all of the start-up that shows nothing in the main
        // window: its controls, its data and the help viewer (which is shown
        // before the main window either way). The hand-over gives the browser
        // its start page, says what failed and shows the window.
        [this] {
            buildMainWindow()->readData();
            openStartupHelp();
        });
}

void Program::startSplash(std::function<void()> loadMainWindow, std::function<void()> buildMainWindow)
{
    unloadSplashWindow();
    m_splash = new frmSplash(std::move(loadMainWindow), std::move(buildMainWindow));
    m_splash->load();
    m_splash->show();
}

Form1 *Program::buildMainWindow()
{
    if (m_mainWindow)
        return m_mainWindow.get();
    m_mainWindow = std::make_unique<Form1>();
    Form1 *window = m_mainWindow.get();
    connect(window, &Form1::helpRequested, this, [this] { showHelpWindow(); });
    connect(window, &Form1::aboutRequested, this, &Program::showAboutBox);
    connect(window, &Form1::websiteRequested, this, &Program::showWebsiteWindow);
    connect(window, &Form1::closed, this, &Program::mainWindowClosed);
    connect(window, &Form1::exitRequested, this, &Program::exitRequested);
    return window;
}

Form1 *Program::loadMainWindow()
{
    Form1 *window = buildMainWindow();
    window->load();
    openStartupHelp();
    return window;
}

bool Program::showHelpWindow()
{
    const Form8 *help = m_help.bringForward([]() -> Form8 * {
        auto *viewer = new Form8;
        if (viewer->load())
            return viewer;
        // No help file: the viewer is never shown, and not kept.
        delete viewer;
        return nullptr;
    });
    return help && help->isVisible();
}

void Program::openStartupHelp()
{
    if (std::exchange(m_startupHelpDone, true))
        return;
    openHelpAtStartupIfWanted();
}

bool Program::openHelpAtStartupIfWanted()
{
    if (readSetting(SettingsKeys::settingsSection, SettingsKeys::showHelp, showHelpDefault) != QLatin1String("1"))
        return false;
    return showHelpWindow();
}

void Program::showAboutBox()
{
    m_about.bringForward([] {
        auto *about = new frmAbout;
        about->load();
        return about;
    });
}

void Program::showWebsiteWindow()
{
    m_website.bringForward([this] {
        auto *website = new frmWebsite;
        connect(website, &frmWebsite::closed, this, &Program::websiteClosed);
        website->load();
        return website;
    });
}

void Program::comeForward()
{
    QWidget *window = nullptr;
    if (m_mainWindow && (m_mainWindow->isVisible() || m_mainWindow->isMinimized()))
        window = m_mainWindow.get();
    else if (splashWindow() && splashWindow()->isVisible())
        window = splashWindow();
    else if (websiteWindowVisible())
        window = m_website.window();
    if (window)
        bringForward(window);
}

bool Program::websiteWindowVisible() const
{
    return m_website.window() && m_website.window()->isVisible();
}

void Program::setProcessEnder(std::function<void()> ender)
{
    m_endProcess = std::move(ender);
}

Form1 *Program::mainWindow() const
{
    return m_mainWindow.get();
}

frmSplash *Program::splashWindow() const
{
    return m_splash;
}

Form8 *Program::helpWindow() const
{
    return m_help.window();
}

frmAbout *Program::aboutBox() const
{
    return m_about.window();
}

frmWebsite *Program::websiteWindow() const
{
    return m_website.window();
}

void Program::unloadSplashWindow()
{
    delete m_splash;
}

void Program::unloadHelpWindow()
{
    // Going with the program, an open help window keeps its place as a
    // closed one does.
    if (m_help.window() && m_help.window()->isVisible())
        m_help.window()->close();
    m_help.unload();
}

void Program::shutDown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    // Every step stands alone: a file that cannot be written does not keep
    // the others from being saved, nor the windows from going.
    m_mainWindow->saveAtShutdown();
    unloadSplashWindow();
    m_mainWindow->unloadTemplateEditor();
    unloadHelpWindow();
    m_mainWindow->unloadSavedMessagesDialog();
}

void Program::mainWindowClosed()
{
    shutDown();
    if (websiteWindowVisible()) {
        // The program goes on with the stand-alone browser alone, and the
        // main window's page must not go on running unseen.
        m_endOnWebsiteClose = true;
        m_mainWindow->closePage();
        return;
    }
    endProcess();
}

void Program::exitRequested()
{
    // The same shutdown as closing the window, so the watch list, the body
    // and the format are kept; then the program ends, the stand-alone
    // browser with it.
    shutDown();
    endProcess();
}

void Program::websiteClosed()
{
    // The main window is gone: this window was all that kept the program.
    if (m_endOnWebsiteClose)
        endProcess();
}

void Program::endProcess()
{
    stopSkinEngine();
    if (m_endProcess)
        m_endProcess();
}
