// The user tab's layouts (vocab/UserTabModel.h) and their text form: one line per column, "slot"
// followed by one word per id (the id's key, or its decimal number when it has none), and the
// functions that keep a layout within its bounds and its width modifiers in place. Pure
// functions, UI thread.
#pragma once

#include "vocab/UserTabModel.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace yarvo::ui
{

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
