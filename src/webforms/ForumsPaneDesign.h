#pragma once

// Where the forums pane places its list, in twips: the main window's layout
// sizes it from the same number.
namespace ForumsPaneDesign {
inline constexpr int listTop = 1380;
} // namespace ForumsPaneDesign
