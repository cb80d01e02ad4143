// The default user-tab layout file. UI thread.
#include "files/DefaultLayoutFile.h"

#include "files/AppDataFolder.h"
#include "files/TextFileIo.h"
#include "files/YarvoFile.h"
#include "ui/DefaultUserTabSlots.h"
#include "ui/UserTabLayout.h"

#include <algorithm>

namespace yarvo
{

namespace
{

// Layouts from before "pt depth" existed placed "reserved c" where "pt depth" now belongs.
constexpr int kReservedCIndex = 17;
constexpr int kPtDepthIndex = 77;

} // namespace

std::vector<ui::UserTabSlot> loadLayoutFile(const std::string& path, ParamKeyList paramKeys)
{
  const std::optional<YarvoFile> doc = YarvoFile::loadFromFile(path);
  if (doc && doc->hasSection(ui::UserTabLayout::kSectionName))
  {
    auto columns = ui::parseSlots(doc->section(ui::UserTabLayout::kSectionName),
                                  [paramKeys](std::string_view key) { return controlIdOf(key, paramKeys); });
    for (ui::UserTabSlot& column : columns)
      std::replace(column.begin(), column.end(), kReservedCIndex, kPtDepthIndex);
    if (!columns.empty())
      return columns;
  }
  return korvel::ui::defaultUserTabSlots();
}

bool saveLayoutFile(const std::string& path, const std::vector<ui::UserTabSlot>& columns, ParamKeyList paramKeys)
{
  if (path.empty())
    return false;
  ensureFolder(utf8FromPath(pathFromUtf8(path).parent_path()));
  ui::UserTabLayout layout;
  layout.slots = columns;
  layout.idToKey = [paramKeys](int id) { return controlKeyOf(id, paramKeys); };
  return layout.saveToFile(path);
}

std::vector<ui::UserTabSlot> loadDefaultLayout(ParamKeyList paramKeys)
{
  return loadLayoutFile(appDataPath(kDefaultLayoutFileName), paramKeys);
}

bool saveDefaultLayout(const std::vector<ui::UserTabSlot>& columns, ParamKeyList paramKeys)
{
  return saveLayoutFile(appDataPath(kDefaultLayoutFileName), columns, paramKeys);
}

} // namespace yarvo
