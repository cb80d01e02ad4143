// The morph controller inside the plug-in: the switch and its undo behaviour, point edits through
// gestures, the audio blend and what the morph leaves alone.
#include "tests/common/RecordEdits.h"
#include "core/Korvel.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"
#include "presets/PresetManager.h"
#include "tests/common/PresetManagerProbe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace yarvo;
using namespace yarvo::morph;

namespace
{

// The row of a parameter in a point's values and in the blend arrays, taken once through
// morphRowOf and cast to size_t so it can index them directly.
constexpr size_t kRowCutoff = static_cast<size_t>(morphRowOf(par_main_cutoff_hz));
constexpr size_t kRowDrive = static_cast<size_t>(morphRowOf(par_main_drive));

// Each test gets a fresh plug-in and references into its morph controller, state, rig and preset
// manager. The references are bound in declaration order after plugin is built, so plugin must
// stay the first member. The rig is read here and changed only through test::changeRig.
class Morph : public testing::Test
{
protected:
  Korvel plugin{InstanceInfo{}};
  MorphController& morph = *plugin.morph();
  const MorphState& state = morph.state();
  const MorphRig& rig = state.rig;
  PresetManager& manager = *plugin.presetManager();

  // value reads the plain value; normalized maps a plain value to the parameter's normalized
  // range, which is what points store and what the UI sends.
  double value(int param) const { return plugin.GetParam(param)->Value(); }
  double normalized(int param, double plain) const { return plugin.GetParam(param)->ToNormalized(plain); }
  // An edit from the editor without begin or end, used for switches and the position, which the
  // tests do not expect to open a gesture.
  void fromUI(int param, double plain) { plugin.SendParameterValueFromUI(param, normalized(param, plain)); }
  /// A knob gesture of the editor.
  void gesture(int param, double plain)
  {
    // Begin, value, end: the tests count each such gesture as exactly one undo step, and the value
    // must fall between the two calls to be taken as part of it.
    plugin.BeginInformHostOfParamChangeFromUI(param);
    fromUI(param, plain);
    plugin.EndInformHostOfParamChangeFromUI(param);
  }
  // Bit i selects point i: 0b110 is points 1 and 2, 0b1100 points 2 and 3.
  void select(uint32_t mask) { morph.setSelection(mask); }
  /// The morph off, as a host would switch it, and a committed editor edit of the cutoff.
  void startOffWithAnEdit(double cutoff)
  {
    // The host's switch at offset -1, then an idle tick so the switch-off finishes before the
    // editor edit, which then becomes a committed undo step.
    plugin.SetParameterValueFromHost(par_morph_active, 0.0, -1);
    plugin.OnIdle();
    ASSERT_FALSE(morph.isActive());
    gesture(par_main_cutoff_hz, cutoff);
  }
  /// Points 1 and 2 with cutoffs of their own.
  void twoCutoffs(double a, double b)
  {
    // Writes the cutoffs as normalized values into points 1 and 2, then publishes the rig.
    test::changeRig(morph, [&](MorphRig& r) {
      r.points[1].values[kRowCutoff] = normalized(par_main_cutoff_hz, a);
      r.points[2].values[kRowCutoff] = normalized(par_main_cutoff_hz, b);
    });
    morph.publish();
  }
  void moveTo(int point)
  {
    // At a point's own coordinates the blend equals that point, so moveTo(2) after twoCutoffs(300,
    // 5000) plays a cutoff of 5000.
    fromUI(par_morph_x, rig.points[static_cast<size_t>(point)].x);
    fromUI(par_morph_y, rig.points[static_cast<size_t>(point)].y);
  }
};

} // namespace

TEST_F(Morph, ANewInstancePlaysTheBlendOfItsPoints)
{
  // A fresh instance is already morphing: point 0 is inactive, points 1 to 5 are active, and point
  // 0's y is 46/101.
  EXPECT_TRUE(morph.isActive());
  EXPECT_FALSE(rig.points[0].active);
  EXPECT_DOUBLE_EQ(rig.points[0].y, 46.0 / 101.0);
  for (int i = 1; i <= 5; ++i)
    EXPECT_TRUE(rig.points[static_cast<size_t>(i)].active) << i;
  MorphAudioBlend out;
  // True when the controller has a blend for this block; with no active point it returns false.
  ASSERT_TRUE(morph.processAudioBlock(out));
  // The points hold their start sounds: the blend of them, not the plug-in's own sound.
  Values expected{};
  // The expected blend is computed from the UI rig at the current position and compared row by row
  // within 1e-12.
  rig.blendAt(morph.positionX(), morph.positionY(), expected);
  EXPECT_NEAR(morph.audioState().blend[kRowCutoff], expected[kRowCutoff], 1e-12);
}

TEST_F(Morph, SwitchingOnFromTheEditorMakesTheSoundPointZeroAndFencesOffOlderUndoSteps)
{
  startOffWithAnEdit(1000.0);
  const size_t depth = manager.undoStepCount();
  ASSERT_GT(depth, 0u);
  // The position is moved before switching on so that point 0 can be checked to take this x.
  fromUI(par_morph_x, 0.3);
  fromUI(par_morph_active, 1.0);

  EXPECT_TRUE(morph.isActive());
  EXPECT_TRUE(morph.inPeriod());
  const MorphPoint& teleport = rig.points[0];
  EXPECT_TRUE(teleport.active);
  EXPECT_DOUBLE_EQ(teleport.x, value(par_morph_x));
  EXPECT_DOUBLE_EQ(teleport.values[kRowCutoff], normalized(par_main_cutoff_hz, 1000.0));
  // The history floor is set to the depth before the period, so undo inside the period cannot
  // reach older steps: the step count stays at depth after undo.
  EXPECT_EQ(manager.historyFloor(), depth);
  manager.undo();
  EXPECT_EQ(manager.undoStepCount(), depth); // nothing from before the period comes undone

  // Switching on again while the period runs captures nothing new.
  plugin.SetParameterValueFromHost(par_morph_active, 0.0, -1);
  // The host's off had no idle tick, so the period still runs; the cutoff edit to 500 and the new
  // switch-on leave point 0 holding 1000.
  gesture(par_main_cutoff_hz, 500.0);
  fromUI(par_morph_active, 1.0);
  EXPECT_DOUBLE_EQ(rig.points[0].values[kRowCutoff], normalized(par_main_cutoff_hz, 1000.0));
}

// After a move, switching off waits for the idle tick, which writes the blend at point 2 into the
// parameters as a single undo step and drops the floor to 0; undoing it brings back cutoff 1000
// and the morph off.
TEST_F(Morph, SwitchingOffAfterAMoveBakesTheBlendAsOneUndoStep)
{
  startOffWithAnEdit(1000.0);
  fromUI(par_morph_active, 1.0);
  const size_t mark = manager.undoStepCount();
  twoCutoffs(300.0, 5000.0);
  moveTo(2);
  plugin.OnIdle();

  fromUI(par_morph_active, 0.0);
  EXPECT_TRUE(morph.isActive()); // waits for the idle sync
  EXPECT_TRUE(morph.exitIsPending());
  plugin.OnIdle();
  EXPECT_FALSE(morph.isActive());
  EXPECT_FALSE(morph.inPeriod());
  EXPECT_NEAR(value(par_main_cutoff_hz), 5000.0, 1e-6);
  EXPECT_EQ(manager.undoStepCount(), mark + 1);
  EXPECT_EQ(manager.historyFloor(), 0u);
  // The baked step carries a saved state, not an empty one.
  EXPECT_TRUE(yarvo::PresetManagerProbe::newestUndoStep(manager).state.Size() > 0);

  manager.undo();
  EXPECT_NEAR(value(par_main_cutoff_hz), 1000.0, 1e-6);
  EXPECT_EQ(value(par_morph_active), 0.0);
  EXPECT_FALSE(morph.isActive());
}

TEST_F(Morph, SwitchingOffWithoutAMoveBringsBackTheSoundASelectedPointHadReplaced)
{
  startOffWithAnEdit(1000.0);
  fromUI(par_morph_active, 1.0);
  const size_t mark = manager.undoStepCount();
  twoCutoffs(300.0, 5000.0);
  morph.selectPoint(2);
  // Selecting point 2 puts its cutoff of 5000 on the parameter, replacing the 1000 from before the
  // period.
  EXPECT_NEAR(value(par_main_cutoff_hz), 5000.0, 1e-6);
  gesture(par_main_drive, 0.7); // edits point 2
  select(0);

  // With no move there is no blend to bake: the morph goes off at once, cutoff 1000 comes back,
  // the point keeps its drive edit and the count returns to mark, so the gesture's step is gone.
  fromUI(par_morph_active, 0.0);
  EXPECT_FALSE(morph.isActive()); // nothing to bake: off at once
  plugin.OnIdle();
  EXPECT_FALSE(morph.inPeriod());
  EXPECT_NEAR(value(par_main_cutoff_hz), 1000.0, 1e-6);
  EXPECT_NEAR(rig.points[2].values[kRowDrive], normalized(par_main_drive, 0.7), 1e-12); // the point keeps it
  EXPECT_EQ(manager.undoStepCount(), mark);
  EXPECT_EQ(manager.historyFloor(), 0u);
}

// The period's one gesture step (mark + 1) is dropped when the period ends with nothing to bake or
// restore, leaving mark.
TEST_F(Morph, SwitchingOffWithNothingToBakeOrRestoreDropsThePeriodsSteps)
{
  startOffWithAnEdit(1000.0);
  fromUI(par_morph_active, 1.0);
  const size_t mark = manager.undoStepCount();
  select(0b110);
  gesture(par_main_drive, 0.4);
  ASSERT_EQ(manager.undoStepCount(), mark + 1);
  select(0);
  fromUI(par_morph_active, 0.0);
  plugin.OnIdle();
  EXPECT_EQ(manager.undoStepCount(), mark);
  EXPECT_FALSE(morph.inPeriod());
}

TEST_F(Morph, APeriodOverAFullHistoryLeavesNoStepOfItsOwnBehind)
{
  // Enough committed edits to fill the history: from here every push drops the oldest step.
  startOffWithAnEdit(1000.0);
  // After depth gestures the history is full with drive values 0.001, 0.002 … 0.001 * depth; each
  // push of the period then sets aside the oldest step.
  const int depth = manager.historyDepth();
  for (int i = 1; i <= depth; ++i)
    gesture(par_main_drive, 0.001 * i);
  ASSERT_EQ(manager.undoStepCount(), static_cast<size_t>(depth));

  fromUI(par_morph_active, 1.0);
  select(0b110);
  for (double drive : {0.2, 0.3, 0.4})
    gesture(par_main_drive, drive); // each edits the points and is a step of the period
  select(0);
  fromUI(par_morph_active, 0.0);
  plugin.OnIdle();
  ASSERT_FALSE(morph.inPeriod());
  // The period's three steps are dropped on exit and the steps they displaced come back, so the
  // count is depth again.
  EXPECT_EQ(manager.undoStepCount(), static_cast<size_t>(depth)) << "the steps the period's pushes set aside are back";

  manager.undo();
  EXPECT_NEAR(value(par_main_drive), 0.001 * (depth - 1), 1e-9) << "the step before the period";
  manager.undo();
  EXPECT_NEAR(value(par_main_drive), 0.001 * (depth - 2), 1e-9);
  // The first two undos reach depth - 1 and depth - 2; this loop runs depth - 3 more, for depth -
  // 1 undos in all, ending at 0.001. With depth 10: 9, 8, then 7 more to 1.
  for (int i = 2; i < depth - 1; ++i)
    manager.undo();
  EXPECT_NEAR(value(par_main_drive), 0.001, 1e-9) << "as far back as before the period";
}

TEST_F(Morph, AGestureOnSeveralPointsEditsEachAndIsOneUndoStep)
{
  // Points 2 and 3 are selected and point 1 is not; its value is read only to show it is left
  // untouched.
  select(0b1100);
  const double before1 = rig.points[1].values[kRowDrive];
  const double before2 = rig.points[2].values[kRowDrive];
  const double before3 = rig.points[3].values[kRowDrive];
  const size_t depth = manager.undoStepCount();
  gesture(par_main_drive, 0.9);
  const double edited = normalized(par_main_drive, 0.9);
  EXPECT_DOUBLE_EQ(rig.points[2].values[kRowDrive], edited);
  EXPECT_DOUBLE_EQ(rig.points[3].values[kRowDrive], edited);
  EXPECT_DOUBLE_EQ(rig.points[1].values[kRowDrive], before1);
  EXPECT_TRUE(morph.pointIdentity(2).modified);
  EXPECT_EQ(manager.undoStepCount(), depth + 1);
  // After the end call no gesture remains open.
  EXPECT_FALSE(morph.inParamGesture());

  manager.undo();
  EXPECT_DOUBLE_EQ(rig.points[2].values[kRowDrive], before2);
  EXPECT_DOUBLE_EQ(rig.points[3].values[kRowDrive], before3);
}

TEST_F(Morph, SelectingOnePointPlaysItAloneAndItsGestureIsOneUndoStep)
{
  twoCutoffs(300.0, 5000.0);
  const size_t depth = manager.undoStepCount();
  // Selection writes the point onto the parameter through the controller's own pushes, which must
  // leave neither a step nor a pending edit behind.
  morph.selectPoint(1);
  // The controller's own pushes: no point written, no step, nothing pending.
  EXPECT_EQ(manager.undoStepCount(), depth);
  EXPECT_FALSE(manager.hasPendingEdit());
  EXPECT_EQ(rig.editPoint, 1);
  EXPECT_NEAR(value(par_main_cutoff_hz), 300.0, 1e-6);
  plugin.OnIdle(); // publishes
  MorphAudioBlend out;
  ASSERT_TRUE(morph.processAudioBlock(out));
  // After the idle tick publishes, the audio side plays point 1 alone with weight exactly 1.
  EXPECT_EQ(morph.audioState().weights[1], 1.0);

  gesture(par_main_cutoff_hz, 700.0);
  EXPECT_DOUBLE_EQ(rig.points[1].values[kRowCutoff], normalized(par_main_cutoff_hz, 700.0));
  EXPECT_DOUBLE_EQ(rig.points[2].values[kRowCutoff], normalized(par_main_cutoff_hz, 5000.0));
  EXPECT_EQ(manager.undoStepCount(), depth + 1);
  manager.undo();
  EXPECT_DOUBLE_EQ(rig.points[1].values[kRowCutoff], normalized(par_main_cutoff_hz, 300.0));

  // Both indexes are outside the points, so the earlier selection of point 1 (0b10) stays.
  morph.selectPoint(17);
  morph.selectPoint(-1);
  EXPECT_EQ(state.selection, 0b10u); // out of range: nothing
}

TEST_F(Morph, BothLocksOnOutsideTheSettingsRowKeepNoSelection)
{
  // With only the sound locked the selection is still taken; the position lock completes the pair
  // and clears it.
  morph.setLockSound(true);
  select(0b100);
  morph.setLockPosition(true);
  EXPECT_EQ(state.selection, 0u) << "the second lock clears it";
  EXPECT_FALSE(morph.setSelection(0b100)) << "a performance surface selects nothing";
  // The settings row lifts the restriction, and leaving it clears the selection and the edit point
  // again.
  morph.setSettingsMode(true);
  ASSERT_TRUE(morph.setSelection(0b100));
  EXPECT_EQ(rig.editPoint, 2);
  morph.setSettingsMode(false);
  EXPECT_EQ(state.selection, 0u) << "closing the settings row clears it";
  EXPECT_EQ(rig.editPoint, -1);
}

TEST_F(Morph, LockedSoundsTakeNoEdits)
{
  select(0b10);
  morph.setLockSound(true);
  EXPECT_EQ(rig.editPoint, -1);
  EXPECT_FALSE(morph.acceptsPoints());
  const double before = rig.points[1].values[kRowDrive];
  // No gesture is needed for the check: a plain UI edit also must not reach point 1 while its
  // sound is locked.
  fromUI(par_main_drive, 0.8);
  EXPECT_EQ(rig.points[1].values[kRowDrive], before);
  morph.setSettingsMode(true); // the settings row keeps points editable
  EXPECT_TRUE(morph.acceptsPoints());
}

TEST_F(Morph, WritingPointsKeepsToTheFirstSixAndSelectsASingleOne)
{
  Values values{};
  values.fill(0.25);
  const size_t depth = manager.undoStepCount();
  // Only bit 7 is set, and points outside 0..5 are not written: no undo step and point 7
  // unchanged.
  morph.writePoints(1u << 7, values, std::nullopt, {});
  EXPECT_EQ(manager.undoStepCount(), depth);
  EXPECT_NE(rig.points[7].values[0], 0.25);

  select(1u << 7); // a selection outside 0..5 takes no sound
  EXPECT_FALSE(morph.acceptsPoints());

  values[kRowCutoff] = 2.0; // taken in clamped
  // Of bits 7 and 0 only point 0 is written, with the cutoff of 2.0 clamped to 1.0, as one step;
  // the single written point becomes the selection and takes the given identity.
  morph.writePoints((1u << 7) | 1u, values, 0u, {1, "Lead", 3, false});
  EXPECT_EQ(manager.undoStepCount(), depth + 1);
  EXPECT_EQ(rig.points[0].values[0], 0.25);
  EXPECT_EQ(rig.points[0].values[kRowCutoff], 1.0);
  EXPECT_NE(rig.points[7].values[0], 0.25);
  EXPECT_EQ(state.selection, 1u);
  EXPECT_EQ(morph.pointIdentity(0).name, "Lead");
}

TEST_F(Morph, ARigWithoutActivePointsLeavesTheParametersPlaying)
{
  plugin.SetSampleRateAndBlockSize(48000.0, 64);
  plugin.SetChannelConnections(2, 2);
  plugin.OnActivate(true);
  plugin.OnReset();
  // Every point inactive: the morph has nothing to blend and must leave the host's values on the
  // audio targets exactly.
  test::changeRig(morph, [](MorphRig& r) {
    for (MorphPoint& point : r.points)
      point.active = false;
  });
  morph.publish();
  plugin.SetParameterValueFromHost(par_main_cutoff_hz, 1234.0, 0);
  plugin.SetParameterValueFromHost(par_main_drive, 0.3, 0);

  // Silent 64-frame stereo buffers for one block in 64-bit samples.
  std::vector<double> left(64, 0.0), right(64, 0.0), outL(64), outR(64);
  double* in[2] = {left.data(), right.data()};
  double* out[2] = {outL.data(), outR.data()};
  plugin.ProcessBlock(in, out, 64);
  MorphAudioBlend blend;
  EXPECT_FALSE(morph.processAudioBlock(blend));
  EXPECT_EQ(plugin.audio().targets().plain[par_main_cutoff_hz], 1234.0);
  EXPECT_EQ(plugin.audio().targets().plain[par_main_drive], 0.3);
  EXPECT_FALSE(morph.blendMainFilterShape(0.001).userBlend); // the live shape, no point read
  EXPECT_FALSE(morph.drivesParam(par_main_cutoff_hz)); // and the knobs stay live

  // Nothing to bake either: switching off keeps the parameters.
  fromUI(par_morph_x, 0.2);
  fromUI(par_morph_active, 0.0);
  plugin.OnIdle();
  EXPECT_EQ(value(par_main_cutoff_hz), 1234.0);
}

TEST_F(Morph, ParametersOwnedByAnAbsoluteCcBindingAreLeftAlone)
{
  // Every point holds drive 0.9, so any leak of the morph onto drive would show against the live
  // 0.1.
  test::changeRig(morph, [&](MorphRig& r) {
    for (MorphPoint& point : r.points)
      point.values[kRowDrive] = normalized(par_main_drive, 0.9);
  });
  plugin.GetParam(par_main_drive)->Set(0.1);
  midi_cc::CCBindings bindings;
  // CC 5 bound to drive over 0..1; the idle tick takes the new map in and marks drive as owned by
  // an absolute controller.
  bindings[5].push_back({par_main_drive, 5, 0.0, 1.0, 0});
  plugin.ccMediator().map().replace(std::move(bindings));
  plugin.OnIdle(); // the binding makes drive CC-owned
  ASSERT_TRUE(plugin.ccState().ccAbsolute(par_main_drive));
  morph.publish();

  plugin.SetSampleRateAndBlockSize(48000.0, 64);
  plugin.SetChannelConnections(2, 2);
  plugin.OnActivate(true);
  plugin.OnReset();
  plugin.SetParameterValueFromHost(par_main_drive, 0.1, 0);
  std::vector<double> left(64, 0.0), right(64, 0.0), outL(64), outR(64);
  double* in[2] = {left.data(), right.data()};
  double* out[2] = {outL.data(), outR.data()};
  plugin.ProcessBlock(in, out, 64);
  EXPECT_EQ(plugin.audio().targets().plain[par_main_drive], 0.1);

  // Selecting a point and baking on switch-off both skip the CC-owned drive, which stays 0.1.
  morph.selectPoint(2);
  EXPECT_EQ(value(par_main_drive), 0.1);
  select(0);
  fromUI(par_morph_x, 0.2);
  fromUI(par_morph_active, 0.0);
  plugin.OnIdle(); // bakes every other parameter
  EXPECT_FALSE(morph.isActive());
  EXPECT_EQ(value(par_main_drive), 0.1);
}

TEST_F(Morph, TheHostsSwitchOnTheAudioThreadTakesEffectAtOnceAndItsPeriodAtIdle)
{
  // The snapshot's sequence before the switch, to show the audio-thread switch publishes nothing
  // itself.
  const uint32_t published = morph.snapshot().sequence();
  std::thread audio([this] { plugin.SetParameterValueFromHost(par_morph_active, 0.0, 0); });
  audio.join();
  EXPECT_FALSE(morph.isActive()); // the next block plays the parameters, with or without a tick
  EXPECT_EQ(morph.snapshot().sequence(), published); // no second writer
  plugin.OnIdle();
  EXPECT_FALSE(morph.isActive());

  std::thread on([this] {
    plugin.SetParameterValueFromHost(par_morph_active, 1.0, 0);
    // On the same thread as the switch-on, the position is mirrored at once without an idle tick.
    plugin.SetParameterValueFromHost(par_morph_x, 0.125, 0); // the position is taken at once
  });
  on.join();
  EXPECT_EQ(morph.mirroredX(), 0.125);
  EXPECT_TRUE(morph.isActive());
  // The switch is live immediately, but the period and the moved flag are set only by the next
  // idle tick; a switch from outside the editor captures no entry sound.
  EXPECT_FALSE(morph.inPeriod()); // the bookkeeping is the idle tick's
  plugin.OnIdle();
  EXPECT_TRUE(morph.isActive());
  EXPECT_TRUE(morph.positionWasMoved());
  EXPECT_TRUE(morph.inPeriod());
  EXPECT_FALSE(morph.entryWasCaptured()); // no capture for a switch from outside the editor
}

TEST_F(Morph, FilterShapesBlendPerPassTypeOrAsUserBlendWeights)
{
  // Points are set in the UI rig, which the audio copy takes while no audio runs.
  const auto setPoint = [this](int i, double passType, double depth, bool userBlend) {
    test::changeRig(morph, [&](MorphRig& r) {
      MorphPoint& p = r.points[static_cast<size_t>(i)];
      p.active = true;
      p.values[static_cast<size_t>(morphRowOf(par_main_pass_type))] = normalized(par_main_pass_type, passType);
      p.values[static_cast<size_t>(morphRowOf(par_main_pt_depth))] = normalized(par_main_pt_depth, depth);
      p.values[static_cast<size_t>(morphRowOf(par_main_pt_tilt))] = normalized(par_main_pt_tilt, 0.0);
      p.values[static_cast<size_t>(morphRowOf(par_main_ub_on))] = userBlend ? 1.0 : 0.0;
    });
    morph.prepareAudioCopy();
  };
  Weights half{};
  half[1] = half[2] = 0.5;

  // Equal weights on two low-pass points of depths 0.2 and 0.6 blend to depth 0.4, whose stage
  // coefficients must match computeStageCoeffs at 0.4, with feedback 1.
  setPoint(1, 0, 0.2, false);
  setPoint(2, 0, 0.6, false);
  MainFilterShape s = morph.blendMainFilterShapeAudio(half, 0.001);
  EXPECT_FALSE(s.userBlend);
  EXPECT_EQ(s.passType, 0);
  EXPECT_NEAR(s.depth, 0.4, 1e-9);
  const StageCoeffs lp = computeStageCoeffs(0, s.depth, 0.0);
  EXPECT_NEAR(s.stage[4], lp.y4, 1e-9);
  EXPECT_EQ(s.fb, 1.0);

  // Differing pass types cannot be averaged as one type, so the result turns to user-blend weights
  // with feedback 0.5.
  setPoint(2, 1, 0.6, false); // LP and HP: two classes
  s = morph.blendMainFilterShapeAudio(half, 0.001);
  EXPECT_TRUE(s.userBlend);
  EXPECT_NEAR(s.fb, 0.5, 1e-12);

  setPoint(2, 0, 0.6, true); // a user-blend point alone
  Weights one{};
  one[2] = 1.0;
  s = morph.blendMainFilterShapeAudio(one, 0.001);
  EXPECT_TRUE(s.userBlend);

  // Pre-filter P contributes (1, -1, 0), BR (1, 1, 0).
  const auto setPreA = [this](double passType) {
    test::changeRig(morph, [&](MorphRig& r) {
      r.points[3].values[static_cast<size_t>(morphRowOf(par_preFlt_A_pt))] = normalized(par_preFlt_A_pt, passType);
      r.points[3].values[static_cast<size_t>(morphRowOf(par_preFlt_A_ub_on))] = 0.0;
    });
    morph.prepareAudioCopy();
  };
  // Pass type 4 on point 3 gives low-pass weight 1 and high-pass weight -1; type 3 gives high-pass
  // weight 1.
  setPreA(4);
  Weights three{};
  three[3] = 1.0;
  PreWeights w = morph.blendPreFilterShapeAudio(kPreFilterGroups[0], three);
  EXPECT_EQ(w.lp, 1.0);
  EXPECT_EQ(w.hp, -1.0);
  setPreA(3);
  w = morph.blendPreFilterShapeAudio(kPreFilterGroups[0], three);
  EXPECT_EQ(w.hp, 1.0);

  // No positive weight: the live shape, never a point at index -1.
  s = morph.blendMainFilterShapeAudio(Weights{}, 0.001);
  EXPECT_EQ(s.passType, static_cast<int>(value(par_main_pass_type)));
}

TEST_F(Morph, TheIdentityAtThePositionIsTheDominantPointsWhenItIsClearlyAhead)
{
  morph.setPointIdentity(2, {1, "Lead/Bright", 7, false});
  // At point 2's position point 2 dominates, and its identity is answered; disabling point 2
  // changes the answer at the same position and enabling it brings it back.
  moveTo(2);
  EXPECT_EQ(morph.nearestPointIdentity(), (PatchIdentity{1, "Lead/Bright", 7, false}));
  // The same position on a changed rig: asked again, the answer follows the rig.
  test::changeRig(morph, [](MorphRig& r) { r.points[2].active = false; });
  EXPECT_NE(morph.nearestPointIdentity(), (PatchIdentity{1, "Lead/Bright", 7, false}));
  test::changeRig(morph, [](MorphRig& r) { r.points[2].active = true; });
  EXPECT_EQ(morph.nearestPointIdentity(), (PatchIdentity{1, "Lead/Bright", 7, false}));
  // At the centre no point is clearly ahead, so the answer is an empty identity.
  fromUI(par_morph_x, 0.5);
  fromUI(par_morph_y, 0.5);
  EXPECT_EQ(morph.nearestPointIdentity(), PatchIdentity{});
}

namespace
{
/// A knob stand-in: a control bound to one parameter that draws nothing.
class Knob : public IControl
{
public:
  // A 10 by 10 control bound to param, enough for IGraphics to hold and update its value and
  // disabled state.
  Knob(int param)
    : IControl(IRECT(0.f, 0.f, 10.f, 10.f), param)
  {}
  void Draw(IGraphics&) override {}
};
} // namespace

TEST_F(Morph, KnobsOfMorphedParametersShowTheBlendWhileTheMorphPlays)
{
  twoCutoffs(300.0, 5000.0);
  moveTo(2);
  // The graphics object is owned here; the editor is opened before controls attach and closed at
  // the end.
  std::unique_ptr<IGraphics> g(plugin.mMakeGraphicsFunc());
  g->OpenEditor();
  auto* cutoffKnob = static_cast<Knob*>(g->AttachControl(new Knob(par_main_cutoff_hz)));
  auto* otherKnob = static_cast<Knob*>(g->AttachControl(new Knob(par_oversampling)));
  const double hostValue = value(par_main_cutoff_hz);

  plugin.OnIdle();
  // While the morph plays, the cutoff knob shows the blended 5000 and is disabled at alpha 0.6,
  // but the parameter keeps the host's value; oversampling is not morphed and stays enabled.
  EXPECT_NEAR(cutoffKnob->GetValue(), normalized(par_main_cutoff_hz, 5000.0), 1e-9);
  EXPECT_TRUE(cutoffKnob->IsDisabled());
  EXPECT_FLOAT_EQ(cutoffKnob->GetDisabledAlpha(), 0.6f);
  EXPECT_EQ(value(par_main_cutoff_hz), hostValue); // the host's value stays
  EXPECT_FALSE(otherKnob->IsDisabled());

  // With point 2 selected for editing the knob is enabled and shows the parameter's own normalized
  // value.
  select(0b100); // point 2 edited: the knob comes alive and shows the parameter again
  plugin.OnIdle();
  EXPECT_FALSE(cutoffKnob->IsDisabled());
  EXPECT_NEAR(cutoffKnob->GetValue(), plugin.GetParam(par_main_cutoff_hz)->GetNormalized(), 1e-9);
  g->CloseEditor();
}

TEST_F(Morph, AControllerBoundToTheMorphPositionMovesItWithinTheBlock)
{
  midi_cc::CCBindings bindings;
  bindings[20].push_back({par_morph_x, 20, 0.0, 1.0, 0});
  plugin.ccMediator().map().replace(std::move(bindings));
  plugin.OnIdle();
  // Status 0xB0 is a control change on channel 1; value 127 on CC 20 maps to the top of the 0..1
  // range, so x becomes 1.0.
  plugin.ccMediator().applyMidiCC(IMidiMsg(0, 0xB0, 20, 127));
  EXPECT_EQ(morph.mirroredX(), 1.0); // no idle tick needed
}

TEST_F(Morph, TheAudioThreadPlaysWhileTheEditorEditsPointsAndMovesThePosition)
{
  // Run under ThreadSanitizer (-DKORVEL_TSAN=ON) this shows that the two threads share nothing
  // but atomics and the snapshot.
  plugin.SetSampleRateAndBlockSize(48000.0, 64);
  plugin.SetChannelConnections(2, 2);
  plugin.OnActivate(true);
  plugin.OnReset();
  std::atomic<bool> stop{false};
  std::atomic<int> blocks{0};
  // Audio thread: processes blocks until stop and counts them.
  std::thread audio([&] {
    std::vector<double> left(64, 0.1), right(64, 0.1), outL(64), outR(64);
    double* in[2] = {left.data(), right.data()};
    double* out[2] = {outL.data(), outR.data()};
    while (!stop.load())
    {
      plugin.ProcessBlock(in, out, 64);
      blocks.fetch_add(1);
    }
  });
  // Selects points 1 to 4 in turn (1 + i / 50 at i = 0, 50, 100, 150) while gesturing drive from 0
  // to 0.99 and ticking idle.
  for (int i = 0; i < 200; ++i)
  {
    if (i % 50 == 0)
      morph.selectPoint(1 + i / 50);
    gesture(par_main_drive, 0.01 * (i % 100));
    plugin.OnIdle();
  }
  select(0);
  // Moves x between 0.3 and 0.698 for at least 200 rounds and until the audio thread has run 100
  // blocks, so both loops overlap.
  for (int i = 0; i < 200 || blocks.load() < 100; ++i)
  {
    fromUI(par_morph_x, 0.3 + 0.002 * (i % 200));
    plugin.OnIdle();
  }
  stop.store(true);
  audio.join();
  // The drive target must stay a finite number after the concurrent edits.
  EXPECT_TRUE(std::isfinite(plugin.audio().targets().plain[par_main_drive]));
}
