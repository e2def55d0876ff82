#pragma once

// Where the "Your Posts" pane places its lists, in twips: the main window's
// layout sizes them from the same number.
namespace WatchPaneDesign {
inline constexpr int listTop = 1500;
// The watch list's filter box, count and "A-Z" switch, between the buttons
// and the view switch.
inline constexpr int filterTop = 600;
inline constexpr int filterHeight = 315;
} // namespace WatchPaneDesign
