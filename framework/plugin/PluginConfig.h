// The configuration record a plug-in hands to the framework base when it is constructed, and the
// instance record a wrapper hands to the plug-in's constructor. Plain data.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

/// The four characters of a code as a big-endian 32-bit number ('Krvl' -> 0x4B72766C).
constexpr int32_t FourCharCode(const char (&code)[5])
{
  return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint8_t>(code[0])) << 24) |
                              (static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 16) |
                              (static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 8) |
                              static_cast<uint32_t>(static_cast<uint8_t>(code[3])));
}

struct PluginConfig
{
  int nParams = 0;
  int nPresets = 0;
  /// Space-separated "inputs-outputs" pairs, for example "1-1 2-2".
  const char* channelIOStr = "2-2";
  const char* pluginName = "";
  /// 0xMMMMmmpp: major, minor, patch ("1.3.0" is 0x00010300).
  int vendorVersion = 0;
  int32_t uniqueID = 0;
  int latency = 0;
  bool plugDoesMidiIn = false;
  bool plugDoesMidiOut = false;
};

/// The channel configurations of a channel I/O string as (inputs, outputs) pairs; malformed pairs
/// are skipped.
std::vector<std::pair<int, int>> ParseChannelIO(const char* channelIOStr);

/// "major.minor.patch" of a vendor version number.
void VersionText(int vendorVersion, char* out, int outSize);

/// What a wrapper knows about the instance it creates. Opaque to the plug-in: the wrapper reads it
/// back (for example the CLAP descriptor and host).
struct InstanceInfo
{
  const void* descriptor = nullptr;
  const void* host = nullptr;
};
