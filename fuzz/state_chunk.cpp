// Fuzzes the state chunk readers with arbitrary bytes: the whole state (from position 0 and from a
// position inside the input), the morph-only chunk, the mapping part and the CLAP state load (the
// input read through a host stream in pieces of varying size). A refused state changes nothing, in
// the plug-in and in the CLAP instance's state bytes; an accepted one writes a state that reads
// back whole to the same bytes, and no proper prefix of that state (cut where the input says) is
// accepted, in the plug-in or through CLAP. One plug-in and one CLAP instance serve every input and
// are put back to their reference states after each.
#include "FuzzSupport.h"

#include "framework/clap/ClapHostedPlugin.h"
#include "framework/clap/ClapPluginWrapper.h"

#include <cstdint>
#include <memory>
#include <vector>

using namespace yarvo::fuzz;

namespace
{

const clap_plugin_descriptor_t kDescriptor = {
    CLAP_VERSION_INIT, "fuzz.korvel", "Korvel", "", "", "", "", "1.3.0", "", nullptr};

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

std::vector<uint8_t> hostedState()
{
  auto bytes = hosted().SaveState();
  require(bytes.has_value());
  return *bytes;
}

const std::vector<uint8_t>& hostedReference()
{
  static const std::vector<uint8_t> reference = hostedState();
  return reference;
}

/// Where the input cuts a state of size bytes: a proper prefix, from the input's first bytes.
size_t cutOf(const uint8_t* data, size_t size, size_t stateSize)
{
  uint32_t word = 0;
  for (size_t i = 0; i < size && i < 4; ++i)
    word = (word << 8) | data[i];
  return word % stateSize;
}

/// A proper prefix of state is refused by the plug-in and through CLAP, and changes neither's bytes.
void requirePrefixRefused(Korvel& plugin, const IByteChunk& state, size_t cut)
{
  IByteChunk prefix;
  prefix.PutBytes(state.GetData(), static_cast<int>(cut));
  const IByteChunk before = stateOf(plugin);
  require(plugin.RestoreStateChunk(prefix, 0) == -1);
  require(stateOf(plugin) == before);
  const std::vector<uint8_t> hostedBefore = hostedState();
  require(!hosted().LoadState(std::vector<uint8_t>(prefix.GetData(), prefix.GetData() + prefix.Size())));
  require(hostedState() == hostedBefore);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  IByteChunk chunk;
  chunk.PutBytes(data, static_cast<int>(size));
  SharedPlugin& shared = SharedPlugin::get();
  Korvel& plugin = *shared.plugin;
  const std::vector<uint8_t>& hostedStart = hostedReference();

  const int end = checkStateRead(shared, chunk);
  // A state this build wrote: the one read from the input, else the reference state.
  const IByteChunk written = end >= 0 ? stateOf(plugin) : shared.reference;
  requirePrefixRefused(plugin, written, cutOf(data, size, static_cast<size_t>(written.Size())));
  if (size > 0)
    (void)plugin.UnserializeState(chunk, static_cast<int>(data[0] % size));
  plugin.stateCodec().readMorphChunk(chunk);
  plugin.stateCodec().readMappingPart(chunk);

  // Through CLAP: the host hears the reader's answer, and a refused load leaves the bytes alone.
  const std::vector<uint8_t> bytes(data, data + size);
  const bool loaded = hosted().LoadState(bytes, size > 0 ? 1 + data[size - 1] % 300 : 1);
  require(loaded == (end >= 0));
  if (loaded)
    require(hosted().LoadState(hostedStart));
  require(hostedState() == hostedStart);
  shared.reset();
  return 0;
}
