// See PresetsCommand.h.
#include "PresetsCommand.h"

#include "framework/clap/ClapHostedPlugin.h"
#include "framework/clap/ClapModule.h"
#include "framework/clap/ClapPresetAbi.h"

#include <fmt/format.h>

int runPresetsCommand(const std::string& modulePath, std::FILE* out)
{
  std::string error;
  const auto module = ClapModule::Load(modulePath, error);
  if (!module)
  {
    fmt::print(stderr, "korvel-host: {}\n", error);
    return 1;
  }
  const clap_plugin_descriptor_t* descriptor = module->Descriptor(0);
  const auto plugin = descriptor ? ClapHostedPlugin::Create(*module, descriptor->id, error) : nullptr;
  if (!plugin)
  {
    fmt::print(stderr, "korvel-host: {}\n", descriptor ? error : "the module offers no plug-in");
    return 1;
  }
  const clap_plugin_t& p = plugin->Plugin();
  const auto* list = static_cast<const yarvo_plugin_preset_list_t*>(p.get_extension(&p, YARVO_EXT_PRESET_LIST));
  if (!list)
  {
    fmt::print(stderr, "korvel-host: the plug-in lists no presets\n");
    return 1;
  }
  const uint32_t count = list->count(&p);
  for (uint32_t i = 0; i < count; ++i)
  {
    char name[CLAP_NAME_SIZE] = {};
    char path[CLAP_PATH_SIZE] = {};
    if (!list->get(&p, i, name, sizeof(name), path, sizeof(path)))
      continue;
    if (*path)
      fmt::print(out, "{:3}  {}  ({})\n", i, name, path);
    else
      fmt::print(out, "{:3}  {}\n", i, name);
  }
  return 0;
}
