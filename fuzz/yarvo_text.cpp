// Fuzzes the readers of outside text: sectioned documents, user-tab "slot" lines and preferences
// numbers. Checks that a parsed document writes back to text that parses to the same document.
#include "files/PlainText.h"
#include "files/YarvoFile.h"
#include "vocab/UserTabSlots.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string text(reinterpret_cast<const char*>(data), size);
  (void)yarvo::parseDoublePrefix(text);
  (void)yarvo::parseIntPrefix(text);

  const auto doc = yarvo::YarvoFile::parse(text);
  if (!doc)
    return 0;
  if (yarvo::YarvoFile::parse(doc->toString()) != doc)
    std::abort();
  for (const auto& section : doc->sections)
  {
    const auto slots = yarvo::ui::parseSlots(section.lines, [](std::string_view w) { return static_cast<int>(w.size()) - 3; });
    if (slots.size() > yarvo::ui::kMaxUserTabColumns)
      std::abort();
    for (const auto& column : slots)
      if (column.empty() || column.size() > yarvo::ui::kMaxIdsPerColumn)
        std::abort();
  }
  return 0;
}
