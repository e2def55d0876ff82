#pragma once

// Where the "Your Posts" pane places its lists, in twips: the main window's
// layout sizes them from the same number.
namespace WatchPaneDesign {
inline constexpr int listTop = 1500;
} // namespace WatchPaneDesign
