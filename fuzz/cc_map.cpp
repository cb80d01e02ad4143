// Fuzzes the readers of stored CC state: the CC map piece (both layouts), the CC-modulation piece,
// and the "midi-cc" / "midi-cc-mod" text lines. Checks that whatever is accepted is sound and
// writes back to bytes that read back to the same state.
#include "files/YarvoFile.h"
#include "framework/plugin/IByteChunk.h"
#include "midi_cc/CCMap.h"
#include "midi_cc/CCMapText.h"
#include "midi_cc/CcModState.h"
#include "midi_cc/CcModTable.h"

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
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  IByteChunk chunk;
  chunk.PutBytes(data, static_cast<int>(size));
  for (const int32_t version : {767, 66304})
  {
    CCMap map;
    const int end = map.unserialize(chunk, 0, version);
    if (end < 0)
    {
      if (!map.bindings().empty())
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
    if (readCcModTable(state, chunk, end) >= 0)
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
    const CCBindings bindings = ccMapFromLines(file->section("midi-cc"));
    const auto lines = ccMapToLines(bindings);
    if (ccMapToLines(ccMapFromLines(lines)) != lines)
      std::abort();
    CcModState state;
    readCcModEntries(state, *file);
    for (int row = 0; row < yarvo::kNumCcModParams; ++row)
      if (!isSoundDepth(row, state.modDepth(row)))
        std::abort();
  }
  return 0;
}
