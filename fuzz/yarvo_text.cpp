// Fuzzes the readers of sectioned text files as the plug-in calls them: the document itself (which
// must write back to text that parses to the same document), the user-tab layout file reader
// (loadLayoutFile with the plug-in's control keys, through a file), the CC map file load of the
// shared instance's CC-file object (through a file: bindings, modulation rows, hooks), and the
// number parsers on the words of every line, as the rig reader hands them words.
#include "FuzzFiles.h"
#include "FuzzSupport.h"

#include "files/DefaultLayoutFile.h"
#include "files/PlainText.h"
#include "files/YarvoFile.h"
#include "midi_cc/CCBinding.h"
#include "midi_cc/CcModState.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <string>

using namespace yarvo::fuzz;

namespace
{

/// A layout as the plug-in keeps it: within the caps the state chunk reads back, no empty column
/// and no "reserved c" (older layouts' place of "pt depth"). Ids the editor does not know are kept
/// as stored, as the state chunk keeps them; the user tab places only the ones it knows.
void requireSoundLayout(const std::vector<yarvo::ui::UserTabSlot>& columns)
{
  require(!columns.empty() && columns.size() <= yarvo::ui::kMaxUserTabColumns);
  for (const auto& column : columns)
  {
    require(!column.empty() && column.size() <= yarvo::ui::kMaxIdsPerColumn);
    for (const int id : column)
      require(id != yarvo::par_main_pt_variation);
  }
}

/// The number parsers on one word, as the rig reader calls them: what they read is a value that
/// reads back the same from the way the plug-in writes it.
void checkNumberWord(std::string_view word)
{
  if (const auto value = yarvo::parseIntPrefix(word))
    require(yarvo::parseWholeInt(fmt::format("{}", *value)) == value);
  if (const auto value = yarvo::parseDoublePrefix(word))
  {
    require(!std::isnan(*value));
    require(yarvo::parseDoublePrefix(fmt::format("{}", *value)) == value);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto doc = yarvo::YarvoFile::parse(text);
  if (doc)
  {
    require(yarvo::YarvoFile::parse(doc->toString()) == doc);
    for (const auto& section : doc->sections)
      for (const std::string& line : section.lines)
        for (const std::string_view word : yarvo::splitWords(line))
          checkNumberWord(word);
  }

  const std::string path = writeInputFile("input.yarvo", data, size);

  // The user-tab layout file: whatever it holds, the plug-in gets a sound layout (the built-in one
  // when the file gives none), and that layout saves and loads back the same.
  const std::vector<yarvo::ui::UserTabSlot> layout = yarvo::loadLayoutFile(path);
  requireSoundLayout(layout);
  const std::string again = privateFolder() + "/again.yarvo";
  require(yarvo::saveLayoutFile(again, layout));
  require(yarvo::loadLayoutFile(again) == layout);

  // The CC map file, loaded as the editor's load button does: a file without a "midi-cc" section
  // (or no file) or with an unusable line changes nothing; an applied one leaves only sound bindings and depths.
  SharedPlugin& shared = SharedPlugin::get();
  Korvel& plugin = *shared.plugin;
  using LoadResult = decltype(plugin.ccFiles().loadFromFile(path));
  const LoadResult result = plugin.ccFiles().loadFromFile(path);
  require((result == LoadResult::Unreadable) == !doc);
  if (result == LoadResult::Unreadable || result == LoadResult::NoCcSection || result == LoadResult::Refused)
  {
    require(stateOf(plugin) == shared.reference);
    return 0;
  }
  for (const auto& [cc, list] : plugin.ccMediator().map().bindings())
    for (const yarvo::midi_cc::CCBinding& binding : list)
      require(yarvo::midi_cc::isSoundBinding(binding));
  for (int row = 0; row < yarvo::kNumCcModParams; ++row)
    require(yarvo::midi_cc::isSoundDepth(row, plugin.ccState().modDepth(row)));
  shared.reset();
  return 0;
}
