// Fuzzes the preferences reader: the store loads the input as its file, every getter answers
// within its range, and what it holds saves and loads back to the same entries.
#include "files/Preferences.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{

void require(bool holds)
{
  if (!holds)
    std::abort();
}

/// A private folder for the store's file, in memory when the system offers it; removed at exit
/// (the text is never freed, so the exit handler can still read it).
const std::string& folder()
{
  static const std::string* const path = [] {
    auto* made = new std::string(std::filesystem::exists("/dev/shm") ? "/dev/shm/korvel-fuzz-XXXXXX" : "/tmp/korvel-fuzz-XXXXXX");
    require(mkdtemp(made->data()) != nullptr);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(folder(), ignored);
    });
    return made;
  }();
  return *path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string path = folder() + "/preferences.ini";
  {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    require(file != nullptr);
    require(std::fwrite(data, 1, size, file) == size);
    require(std::fclose(file) == 0);
  }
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
