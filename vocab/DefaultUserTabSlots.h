// The user tab's built-in default layout, used when no default layout file gives one.
#pragma once

#include "vocab/UserTabModel.h"

#include <vector>

namespace korvel::ui
{

/// Eleven columns: the two pre-filters, band mode with the damping controls, the main cutoff,
/// resonance with drive, break with its character and the mix, separated by width modifiers.
std::vector<yarvo::ui::UserTabSlot> defaultUserTabSlots();

} // namespace korvel::ui
