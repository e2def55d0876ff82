/*
 * Opens, raises and deletes the program's secondary windows, keeping one of each. Each sits in a
 * function-local static QPointer that becomes null when its window is deleted, so a null pointer
 * means that a new window has to be built. New windows are loaded before they are shown.
 */
#include "ui/windows/SecondaryWindows.h"

#include "app/ProductIdentity.h"
#include "app/SettingsStore.h"
#include "ui/skin/Skin.h"
#include "ui/windows/Form8.h"
#include "ui/windows/HelpFile.h"
#include "ui/windows/frmAbout.h"
#include "ui/windows/frmSplash.h"
#include "ui/windows/frmWebsite.h"

#include <QPointer>

namespace {

// Top-level windows without a parent: each is deleted when it closes
// (WA_DeleteOnClose) or when unloaded here; QPointer notices either.
QPointer<frmSplash> &splash()
{
    static QPointer<frmSplash> window;
    return window;
}

QPointer<Form8> &help()
{
    static QPointer<Form8> window;
    return window;
}

QPointer<frmAbout> &about()
{
    static QPointer<frmAbout> window;
    return window;
}

QPointer<frmWebsite> &website()
{
    static QPointer<frmWebsite> window;
    return window;
}

void bringForward(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

void startSplash(std::function<void()> loadMainWindow, std::function<void()> buildMainWindow)
{
    // QPointer does not own its window, so assigning over it would leave an earlier splash alive
    // but out of reach.
    unloadSplashWindow();
    splash() = new frmSplash(std::move(loadMainWindow), std::move(buildMainWindow));
    splash()->load();
    splash()->show();
}

bool showHelpWindow()
{
    if (!help()) {
        help() = new Form8;
        // Deleting through the QPointer also empties it, so the next call builds a new viewer and
        // looks for the file again.
        if (!help()->load()) {
            // No help file: the viewer is never shown, and not kept.
            delete help();
            return false;
        }
    }
    help()->show();
    help()->raise();
    return help()->isVisible();
}

bool openHelpAtStartupIfWanted()
{
    // Compared as text: "01" does not open the viewer, although showHelpTicked() reads it as
    // ticked.
    if (readSetting(showHelpSection, showHelpKey, showHelpDefault) != QLatin1String("1"))
        return false;
    return showHelpWindow();
}

void showAboutBox()
{
    if (!about()) {
        about() = new frmAbout;
        about()->load();
    }
    bringForward(about());
}

void showWebsiteWindow()
{
    if (!website()) {
        website() = new frmWebsite;
        website()->load();
    }
    bringForward(website());
}

bool websiteWindowVisible()
{
    return website() && website()->isVisible();
}

void unloadSplashWindow()
{
    // Deleting a null pointer does nothing, so this may be called when no splash is open.
    delete splash();
}

void unloadHelpWindow()
{
    delete help();
}

void unloadSecondaryWindows()
{
    unloadSplashWindow();
    unloadHelpWindow();
}

bool endProgramUnlessWebsiteOpen(const std::function<void()> &endProcess)
{
    // A browser window that exists but is hidden does not keep the program running.
    if (websiteWindowVisible()) {
        processState().endOnWebsiteClose = true;
        return false;
    }
    stopSkinEngine();
    if (endProcess)
        endProcess();
    return true;
}

frmSplash *splashWindow()
{
    return splash();
}

Form8 *helpWindow()
{
    return help();
}

frmAbout *aboutBox()
{
    return about();
}

frmWebsite *websiteWindow()
{
    return website();
}
