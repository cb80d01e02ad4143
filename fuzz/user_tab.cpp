// Fuzzes the reader of user-tab layout texts (the clipboard text and layout files): a refused text
// changes nothing; an accepted layout is bounded, holds only known ids and writes a text that
// applies to the same layout again.
#include "FuzzSupport.h"

#include "files/ControlKeys.h"
#include "files/UserTabLayout.h"

#include <cstdint>
#include <string>

using namespace yarvo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string text(reinterpret_cast<const char*>(data), size);
  yarvo::ui::UserTabLayout layout;
  layout.keyToId = yarvo::controlIdOf;
  layout.idToKey = yarvo::controlKeyOf;
  layout.isKnownId = [](int id) { return !yarvo::controlKeyOf(id).empty(); };
  layout.slots = {{0, 1}, {2}};
  const auto start = layout.slots;
  if (!layout.applyText(text))
  {
    require(layout.slots == start && layout.undoStack.empty());
    return 0;
  }
  require(layout.slots.size() <= yarvo::ui::kMaxUserTabColumns);
  for (const auto& column : layout.slots)
  {
    require(!column.empty() && column.size() <= yarvo::ui::kMaxIdsPerColumn);
    for (const int id : column)
      require(layout.isKnownId(id));
  }
  const auto applied = layout.slots;
  const std::string written = layout.toText();
  require(layout.applyText(written));
  require(layout.slots == applied);
  return 0;
}
