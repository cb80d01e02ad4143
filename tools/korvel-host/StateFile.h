// korvel-host's state files: the plug-in's CLAP state as the host stores it, raw bytes in a file.
// Main thread.
#pragma once

#include "framework/clap/ClapHostedPlugin.h"

#include <string>

/// Loads the state file at path into plugin; false with a reason in error.
bool loadStateFile(const ClapHostedPlugin& plugin, const std::string& path, std::string& error);
/// Saves plugin's state to path, replacing the file only once the whole state is written (an old
/// file stays whole on failure); false with a reason in error.
bool saveStateFile(const ClapHostedPlugin& plugin, const std::string& path, std::string& error);
