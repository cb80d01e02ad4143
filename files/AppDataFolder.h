// The product's application-data folder, which holds the preferences, the default user-tab
// layout and the default preset folder. UI thread (reads the environment).
#pragma once

#include <string>
#include <string_view>

namespace yarvo
{

/// The product's data folder as an absolute UTF-8 path: on Linux "$XDG_DATA_HOME/Korvel" when
/// XDG_DATA_HOME is set and absolute, else "$HOME/.local/share/Korvel"; on Windows the user's
/// local application-data folder followed by "\Korvel". Empty when the system names no absolute
/// user folder: then the plug-in reads and writes none of its files (it never falls back to a
/// relative folder or the root of a drive).
std::string appDataFolder();

/// The product folder joined with `name` by the platform's separator; empty when there is no
/// product folder.
std::string appDataPath(std::string_view name);

} // namespace yarvo
