// The wrapper's preset extensions: hosts load files or the plug-in's own presets, and list them.
// Main thread only (as the extensions require).
#include "framework/clap/ClapPluginWrapper.h"
#include "framework/clap/ClapPresetAbi.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{

PluginBase& pluginOf(const clap_plugin_t* plugin)
{
  return static_cast<ClapPluginWrapper*>(plugin->plugin_data)->GetPlugin();
}

/// The list from the last count call, so that get reads the same entries.
std::vector<PluginBase::HostPreset>& listOf(const clap_plugin_t* plugin)
{
  thread_local const clap_plugin_t* owner = nullptr;
  thread_local std::vector<PluginBase::HostPreset> list;
  if (owner != plugin)
  {
    owner = plugin;
    list = pluginOf(plugin).PresetsForHost();
  }
  return list;
}

void copyText(const std::string& text, char* out, uint32_t capacity)
{
  if (!out || capacity == 0)
    return;
  const size_t n = std::min<size_t>(text.size(), capacity - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

bool fromLocation(const clap_plugin_t* plugin, uint32_t kind, const char* location, const char* loadKey)
{
  if (!plugin)
    return false;
  if (kind == CLAP_PRESET_DISCOVERY_LOCATION_FILE)
    return location && *location && pluginOf(plugin).LoadPresetForHost(location, nullptr);
  if (kind == CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN)
    return loadKey && pluginOf(plugin).LoadPresetForHost(nullptr, loadKey);
  return false;
}

uint32_t presetCount(const clap_plugin_t* plugin)
{
  if (!plugin)
    return 0;
  std::vector<PluginBase::HostPreset>& list = listOf(plugin);
  list = pluginOf(plugin).PresetsForHost();
  return static_cast<uint32_t>(list.size());
}

bool presetAt(const clap_plugin_t* plugin, uint32_t index, char* name, uint32_t nameCapacity, char* path,
              uint32_t pathCapacity)
{
  if (!plugin)
    return false;
  const std::vector<PluginBase::HostPreset>& list = listOf(plugin);
  if (index >= list.size())
    return false;
  copyText(list[index].name, name, nameCapacity);
  copyText(list[index].path, path, pathCapacity);
  return true;
}

const clap_plugin_preset_load_t sPresetLoad = {fromLocation};
const yarvo_plugin_preset_list_t sPresetList = {presetCount, presetAt};

} // namespace

const void* ClapPresetExtension(const char* id)
{
  if (!std::strcmp(id, CLAP_EXT_PRESET_LOAD) || !std::strcmp(id, CLAP_EXT_PRESET_LOAD_COMPAT))
    return &sPresetLoad;
  if (!std::strcmp(id, YARVO_EXT_PRESET_LIST))
    return &sPresetList;
  return nullptr;
}
