// `korvel-host presets [PATH]`: lists the presets a module's plug-in offers (its own presets, then
// the user preset files of its preset folders), one per line. Main thread.
#pragma once

#include <cstdio>
#include <string>

/// Prints to out; returns the process exit code (0 on success).
int runPresetsCommand(const std::string& modulePath, std::FILE* out);
