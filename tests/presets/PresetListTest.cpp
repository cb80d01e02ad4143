/*
 * Checks how PresetManager builds its list: the factory entries first, then user .fxp files from
 * the preset folder and from added folders, ordered by category (the subfolder path) and then by
 * name. Files in the preset folder are listed without reading them, while an added folder lists a
 * file only if its first bytes name this plug-in's program. It also covers rescans that keep the
 * current user preset, folders that cannot be examined, and lookups of stored identities, display
 * names and categories.
 */
#include "framework/plugin/FxpProgram.h"
#include "presets/PresetManager.h"
#include "tests/common/TempFolder.h"
#include "tests/presets/PresetTestPlugin.h"
#include "tests/common/PresetManagerProbe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace yarvo::test;
using yarvo::PresetManager;

namespace fs = std::filesystem;

namespace
{

// Wraps a freshly built test plug-in's state in a program under the given id, so passing another
// id gives a valid program of another plug-in.
std::string programBytes(int32_t id = kTestPluginId)
{
  PresetTestPlugin plugin;
  IByteChunk state;
  plugin.SerializeState(state);
  return MakeFxpProgram(id, 1, "p", state);
}

// Creates any missing folders first, as the tests put files in nested category folders.
void writeFile(const fs::path& path, const std::string& bytes)
{
  fs::create_directories(path.parent_path());
  writeBytes(path.string(), bytes);
}

// Turns each entry into "index F|U category|name", so a whole list compares in a single check.
std::vector<std::string> rows(const PresetManager& manager)
{
  std::vector<std::string> out;
  for (const auto& row : manager.listEntries())
    out.push_back(std::to_string(row.index) + (row.isFactory ? " F " : " U ") + row.category + "|" + row.name);
  return out;
}

} // namespace

TEST(PresetList, FactoryThenUserFilesSortedByCategoryAndName)
{
  TempFolder presets;
  const fs::path root = presets.path();
  const std::string ours = programBytes();
  writeFile(root / "zeta.fxp", ours);
  writeFile(root / "Bass" / "alpha.fxp", ours);
  writeFile(root / "Bass" / "Alpha2.fxp", ours);
  writeFile(root / "Bass" / "Deep" / "beta.fxp", ours);
  writeFile(root / "bass" / "gamma.fxp", ours);
  writeFile(root / "foreign.fxp", programBytes(FourCharCode("Othr"))); // default folder: not checked
  writeFile(root / "UPPER.FXP", ours); // extension is case-sensitive
  writeFile(root / "notes.txt", "text");
  fs::create_symlink(root / "missing.fxp", root / "dangling.fxp"); // links are not followed
  fs::create_directory_symlink(root, root / "Bass" / "loop"); // nor are directory links

  PresetTestPlugin plugin;
  PresetManager manager(plugin, root.string(), 100);
  EXPECT_EQ(yarvo::PresetManagerProbe::factorySlots(manager), (std::vector<int>{0, 2, 3}));
  // The foreign program, whose id is never read, is listed; UPPER.FXP, notes.txt and the dangling
  // link are not; the loop link adds nothing twice. The order is byte order: the empty category,
  // then "Bass", then "Bass/Deep", then "bass", and "Alpha2" before "alpha" because upper case
  // sorts first.
  EXPECT_EQ(rows(manager),
            (std::vector<std::string>{"0 F |ONE", "1 F |TWO", "2 F Cat|THREE", "3 U |foreign", "4 U |zeta",
                                      "5 U Bass|Alpha2", "6 U Bass|alpha", "7 U Bass/Deep|beta", "8 U bass|gamma"}));
}

TEST(PresetList, AddedFoldersListOnlyThisPluginsPrograms)
{
  TempFolder presets, extra;
  const fs::path mine = extra.path() / "Mine";
  writeFile(mine / "good.fxp", programBytes());
  writeFile(mine / "sub" / "deep.fxp", programBytes());
  writeFile(mine / "foreign.fxp", programBytes(FourCharCode("Othr")));
  writeFile(mine / "short.fxp", "CcnK");
  writeFile(mine / "text.fxp", "hello, this is not a program at all");

  PresetTestPlugin plugin;
  PresetManager manager(plugin, presets.path().string(), 100);
  std::vector<std::string> changedFolders;
  PresetManager::Hooks hooks;
  hooks.folderChanged = [&](const std::string& f) { changedFolders.push_back(f); };
  manager.setHooks(hooks);

  // Two files are added, good and sub/deep; the foreign id, the 4-byte file and the text file are
  // left out. The second call adds nothing, so folderChanged fires only once, and the count is 2
  // because the preset folder counts as one.
  EXPECT_EQ(manager.addFolder((mine / "").string()), 2); // a trailing separator is dropped
  EXPECT_EQ(manager.addFolder((mine / "").string()), 0); // known files are not listed twice
  EXPECT_EQ(manager.folderCount(), 2);
  EXPECT_EQ(changedFolders.size(), 1u);
  // Entries from an added folder take its name as the root of their category.
  manager.rescan();
  EXPECT_EQ(rows(manager),
            (std::vector<std::string>{"0 F |ONE", "1 F |TWO", "2 F Cat|THREE", "3 U Mine|good", "4 U Mine/sub|deep"}));

  EXPECT_EQ(manager.addFolder((mine / "good.fxp").string()), 0); // a file is not a folder
  EXPECT_EQ(manager.addFolder((extra.path() / "nothing").string()), 0);
}

TEST(PresetList, AddedFoldersAskOnlyWhoseProgramAFileIs)
{
  // The scan reads the magic and the id; a damaged program of this plug-in is listed (and marked
  // when its load fails), one that names another plug-in is not.
  TempFolder presets, extra;
  const std::string ours = programBytes();
  // The 20-byte head and the file one byte short are listed; the 19-byte file is not, so the scan
  // needs the first 20 bytes.
  writeFile(extra.path() / "head.fxp", ours.substr(0, 20));
  writeFile(extra.path() / "cut.fxp", ours.substr(0, ours.size() - 1));
  writeFile(extra.path() / "cut-id.fxp", ours.substr(0, 19));

  PresetTestPlugin plugin;
  PresetManager manager(plugin, presets.path().string(), 100);
  EXPECT_EQ(manager.addFolder(extra.path().string()), 2);
  manager.rescan(); // sorted
  const std::string folder = extra.path().filename().string();
  EXPECT_EQ(rows(manager),
            (std::vector<std::string>{"0 F |ONE", "1 F |TWO", "2 F Cat|THREE", "3 U " + folder + "|cut",
                                      "4 U " + folder + "|head"}));
}

TEST(PresetList, PathsThatCannotBeExaminedCountAsMissing)
{
  TempFolder folder;
  writeFile(folder.path() / "file", "x");
  PresetTestPlugin plugin;
  // A folder below a file: the status query fails with "not a directory"; nothing is thrown.
  const std::string below = (folder.path() / "file" / "sub").string();
  // A preset folder below a file gives no user presets, cannot be added, and finds no identity
  // inside it.
  PresetManager manager(plugin, below, 100);
  EXPECT_EQ(manager.userCount(), 0);
  EXPECT_EQ(manager.addFolder(below), 0);
  EXPECT_EQ(manager.indexOfIdentity({2, below + "/x.fxp", -1, false}), -1);
  // No folder at all (no data folder on this system): nothing is scanned.
  PresetManager none(plugin, "", 100);
  EXPECT_EQ(none.userCount(), 0);
  // With no preset folder the default slot still counts, so the count is 1.
  EXPECT_EQ(none.folderCount(), 1);
}

TEST(PresetList, RescanKeepsTheCurrentUserPresetCurrent)
{
  TempFolder presets;
  writeFile(presets.path() / "b.fxp", programBytes());
  PresetTestPlugin plugin;
  PresetManager manager(plugin, presets.path().string(), 100);
  // Index 3 is b, the first user entry after the three factory ones; after a.fxp sorts before it,
  // b is found again at 4, and once b is deleted nothing is current.
  yarvo::PresetManagerProbe::makeCurrent(manager, 3); // b
  writeFile(presets.path() / "a.fxp", programBytes());
  manager.rescan();
  EXPECT_EQ(manager.currentIndex(), 4);
  EXPECT_EQ(manager.currentName(), "b");
  fs::remove(presets.path() / "b.fxp");
  manager.rescan();
  EXPECT_EQ(manager.currentIndex(), -1);
}

TEST(PresetList, IdentitiesNamesAndCategories)
{
  TempFolder presets;
  writeFile(presets.path() / "top.fxp", programBytes());
  writeFile(presets.path() / "Keys" / "soft.fxp", programBytes());
  PresetTestPlugin plugin;
  PresetManager manager(plugin, presets.path().string(), 100);

  yarvo::PresetManagerProbe::makeCurrent(manager, 2);
  // A factory identity keeps the full "Cat/THREE" as its name; currentName and currentCategory
  // split it at the slash.
  EXPECT_EQ(manager.currentIdentity(), (yarvo::PatchIdentity{1, "Cat/THREE", 2, false}));
  EXPECT_EQ(manager.currentName(), "THREE");
  EXPECT_EQ(manager.currentCategory(), "Cat");
  // A pending edit shows up as the modified flag of the current identity.
  manager.markEditPending();
  EXPECT_TRUE(manager.currentIdentity().modified);

  // Factory identities are found by name first, then by a valid index.
  EXPECT_EQ(manager.indexOfIdentity({1, "TWO", 0, false}), 1);
  // When no entry has the name, the stored index is used if it is inside the list (here 2 of 5
  // entries); 9 is outside, and kind 0 finds nothing even with index 1.
  EXPECT_EQ(manager.indexOfIdentity({1, "GONE", 2, false}), 2);
  EXPECT_EQ(manager.indexOfIdentity({1, "GONE", 9, false}), -1);
  EXPECT_EQ(manager.indexOfIdentity({0, "", 1, false}), -1);

  const std::string soft = (presets.path() / "Keys" / "soft.fxp").string();
  const std::string top = (presets.path() / "top.fxp").string();
  // A user file shows as its path below the preset folder, without the extension.
  EXPECT_EQ(manager.displayName(PresetManager::identityForFile(soft)), "Keys/soft");
  EXPECT_EQ(manager.displayName(PresetManager::identityForFile(top)), "top");
  EXPECT_EQ(manager.displayName({1, "Cat/THREE", 2, false}), "Cat/THREE");
  EXPECT_EQ(PresetManager::identityForFile(""), yarvo::PatchIdentity{});

  // A file outside the list is added (unsorted) with its folder's name as category.
  TempFolder other;
  writeFile(other.path() / "Pads" / "wide.fxp", programBytes());
  // The file is appended at the end of the list, not sorted in.
  const int index = manager.indexOfIdentity({2, (other.path() / "Pads" / "wide.fxp").string(), -1, false});
  EXPECT_EQ(index, manager.listSize() - 1);
  EXPECT_EQ(manager.userPreset(manager.userCount() - 1).category, "Pads");
  // Stored identities are outside input: only local ".fxp" paths are looked at.
  EXPECT_EQ(manager.indexOfIdentity({2, (presets.path() / "Keys").string(), -1, false}), -1);
  // A folder path without ".fxp" and a path starting with two slashes are both refused.
  EXPECT_EQ(manager.indexOfIdentity({2, "//server/share/x.fxp", -1, false}), -1);

  // The split is at the first slash only; with no slash the category is empty.
  EXPECT_EQ(PresetManager::splitCategory("a/b/c"), (std::pair<std::string, std::string>{"a", "b/c"}));
  EXPECT_EQ(PresetManager::splitCategory("abc"), (std::pair<std::string, std::string>{"", "abc"}));
}
