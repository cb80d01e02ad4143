// What the morph pad's callbacks do to a real Korvel: the X/Y learn of the position's CCs, the
// selection rules, point edits as one undo step, and the history buttons.
#include "presets/PresetManager.h"
#include "tests/ui/KorvelEditorFixture.h"

#include <gtest/gtest.h>

namespace
{
using yarvo::par_morph_x;
using yarvo::par_morph_y;

// Helpers over the real plug-in's CC mediator, its pad learn state and its morph state. Each test
// starts from the fixture's open editor with the morph off.
class PadCallbacks : public KorvelEditorTest
{
protected:
  yarvo::midi_cc::CCMap& map() { return plugin.mCCMediator.map(); }
  int ccOf(int param) const { return plugin.mCCMediator.ccForParam(param); }
  // Binds a CC the way a user learns one. It arms the learn for the parameter, then feeds a
  // control change on channel 0 (status 0xB0) with that controller number and value 64. It lets
  // the idle tick run before it checks that the mediator reports the binding.
  void bind(int param, int cc)
  {
    map().startLearn(param, 0);
    plugin.mCCMediator.applyMidiCCWhileLearning(IMidiMsg(0, 0xB0, static_cast<uint8_t>(cc), 64));
    plugin.OnIdle();
    ASSERT_EQ(ccOf(param), cc);
  }
  // The tests read 0 as no learn running, 1 as learning the X axis and 2 as learning the Y axis.
  int learnMode() const { return plugin.padPositionLearnInfo().learning; }
  yarvo::morph::MorphState& morph() { return plugin.mMorphController->state(); }
};

// Asking for the same axis twice starts a learn and then cancels it. Asking for the other axis
// while one is armed moves the learn over to it. So X keeps its CC 20, and Y, never bound, reads
// -1.
TEST_F(PadCallbacks, LearningThePositionStartsCancelsAndSwitchesAxes)
{
  bind(par_morph_x, 20);
  plugin.padLearnPosition(0);
  EXPECT_EQ(learnMode(), 1);
  EXPECT_TRUE(map().isLearnArmed());
  EXPECT_EQ(map().learnParam(), par_morph_x);
  plugin.padLearnPosition(0);
  EXPECT_EQ(learnMode(), 0);
  EXPECT_FALSE(map().isLearnArmed());
  EXPECT_EQ(ccOf(par_morph_x), 20) << "a cancelled learn keeps the binding it replaced";

  plugin.padLearnPosition(0);
  plugin.padLearnPosition(1);
  EXPECT_EQ(learnMode(), 2);
  EXPECT_EQ(map().learnParam(), par_morph_y);
  EXPECT_EQ(ccOf(par_morph_x), 20);
  const Korvel::PositionLearnInfo info = plugin.padPositionLearnInfo();
  EXPECT_EQ(info.ccX, 20);
  EXPECT_EQ(info.ccY, -1);
}

// Swap moves X's CC onto Y and leaves X unbound. Clear, even while a learn is armed on Y, drops
// both bindings, disarms the learn and records a single undo step, so one undo brings back 21 on X
// and 20 on Y.
TEST_F(PadCallbacks, SwapAndClearMoveOrForgetThePositionsBindings)
{
  bind(par_morph_x, 20);
  plugin.padSwapPositionCcs();
  EXPECT_EQ(ccOf(par_morph_x), -1);
  EXPECT_EQ(ccOf(par_morph_y), 20) << "the X binding moved to Y";

  bind(par_morph_x, 21);
  plugin.padLearnPosition(1);
  plugin.padClearPositionCcs();
  EXPECT_EQ(ccOf(par_morph_x), -1);
  EXPECT_EQ(ccOf(par_morph_y), -1);
  EXPECT_FALSE(map().isLearnArmed());
  EXPECT_EQ(learnMode(), 0);
  plugin.padUndo(false);
  EXPECT_EQ(ccOf(par_morph_x), 21) << "forgetting is one undo step";
  EXPECT_EQ(ccOf(par_morph_y), 20);
}

TEST_F(PadCallbacks, SelectionFollowsTheLocks)
{
  const struct
  {
    bool settings, lockSound, lockPosition;
    unsigned mask;
    uint32_t selection;
  } cases[] = {
    {false, true, true, 0b100, 0u}, // both locks outside the settings row: ignored
    {false, true, true, 0u, 0u},    // an empty mask still clears
    {true, true, true, 0b100, 0b100u},
    {false, false, true, 0b110, 0b110u},
    {false, false, false, 0xFFFFFFFFu, 0x1FFFFu}, // only the 17 points
  };
  for (const auto& c : cases)
  {
    // Every case starts with point 3 selected (0b1000). A case that ignores the mask therefore
    // leaves that bit, and one that applies the mask replaces it.
    morph().selection = 0b1000;
    morph().settingsMode = c.settings;
    morph().lockSound = c.lockSound;
    morph().lockPosition = c.lockPosition;
    plugin.padSelectionChanged(c.mask);
    // The mask is applied unless both locks are on outside the settings row, and an empty mask
    // clears even then. In the first case (not settings, both locks, mask 0b100) the selection
    // stays 0b1000. The last case applies a full mask and keeps only the low 17 bits, 0x1FFFF.
    const uint32_t expected = c.settings || !(c.lockSound && c.lockPosition) || c.mask == 0 ? c.selection : 0b1000u;
    EXPECT_EQ(morph().selection, expected) << c.mask;
  }
}

// With the sound unlocked, selecting point 2 makes it the edit point and loads its sound, and
// deselecting sets -1. Selecting the point again must send the same cutoff and leave the preset
// modified with no pending edit.
TEST_F(PadCallbacks, ASelectedPointPlaysAndBecomesTheCleanBaseline)
{
  morph().lockSound = false;
  plugin.padSelectionChanged(1u << 2);
  EXPECT_EQ(morph().rig.editPoint, 2);
  const double pointCutoff = value(yarvo::par_main_cutoff_hz);
  plugin.padSelectionChanged(0);
  EXPECT_EQ(morph().rig.editPoint, -1);
  plugin.padSelectionChanged(1u << 2);
  EXPECT_EQ(value(yarvo::par_main_cutoff_hz), pointCutoff) << "the point's sound is sent to the parameters";
  EXPECT_TRUE(plugin.presetManager()->modified);
  EXPECT_FALSE(plugin.presetManager()->pending);
}

// A second begin has no effect. The recordStep calls and the UI change made inside the gesture
// fold into one step, so undo restores the drive and redo applies the 0.9 again.
TEST_F(PadCallbacks, AnEditGestureIsOneUndoStepEvenWhenStepsWereRecordedInside)
{
  yarvo::PresetManager& manager = *plugin.presetManager();
  const size_t before = manager.undoSteps.size();
  const double drive = value(yarvo::par_main_drive);
  plugin.padEditGesture(true);
  plugin.padEditGesture(true); // a second begin changes nothing
  manager.recordStep();
  plugin.SendParameterValueFromUI(yarvo::par_main_drive, 0.9);
  manager.recordStep();
  plugin.padEditGesture(false);
  EXPECT_EQ(manager.undoSteps.size(), before + 1);
  EXPECT_TRUE(plugin.padCanUndo());
  plugin.padUndo(false);
  EXPECT_EQ(value(yarvo::par_main_drive), drive);
  EXPECT_TRUE(plugin.padCanRedo());
  plugin.padUndo(true);
  EXPECT_NE(value(yarvo::par_main_drive), drive);
}

} // namespace
