// The user tab's layout operations. UI thread only.
#include "files/UserTabLayout.h"

#include "files/UserTabSlots.h"
#include "files/YarvoFile.h"

#include <algorithm>
#include <optional>

namespace yarvo::ui
{

bool UserTabLayout::setEditing(bool on)
{
  if (on == editing)
    return false;
  editing = on;
  // Entering edit mode drops the history from before, so undo only steps back through changes made
  // since then.
  if (on)
    undoStack.clear();
  notify();
  return true;
}

bool UserTabLayout::dropUnknown(Slots& layout) const
{
  if (!isKnownId)
    return false;
  bool changed = false;
  for (UserTabSlot& column : layout)
    changed = std::erase_if(column, [&](int id) { return !isKnownId(id); }) > 0 || changed;
  // Runs after the id removal, so columns that it emptied are removed as well.
  changed = std::erase_if(layout, [](const UserTabSlot& column) { return column.empty(); }) > 0 || changed;
  return changed;
}

bool UserTabLayout::validate()
{
  bool changed = dropUnknown(slots);
  changed = boundSlots(slots) || changed;
  // Unknown ids are dropped before bounding, so known ids can fill the room they left; normalizing
  // comes last.
  changed = normalizeSlots(slots) || changed;
  if (changed && onChange)
    onChange(slots, editing);
  return changed;
}

void UserTabLayout::notify()
{
  if (onChange)
    onChange(slots, editing);
  if (onRebuild)
    onRebuild();
}

void UserTabLayout::change(const std::function<void(Slots&)>& edit)
{
  // The snapshot is pushed before `edit` runs, even when `edit` changes nothing, so each change is
  // one undo step.
  undoStack.push_back(slots);
  edit(slots);
  // Only bounds the layout; unknown ids and the order of width modifiers are left as `edit` made
  // them.
  boundSlots(slots);
  notify();
}

bool UserTabLayout::undo()
{
  if (undoStack.empty())
    return false;
  // The restored layout is not pushed again, so there is no redo.
  slots = std::move(undoStack.back());
  undoStack.pop_back();
  notify();
  return true;
}

bool UserTabLayout::clear()
{
  if (slots.empty())
    return false;
  change([](Slots& s) { s.clear(); });
  return true;
}

bool UserTabLayout::removeWidthModifier(int column)
{
  if (column < 0 || static_cast<std::size_t>(column) >= slots.size())
    return false;
  const auto index = static_cast<std::size_t>(column);
  const int modifier = firstWidthModifier(slots[index]);
  if (modifier < 0)
    return false;
  change([&](Slots& s) {
    s[index].erase(s[index].begin() + modifier);
    if (s[index].empty())
      s.erase(s.begin() + column);
  });
  return true;
}

bool UserTabLayout::applySlots(const std::vector<std::string>& lines)
{
  Slots parsed = parseSlots(lines, keyToId);
  // parseSlots has already bounded the result; `canLayOut` is asked before change() so that a
  // refusal pushes nothing.
  dropUnknown(parsed);
  normalizeSlots(parsed);
  if (canLayOut && !canLayOut(parsed))
    return false;
  change([&](Slots& s) { s = std::move(parsed); });
  return true;
}

namespace
{

std::optional<std::vector<std::string>> layoutLines(const std::optional<YarvoFile>& doc)
{
  if (!doc || !doc->hasSection(UserTabLayout::kSectionName))
    return std::nullopt;
  return doc->section(UserTabLayout::kSectionName);
}

} // namespace

bool UserTabLayout::applyText(const std::string& text)
{
  if (text.empty())
    return false;
  const auto lines = layoutLines(YarvoFile::parse(text));
  // Short-circuits: applySlots runs only when the section was found.
  return lines && applySlots(*lines);
}

bool UserTabLayout::loadFromFile(const std::string& path)
{
  const auto lines = layoutLines(YarvoFile::loadFromFile(path));
  return lines && applySlots(*lines);
}

std::vector<std::string> UserTabLayout::slotLines() const { return serializeSlots(slots, idToKey); }

namespace
{

YarvoFile documentOf(const UserTabLayout& layout)
{
  YarvoFile doc(layout.pluginName, layout.version);
  doc.setSection(std::string(UserTabLayout::kSectionName), layout.slotLines());
  return doc;
}

} // namespace

std::string UserTabLayout::toText() const { return documentOf(*this).toString(); }

bool UserTabLayout::saveToFile(const std::string& path) const { return documentOf(*this).saveToFile(path); }

} // namespace yarvo::ui
