// The parameter ids a VST3 host sees. VST3 leaves ids from 0x80000000 up to the host, so the
// wrapper gives hosts the plug-in's own id with the top bit cleared. Ids the plug-in already keeps
// below 0x80000000 pass unchanged; the others lose one bit and stay fixed for as long as the plug-in's
// ids do (hosts store these ids in sessions and automation).
//
// Two ids that differ only in the top bit would meet, and an id may land on one of the hidden MIDI
// controller parameters: a plug-in checks its id table with Vst3IdsUsable at compile time.
#pragma once

#include "framework/vst3/Vst3BaseAbi.h"

#include <cstddef>

namespace vst3
{

/// The hidden parameters that carry MIDI controllers: id = base + channel * 128 + controller.
inline constexpr ParamId kMidiParamBase = 0x6D630000;
inline constexpr ParamId kMidiParamCount = 16 * 128;
inline constexpr ParamId kFirstHostReservedId = 0x80000000;

constexpr bool IsMidiParamId(ParamId id) { return id >= kMidiParamBase && id < kMidiParamBase + kMidiParamCount; }

/// The id hosts see for the plug-in's parameter id.
constexpr ParamId ToVst3ParamId(uint32_t pluginId) { return pluginId & (kFirstHostReservedId - 1); }

/// True when the ids, seen through ToVst3ParamId, are unique, below the host's range and clear of
/// the hidden MIDI parameters.
template <class Ids>
constexpr bool Vst3IdsUsable(const Ids& pluginIds)
{
  for (size_t i = 0; i < pluginIds.size(); ++i)
  {
    const ParamId id = ToVst3ParamId(pluginIds[i]);
    if (id >= kFirstHostReservedId || IsMidiParamId(id))
      return false;
    for (size_t j = i + 1; j < pluginIds.size(); ++j)
      if (ToVst3ParamId(pluginIds[j]) == id)
        return false;
  }
  return true;
}

} // namespace vst3
