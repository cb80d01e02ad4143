// Fuzzes the state chunk readers with arbitrary bytes: the whole state (from position 0 and from a
// position inside the input), the morph-only chunk, the mapping part and the CLAP state load (the
// input read through a host stream in pieces of varying size). A state that reads back
// must write a state that reads back whole, and writing it again must give the same bytes.
#include "core/Korvel.h"
#include "framework/clap/ClapHostedPlugin.h"
#include "framework/clap/ClapPluginWrapper.h"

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

const clap_plugin_descriptor_t kDescriptor = {CLAP_VERSION_INIT, "fuzz.korvel", "Korvel", "", "", "", "", "1.3.0", "", nullptr};

ClapHostedPlugin& hosted()
{
  static const std::unique_ptr<ClapHostedPlugin> instance = [] {
    std::string error;
    auto made = ClapHostedPlugin::CreateWith(
      [](const clap_host_t* host) {
        return (new ClapPluginWrapper(&kDescriptor, host, std::make_unique<Korvel>(InstanceInfo{&kDescriptor, host})))
          ->GetClapPlugin();
      },
      error);
    if (!made)
      std::abort();
    return made;
  }();
  return *instance;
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
  const std::vector<uint8_t> bytes(data, data + size);
  const bool loaded = hosted().LoadState(bytes, size > 0 ? 1 + data[size - 1] % 300 : 1);
  if (loaded != (end >= 0))
    std::abort(); // the host hears exactly what the reader answered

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
