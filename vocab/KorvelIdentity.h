// Who the plug-in is: names, version, ids, the framework configuration record and the CLAP
// descriptor texts. Constant data.
#pragma once

#include "framework/plugin/PluginConfig.h"

namespace yarvo
{

inline constexpr const char* kPluginName = "Korvel";
inline constexpr const char* kProductName = "Korvel";
inline constexpr const char* kMfrName = "YarvoAudio";
inline constexpr int kVersion = 0x00010300;
inline constexpr const char* kVersionText = "1.3.0";
inline constexpr int32_t kUniqueId = FourCharCode("Krvl");
inline constexpr int32_t kMfrId = FourCharCode("YrvA");
inline constexpr int kNumPresets = 73;

inline constexpr const char* kClapId = "io.YarvoAudio.Korvel";
inline constexpr const char* kDescription = "A simple audio effect";
inline constexpr const char* kUrl = "https://yarvo.audio";
inline constexpr const char* kEmail = "contact@yarvo.audio";
/// The plug-in has no manual or support pages: empty texts, which hosts read as no address.
inline constexpr const char* kManualUrl = "";
inline constexpr const char* kSupportUrl = "";
inline constexpr const char* kClapFeatures[] = {"audio-effect", nullptr};

/// The configuration record the framework base receives.
PluginConfig makePluginConfig();

} // namespace yarvo
