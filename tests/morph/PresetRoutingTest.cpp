// Presets and files routed into morph points while the morph is on, and randomize and mutate of
// points.
#include "tests/common/RecordEdits.h"
#include "core/Korvel.h"
#include "morph/PointSounds.h"
#include "presets/PresetManager.h"
#include "framework/graphics/IGraphics.h"
#include "tests/common/TempFolder.h"
#include "tests/morph/AnsweringPlatform.h"
#include "tests/morph/MorphTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace yarvo;
using namespace yarvo::morph;
using namespace yarvo::test;

namespace
{

// Each test starts from a new instance that plays the morph. A preset file whose cutoff of 1234
// matches no point is prepared in a temporary folder, so its arrival in a point's values can be
// seen.
class PresetRouting : public testing::Test
{
protected:
  // The preset is saved with the morph off. The tests then check where its cutoff lands.
  void SetUp() override
  {
    // A sound with a cutoff no point has, saved as a preset file.
    Korvel source(InstanceInfo{});
    source.GetParam(par_main_cutoff_hz)->Set(1234.0);
    source.GetParam(par_morph_active)->Set(0.0);
    presetPath = folder.file("bright.fxp");
    ASSERT_TRUE(source.SavePresetAsFXP(presetPath.c_str()));
    // The tests below depend on presets being routed into points, which only happens while the
    // morph is on.
    ASSERT_TRUE(controller().isActive()) << "a new instance plays the morph";
  }

  MorphController& controller() { return *plugin->morph(); }
  const MorphState& state() { return controller().state(); }
  const MorphPoint& point(int i) { return state().rig.points[static_cast<size_t>(i)]; }
  PresetManager& manager() { return *plugin->presetManager(); }
  double cutoffRow(int i) { return point(i).values[rowOf(par_main_cutoff_hz)]; }
  double normalizedCutoff(double hz) const { return plugin->GetParam(par_main_cutoff_hz)->ToNormalized(hz); }
  void select(uint32_t mask) { controller().setSelection(mask); }

  std::unique_ptr<Korvel> plugin = std::make_unique<Korvel>(InstanceInfo{});
  yarvo::test::TempFolder folder;
  std::string presetPath;
};

} // namespace

// Points 2 and 4 first get different drives, so equal values afterwards prove that both took the
// preset. The load adds exactly one undo step, keeps the selection, gives point 4 the file's
// identity and leaves the live cutoff parameter alone.
TEST_F(PresetRouting, APresetGoesIntoEverySelectedPointOverTheFirstOfThem)
{
  changeRig(controller(), [&](MorphRig& r) {
    r.points[2].values[rowOf(par_main_drive)] = 0.125;
    r.points[4].values[rowOf(par_main_drive)] = 0.875;
  });
  // 0b10100 selects points 2 and 4.
  select(0b10100);
  const double liveCutoff = plugin->GetParam(par_main_cutoff_hz)->Value();
  const size_t steps = manager().undoStepCount();
  ASSERT_TRUE(manager().loadFile(presetPath));
  EXPECT_EQ(cutoffRow(2), normalizedCutoff(1234.0));
  EXPECT_EQ(point(4).values, point(2).values) << "both points take the same sound";
  EXPECT_EQ(controller().pointIdentity(4), PresetManager::identityForFile(presetPath));
  EXPECT_EQ(state().selection, 0b10100u);
  EXPECT_EQ(manager().undoStepCount(), steps + 1);
  EXPECT_EQ(plugin->GetParam(par_main_cutoff_hz)->Value(), liveCutoff) << "the preset did not replace the sound";
}

// With no point selected, or with only point 7 selected, loading a file or a list entry is
// refused. A missing file is refused even with point 1 selected. None of these cases changes the
// points or adds an undo step.
TEST_F(PresetRouting, APresetThatReachesNoPointIsRefused)
{
  const MorphRig before = state().rig;
  const size_t steps = manager().undoStepCount();
  for (uint32_t mask : {0u, 1u << 7})
  {
    select(mask);
    EXPECT_FALSE(manager().loadFile(presetPath)) << mask;
    manager().loadIndex(0);
    // The refused list load leaves no current entry, so the index stays -1.
    EXPECT_EQ(manager().currentIndex(), -1) << mask;
  }
  select(0b10);
  EXPECT_FALSE(manager().loadFile(folder.file("missing.fxp")));
  // The point array is compared byte for byte against the copy taken before the loads.
  EXPECT_EQ(0, std::memcmp(&state().rig.points, &before.points, sizeof(before.points)));
  EXPECT_EQ(manager().undoStepCount(), steps);
}

// A factory entry loaded with point 1 selected gives point 1 that entry's identity and makes point
// 1 the edit point.
TEST_F(PresetRouting, AFactoryEntryGoesIntoOnePointWhichIsSelected)
{
  select(0b10);
  const int index = manager().factoryCount() - 1;
  manager().loadIndex(index);
  EXPECT_EQ(controller().pointIdentity(1), manager().identityAt(index));
  EXPECT_EQ(state().rig.editPoint, 1);
}

// The morph is switched off through the UI path, and OnIdle is called so the controller sees the
// change. After that, a preset sets the live parameters again.
TEST_F(PresetRouting, WithTheMorphOffPresetsLoadAsUsual)
{
  plugin->SendParameterValueFromUI(par_morph_active, 0.0);
  plugin->OnIdle();
  ASSERT_FALSE(controller().isActive());
  ASSERT_TRUE(manager().loadFile(presetPath));
  EXPECT_DOUBLE_EQ(plugin->GetParam(par_main_cutoff_hz)->Value(), 1234.0);
}

TEST_F(PresetRouting, ThePadsLoadWritesItsPointsEvenWithLockedSounds)
{
  controller().setLockSound(true);
  MorphFileRouter router(*plugin, controller());
  EXPECT_TRUE(router.loadPointsFromFile(0b1000, presetPath));
  EXPECT_EQ(cutoffRow(3), normalizedCutoff(1234.0));
  // Bit 9 names a point outside 0 to 5, so the load is refused.
  EXPECT_FALSE(router.loadPointsFromFile(1u << 9, presetPath)) << "only points 0 to 5 take sounds";
}

// Only points 1, 2 and 5 are active among points 0 to 5. With sounds locked, randomize leaves
// point 1's sound alone. Mutating with point 2 selected changes only point 2 and marks its
// identity as modified. With no selection, at least two of the three active points change, and the
// inactive point 3 keeps its values.
TEST_F(PresetRouting, RandomizeAndMutateActOnTheEligiblePoints)
{
  changeRig(controller(), [](MorphRig& r) {
    for (int i = 0; i < 6; ++i)
      r.points[static_cast<size_t>(i)].active = i == 1 || i == 2 || i == 5;
  });
  const MorphRig before = state().rig;

  controller().setLockSound(true);
  controller().randomizePoints();
  EXPECT_EQ(point(1).values, before.points[1].values) << "locked sounds stay";
  controller().setLockSound(false);

  select(0b100); // point 2 is edited: it alone mutates
  controller().mutatePoints();
  EXPECT_NE(point(2).values, before.points[2].values);
  EXPECT_EQ(point(1).values, before.points[1].values);
  EXPECT_TRUE(controller().pointIdentity(2).modified);

  select(0);
  const MorphRig mid = state().rig;
  controller().mutatePoints();
  int changed = 0;
  for (int i : {1, 2, 5})
    changed += point(i).values != mid.points[static_cast<size_t>(i)].values;
  // At least two of the three must change, rather than all three, which allows one point to come
  // out unchanged.
  EXPECT_GE(changed, 2);
  EXPECT_EQ(point(3).values, mid.points[3].values) << "inactive points stay";
}

// The temporary folder is added to the preset list, so the preset file appears as a user entry
// after the factory entries. Loading that entry with point 5 selected writes its sound and a
// user-file identity into point 5.
TEST_F(PresetRouting, AUserPresetOfTheListGoesIntoThePoint)
{
  ASSERT_GT(manager().addFolder(folder.path().string()), 0);
  const int index = manager().indexOfIdentity(PresetManager::identityForFile(presetPath));
  ASSERT_GE(index, manager().factoryCount());
  select(0b100000);
  manager().loadIndex(index);
  EXPECT_EQ(cutoffRow(5), normalizedCutoff(1234.0));
  EXPECT_EQ(controller().pointIdentity(5).kind, PatchIdentity::kUserFile);
}

// The editor is opened so the dialogs have a platform to ask. The answering platform records what
// was asked and returns the prepared path. Loading fills both selected points, saving writes point
// 3's sound to the answered path, and an empty answer leaves point 0 unchanged.
TEST_F(PresetRouting, ThePadsDialogsLoadAndSavePointSounds)
{
  const std::unique_ptr<IGraphics> editor(plugin->mMakeGraphicsFunc());
  editor->OpenEditor();
  yarvo::test::AnsweringPlatform platform;
  editor->SetPlatform(&platform);
  MorphFileRouter router(*plugin, controller());

  platform.answer = presetPath;
  router.promptLoadPointsFromFile(0b110);
  // The recorded question holds an empty default name, the dialog kind and the file extension,
  // separated by bars.
  EXPECT_EQ(platform.asked, "|open|fxp");
  EXPECT_EQ(cutoffRow(1), normalizedCutoff(1234.0));
  EXPECT_EQ(cutoffRow(2), normalizedCutoff(1234.0));

  changeRig(controller(),
            [&](MorphRig& r) { r.points[3].values[rowOf(par_main_cutoff_hz)] = normalizedCutoff(222.0); });
  platform.answer = folder.file("three.fxp");
  router.promptSavePointToFile(3);
  EXPECT_EQ(platform.asked, "|save|fxp");
  Values values{};
  uint32_t anchors = 0;
  ASSERT_TRUE(readPresetFile(*plugin, platform.answer, values, anchors));
  EXPECT_NEAR(values[rowOf(par_main_cutoff_hz)], normalizedCutoff(222.0), 1e-12);

  platform.answer.clear(); // closed without a path
  const MorphRig before = state().rig;
  router.promptLoadPointsFromFile(0b1);
  EXPECT_EQ(point(0).values, before.points[0].values);
  editor->SetPlatform(nullptr);
  editor->CloseEditor();
}
