// `korvel-host editor [PATH]` opens the plug-in's editor embedded in a window of the host, through
// the CLAP GUI extension, and serves it from the host's main loop (timers and the X connection)
// until the window is closed; no audio runs. `korvel-host screenshot OUT.png [PATH]` renders the
// editor into a PNG file without a display. Main thread.
#pragma once

#include <string>

/// The usage lines of each command.
const char* editorUsage();
const char* screenshotUsage();
/// Returns the process exit code (0 on success).
int runEditorCommand(const std::string& modulePath);
int runScreenshotCommand(const std::string& outPath, const std::string& modulePath);
