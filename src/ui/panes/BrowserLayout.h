#pragma once

// Geometry of the library browser's grid and list, shared by the panes built on VirtualItemView.
namespace BrowserLayout {

// The grid's columns are at least this wide: six times the sample size, and never under 190.
int gridMinimumColumnWidth(double previewSize);

inline constexpr int gridSpacing = 11; // between columns and between rows
inline constexpr int gridPadding = 14; // around the grid, inside the scroll area
inline constexpr int listVerticalPadding = 4; // above and below the list

} // namespace BrowserLayout
