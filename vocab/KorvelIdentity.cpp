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
  config.channelIOStr = "1-1 2-2";
  config.pluginName = kPluginName;
  config.productName = kProductName;
  config.mfrName = kMfrName;
  config.vendorVersion = kVersion;
  config.uniqueID = kUniqueId;
  config.mfrID = kMfrId;
  config.latency = 0;
  config.plugDoesMidiIn = true;
  config.plugDoesMidiOut = false;
  config.plugDoesMPE = false;
  config.plugDoesChunks = true;
  config.plugType = EPluginType::Effect;
  config.plugHasUI = true;
  config.plugWidth = 940;
  config.plugHeight = 200;
  config.plugMinWidth = 470;
  config.plugMinHeight = 100;
  config.plugMaxWidth = 3760;
  config.plugMaxHeight = 2480;
  config.plugHostResize = false;
  config.bundleID = "";
  config.appGroupID = "";
  return config;
}

} // namespace yarvo
