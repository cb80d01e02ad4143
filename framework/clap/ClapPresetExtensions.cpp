// The wrapper's preset extensions: hosts load files or the plug-in's own presets, and list them,
// and the host's preset-load hears of refused loads and of the presets the plug-in loads on its own.
// Beside them the controller extension: whether a MIDI controller acts. Main thread only (as the
// extensions require).
#include "framework/clap/ClapControllerAbi.h"
#include "framework/clap/ClapPluginWrapper.h"
#include "framework/clap/ClapPresetAbi.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// Casts plugin_data to the wrapper and asks it for the plug-in, so this holds only for clap_plugin
// structures whose plugin_data is a ClapPluginWrapper; every caller below checks plugin for null
// first.
PluginBase& pluginOf(const clap_plugin_t* plugin)
{
  return static_cast<ClapPluginWrapper*>(plugin->plugin_data)->GetPlugin();
}

// Copies at most capacity - 1 bytes and always ends with a zero, so "Bright Pad" into capacity 6
// gives "Brigh" and capacity 1 gives an empty string. A null buffer or zero capacity writes
// nothing, so a host may ask for only the name or only the path.
void copyText(const std::string& text, char* out, uint32_t capacity)
{
  if (!out || capacity == 0)
    return;
  const size_t n = std::min<size_t>(text.size(), capacity - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

// A null plugin refuses at once; otherwise the wrapper loads the preset and tells the host about
// any refusal itself.
bool fromLocation(const clap_plugin_t* plugin, uint32_t kind, const char* location, const char* loadKey)
{
  return plugin && ClapPluginWrapper::FromClap(plugin).LoadPresetFromHost(kind, location, loadKey);
}

/// The host's preset-load under its published id or its draft's, or null.
const clap_host_preset_load_t* hostPresetLoad(const clap_host_t* host)
{
  // A host without get_extension counts as having no preset-load.
  if (!host || !host->get_extension)
    return nullptr;
  // The published id is tried first and the draft id only when that fails, so hosts written
  // against either one are reached.
  const void* found = host->get_extension(host, CLAP_EXT_PRESET_LOAD);
  if (!found)
    found = host->get_extension(host, CLAP_EXT_PRESET_LOAD_COMPAT);
  return static_cast<const clap_host_preset_load_t*>(found);
}

// Passing true makes HostPresets rebuild the list, while presetAt reads it with false, so a host
// sees current entries in get only after calling count.
uint32_t presetCount(const clap_plugin_t* plugin)
{
  if (!plugin)
    return 0;
  return static_cast<uint32_t>(ClapPluginWrapper::FromClap(plugin).HostPresets(true).size());
}

bool presetAt(const clap_plugin_t* plugin, uint32_t index, char* name, uint32_t nameCapacity, char* path,
              uint32_t pathCapacity)
{
  if (!plugin)
    return false;
  const std::vector<PluginBase::HostPreset>& list = ClapPluginWrapper::FromClap(plugin).HostPresets(false);
  // An index past the end, including any index when the list is empty, returns false and leaves
  // both buffers untouched.
  if (index >= list.size())
    return false;
  copyText(list[index].name, name, nameCapacity);
  copyText(list[index].path, path, pathCapacity);
  return true;
}

// The host keeps these tables' addresses, so they live at namespace scope for the whole run of the
// module.
const clap_plugin_preset_load_t sPresetLoad = {fromLocation};
const yarvo_plugin_preset_list_t sPresetList = {presetCount, presetAt};

// A null plugin means no controller acts.
bool controllerActs(const clap_plugin_t* plugin, uint8_t controller, uint8_t channel)
{
  return plugin && pluginOf(plugin).ControllerActs(controller, channel);
}

const yarvo_plugin_controllers_t sControllers = {controllerActs};

} // namespace

bool ClapPluginWrapper::LoadPresetFromHost(uint32_t kind, const char* location, const char* loadKey)
{
  std::string refusal;
  bool loaded = false;
  // The flag stays set for the whole load, so a call to InformHostOfPresetLoaded made during it
  // does not echo the host's own request back through loaded.
  mInHostPresetLoad = true;
  // A file load needs a non-empty location and a plug-in load any non-null key; a missing one gets
  // its own refusal, e.g. kind 1 with a null loadKey gives "no preset name was given", and any
  // other kind is refused outright.
  if (kind == CLAP_PRESET_DISCOVERY_LOCATION_FILE && location && *location)
    loaded = mPlugin->LoadPresetForHost(location, nullptr, &refusal);
  else if (kind == CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN && loadKey)
    loaded = mPlugin->LoadPresetForHost(nullptr, loadKey, &refusal);
  else if (kind == CLAP_PRESET_DISCOVERY_LOCATION_FILE || kind == CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN)
    refusal = kind == CLAP_PRESET_DISCOVERY_LOCATION_FILE ? "no preset file was given" : "no preset name was given";
  else
    refusal = "the plug-in keeps presets only in files and in itself";
  // Cleared before the host is called back, so notifications from that point on are passed on
  // again.
  mInHostPresetLoad = false;
  // On failure the host hears the refusal with os_error 0, or a general message when the plug-in
  // gave no reason.
  if (loaded)
    DeliverStateChange(); // the new values now, not at the next timer tick
  else if (const clap_host_preset_load_t* host = hostPresetLoad(mHost); host && host->on_error)
    host->on_error(mHost, kind, location, loadKey, 0, refusal.empty() ? "the preset was not loaded" : refusal.c_str());
  return loaded;
}

void ClapPluginWrapper::InformHostOfPresetLoaded(const char* path, const char* name)
{
  const clap_host_preset_load_t* host = hostPresetLoad(mHost);
  // Skipped during a host-requested load and when the host lacks preset-load or its loaded
  // callback.
  if (mInHostPresetLoad || !host || !host->loaded)
    return;
  // A non-empty path wins over the name; when both are null or empty nothing is reported.
  if (path && *path)
    host->loaded(mHost, CLAP_PRESET_DISCOVERY_LOCATION_FILE, path, nullptr);
  else if (name && *name)
    host->loaded(mHost, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, name);
}

const void* ClapPresetExtension(const char* id)
{
  // Both preset-load ids return the same table; id must not be null, since it goes straight to
  // strcmp.
  if (!std::strcmp(id, CLAP_EXT_PRESET_LOAD) || !std::strcmp(id, CLAP_EXT_PRESET_LOAD_COMPAT))
    return &sPresetLoad;
  if (!std::strcmp(id, YARVO_EXT_PRESET_LIST))
    return &sPresetList;
  if (!std::strcmp(id, YARVO_EXT_CONTROLLERS))
    return &sControllers;
  return nullptr;
}
