// Loads one of the plug-in's presets through its preset-load extension: a factory preset by name,
// or a ".fxp" file by path. Main thread.
#pragma once

#include <string>

class ClapHostedPlugin;

/// True when the plug-in loaded the preset; else error says why.
bool loadPresetIntoPlugin(const ClapHostedPlugin& plugin, const std::string& nameOrPath, std::string& error);
