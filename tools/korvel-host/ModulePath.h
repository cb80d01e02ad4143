// Where korvel-host looks for Korvel.clap when no module path is given.
#pragma once

#include <string>

/// The first Korvel.clap that exists of: beside this executable (the build tree), ../lib/clap from
/// it (an install with a prefix) and $HOME/.clap (a user install). None there: the first of them,
/// so that the load error names it.
std::string defaultModulePath();
