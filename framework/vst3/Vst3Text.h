// UTF-8 <-> UTF-16 for the VST3 text fields (titles, units, value texts).
#pragma once

#include "framework/vst3/Vst3BaseAbi.h"

#include <string>

namespace vst3
{

/// Writes text (UTF-8) into dest as UTF-16, cut short to capacity - 1 units and terminated. Bytes
/// that are no valid UTF-8 become U+FFFD.
void ToUtf16(const char* text, Utf16* dest, int capacity);
/// The UTF-8 text of a terminated UTF-16 string, read up to maxUnits units; unpaired surrogates
/// become U+FFFD.
std::string FromUtf16(const Utf16* text, int maxUnits);

} // namespace vst3
