// Where korvel-host looks for Korvel.clap when no module path is given.
#pragma once

#include <string>
#include <vector>

/// The places searched, in order: beside this executable (the build tree), ../lib/clap from it (an
/// install with a prefix) and $HOME/.clap (a user install).
std::vector<std::string> moduleCandidates();

/// The first of moduleCandidates() that is a file; empty when none is.
std::string defaultModulePath();

/// The refusal when no module was given and none was found: every place searched and how to name
/// one (pathWord: "--module PATH" for render, "PATH" for the commands that take it as a word).
std::string moduleNotFoundMessage(const char* pathWord);
