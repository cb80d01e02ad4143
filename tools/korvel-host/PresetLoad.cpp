// See PresetLoad.h.
#include "PresetLoad.h"

#include "TextMatch.h"
#include "framework/clap/ClapHostedPlugin.h"
#include "framework/clap/ClapPresetAbi.h"

#include <fmt/format.h>

#include <filesystem>
#include <system_error>

std::vector<PresetEntry> listPresets(const ClapHostedPlugin& plugin)
{
  std::vector<PresetEntry> entries;
  const clap_plugin_t& p = plugin.Plugin();
  const auto* list = static_cast<const yarvo_plugin_preset_list_t*>(p.get_extension(&p, YARVO_EXT_PRESET_LIST));
  const uint32_t count = list ? list->count(&p) : 0;
  for (uint32_t i = 0; i < count; ++i)
  {
    char name[CLAP_NAME_SIZE] = {};
    char path[CLAP_PATH_SIZE] = {};
    if (list->get(&p, i, name, sizeof(name), path, sizeof(path)))
      entries.push_back({name, path});
  }
  return entries;
}

namespace
{
bool loadFile(const clap_plugin_t& p, const clap_plugin_preset_load_t& load, const std::string& file,
              std::string& error)
{
  std::error_code ec;
  const std::string path = std::filesystem::absolute(file, ec).string();
  if (ec || !load.from_location(&p, CLAP_PRESET_DISCOVERY_LOCATION_FILE, path.c_str(), nullptr))
  {
    error = fmt::format("cannot load the preset file {}", file);
    return false;
  }
  return true;
}
} // namespace

bool loadPresetIntoPlugin(const ClapHostedPlugin& plugin, const std::string& nameOrPath, std::string& error)
{
  const clap_plugin_t& p = plugin.Plugin();
  const auto* load = static_cast<const clap_plugin_preset_load_t*>(p.get_extension(&p, CLAP_EXT_PRESET_LOAD));
  if (!load)
  {
    error = "the plug-in cannot load presets";
    return false;
  }
  const bool isFile = nameOrPath.size() > 4 && equalsIgnoringCase(nameOrPath.substr(nameOrPath.size() - 4), ".fxp");
  if (isFile)
    return loadFile(p, *load, nameOrPath, error);

  // The listed name as written, else the first that matches without regard to case.
  const std::vector<PresetEntry> presets = listPresets(plugin);
  const PresetEntry* found = nullptr;
  for (const PresetEntry& entry : presets)
    if (!found && entry.name == nameOrPath)
      found = &entry;
  for (const PresetEntry& entry : presets)
    if (!found && equalsIgnoringCase(entry.name, nameOrPath))
      found = &entry;
  if (found && !found->path.empty())
    return loadFile(p, *load, found->path, error);
  if (!load->from_location(&p, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr,
                           found ? found->name.c_str() : nameOrPath.c_str()))
  {
    std::vector<std::string> names;
    for (const PresetEntry& entry : presets)
      names.push_back(entry.name);
    error = fmt::format("no preset named \"{}\"; nearest: {} (korvel-host presets lists them)", nameOrPath,
                        quotedList(nearestNames(nameOrPath, names), ", "));
    return false;
  }
  return true;
}
