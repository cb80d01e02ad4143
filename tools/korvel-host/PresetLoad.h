// Loads one of the plug-in's presets through its preset-load extension: a preset by the name or
// the index that `korvel-host presets` lists (a name without regard to case; a user preset through
// its file), or a ".fxp" file by path. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ClapHostedPlugin;

struct PresetEntry
{
  uint32_t index = 0; ///< the place in the plug-in's list, as `korvel-host presets` shows it
  std::string name;
  std::string path; ///< the file of a user preset; empty for the plug-in's own
};

/// The presets the plug-in lists: its own, then the user preset files.
std::vector<PresetEntry> listPresets(const ClapHostedPlugin& plugin);

/// What a preset load brought.
enum class LoadedPreset
{
  Failed, ///< nothing: error says why (an unknown name with the nearest listed names)
  Plugin, ///< one of the plug-in's own presets: its parameter values
  File, ///< a user preset or a preset file: the whole state saved in it, the morph's switch and points too
};

LoadedPreset loadPresetIntoPlugin(const ClapHostedPlugin& plugin, const std::string& nameIndexOrPath,
                                  std::string& error);
