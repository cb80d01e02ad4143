// korvel-host render: an audio file through the effect, offline, on the main thread.
#pragma once

#include <string>

/// korvel-host render IN OUT [options]; args are the words after "render". Returns the exit code.
int runRenderCommand(int argc, char** argv, const std::string& defaultModulePath);
/// The usage lines of the render command.
const char* renderUsage();
