// Fuzzes the readers of ".fxp" program files: the framework's (header, then the state through the
// plug-in, as LoadPresetFromFXP does) and the morph's own, which takes only the sound of a preset
// into a point. A refused file changes nothing; an accepted state round-trips; the morph's reader
// gives only normalised values.
#include "FuzzSupport.h"

#include "framework/plugin/FxpProgram.h"
#include "morph/PresetSound.h"

#include <cmath>
#include <cstdint>
#include <string_view>

using namespace korvel::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  SharedPlugin& shared = SharedPlugin::get();
  Korvel& plugin = *shared.plugin;

  if (const auto chunk = ParseFxpProgram(bytes, plugin.GetUniqueID()); chunk && checkStateRead(shared, *chunk) >= 0)
    shared.reset();

  yarvo::morph::PointValues values{};
  values.fill(0.5);
  const yarvo::morph::PointValues start = values;
  uint32_t anchors = 0;
  if (yarvo::morph::readPresetBytes(plugin, bytes, values, anchors))
  {
    for (double v : values)
      require(std::isfinite(v) && v >= 0.0 && v <= 1.0);
  }
  else
    require(values == start && anchors == 0);
  return 0;
}
