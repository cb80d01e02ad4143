// See UserTabSlots.h: the user tab's layouts in their text form, bounded and normalised. Pure
// functions, UI thread.
#include "files/UserTabSlots.h"

#include "files/PlainText.h"

#include <algorithm>

namespace yarvo::ui
{

namespace
{

constexpr std::string_view kSlotWord = "slot";

} // namespace

std::vector<std::string> serializeSlots(const std::vector<UserTabSlot>& slots,
                                        const std::function<std::string(int)>& idToKey)
{
  std::vector<std::string> lines;
  lines.reserve(slots.size());
  for (const UserTabSlot& column : slots)
  {
    std::string line(kSlotWord);
    for (const int id : column)
    {
      // Example: column {3, 42} where 3 has the key "gain" and 42 has none becomes "slot gain 42";
      // an empty column becomes the single word "slot".
      std::string word = idToKey ? idToKey(id) : std::string{};
      line += ' ';
      line += word.empty() ? std::to_string(id) : word;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<UserTabSlot> parseSlots(const std::vector<std::string>& lines,
                                    const std::function<int(std::string_view)>& keyToId)
{
  std::vector<UserTabSlot> slots;
  for (const std::string& line : lines)
  {
    // The column cap is checked before each line is read, so lines after it are not parsed.
    if (slots.size() == kMaxUserTabColumns)
      break;
    const std::vector<std::string_view> w = splitWords(line);
    if (w.empty() || w.front() != kSlotWord)
      continue;
    UserTabSlot column;
    // Word 0 is "slot"; ids past the cap within one line are dropped without notice.
    for (std::size_t i = 1; i < w.size() && column.size() < kMaxIdsPerColumn; ++i)
    {
      // A whole integer is taken as an id before `keyToId` is asked, so `keyToId` only ever sees
      // words that are not whole integers.
      if (const auto number = parseWholeInt(w[i]))
        column.push_back(*number);
      else if (const int id = keyToId ? keyToId(w[i]) : -1; id != -1)
        column.push_back(id);
    }
    if (!column.empty())
      slots.push_back(std::move(column));
  }
  return slots;
}

bool boundSlots(std::vector<UserTabSlot>& slots)
{
  bool changed = false;
  if (slots.size() > kMaxUserTabColumns)
  {
    slots.resize(kMaxUserTabColumns);
    changed = true;
  }
  for (UserTabSlot& column : slots)
    if (column.size() > kMaxIdsPerColumn)
    {
      column.resize(kMaxIdsPerColumn);
      changed = true;
    }
  return changed;
}

int firstWidthModifier(const UserTabSlot& column)
{
  const auto it = std::find_if(column.begin(), column.end(), isWidthModifier);
  return it == column.end() ? -1 : static_cast<int>(it - column.begin());
}

bool normalizeSlots(std::vector<UserTabSlot>& slots)
{
  bool changed = false;
  for (UserTabSlot& column : slots)
  {
    const int first = firstWidthModifier(column);
    if (first < 0)
      continue;
    const int modifier = column[static_cast<std::size_t>(first)];
    const std::size_t before = column.size();
    // Example: {5, M1, 8, M2}, where M1 and M2 are width modifiers, becomes {5, 8} after the erase
    // and {M1, 5, 8} after the insert; first is 1, so the column counts as changed.
    column.erase(std::remove_if(column.begin(), column.end(), isWidthModifier), column.end());
    column.insert(column.begin(), modifier);
    // A column that is already {M1, 5} keeps the same size with its modifier at index 0, so it
    // does not count as changed.
    changed = changed || first != 0 || column.size() != before;
  }
  return changed;
}

} // namespace yarvo::ui
