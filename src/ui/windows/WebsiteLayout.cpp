/*
 * A calculation without state: it turns a window size and a few control positions into new sizes,
 * which the caller has to apply.
 */
#include "ui/windows/WebsiteLayout.h"

#include <algorithm>
#include <cstdlib>

WebsiteLayout websiteLayout(const WebsiteLayoutInput &in)
{
    // 64-bit steps, so that no window size can overflow a subtraction.
    auto abs32 = [](long long v) { return int(std::min<long long>(std::llabs(v), 0x7fffffff)); };
    WebsiteLayout out;
    out.panel1Width = abs32(in.windowWidth / 2);
    out.panel2Width = abs32(in.windowWidth / 2);
    out.frameHeight = abs32((long long)in.windowHeight - in.statusBarHeight);
    out.frameWidth = abs32((long long)in.windowWidth - 300);
    // For a window 1200 wide the frame is 900, and 900 - 540 - 300 - 795 = -735 gives 735;
    // command3Left is then 735 + 540 + 100 = 1375.
    out.text1Width = abs32((long long)out.frameWidth - in.text1Left - 300 - in.command3Width);
    out.command3Left = int(std::min<long long>((long long)out.text1Width + in.text1Left + 100, 0x7fffffff));
    out.browserWidth = abs32((long long)out.frameWidth - in.browserLeft - 100);
    out.browserHeight = abs32((long long)out.frameHeight - in.browserTop - 800 - in.statusBarHeight);
    return out;
}
