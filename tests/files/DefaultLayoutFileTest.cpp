/*
 * Checks the file holding the default user-tab layout in the product data folder. Saving writes a
 * header and one slot line per column, using a control's word where it has one and its number
 * otherwise, and creates the folder. Loading reads that back and falls back to the built-in layout
 * for a missing or unusable file. The TempDataHome fixture provides the product folder and the
 * home path.
 */
#include "files/DefaultLayoutFile.h"

#include "files/AppDataFolder.h"
#include "files/Preferences.h"
#include "tests/common/TempFolder.h"
#include "vocab/DefaultUserTabSlots.h"
#include "vocab/EAltControls.h"

#include <gtest/gtest.h>

using yarvo::test::readBytes;
using yarvo::test::ScopedEnv;
using yarvo::test::writeBytes;
using Slots = std::vector<yarvo::ui::UserTabSlot>;

namespace
{

class DefaultLayoutFile : public yarvo::test::TempDataHome
{
protected:
  std::string layoutPath() const { return (productFolder() / "default_layout.yarvo").string(); }
  // Writes the given text as the layout file, creating the folder first, then loads it through the
  // public loader.
  Slots loadWith(const std::string& text)
  {
    std::filesystem::create_directories(productFolder());
    writeBytes(layoutPath(), text);
    return yarvo::loadDefaultLayout();
  }
};

} // namespace

TEST_F(DefaultLayoutFile, BuiltInLayoutIsWrittenWithTheProductWords)
{
  // Saving also creates the product folder, which a fresh install does not have yet.
  ASSERT_FALSE(std::filesystem::exists(productFolder()));
  ASSERT_TRUE(yarvo::saveDefaultLayout(korvel::ui::defaultUserTabSlots()));
  // Spacers and ids without a word are written as numbers (-1, -8, -9); every other id is written
  // as its word.
  EXPECT_EQ(readBytes(layoutPath()),
            "# yarvo v1\n"
            "# plugin Korvel 1.3.0\n"
            "\n"
            "[user-tab]\n"
            "slot par_preFlt_A_hz par_preFlt_A_res\n"
            "slot par_preFlt_B_hz par_preFlt_B_res\n"
            "slot par_preFlt_band_mode -1 kAlt_LabelDamping par_damping_thresh par_damping_release\n"
            "slot -8\n"
            "slot par_main_cutoff_hz\n"
            "slot -9\n"
            "slot par_main_resonance par_main_drive\n"
            "slot par_break_intensity par_break_character\n"
            "slot -9\n"
            "slot par_dry_wet\n"
            "slot -9\n");
}

TEST_F(DefaultLayoutFile, SavedLayoutLoadsBack)
{
  // Mixes numbers with no word (-5, -1, 10002) with ids that have one; the loaded layout must
  // equal the saved one.
  const Slots layout{{-5, 11, -1, 13}, {yarvo::kAlt_MainStageCoeffs}, {10002, 29}};
  ASSERT_TRUE(yarvo::saveDefaultLayout(layout));
  EXPECT_EQ(yarvo::loadDefaultLayout(), layout);
}

TEST_F(DefaultLayoutFile, MissingOrUnusableFileGivesTheBuiltInLayout)
{
  const Slots builtIn = korvel::ui::defaultUserTabSlots();
  EXPECT_EQ(yarvo::loadDefaultLayout(), builtIn);
  // Each text fails a different rule: no header line, no [user-tab] section, or no slot line with
  // a usable column.
  const char* const unusable[] = {
      "",
      "[user-tab]\nslot 11\n", // no header
      "# yarvo v1\n[other]\nslot 11\n", // no section
      "# yarvo v1\n[user-tab]\nslots 11\nslot\nslot nothing known\n", // no column
  };
  for (const char* text : unusable)
    EXPECT_EQ(loadWith(text), builtIn) << text;
}

TEST_F(DefaultLayoutFile, ReservedSlotBecomesPtDepth)
{
  // The variation key, 017 and 17 all load as 77, with 017 read as 17. Only the first [user-tab]
  // section counts, so slot 1 is left out.
  EXPECT_EQ(loadWith("# yarvo v1\n[user-tab]\nslot par_main_pt_variation 017 17\n[user-tab]\nslot 1\n"),
            (Slots{{77, 77, 77}}));
}

TEST_F(DefaultLayoutFile, WithoutADataFolderNothingIsWritten)
{
  ScopedEnv noXdg("XDG_DATA_HOME", std::nullopt);
  ScopedEnv noHome("HOME", std::nullopt);
  // With neither variable set there is no data folder: save fails, load gives the built-in layout,
  // and nothing appears in the home folder or under the working folder.
  EXPECT_FALSE(yarvo::saveDefaultLayout({{11}}));
  EXPECT_EQ(yarvo::loadDefaultLayout(), korvel::ui::defaultUserTabSlots());
  EXPECT_TRUE(std::filesystem::is_empty(home.path()));
  EXPECT_FALSE(std::filesystem::exists("Korvel")); // nothing relative to the working folder
}
