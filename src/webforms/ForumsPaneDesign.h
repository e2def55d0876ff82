#pragma once

// Where the forums pane places its list and the list's filter box, in twips: the main window's layout
// sizes it from the same number.
namespace ForumsPaneDesign {
inline constexpr int filterTop = 1380;
inline constexpr int filterHeight = 315;
inline constexpr int listTop = filterTop + filterHeight + 60;
} // namespace ForumsPaneDesign
