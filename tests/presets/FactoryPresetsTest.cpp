/*
 * Checks the factory presets twice: first the raw definitions against fixed lists and rules, then
 * the presets as a live Korvel instance holds and loads them. The rules cover names, start
 * candidates, entry counts, which parameters may be set and to what values, and that no two
 * presets are alike. The instance tests check several things: the 73 slots read back as their
 * definitions over defaults, a new instance starts with no preset and a baseline equal to its
 * state, and loads keep the oversampling. They also check that undo returns to the loaded preset,
 * a host restore empties the history, the preset folder follows the environment and preferences,
 * and a damaged file changes nothing.
 */
#include "core/Korvel.h"
#include "core/ParamDefinitions.h"
#include "files/Preferences.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetManager.h"
#include "tests/common/TempFolder.h"
#include "tests/common/PresetManagerProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace yarvo;

namespace
{

// The presets in list order. Both the rules test and the slot test compare names by index, so
// adding, removing or moving a preset means editing this list and the count of 73 used by the
// instance tests.
const std::vector<std::string> kNames = {"CLEAN MOOG",
                                         "SLAG",
                                         "ARK",
                                         "SERENDIPITY",
                                         "CLAWS",
                                         "STEEL",
                                         "HANDPAN",
                                         "LEMON",
                                         "SUNSET",
                                         "TRANSISTOR TEARS",
                                         "TRIPOLAR",
                                         "RUBBER",
                                         "LOOSE",
                                         "MORDA",
                                         "DRIFT",
                                         "ASHEN",
                                         "FAT BEES",
                                         "RUST",
                                         "SODA",
                                         "GUILLOTINE",
                                         "ACID SPIT",
                                         "ROSIN",
                                         "SPRING",
                                         "FUR",
                                         "CHUBAKA",
                                         "BOX",
                                         "PATINA ANTHROPICA",
                                         "ELECTROLYTE os4x",
                                         "IMP",
                                         "INTERFERENCE",
                                         "BELL",
                                         "MEMBRANE",
                                         "EDGE",
                                         "TIN",
                                         "CRUNCHY",
                                         "TRY ME",
                                         "CAT",
                                         "PAPER",
                                         "CHEW",
                                         "SNOW",
                                         "BARREL",
                                         "LAUNCH",
                                         "CARDBOARD os1x",
                                         "DESERT BEACON os1x",
                                         "LIPS",
                                         "TAPE",
                                         "BEADS",
                                         "VYNIL",
                                         "CRAYON",
                                         "ZIPPER",
                                         "ANTCORE",
                                         "BIRDS",
                                         "COINS",
                                         "SINGAPORE os4x",
                                         "ERROR",
                                         "TRANSMISSION os4x",
                                         "PIPETTE os4x",
                                         "SLUDGE",
                                         "MATCHES",
                                         "SEA GLASS os1x",
                                         "CRUST",
                                         "WARM",
                                         "STICKY TAPE",
                                         "RAINY",
                                         "ANGER MANAGEMENT",
                                         "TABLA",
                                         "PILLOW",
                                         "TOYS",
                                         "BROKEN TV",
                                         "FOIL",
                                         "CELLOPHANE",
                                         "SONGLINE",
                                         "FLEX"};

// List indices of the start candidates, ascending. A definition's startCandidate must be true
// exactly for these, and the instance must report them as its seed sound slots in this order.
const std::vector<int> kSeedIndices = {1,  3,  6,  9,  13, 15, 17, 19, 20, 22, 23, 25, 26, 28, 33, 35, 36, 38,
                                       39, 43, 44, 46, 51, 52, 58, 59, 60, 61, 62, 63, 65, 67, 68, 69, 70, 71};

// The parameter numbers a definition may set, as inclusive ranges and single values. For example,
// 17 to 19 and 28 fail, while 76 passes inside 74..78.
bool settable(int param)
{
  return (param >= 0 && param <= 16) || (param >= 20 && param <= 27) || param == 29 || param == 30 || param == 34 ||
      param == 42 || param == 44 || param == 50 || param == 52 || (param >= 74 && param <= 78);
}

} // namespace

TEST(FactoryPresets, DefinitionsFollowTheRules)
{
  const auto definitions = factoryPresetDefinitions();
  // ASSERT, not EXPECT, because the loop below indexes kNames by the definitions' index and would
  // read past a shorter list.
  ASSERT_EQ(definitions.size(), kNames.size());
  // Each preset's values go in as a sorted map, so two presets that set the same parameters to the
  // same values collide whatever the order of their entries.
  std::set<std::map<int, double>> distinct;
  for (size_t k = 0; k < definitions.size(); ++k)
  {
    const FactoryPresetDefinition& d = definitions[k];
    EXPECT_EQ(d.name, kNames[k]);
    // Counts occurrences, so an index listed twice in kSeedIndices counts 2 and fails as well.
    EXPECT_EQ(d.startCandidate, std::count(kSeedIndices.begin(), kSeedIndices.end(), static_cast<int>(k)) == 1)
        << d.name;
    EXPECT_EQ(d.name.find('/'), std::string_view::npos);
    // Drops a five-character suffix so only " os1x" or " os4x" may hold lowercase. For example,
    // "SEA GLASS os1x" is checked as "SEA GLASS".
    const std::string_view base =
        d.name.ends_with(" os1x") || d.name.ends_with(" os4x") ? d.name.substr(0, d.name.size() - 5) : d.name;
    EXPECT_TRUE(std::none_of(base.begin(), base.end(), [](char c) {
      // The cast keeps bytes above 127 from reaching islower as negative values, which is
      // undefined.
      return std::islower(static_cast<unsigned char>(c));
    })) << d.name;
    EXPECT_GE(d.entries.size(), 10u) << d.name;
    EXPECT_LE(d.entries.size(), 27u) << d.name;

    std::map<int, double> values;
    for (const PresetValue& e : d.entries)
    {
      EXPECT_TRUE(settable(e.param)) << d.name << " sets " << e.param;
      // emplace leaves the first value in place and returns false, so a repeated parameter is
      // reported instead of passing unseen.
      EXPECT_TRUE(values.emplace(e.param, e.value).second) << d.name << " repeats " << e.param;
      const ParamDef def = paramDefinition(e.param).def;
      EXPECT_GE(e.value, def.minValue) << d.name << " " << e.param;
      EXPECT_LE(e.value, def.maxValue) << d.name << " " << e.param;
      // Switches, choices and other non-Double kinds need whole numbers: 2.0 passes, 2.5 fails.
      if (def.kind != ParamKind::Double)
      {
        EXPECT_EQ(e.value, std::round(e.value)) << d.name << " " << e.param;
      }
    }
    EXPECT_TRUE(distinct.insert(values).second) << d.name << " repeats another preset";
  }
  // Exactly seven names carry one of the two suffixes; the list above has seven.
  EXPECT_EQ(std::count_if(definitions.begin(), definitions.end(),
                          [](const auto& d) { return d.name.ends_with(" os1x") || d.name.ends_with(" os4x"); }),
            7);
}

// Each test builds a fresh instance. manager() dereferences the preset manager without a check,
// and value() reads a parameter's current value.
class KorvelPresets : public ::testing::Test
{
protected:
  Korvel korvel{InstanceInfo{}};
  PresetManager& manager() { return *korvel.presetManager(); }
  double value(int param) { return korvel.GetParam(param)->Value(); }
};

TEST_F(KorvelPresets, SlotsHoldTheNamedPresetsAndTheInstanceStaysAtItsDefaults)
{
  // ASSERT, because the slot loop below reads 73 presets by number.
  ASSERT_EQ(korvel.NPresets(), 73);
  EXPECT_EQ(korvel.factoryPresetCount(), 73);
  EXPECT_EQ(korvel.seedSoundSlots(), kSeedIndices);
  ASSERT_EQ(korvel.seedSounds().size(), kSeedIndices.size());
  const auto definitions = factoryPresetDefinitions();
  for (size_t s = 0; s < kSeedIndices.size(); ++s)
    EXPECT_EQ(korvel.seedSounds()[s].size(), definitions[static_cast<size_t>(kSeedIndices[s])].entries.size());

  // Each slot read back: the listed values, and the defaults for everything else.
  Korvel reader{InstanceInfo{}};
  for (int slot = 0; slot < 73; ++slot)
  {
    const IPreset* preset = korvel.GetPreset(slot);
    ASSERT_TRUE(preset->mInitialized);
    EXPECT_EQ(preset->mName, kNames[static_cast<size_t>(slot)]);
    ASSERT_GE(reader.UnserializeState(preset->mChunk, 0), 0) << slot;
    std::map<int, double> listed;
    for (const PresetValue& e : definitions[static_cast<size_t>(slot)].entries)
      listed[e.param] = e.value;
    for (int i = 0; i < reader.NParams(); ++i)
    {
      // operator[] runs only when contains() is true, so the lookup never adds entries to listed.
      const double expected = listed.contains(i) ? listed[i] : reader.GetParam(i)->GetDefault();
      EXPECT_EQ(reader.GetParam(i)->Value(), expected) << kNames[static_cast<size_t>(slot)] << " param " << i;
    }
  }
}

TEST_F(KorvelPresets, NewInstanceHasNoCurrentPresetAndAFreshBaseline)
{
  EXPECT_EQ(manager().factoryCount(), 73);
  EXPECT_EQ(manager().currentIndex(), -1); // the morph is on, so the start preset was refused
  EXPECT_TRUE(manager().undoStepCount() == 0);
  EXPECT_FALSE(manager().hasPendingEdit());
  for (int i = 0; i < korvel.NParams(); ++i)
    EXPECT_EQ(value(i), korvel.GetParam(i)->GetDefault()) << i;
  IByteChunk now;
  korvel.SerializeState(now);
  // The manager's baseline must match a fresh serialization byte for byte, so any change made to
  // the instance after the baseline is taken fails here.
  EXPECT_EQ(yarvo::PresetManagerProbe::baseline(manager()), now);
}

TEST_F(KorvelPresets, BuildingAPresetLeavesEveryValueAsItWas)
{
  std::vector<double> before;
  for (int i = 0; i < korvel.NParams(); ++i)
    before.push_back(value(i));
  const auto slag = factoryPresetDefinitions()[1].entries;
  EXPECT_TRUE(korvel.addFactoryPreset("EXTRA", slag)); // every slot is taken: not stored
  // Every value is compared against the copy taken before, and no slot may carry the new name.
  for (int i = 0; i < korvel.NParams(); ++i)
    EXPECT_EQ(value(i), before[static_cast<size_t>(i)]) << i;
  for (int slot = 0; slot < korvel.NPresets(); ++slot)
    EXPECT_NE(korvel.GetPreset(slot)->mName, "EXTRA");
}

TEST_F(KorvelPresets, LoadByIndexKeepsTheOversampling)
{
  // With the morph on, a new instance refuses its start preset (see the test above), so each load
  // test switches it off first.
  korvel.SetParameterValueFromHost(par_morph_active, 0, -1);
  // Set before the loads. After index 27 it still reads 2, so a load keeps the oversampling
  // whatever the preset holds.
  korvel.GetParam(par_oversampling)->Set(2);
  manager().loadIndex(0);
  manager().loadIndex(27); // "ELECTROLYTE os4x"
  EXPECT_EQ(manager().currentIndex(), 27);
  EXPECT_EQ(manager().currentName(), "ELECTROLYTE os4x");
  EXPECT_EQ(value(par_main_resonance), 0.589421);
  EXPECT_EQ(value(par_main_cutoff_hz), 20000); // not in the definition: the default
  EXPECT_EQ(value(par_oversampling), 2);
  EXPECT_EQ(value(par_morph_active), 0); // the stored morph switch does not come back on

  // Loading another preset and undoing it must come back to index 27 with the same resonance and
  // still the same oversampling.
  manager().loadIndex(2);
  manager().undo();
  EXPECT_EQ(manager().currentIndex(), 27);
  EXPECT_EQ(value(par_main_resonance), 0.589421);
  EXPECT_EQ(value(par_oversampling), 2);
}

TEST_F(KorvelPresets, HostRestoreClearsTheHistoryButPresetLoadsDoNot)
{
  korvel.SetParameterValueFromHost(par_morph_active, 0, -1);
  manager().loadIndex(4);
  manager().loadIndex(5);
  // At least two undo steps must exist first, or the empty history checked below would prove
  // nothing.
  ASSERT_GE(manager().undoStepCount(), 2u);

  IByteChunk hostState;
  korvel.SerializeState(hostState);
  ASSERT_GE(korvel.UnserializeState(hostState, 0), 0);
  korvel.OnRestoreState(); // as the framework does after a host restore
  // Both the step count and the floor of the history are back at zero.
  EXPECT_TRUE(manager().undoStepCount() == 0);
  EXPECT_EQ(manager().historyFloor(), 0u);
}

TEST(KorvelPresetFolders, NoDataFolderMeansNoPresetFolder)
{
  // With both variables given no value for this scope, the manager has no default folder and finds
  // no user presets.
  yarvo::test::ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
  yarvo::test::ScopedEnv home("HOME", std::nullopt);
  Korvel korvel{InstanceInfo{}};
  EXPECT_EQ(korvel.presetManager()->defaultFolder(), "");
  EXPECT_EQ(korvel.presetManager()->userCount(), 0);
}

TEST(KorvelPresetFolders, StoredPresetDirMustBeAFolder)
{
  yarvo::test::TempFolder folder;
  yarvo::test::writeBytes(folder.file("file.fxp"), "x");
  Preferences& prefs = Preferences::instance();
  // The preference names a file, so a new instance takes no folder from it; named as a folder, it
  // is taken.
  prefs.set(pref::kPresetDir, folder.file("file.fxp"));
  EXPECT_EQ(Korvel{InstanceInfo{}}.presetManager()->currentFolder(), "");
  prefs.set(pref::kPresetDir, folder.path().string());
  EXPECT_EQ(Korvel{InstanceInfo{}}.presetManager()->currentFolder(), folder.path().string());
  // The preferences object is shared across tests, so the stored folder is cleared before it can
  // leak into other instances.
  prefs.set(pref::kPresetDir, "");

  // A folder chosen later is stored as the preference.
  Korvel korvel{InstanceInfo{}};
  korvel.presetManager()->setCurrentFolder(folder.path().string());
  // Choosing a folder on the manager writes it back to the preference, which is then cleared
  // again.
  EXPECT_EQ(prefs.getString(pref::kPresetDir), folder.path().string());
  prefs.set(pref::kPresetDir, "");
}

TEST_F(KorvelPresets, AHostStateNamesItsPresetAndModifiedMark)
{
  korvel.SetParameterValueFromHost(par_morph_active, 0, -1);
  manager().loadIndex(20); // "ACID SPIT"
  korvel.SendParameterValueFromUI(par_main_drive, 0.2);
  // The UI edit is committed so the modified mark is set before the state is saved.
  manager().commitPendingEdit();
  ASSERT_TRUE(manager().isModified());
  IByteChunk state;
  ASSERT_TRUE(korvel.SerializeState(state));

  Korvel other{InstanceInfo{}};
  // The return must equal the chunk's size: every byte of the saved state is read.
  ASSERT_EQ(other.UnserializeState(state, 0), state.Size());
  other.OnRestoreState();
  // The restored instance names the same preset, keeps the modified mark, and reports the preset's
  // name.
  EXPECT_EQ(other.presetManager()->currentIndex(), 20);
  EXPECT_TRUE(other.presetManager()->isModified());
  EXPECT_EQ(other.presetManager()->currentName(), "ACID SPIT");
}

TEST_F(KorvelPresets, ADamagedPresetFileChangesNothing)
{
  yarvo::test::TempFolder folder;
  korvel.SetParameterValueFromHost(par_morph_active, 0, -1);
  manager().loadIndex(3);
  const std::string good = folder.file("good.fxp");
  ASSERT_TRUE(korvel.SavePresetAsFXP(good.c_str()));
  // Cut the state inside a valid header: the program's sizes are patched to the shorter length.
  std::string bytes = yarvo::test::readBytes(good);
  // Keeps only the first 200 bytes, which cuts the state short.
  bytes.resize(200);
  // Writes v most significant byte first at at..at+3. For example, 192 becomes the bytes 0, 0, 0,
  // 192.
  const auto be32 = [&bytes](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
      bytes[at + static_cast<size_t>(i)] = static_cast<char>(v >> (24 - 8 * i));
  };
  // The patched sizes are 192 and 140, so the header agrees with the cut length and only the state
  // inside it is short.
  be32(4, 200 - 8);
  be32(56, 200 - 60);
  const std::string damaged = folder.file("damaged.fxp");
  yarvo::test::writeBytes(damaged, bytes);

  // A different preset is loaded after saving, so a load that applied part of the damaged file
  // would show as a changed state, index or step count.
  manager().loadIndex(5);
  IByteChunk before;
  korvel.SerializeState(before);
  const size_t steps = manager().undoStepCount();
  EXPECT_FALSE(manager().loadFile(damaged));
  IByteChunk after;
  korvel.SerializeState(after);
  EXPECT_EQ(after, before);
  EXPECT_EQ(manager().currentIndex(), 5);
  EXPECT_EQ(manager().undoStepCount(), steps);
}
