#pragma once

#include <functional>

class Form8;
class frmAbout;
class frmSplash;
class frmWebsite;

// The windows around the main window, for the program's start and the main
// window's commands and shutdown. One of each at a time; all on the UI thread.

// Start of the program: loads and shows the splash window. While it waits,
// once it is on the screen, it calls buildMainWindow (which creates the main
// window's controls and nothing more); on the 75th tick of its timer it calls
// loadMainWindow (which runs the main window's start-up and shows it) and
// hides itself.
void startSplash(std::function<void()> loadMainWindow, std::function<void()> buildMainWindow = {});

// "View &Help": loads the help viewer (again, when it was closed) and shows it
// without blocking. Without Help.rtf nothing appears. Returns whether it is
// shown.
bool showHelpWindow();

// The last start-up step of the main window: opens the help viewer when
// "showHelp" is exactly "1" (the default when missing). Returns whether it
// opened.
bool openHelpAtStartupIfWanted();

// "About this software": shows the about box, loading it when it is not open.
void showAboutBox();

// The "Visit " button: shows the stand-alone browser, loading it (and going to
// the product's site) when it is not open.
void showWebsiteWindow();
bool websiteWindowVisible();

// Part of the shutdown, for the windows kept here: unload the splash window,
// then the help viewer. Separately, so the main window keeps the order splash,
// template editor, help viewer, saved-messages dialog.
void unloadSplashWindow();
void unloadHelpWindow();
void unloadSecondaryWindows(); // both, in that order

// The end of the shutdown: when the stand-alone browser is open and visible,
// sets endOnWebsiteClose and returns false (the program goes on with that
// window alone; closing it ends the program). Otherwise stops the skin engine,
// calls endProcess and returns true.
bool endProgramUnlessWebsiteOpen(const std::function<void()> &endProcess);

// The windows themselves, or nullptr when not loaded (for tests and callers
// that need a parent).
frmSplash *splashWindow();
Form8 *helpWindow();
frmAbout *aboutBox();
frmWebsite *websiteWindow();
