// The user tab's layout model and its text form: a layout is a list of columns (left to right),
// each a list of control ids (top to bottom). Pure functions, UI thread.
//
// Ids: 0 and up are placeable controls (parameter indices, then yarvo::EAltControls from 10000);
// -1 to -9 are spacer kinds: -1 to -3 gaps inside a column, -4 to -9 width modifiers that set
// the column's width. Text form: one line per column, "slot" followed by one word per id (the
// id's key, or its decimal number when it has none). The functions live in files/UserTabSlots.cpp,
// beside the word readers they use; the types and bounds here are what every layer shares.
#pragma once

#include <array>
#include <functional>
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

extern const std::array<SpacerKind, 9> kSpacerKinds;

/// Bounds of a layout; the state chunk reads no more than this, so no layout may hold more.
inline constexpr std::size_t kMaxUserTabColumns = 64;
inline constexpr std::size_t kMaxIdsPerColumn = 32;

constexpr bool isWidthModifier(int id)
{
  return id >= -9 && id <= -4;
}

/// One "slot" line per column; ids whose `idToKey` text is empty (or without `idToKey`) are
/// written as decimal numbers.
std::vector<std::string> serializeSlots(const std::vector<UserTabSlot>& slots,
                                        const std::function<std::string(int)>& idToKey);

/// Reads the columns of "slot" lines. A word that is a whole decimal integer is that id, any
/// other word goes through `keyToId` (-1, or no `keyToId`, drops it). Lines not starting with
/// the word "slot" and columns without ids are skipped. At most kMaxUserTabColumns columns of at
/// most kMaxIdsPerColumn ids are kept; the rest is dropped.
std::vector<UserTabSlot> parseSlots(const std::vector<std::string>& lines,
                                    const std::function<int(std::string_view)>& keyToId);

/// Drops columns beyond kMaxUserTabColumns and ids beyond kMaxIdsPerColumn; true when it did.
bool boundSlots(std::vector<UserTabSlot>& slots);

/// Index of the first width modifier of `column`, -1 when it has none.
int firstWidthModifier(const UserTabSlot& column);

/// Keeps only the first width modifier of each column and moves it to the front; true when any
/// column changed.
bool normalizeSlots(std::vector<UserTabSlot>& slots);

} // namespace yarvo::ui
