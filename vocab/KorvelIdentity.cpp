// See KorvelIdentity.h.
#include "vocab/KorvelIdentity.h"

#include "vocab/Params.h"

namespace yarvo
{

PluginConfig makePluginConfig()
{
  PluginConfig config;
  config.nParams = yarvo::kNumParams;
  config.nPresets = kNumPresets;
  // Two channel layouts the framework reads: one in and one out, or two in and two out.
  config.channelIOStr = "1-1 2-2";
  config.pluginName = kPluginName;
  config.vendorVersion = kVersion;
  config.uniqueID = kUniqueId;
  config.latency = 0;
  // MIDI input feeds the note-tracking and CC parameters.
  config.plugDoesMidiIn = true;
  config.plugDoesMidiOut = false;
  return config;
}

} // namespace yarvo
