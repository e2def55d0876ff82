#include "ui/main/MainWindowLayout.h"

#include "watch/WatchPaneDesign.h"
#include "webforms/ForumsPaneDesign.h"

#include <algorithm>
#include <cstdlib>

MainWindowGeometry layoutMainWindow(int width, int height, int designedHeight)
{
    using namespace MainDesign;
    using std::abs;
    MainWindowGeometry g;
    g.windowWidth = width < minimumWidth ? minimumWidth : width;
    g.windowHeight = height < minimumHeight ? minimumHeight : height;
    const int W = g.windowWidth;
    const int H = g.windowHeight;

    // The lists are as tall as at the designed size at most: the height a
    // larger window has beyond it is the message box's.
    const int extra = std::max(0, H - designedHeight);
    g.frame1Height = frame1Height + extra;
    g.txtMessageHeight = txtMessageHeight + extra;
    g.tabStrip2Top = tabStrip2Top + extra;
    g.frame3Top = frame3Top + extra;
    g.frame4Top = frame4Top + extra;
    g.frame3Height = abs(H - extra - statusBarHeight - 500 - frame3Top - 250);
    g.frame4Height = g.frame3Height;
    g.lstPostsHeight = abs(g.frame3Height - WatchPaneDesign::listTop - 200);
    g.lstPosts2Height = abs(g.frame3Height - ForumsPaneDesign::listTop - 200);
    g.lstNewHeight = g.lstPostsHeight;
    g.frame2Height = frame1Top + g.frame1Height + g.frame3Height;
    g.frame2Width = abs(W - frame2Left - 240);
    g.webBrowserWidth = abs(g.frame2Width - 240);
    g.webBrowserHeight = abs(g.frame2Height - webBrowserTop - 1000);
    g.panel1Width = frame1Width;
    g.panel2Width = abs(W - g.panel1Width - 200 - 3000);
    // Panels sit side by side: panel 2 starts where panel 1 ends.
    const int panel2Left = g.panel1Width;
    g.panel3Width = abs(W - g.panel2Width - panel2Left);
    g.text5Width = abs(g.frame2Width - text5Left - command3Width - 200);
    g.command3Left = abs(g.frame2Width - command3Width - 100);
    // "Visit" grows with the window only up to its width at the designed
    // size: a wider window gives its room to the browser, not to a bar.
    g.command1Width = std::min(abs(W - command1Left - 250), clientWidth - command1Left - 250);
    g.tabStrip2Height = H;
    return g;
}
