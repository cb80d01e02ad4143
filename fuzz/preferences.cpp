// Fuzzes the preferences reader: the store loads the input as its file, every getter answers
// within its range, and what it holds saves and loads back to the same entries.
#include "FuzzFiles.h"

#include "files/Preferences.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{

void require(bool holds)
{
  if (!holds)
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string path = yarvo::fuzz::writeInputFile("preferences.ini", data, size);
  yarvo::Preferences store(path);
  const double scale = store.uiScale();
  require(scale > 0.0 && scale <= 20.0);
  const yarvo::MorphViewPrefs view = store.morphView();
  require(view.lineBrightness >= 0.0f && view.lineBrightness <= 1.0f);
  require(view.isoLevels >= 1 && view.isoLevels <= 14);
  require(view.gridStep >= 0.02f && view.gridStep <= 0.5f);
  (void)store.hoverHelp();

  const auto entries = store.entries();
  require(store.save());
  require(yarvo::Preferences(path).entries() == entries);
  return 0;
}
