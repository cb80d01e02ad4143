/*
 * Checks where appDataFolder puts the product folder: under XDG_DATA_HOME when it is absolute,
 * otherwise under HOME/.local/share, with any trailing slash dropped, and nowhere when neither is
 * absolute. appDataPath joins a file name onto that folder, or gives an empty string when there is
 * none.
 */
#include "files/AppDataFolder.h"

#include "tests/common/TempFolder.h"

#include <gtest/gtest.h>

#include <optional>

using yarvo::test::ScopedEnv;

TEST(AppDataFolder, FollowsXdgDataHomeThenHome)
{
  struct Case
  {
    std::optional<std::string> xdg;
    std::optional<std::string> home;
    std::string folder;
  };
  const Case cases[] = {
      {"/data/xdg", "/home/u", "/data/xdg/Korvel"},
      {"/data/xdg/", "/home/u", "/data/xdg/Korvel"},
      {"relative/xdg", "/home/u", "/home/u/.local/share/Korvel"},
      {"", "/home/u", "/home/u/.local/share/Korvel"},
      {std::nullopt, "/home/u/", "/home/u/.local/share/Korvel"},
      // No absolute user folder: no product folder at all, never a relative or root one.
      {std::nullopt, std::nullopt, ""},
      {"xdg", "home", ""},
  };
  for (const Case& c : cases)
  {
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(yarvo::appDataFolder(), c.folder) << c.xdg.value_or("(unset)") << " " << c.home.value_or("(unset)");
    EXPECT_EQ(yarvo::appDataPath("preferences.ini"), c.folder.empty() ? "" : c.folder + "/preferences.ini");
  }
}
