// Fuzzes the state chunk readers with arbitrary bytes: the whole state (from position 0 and from a
// position inside the input), the morph-only chunk and the mapping part. A state that reads back
// must write a state that reads back whole, and writing it again must give the same bytes.
#include "core/Korvel.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace
{

Korvel& reader()
{
  static const std::unique_ptr<Korvel> plugin = std::make_unique<Korvel>(InstanceInfo{});
  return *plugin;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  IByteChunk chunk;
  chunk.PutBytes(data, static_cast<int>(size));
  Korvel& plugin = reader();

  const int end = plugin.RestoreStateChunk(chunk, 0);
  if (end > chunk.Size())
    std::abort();
  if (size > 0)
    (void)plugin.UnserializeState(chunk, static_cast<int>(data[0] % size));
  plugin.readMorphChunk(chunk);
  plugin.readMappingPart(chunk);

  if (end >= 0)
  {
    IByteChunk written;
    if (!plugin.SerializeState(written))
      std::abort();
    Korvel second(InstanceInfo{});
    if (second.UnserializeState(written, 0) != written.Size())
      std::abort();
    IByteChunk again;
    second.SerializeState(again);
    if (!(again == written))
      std::abort();
  }
  return 0;
}
