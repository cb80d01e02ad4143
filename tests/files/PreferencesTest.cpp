/*
 * Checks Preferences, a key=value store backed by one file. The tests cover the load rules, the
 * preferences_version key that loading adds or repairs, and the strict typed getters. They also
 * cover the product accessors with their defaults and ranges, and the saved format. Further tests
 * cover files that must not be replaced (write-protected, unreadable or oversized), symbolic
 * links, locale-independent numbers, use from several threads, and the single process-wide
 * instance. The fixture gives each test a temporary folder and a file path in it.
 */
#include "files/Preferences.h"

#include "files/AppDataFolder.h"
#include "tests/common/TempFolder.h"

#include "tests/common/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <locale>
#include <memory>
#include <thread>

#include <sys/stat.h>

using yarvo::MorphViewPrefs;
using yarvo::Preferences;
using Entries = std::vector<std::pair<std::string, std::string>>;
namespace pref = yarvo::pref;

namespace
{

class PreferencesFile : public ::testing::Test
{
protected:
  yarvo::test::TempFolder folder;
  // folder is declared before path, so the temporary folder exists when the path is built from it.
  const std::string path = folder.file("preferences.ini");

  /// A store loaded from a file holding `text`.
  Preferences storeWith(const std::string& text)
  {
    yarvo::test::writeBytes(path, text);
    return Preferences(path);
  }
  /// A store holding one key with `value` (no file).
  std::unique_ptr<Preferences> storeWithValue(std::string_view key, const std::string& value)
  {
    // The unused file is never written, so the set value is the store's only entry besides the
    // version.
    auto store = std::make_unique<Preferences>(folder.file("unused.ini"));
    store->set(key, value);
    return store;
  }
};

} // namespace

TEST_F(PreferencesFile, LoadTrimsSkipsAndKeepsFirstPlaceWithLastValue)
{
  const std::string text = "# comment\r\n"
                           "; another comment\n"
                           "\n"
                           "no equals sign\n"
                           "  ui_scale \t=  1.5  \r\n"
                           "=empty key\n"
                           "url=a=b=c\n"
                           "empty=\n"
                           "ui_scale=2\n"
                           "Hover_Help=0";
  yarvo::test::writeFuzzSeed("preferences", "mixed", text);
  const Preferences store = storeWith(text);
  // A repeated key keeps its first place but takes its last value. Keys and values are trimmed, \r
  // included, and only the first '=' splits a line. Lines starting with # or ; and lines without
  // '=' are dropped, an empty key is kept, keys are case-sensitive, and a missing version is
  // appended last.
  const Entries expected{{"ui_scale", "2"}, {"", "empty key"},   {"url", "a=b=c"},
                         {"empty", ""},     {"Hover_Help", "0"}, {"preferences_version", "1"}};
  EXPECT_EQ(store.entries(), expected);
}

TEST_F(PreferencesFile, VersionKeyIsAddedOrRepairedButAValidOneKept)
{
  struct Case
  {
    const char* file;
    Entries expected;
  };
  // A valid version is kept. A version of 0 or a non-numeric one becomes 1 and keeps its place
  // ahead of later keys.
  const Case cases[] = {
      {"", {{"preferences_version", "1"}}},
      {"preferences_version=3\n", {{"preferences_version", "3"}}},
      {"preferences_version=0\nx=1\n", {{"preferences_version", "1"}, {"x", "1"}}},
      {"preferences_version=abc\n", {{"preferences_version", "1"}}},
      {"preferences_version=-2x\n", {{"preferences_version", "-2x"}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(storeWith(c.file).entries(), c.expected) << c.file;
  // Construction alone writes nothing.
  std::filesystem::remove(path);
  // Constructing a store on a missing file must not create that file.
  Preferences fresh(path);
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(PreferencesFile, GetBoolAcceptsFourWordsAndDefaultsToOn)
{
  // Only the lower-case words 1, true, yes and on count as true, so TRUE and On are false; a
  // missing key reads as true.
  const std::pair<const char*, bool> cases[] = {
      {"1", true},    {"true", true},  {"yes", true}, {"on", true}, {"0", false},
      {"off", false}, {"TRUE", false}, {"On", false}, {"", false},  {"2", false},
  };
  for (const auto& [value, expected] : cases)
    EXPECT_EQ(storeWithValue("k", value)->getBool("k"), expected) << value;
  EXPECT_TRUE(Preferences(folder.file("none.ini")).getBool("k"));
}

TEST_F(PreferencesFile, GetIntReadsADecimalPrefixWithin32Bits)
{
  // A decimal prefix with an optional leading '-' is read, so 12abc gives 12. A leading '+' or
  // space, no digits, or a value outside 32 bits gives the default.
  const std::pair<const char*, int> cases[] = {
      {"42", 42},
      {"-3", -3},
      {"12abc", 12},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<int>::min()},
      {"2147483648", 99},
      {"99999999999", 99},
      {"+5", 99},
      {" 5", 99},
      {"-", 99},
      {"abc", 99},
      {"", 99},
  };
  for (const auto& [value, expected] : cases)
    EXPECT_EQ(storeWithValue("k", value)->getInt("k", 99), expected) << value;
  EXPECT_EQ(Preferences(folder.file("none.ini")).getInt("k", 99), 99);
}

TEST_F(PreferencesFile, GetDoubleReadsTheLongestNumberPrefix)
{
  // Leading whitespace, '+', exponents, hex forms and infinities are accepted, and the longest
  // number prefix wins, so 1,5 reads 1 and 0xg reads 0. nan, overflow such as 1e999, and doubled
  // signs give the default.
  const std::pair<const char*, double> cases[] = {
      {"1.5", 1.5},
      {"  2.25", 2.25},
      {"\t-0.5x", -0.5},
      {"1.5abc", 1.5},
      {"+3", 3.0},
      {"1e3", 1000.0},
      {".5", 0.5},
      {"7.", 7.0},
      {"1,5", 1.0},
      {"abc", -7.0},
      {"", -7.0},
      {"nan", -7.0},
      {"1e999", -7.0},
      {"+-1", -7.0},
      {"--1", -7.0},
      {"-", -7.0},
      {"inf", std::numeric_limits<double>::infinity()},
      {"-Infinity", -std::numeric_limits<double>::infinity()},
      {"0x1p3", 8.0},
      {"-0x10", -16.0},
      {"0xg", 0.0},
  };
  for (const auto& [value, expected] : cases)
    EXPECT_EQ(storeWithValue("k", value)->getDouble("k", -7.0), expected) << value;
}

TEST_F(PreferencesFile, ProductKeysApplyTheirDefaultsAndRanges)
{
  // hover help
  EXPECT_TRUE(storeWith("").hoverHelp());
  EXPECT_FALSE(storeWith("hover_help=off").hoverHelp());
  EXPECT_FALSE(storeWith("hover_help=0").hoverHelp());
  EXPECT_TRUE(storeWith("hover_help=yes").hoverHelp());

  // ui scale: (0, 20], else 1.0
  const std::pair<const char*, double> scales[] = {
      {"", 1.0},
      {"ui_scale=1.5", 1.5},
      {"ui_scale=20", 20.0},
      {"ui_scale=0", 1.0},
      {"ui_scale=-2", 1.0},
      {"ui_scale=25", 1.0},
      {"ui_scale=abc", 1.0},
      {"ui_scale=1.25x", 1.25},
      {"ui_scale=inf", 1.0},
  };
  for (const auto& [file, expected] : scales)
    EXPECT_EQ(storeWith(file).uiScale(), expected) << file;

  // morph view: clamped, two of them single precision
  struct View
  {
    const char* file;
    float brightness;
    int iso;
    float grid;
  };
  // Defaults are brightness 0.42, 6 iso levels and a grid step of 1/11. Out-of-range values clamp:
  // brightness to [0, 1], iso levels to [1, 14] and grid step to [0.02, 0.5]. Text and nan keep
  // the default.
  const View views[] = {
      {"", 0.42f, 6, 1.0f / 11.0f},
      {"iso_levels=20\ngrid_step=1\nmorph_field_line_brightness=-1", 0.0f, 14, 0.5f},
      {"iso_levels=-3\ngrid_step=0\nmorph_field_line_brightness=5", 1.0f, 1, 0.02f},
      {"iso_levels=x\ngrid_step=nan\nmorph_field_line_brightness=0.3", 0.3f, 6, 1.0f / 11.0f},
  };
  for (const View& v : views)
  {
    const MorphViewPrefs view = storeWith(v.file).morphView();
    EXPECT_EQ(view.lineBrightness, v.brightness) << v.file;
    EXPECT_EQ(view.isoLevels, v.iso) << v.file;
    EXPECT_EQ(view.gridStep, v.grid) << v.file;
  }
}

TEST_F(PreferencesFile, SaveWritesHeaderAndEveryKeyInFirstSeenOrder)
{
  // The saved file starts with a fixed comment line, then lists keys in first-seen order. zeta and
  // alpha come first, with alpha updated in place, then the version added by the load, then the
  // new beta key, whose value keeps its '='.
  Preferences store = storeWith("zeta=1\nalpha=2\n");
  store.set("alpha", "3");
  store.set("beta", "with = sign");
  ASSERT_TRUE(store.save());
  EXPECT_EQ(yarvo::test::readBytes(path),
            "# preferences (auto-generated; key=value, editable)\n"
            "zeta=1\n"
            "alpha=3\n"
            "preferences_version=1\n"
            "beta=with = sign\n");
  EXPECT_EQ(Preferences(path).entries(), store.entries());
}

TEST_F(PreferencesFile, StoreCallsWriteTheProductFormsAndSave)
{
  Preferences store(path);
  ASSERT_TRUE(store.storeHoverHelp(false));
  ASSERT_TRUE(store.storeUiScale(1.5));
  ASSERT_TRUE(store.storeMorphView({0.25f, 9, 0.1f}));
  // Each store call saves at once, so a fresh store sees them all. Booleans are written as 0 or 1
  // and decimals with six places, and the 0.1f grid step survives the text round trip. The version
  // comes first because the file was empty when loaded.
  const Entries expected{{"preferences_version", "1"}, {"hover_help", "0"},
                         {"ui_scale", "1.500000"},     {"morph_field_line_brightness", "0.250000"},
                         {"iso_levels", "9"},          {"grid_step", "0.100000"}};
  EXPECT_EQ(Preferences(path).entries(), expected);
  const MorphViewPrefs back = Preferences(path).morphView();
  EXPECT_EQ(back.lineBrightness, 0.25f);
  EXPECT_EQ(back.isoLevels, 9);
  EXPECT_EQ(back.gridStep, 0.1f);
}

// A write-protected preferences file stays as it is, for the superuser too.
TEST_F(PreferencesFile, AWriteProtectedFileIsNotReplaced)
{
  const std::string text = "# mine\nhover_help=1\n";
  Preferences store = storeWith(text);
  // The store call must report failure and leave the file's bytes unchanged.
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  EXPECT_FALSE(store.storeHoverHelp(false));
  EXPECT_EQ(yarvo::test::readBytes(path), text);
}

TEST_F(PreferencesFile, SaveCreatesTheMissingFolders)
{
  // Both missing folders, a and b, are created when the file is saved.
  Preferences store(folder.file("a/b/preferences.ini"));
  EXPECT_TRUE(store.storeHoverHelp(true));
  EXPECT_TRUE(Preferences(folder.file("a/b/preferences.ini")).getBool("hover_help"));
}

TEST_F(PreferencesFile, StoreWithoutAPathReadsAndWritesNothing)
{
  // With an empty path, store and save report failure, but set values stay readable in memory.
  Preferences store("");
  EXPECT_FALSE(store.storeHoverHelp(false));
  EXPECT_FALSE(store.save());
  EXPECT_FALSE(store.getBool("hover_help")); // the value is kept in memory
}

TEST_F(PreferencesFile, ValuesWithLineBreaksAreRefused)
{
  Preferences store(path);
  // A value holding a line break is refused by set and by storePresetDir alike, leaving only the
  // version.
  store.set("a", "1\nb=2");
  EXPECT_FALSE(store.storePresetDir("/tmp/x\ny=1"));
  const Entries expected{{"preferences_version", "1"}};
  EXPECT_EQ(store.entries(), expected);
}

// presetDir returns the stored path only when it names an existing folder; a plain file or a
// missing path reads as empty.
TEST_F(PreferencesFile, PresetDirMustNameAnExistingFolder)
{
  Preferences store(path);
  EXPECT_EQ(store.presetDir(), "");
  const std::string dir = folder.file("My Presets");
  std::filesystem::create_directory(dir);
  ASSERT_TRUE(store.storePresetDir(dir));
  EXPECT_EQ(Preferences(path).presetDir(), dir);

  yarvo::test::writeBytes(folder.file("a file"), "x");
  store.set(pref::kPresetDir, folder.file("a file"));
  EXPECT_EQ(store.presetDir(), "");
  store.set(pref::kPresetDir, folder.file("gone"));
  EXPECT_EQ(store.presetDir(), "");
}

TEST_F(PreferencesFile, UnreadableOrOversizedFileLeavesOnlyTheVersion)
{
  const Entries onlyVersion{{"preferences_version", "1"}};
  // A folder given as the file path and a file padded out to 64 MiB are both left unread, so only
  // the version is added.
  EXPECT_EQ(Preferences(folder.path().string()).entries(), onlyVersion);
  yarvo::test::writeBytes(path, "ui_scale=2\n");
  std::filesystem::resize_file(path, 64u * 1024u * 1024u);
  EXPECT_EQ(Preferences(path).entries(), onlyVersion);
}

// A preferences file that is a symbolic link (to a synced folder, say) is written at its target
// and stays a link; a chain that never ends is refused.
TEST_F(PreferencesFile, ALinkedFileIsWrittenAtItsTargetAndStaysALink)
{
  namespace fs = std::filesystem;
  fs::create_directories(folder.path() / "synced" / "deep");
  const std::string target = folder.file("synced/deep/prefs.ini");
  struct Case
  {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links; ///< (link, what it points to), made in order
    bool saved;
  };
  // The relative link resolves against the link's own folder. The chain's middle link points to
  // deep/prefs.ini, relative to synced/. The dangling case must create its target, and the a/b
  // loop must be refused.
  const Case cases[] = {
      {"absolute", {{path, target}}, true},
      {"relative", {{path, "synced/deep/prefs.ini"}}, true},
      {"chain", {{folder.file("synced/mid.ini"), "deep/prefs.ini"}, {path, folder.file("synced/mid.ini")}}, true},
      {"dangling", {{path, target}}, true}, // the target is made
      {"loop",
       {{folder.file("a.ini"), folder.file("b.ini")},
        {folder.file("b.ini"), folder.file("a.ini")},
        {path, folder.file("a.ini")}},
       false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Clears links and files left by the previous case; removing a link removes the link, not its
    // target.
    for (const char* name : {"preferences.ini", "synced/mid.ini", "synced/deep/prefs.ini", "a.ini", "b.ini"})
      fs::remove(folder.file(name));
    for (const auto& [link, to] : c.links)
      fs::create_symlink(to, link);
    // In the dangling and loop cases the target is never written, so it does not exist.
    if (std::string(c.name) != "dangling" && std::string(c.name) != "loop")
      yarvo::test::writeBytes(target, "grid_step=0.3\n");
    Preferences store(path);
    EXPECT_EQ(store.storeHoverHelp(false), c.saved);
    // Whether saved or refused, the preferences path must still be a link afterwards.
    EXPECT_TRUE(fs::is_symlink(path));
    if (!c.saved)
      continue;
    const Preferences back(target);
    EXPECT_FALSE(back.getBool(pref::kHoverHelp));
    // Saving through the link keeps grid_step from the existing target; a dangling link starts
    // from an empty store.
    EXPECT_EQ(back.getString(pref::kGridStep), std::string(c.name) == "dangling" ? "" : "0.3");
  }
}

// A file that is there but could not be read is never replaced by a store that knows nothing of
// it; its changes stay in memory.
TEST_F(PreferencesFile, AFileThatCouldNotBeReadIsNeverOverwritten)
{
  // One valid line followed by 9 MiB of '#': every write must fail and leave these bytes
  // untouched.
  const std::string text = "ui_scale=2\n" + std::string(9u * 1024u * 1024u, '#');
  struct Case
  {
    const char* name;
    bool (*store)(Preferences&);
  };
  const Case cases[] = {
      {"scale", [](Preferences& p) { return p.storeUiScale(1.5); }},
      {"hover help", [](Preferences& p) { return p.storeHoverHelp(false); }},
      {"save", [](Preferences& p) { return p.save(); }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Preferences store = storeWith(text);
    EXPECT_FALSE(c.store(store));
    EXPECT_EQ(yarvo::test::readBytes(path), text);
  }
  Preferences store = storeWith(text);
  // The write fails, yet the new scale is still served from memory.
  store.storeUiScale(1.5);
  EXPECT_EQ(store.uiScale(), 1.5);
}

namespace
{

/// Numbers with "," as the decimal point, the way many host locales write them.
struct CommaPoint : std::numpunct<char>
{
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // Grouping digits in threes with '.' as separator, so a stream under this facet would print 1500
  // as 1.500.
  std::string do_grouping() const override { return "\3"; }
};

class GlobalLocale
{
public:
  // Installs a global C++ locale with the comma facet and keeps the old one in mOld. It then tries
  // the C locale names in turn, stopping at the first one that setlocale accepts; if none is
  // installed, only the C++ locale changes.
  GlobalLocale()
    : mOld(std::locale::global(std::locale(std::locale::classic(), new CommaPoint)))
  {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
      if (std::setlocale(LC_ALL, name) != nullptr)
        break;
  }
  // Restores the saved C++ locale and sets the C locale back to "C", so later tests see '.' again.
  ~GlobalLocale()
  {
    std::locale::global(mOld);
    std::setlocale(LC_ALL, "C");
  }

private:
  std::locale mOld;
};

} // namespace

TEST_F(PreferencesFile, NumbersAreWrittenAndReadTheSameUnderAnyLocale)
{
  GlobalLocale commaLocale;
  Preferences store(path);
  ASSERT_TRUE(store.storeUiScale(1.5));
  ASSERT_TRUE(store.storeMorphView({0.5f, 12, 0.25f}));
  Preferences back(path);
  // Under the comma locale the stored text still uses '.', and it reads back as the same numbers.
  EXPECT_EQ(back.getString(pref::kUiScale), "1.500000");
  EXPECT_EQ(back.uiScale(), 1.5);
  EXPECT_EQ(back.morphView().gridStep, 0.25f);
  EXPECT_EQ(back.morphView().isoLevels, 12);
}

TEST_F(PreferencesFile, ConcurrentUseKeepsTheStoreWhole)
{
  Preferences store(path);
  std::vector<std::thread> threads;
  // Four threads each own one key, set it 200 times and save every 50 iterations. getInt must
  // never see a missing or unreadable value.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&store, t] {
      const std::string key = "key" + std::to_string(t);
      for (int i = 0; i < 200; ++i)
      {
        store.set(key, std::to_string(i));
        EXPECT_GE(store.getInt(key, -1), 0);
        if (i % 50 == 0)
        {
          EXPECT_TRUE(store.save());
        }
      }
    });
  for (auto& thread : threads)
    thread.join();
  ASSERT_TRUE(store.save());
  const Preferences back(path);
  // Five entries: the four thread keys plus the version, each key holding its last value, 199.
  EXPECT_EQ(back.entries().size(), 5u);
  for (int t = 0; t < 4; ++t)
    EXPECT_EQ(back.getInt("key" + std::to_string(t), -1), 199);
}

TEST(PreferencesInstance, IsOneStoreForTheModuleInTheDataFolder)
{
  // Four threads ask for the instance at the same time, and all must get the same store.
  Preferences* seen[4] = {};
  std::vector<std::thread> threads;
  for (auto& slot : seen)
    threads.emplace_back([&slot] { slot = &Preferences::instance(); });
  for (auto& thread : threads)
    thread.join();
  for (Preferences* store : seen)
    EXPECT_EQ(store, seen[0]);
  // The test program points the data home at a temporary folder before any test runs.
  const std::string& storePath = seen[0]->path();
  // The instance's file must be preferences.ini in the product folder under the temporary data
  // home.
  EXPECT_TRUE(storePath.ends_with("/Korvel/preferences.ini")) << storePath;
  EXPECT_TRUE(storePath.starts_with(std::filesystem::temp_directory_path().string())) << storePath;
}
