// The default user-tab layout file "default_layout.yarvo" in the application-data folder: the
// layout new plug-in instances start with, saved each time the user leaves the user tab's edit
// mode. UI thread (and the host's creating thread for the load).
#pragma once

#include "vocab/UserTabModel.h"

#include <string>
#include <string_view>
#include <vector>

namespace yarvo
{

inline constexpr std::string_view kDefaultLayoutFileName = "default_layout.yarvo";

/// The columns of the layout file at `path` (ids 17 replaced by 77), or the built-in default
/// layout when the file is missing, unreadable, lacks the "user-tab" section or yields no column.
std::vector<ui::UserTabSlot> loadLayoutFile(const std::string& path);

/// Writes `columns` as a layout file at `path`, creating its folder; true once it is on the disk.
bool saveLayoutFile(const std::string& path, const std::vector<ui::UserTabSlot>& columns);

/// `loadLayoutFile` of the default layout file in the application-data folder (the built-in
/// layout when there is no such folder).
std::vector<ui::UserTabSlot> loadDefaultLayout();

/// `saveLayoutFile` of the default layout file; false, with nothing written, when there is no
/// application-data folder.
bool saveDefaultLayout(const std::vector<ui::UserTabSlot>& columns);

} // namespace yarvo
