// `korvel-host info [PATH]`: loads a CLAP module through its entry point and prints each plug-in's
// descriptor, ports, latency and every parameter. Main thread.
#pragma once

#include <cstdio>
#include <string>

/// Prints to out; returns the process exit code (0 on success).
int runInfoCommand(const std::string& modulePath, std::FILE* out);
