// The text lines of the "midi-cc" section of CC map files: one line per binding,
// "<controller> <parameter> <min> <max> <channel>". Any thread (pure functions).
#pragma once

#include "midi_cc/CCBinding.h"

#include <string>
#include <vector>

namespace yarvo::midi_cc
{

/// One line per binding, controllers ascending and list order; numbers in the stream's default
/// notation with 10 significant digits.
std::vector<std::string> ccMapToLines(const CCBindings& bindings);

/// Reads lines written by ccMapToLines. A line is skipped when one of its five fields does not
/// read, the controller is outside 0 to 127, the parameter is negative, or the range or channel
/// is unusable (min and max must be finite and within 0 to 1, the channel 0 to 16). Text after
/// the fifth field is ignored. Never fails: no usable line gives no bindings.
CCBindings ccMapFromLines(const std::vector<std::string>& lines);

} // namespace yarvo::midi_cc
