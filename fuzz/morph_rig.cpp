// Fuzzes the reader of morph rig files and rig clipboard text (the same sectioned text): the rig
// lines are read below the plug-in and applied to the shared instance's morph controller, and an
// accepted rig writes a rig text that reads back and applies to the same rig. One input in sixteen
// goes the whole way through the plug-in (applyRigText, with its undo step), where a refused text
// must leave the instance's state bytes as they were.
#include "FuzzSupport.h"

#include "morph/MorphController.h"
#include "morph/MorphPersistence.h"
#include "morph/RigText.h"

#include <cstdint>
#include <optional>
#include <string>

using namespace yarvo::fuzz;
using namespace yarvo::morph;

namespace
{
std::optional<ParsedRig> readRig(const std::string& text)
{
  const auto file = yarvo::YarvoFile::parse(text);
  if (!file || !file->hasSection(kRigSection))
    return std::nullopt;
  return parseRigText(file->section(kRigSection));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string text(reinterpret_cast<const char*>(data), size);
  SharedPlugin& shared = SharedPlugin::get();
  MorphController& controller = *shared.plugin->morph();

  const std::optional<ParsedRig> parsed = readRig(text);
  require(!parsed || textHasRig(text));
  if (size > 0 && data[0] % 16 == 0)
  {
    const IByteChunk before = stateOf(*shared.plugin);
    const bool applied = applyRigText(controller, text);
    require(applied == parsed.has_value());
    if (!applied)
      require(stateOf(*shared.plugin) == before);
  }
  else if (parsed)
    applyRig(controller, *parsed);
  if (!parsed)
    return 0;

  const std::string written = buildRigFile(controller).toString();
  const std::optional<ParsedRig> again = readRig(written);
  require(again.has_value());
  applyRig(controller, *again);
  require(buildRigFile(controller).toString() == written);
  return 0;
}
