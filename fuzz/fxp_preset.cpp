// Fuzzes the readers of ".fxp" program files: the framework's, through LoadPresetFromFXP on a file
// as the preset list and hosts call it (header, state, and the roll-back of a state refused after
// part of it was applied), and the morph's own, which takes only the sound of a preset into a
// point. A refused file changes no state byte; an accepted one is exactly a file whose header and
// state read, and its state round-trips; the morph's reader takes a file with the framework's chunk
// header exactly when the plug-in's load does, and gives only normalised values.
#include "FuzzFiles.h"
#include "FuzzSupport.h"

#include "framework/plugin/FxpProgram.h"
#include "morph/PresetSound.h"

#include <cmath>
#include <cstdint>
#include <string_view>

using namespace yarvo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  SharedPlugin& shared = SharedPlugin::get();
  Korvel& plugin = *shared.plugin;

  const std::string path = writeInputFile("input.fxp", data, size);
  const bool loaded = plugin.LoadPresetFromFXP(path.c_str());
  const auto chunk = ParseFxpProgram(bytes, plugin.GetUniqueID());
  require(loaded == (chunk && plugin.checkState(*chunk, 0) >= 0));
  if (loaded)
  {
    const IByteChunk written = stateOf(plugin);
    require(plugin.UnserializeState(written, 0) == written.Size());
    require(stateOf(plugin) == written);
    shared.reset();
  }
  else
    require(stateOf(plugin) == shared.reference);

  yarvo::morph::PointValues values{};
  values.fill(0.5);
  const yarvo::morph::PointValues start = values;
  uint32_t anchors = 0;
  const bool taken = yarvo::morph::readPresetBytes(plugin, bytes, values, anchors);
  // One rule: a program with the framework's chunk header gives a point its sound exactly when
  // the plug-in's own load takes it.
  if (chunk)
    require(taken == loaded);
  if (taken)
  {
    for (double v : values)
      require(std::isfinite(v) && v >= 0.0 && v <= 1.0);
  }
  else
    require(values == start && anchors == 0);
  return 0;
}
