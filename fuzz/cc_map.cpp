// Fuzzes the readers of stored CC state: the CC map piece (both layouts), the CC-modulation piece,
// and the "midi-cc" / "midi-cc-mod" text lines. Checks that a refused piece leaves the map or the
// rows it would replace as they were, and that whatever is accepted is sound and writes back to
// bytes that read back to the same state.
#include "files/YarvoFile.h"
#include "framework/plugin/IByteChunk.h"
#include "midi_cc/CCMap.h"
#include "midi_cc/CCMapText.h"
#include "midi_cc/CcModState.h"
#include "midi_cc/CcModTable.h"
#include "vocab/ParamGroups.h"
#include "vocab/Params.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace yarvo::midi_cc;

namespace
{
IByteChunk serialized(const CCMap& map)
{
  IByteChunk chunk;
  map.serialize(chunk);
  return chunk;
}

IByteChunk modTableOf(const CcModState& state)
{
  IByteChunk chunk;
  writeCcModTable(state, chunk);
  return chunk;
}

/// The map a reader replaces: bindings on two controllers, one of them on a channel.
CCBindings startBindings()
{
  CCBindings bindings;
  bindings[1].push_back({yarvo::par_main_drive, 1, 0.0, 1.0, 0});
  bindings[74].push_back({yarvo::par_main_cutoff_hz, 74, 0.25, 0.75, 3});
  bindings[74].push_back({yarvo::par_main_gain, 74, 1.0, 0.0, 0});
  return bindings;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  IByteChunk chunk;
  chunk.PutBytes(data, static_cast<int>(size));
  for (const int32_t version : {767, 66304})
  {
    CCMap map;
    map.replace(startBindings());
    const CCBindings before = map.bindings();
    const int end = map.unserialize(chunk, 0, version);
    if (end < 0)
    {
      if (map.bindings() != before)
        std::abort(); // a refused piece leaves the map as it was
      continue;
    }
    for (const auto& [cc, list] : map.bindings())
      for (const CCBinding& b : list)
        if (!isSoundBinding(b))
          std::abort();
    const IByteChunk again = serialized(map);
    CCMap reread;
    if (reread.unserialize(again, 0, 66304) != again.Size() || reread.bindings() != map.bindings())
      std::abort();
    CcModState state;
    state.setCcMode(yarvo::kCcModParams[0].param, 1);
    state.setModDepth(0, 0.5);
    state.setModBipolar(3, true);
    const IByteChunk tableBefore = modTableOf(state);
    if (readCcModTable(state, chunk, end) < 0)
    {
      if (!(modTableOf(state) == tableBefore))
        std::abort(); // a refused piece leaves the rows as they were
    }
    else
    {
      IByteChunk mod;
      writeCcModTable(state, mod);
      CcModState copy;
      IByteChunk modAgain;
      if (readCcModTable(copy, mod, 0) != mod.Size())
        std::abort();
      writeCcModTable(copy, modAgain);
      if (!(mod == modAgain))
        std::abort();
    }
  }

  const std::string text(reinterpret_cast<const char*>(data), size);
  if (const auto file = yarvo::YarvoFile::parse(text))
  {
    const yarvo::midi_cc::CCMapTextRead read = ccMapFromLines(file->section("midi-cc"));
    if (read.refusal && !read.bindings.empty())
      std::abort(); // all or nothing
    const auto lines = ccMapToLines(read.bindings);
    const yarvo::midi_cc::CCMapTextRead again = ccMapFromLines(lines);
    if (again.refusal || ccMapToLines(again.bindings) != lines)
      std::abort();
    CcModState state;
    readCcModEntries(state, *file);
    for (int row = 0; row < yarvo::kNumCcModParams; ++row)
      if (!isSoundDepth(row, state.modDepth(row)))
        std::abort();
  }
  return 0;
}
