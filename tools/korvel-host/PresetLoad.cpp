// See PresetLoad.h.
#include "PresetLoad.h"

#include "framework/clap/ClapHostedPlugin.h"
#include "framework/clap/ClapPresetAbi.h"

#include <fmt/format.h>

#include <filesystem>
#include <system_error>

bool loadPresetIntoPlugin(const ClapHostedPlugin& plugin, const std::string& nameOrPath, std::string& error)
{
  const clap_plugin_t& p = plugin.Plugin();
  const auto* load = static_cast<const clap_plugin_preset_load_t*>(p.get_extension(&p, CLAP_EXT_PRESET_LOAD));
  if (!load)
  {
    error = "the plug-in cannot load presets";
    return false;
  }
  const bool isFile = nameOrPath.size() > 4 && nameOrPath.compare(nameOrPath.size() - 4, 4, ".fxp") == 0;
  if (isFile)
  {
    std::error_code ec;
    const std::string path = std::filesystem::absolute(nameOrPath, ec).string();
    if (ec || !load->from_location(&p, CLAP_PRESET_DISCOVERY_LOCATION_FILE, path.c_str(), nullptr))
    {
      error = fmt::format("cannot load the preset file {}", nameOrPath);
      return false;
    }
    return true;
  }
  if (!load->from_location(&p, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, nameOrPath.c_str()))
  {
    error = fmt::format("no preset named \"{}\" (korvel-host presets lists them)", nameOrPath);
    return false;
  }
  return true;
}
