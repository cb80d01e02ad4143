// The default user-tab layout file. UI thread.
#include "files/DefaultLayoutFile.h"

#include "vocab/KorvelIdentity.h"
#include "vocab/Params.h"
#include "files/AppDataFolder.h"
#include "files/ControlKeys.h"
#include "files/TextFileIo.h"
#include "files/YarvoFile.h"
#include "vocab/DefaultUserTabSlots.h"
#include "files/UserTabLayout.h"
#include "files/UserTabSlots.h"

#include <algorithm>

namespace yarvo
{

std::vector<ui::UserTabSlot> loadLayoutFile(const std::string& path)
{
  // An empty optional, or a file without the section, falls through to the built-in layout.
  const std::optional<YarvoFile> doc = YarvoFile::loadFromFile(path);
  if (doc && doc->hasSection(ui::UserTabLayout::kSectionName))
  {
    // controlIdOf turns each stored word back into a control id.
    auto columns = ui::parseSlots(doc->section(ui::UserTabLayout::kSectionName), controlIdOf);
    // Layouts from before "pt depth" existed placed "reserved c" where "pt depth" now belongs.
    for (ui::UserTabSlot& column : columns)
      std::replace(column.begin(), column.end(), int{par_main_pt_variation}, int{par_main_pt_depth});
    // A section that yields no column also falls back to the built-in layout.
    if (!columns.empty())
      return columns;
  }
  return korvel::ui::defaultUserTabSlots();
}

bool saveLayoutFile(const std::string& path, const std::vector<ui::UserTabSlot>& columns)
{
  // An empty path comes from appDataPath when there is no data folder; the function returns false
  // and writes nothing.
  if (path.empty())
    return false;
  // The folder is created first, and the return value comes from the save alone.
  ensureFolder(utf8FromPath(pathFromUtf8(path).parent_path()));
  ui::UserTabLayout layout;
  layout.slots = columns;
  // Words are written through controlKeyOf, the inverse of the controlIdOf used on load.
  layout.idToKey = controlKeyOf;
  layout.pluginName = yarvo::kPluginName;
  layout.version = yarvo::kVersionText;
  return layout.saveToFile(path);
}

std::vector<ui::UserTabSlot> loadDefaultLayout() { return loadLayoutFile(appDataPath(kDefaultLayoutFileName)); }

// With no application-data folder the path is empty, so saveLayoutFile returns false at its first
// check.
bool saveDefaultLayout(const std::vector<ui::UserTabSlot>& columns)
{
  return saveLayoutFile(appDataPath(kDefaultLayoutFileName), columns);
}

} // namespace yarvo
