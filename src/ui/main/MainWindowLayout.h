#pragma once

// The main window's designed places, in twips, and the rules that fit its
// regions to the window's size. Kept free of widgets so the rules can be
// checked on their own.
namespace MainDesign {
inline constexpr int clientWidth = 11145;
inline constexpr int clientHeight = 8985;
inline constexpr int minimumWidth = 7000;
inline constexpr int minimumHeight = 5000;
inline constexpr int statusBarHeight = 315;
inline constexpr int frame1Top = 900;
inline constexpr int frame1Width = 3735;
inline constexpr int frame1Height = 4095;
inline constexpr int frame2Left = 3840;
inline constexpr int frame3Top = 5400;
inline constexpr int frame4Top = 5460;
inline constexpr int tabStrip2Top = 5040;
inline constexpr int txtMessageHeight = 1695;
inline constexpr int webBrowserTop = 1140;
inline constexpr int text5Left = 540;
inline constexpr int command3Width = 795;
inline constexpr int command1Left = 8040;
}

// Everything the layout rules compute, in twips.
struct MainWindowGeometry {
    int windowWidth = 0;   // after the minimum-size rule
    int windowHeight = 0;
    // A window taller than designed gives the extra height to the message
    // box (and so to the browser beside the column); the panes below the
    // editor move down by as much and keep their designed height.
    int frame1Height = 0;
    int txtMessageHeight = 0;
    int tabStrip2Top = 0;
    int frame3Top = 0;
    int frame4Top = 0;
    int frame3Height = 0;
    int frame4Height = 0;
    int lstPostsHeight = 0;
    int lstPosts2Height = 0;
    int lstNewHeight = 0;
    int frame2Height = 0;
    int frame2Width = 0;
    int webBrowserWidth = 0;
    int webBrowserHeight = 0;
    int panel1Width = 0;
    int panel2Width = 0;
    int panel3Width = 0;
    int text5Width = 0;
    int command3Left = 0;
    int command1Width = 0;
    int tabStrip2Height = 0;

    bool operator==(const MainWindowGeometry &) const = default;
};

// The rules for a window whose outer size is width x height twips. A size
// below the minimum is first raised to it (the window is then resized to
// that size). Every length is made non-negative by taking its absolute value,
// as a window only a little larger than the minimum would otherwise give
// negative sizes. designedHeight is the window's outer height at its
// designed size (the client area's designed height plus the menu bar and
// the window's frame, which the desktop decides): what a taller window has
// beyond it goes to the message box, a shorter one takes it from the lists.
MainWindowGeometry layoutMainWindow(int width, int height, int designedHeight);
