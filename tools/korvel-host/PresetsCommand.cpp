// See PresetsCommand.h.
#include "PresetsCommand.h"

#include "PresetLoad.h"
#include "Say.h"
#include "framework/clap/ClapHostedPlugin.h"
#include "framework/clap/ClapModule.h"
#include "framework/clap/ClapPresetAbi.h"

#include <fmt/format.h>

#include <string>

int runPresetsCommand(const std::string& modulePath, std::FILE* out)
{
  std::string error;
  const auto module = ClapModule::Load(modulePath, error);
  if (!module)
  {
    say(stderr, "korvel-host: {}\n", error);
    return 1;
  }
  const clap_plugin_descriptor_t* descriptor = module->Descriptor(0);
  const auto plugin = descriptor ? ClapHostedPlugin::Create(*module, descriptor->id, error) : nullptr;
  if (!plugin)
  {
    say(stderr, "korvel-host: {}\n", descriptor ? error : "the module offers no plug-in");
    return 1;
  }
  const clap_plugin_t& p = plugin->Plugin();
  if (!p.get_extension(&p, YARVO_EXT_PRESET_LIST))
  {
    say(stderr, "korvel-host: the plug-in lists no presets\n");
    return 1;
  }
  // One entry, one line, whatever a user preset's file name holds (say escapes it); the index is a handle that
  // render --preset takes too.
  for (const PresetEntry& entry : listPresets(*plugin))
  {
    if (!entry.path.empty())
      say(out, "{:3}  {}  ({})\n", entry.index, entry.name, entry.path);
    else
      say(out, "{:3}  {}\n", entry.index, entry.name);
  }
  return 0;
}
