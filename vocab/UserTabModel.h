// The user tab's layout model: a layout is a list of columns (left to right), each a list of
// control ids (top to bottom).
//
// Ids: 0 and up are placeable controls (parameter indices, then yarvo::EAltControls from 10000);
// -1 to -9 are spacer kinds: -1 to -3 gaps inside a column, -4 to -9 width modifiers that set
// the column's width. The types, spacer kinds and bounds here are what every layer shares; the
// functions over layouts and their text form are in files/UserTabSlots.h. Constant data.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace yarvo::ui
{

/// One column of the user tab: control ids stacked top to bottom.
using UserTabSlot = std::vector<int>;

struct SpacerKind
{
  int id;
  float fraction;
  int orientation; ///< 0 horizontal (a gap in the column), 1 vertical (a width modifier)
  std::string_view label;
};

inline constexpr std::array<SpacerKind, 9> kSpacerKinds{{
    {-1, 0.125f, 0, "horizontal  1/8"},
    {-2, 0.25f, 0, "horizontal  1/4"},
    {-3, 0.5f, 0, "horizontal  1/2"},
    {-4, 1.0f, 1, "vertical  1"},
    {-5, 0.75f, 1, "vertical  3/4"},
    {-6, 0.66f, 1, "vertical  2/3"},
    {-7, 0.5f, 1, "vertical  1/2"},
    {-8, 0.25f, 1, "vertical  1/4"},
    {-9, 0.125f, 1, "vertical  1/8"},
}};

/// Bounds of a layout; the state chunk reads no more than this, so no layout may hold more.
inline constexpr std::size_t kMaxUserTabColumns = 64;
inline constexpr std::size_t kMaxIdsPerColumn = 32;

constexpr bool isWidthModifier(int id) { return id >= -9 && id <= -4; }

} // namespace yarvo::ui
