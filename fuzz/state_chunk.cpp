// Fuzzes the state chunk readers with arbitrary bytes: the whole state (from position 0 and from a
// position inside the input), the morph-only chunk, the mapping part and the CLAP state load (the
// input read through a host stream in pieces of varying size). A refused state changes nothing; an
// accepted one writes a state that reads back whole to the same bytes. One instance serves every
// input and is put back to its reference state after each.
#include "FuzzSupport.h"

#include "framework/clap/ClapHostedPlugin.h"
#include "framework/clap/ClapPluginWrapper.h"

#include <cstdint>
#include <memory>
#include <vector>

using namespace korvel::fuzz;

namespace
{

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
    require(made != nullptr);
    return made;
  }();
  return *instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  IByteChunk chunk;
  chunk.PutBytes(data, static_cast<int>(size));
  SharedPlugin& shared = SharedPlugin::get();
  Korvel& plugin = *shared.plugin;

  const int end = checkStateRead(shared, chunk);
  if (size > 0)
    (void)plugin.UnserializeState(chunk, static_cast<int>(data[0] % size));
  plugin.readMorphChunk(chunk);
  plugin.readMappingPart(chunk);
  const std::vector<uint8_t> bytes(data, data + size);
  require(hosted().LoadState(bytes, size > 0 ? 1 + data[size - 1] % 300 : 1) == (end >= 0)); // the host hears the reader's answer
  shared.reset();
  return 0;
}
