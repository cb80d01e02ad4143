// Loads one of the plug-in's presets through its preset-load extension: a preset by the name that
// `korvel-host presets` lists (without regard to case; a user preset through its file), or a
// ".fxp" file by path. Main thread.
#pragma once

#include <string>
#include <vector>

class ClapHostedPlugin;

struct PresetEntry
{
  std::string name;
  std::string path; ///< the file of a user preset; empty for the plug-in's own
};

/// The presets the plug-in lists: its own, then the user preset files.
std::vector<PresetEntry> listPresets(const ClapHostedPlugin& plugin);

/// True when the plug-in loaded the preset; else error says why (an unknown name with the
/// nearest listed names).
bool loadPresetIntoPlugin(const ClapHostedPlugin& plugin, const std::string& nameOrPath, std::string& error);
