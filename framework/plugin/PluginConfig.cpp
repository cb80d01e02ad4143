// See PluginConfig.h.
#include "framework/plugin/PluginConfig.h"

#include <cstdio>
#include <cstdlib>

// Splits the text at spaces and keeps a token only when it is two integers joined by '-', each
// between 0 and 64, with nothing after them; "1-1 x 2-99 2-2" gives (1,1) and (2,2). Null reads as
// "", giving an empty list.
std::vector<std::pair<int, int>> ParseChannelIO(const char* channelIOStr)
{
  std::vector<std::pair<int, int>> result;
  const char* p = channelIOStr ? channelIOStr : "";
  while (*p)
  {
    while (*p == ' ')
      ++p;
    if (!*p)
      break;
    char* end = nullptr;
    const long ins = std::strtol(p, &end, 10);
    if (end != p && *end == '-')
    {
      const char* outStart = end + 1;
      const long outs = std::strtol(outStart, &end, 10);
      if (end != outStart && ins >= 0 && outs >= 0 && ins <= 64 && outs <= 64 && (*end == ' ' || *end == 0))
        result.emplace_back(static_cast<int>(ins), static_cast<int>(outs));
    }
    // Moves past the rest of a rejected token. When the first strtol reads no digits it leaves end
    // at p, so the token is skipped rather than the loop stalling.
    while (*end && *end != ' ')
      ++end;
    p = end;
  }
  return result;
}

void VersionText(int vendorVersion, char* out, int outSize)
{
  // The top 16 bits, the next 8 and the low 8 bits: 0x00010300 gives "1.3.0". snprintf cuts the
  // text to fit outSize.
  std::snprintf(out, static_cast<size_t>(outSize), "%d.%d.%d", (vendorVersion >> 16) & 0xFFFF,
                (vendorVersion >> 8) & 0xFF, vendorVersion & 0xFF);
}
