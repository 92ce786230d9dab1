#pragma once

#include <cstddef>

// Where rows and panels sit in a rack system, in pixels.
//
// Row 0 is the short 1U row; every further row is full height. Rows are stacked without gaps and are all as wide
// as the rack system. Panels of a row stand side by side, 2 pixels apart and 2 pixels in from the row's top-left
// corner.

namespace VoltariumGUI::RackGeometry
{

inline constexpr int kOneURowHeight = 140;
inline constexpr int kFullRowHeight = 347;
/** Between a row's edge and its first panel, and between neighbouring panels. */
inline constexpr int kPanelGap = 2;
/** The y of every panel within its row. */
inline constexpr int kPanelTop = 2;

constexpr int RowHeight(std::size_t index) noexcept
{
    return index == 0 ? kOneURowHeight : kFullRowHeight;
}

constexpr int RowTop(std::size_t index) noexcept
{
    return index == 0 ? 0 : kOneURowHeight + kFullRowHeight * static_cast<int>(index - 1);
}

/** The height of a rack system with this many rows. */
constexpr int TotalHeight(std::size_t rowCount) noexcept
{
    return rowCount == 0 ? 0 : RowTop(rowCount);
}

/** The widest panel that still fits behind the last one, given the width left over behind it: the gap before
    the new panel comes off, and a sliver of 1 pixel or less counts as nothing. */
constexpr int AvailableWidth(int freeWidth) noexcept
{
    return freeWidth <= 1 ? 0 : freeWidth - kPanelGap;
}

} // namespace VoltariumGUI::RackGeometry
