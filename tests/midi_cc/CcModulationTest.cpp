/*
 * Checks how ccModulatedValue and modulationOctaves turn a row's depth, amount, scale and bipolar
 * flag into the value a parameter is heard at, through the KorvelCc fixture's plugin and its
 * ccState. Frequency rows move in octaves and ignore the scale. Other rows move along the
 * parameter's range before its shape is applied. Parameters in mode 0, or without a row, pass
 * through unchanged.
 */
#include "KorvelCcFixture.h"

#include <cmath>

using namespace yarvo;
using namespace yarvo::midi_cc;

TEST_F(KorvelCc, ModulatedValuesFollowDepthScaleAndBipolar)
{
  // Each case is one row setting and the value ccModulatedValue must return; for example cutoff
  // 1000 Hz with depth 1 and amount 1 is 1000 × 2^1 = 2000, bipolar maps amount 0 to -1 for 1000 ×
  // 2^-1 = 500, and ±16 octaves clamp at 20000 Hz and 1 Hz.
  struct Case
  {
    int param;
    double value, depth, amount;
    // Scale 0 adds depth × amount to the position; scale 1 multiplies it by 1 + depth × amount, as
    // in dry_wet 0.5 × 1.5 = 0.75 and resonance's n 0.0625 × 2 = 0.125.
    int scale;
    bool bipolar;
    double expected;
  } cases[] = {
      {par_main_cutoff_hz, 1000, 1.0, 1.0, 0, false, 2000},
      {par_main_cutoff_hz, 1000, 1.0, 0.0, 0, false, 1000},
      {par_main_cutoff_hz, 1000, 1.0, 0.0, 0, true, 500},
      {par_main_cutoff_hz, 1000, 1.0, 0.0, 1, true, 500}, // the scale does not apply to cutoffs
      {par_main_cutoff_hz, 1000, 16.0, 1.0, 0, false, 20000},
      {par_main_cutoff_hz, 1000, -16.0, 1.0, 0, false, 1},
      {par_preFlt_A_hz, 1000, -1.0, 1.0, 0, false, 500},
      {par_dry_wet, 0.5, -0.5, 1.0, 0, false, 0.0},
      {par_dry_wet, 0.5, 0.5, 1.0, 1, false, 0.75},
      {par_dry_wet, 0.5, 0.5, 0.0, 0, true, 0.0},
      {par_main_gain, 10.0, 0.5, 1.0, 0, false, 24.0}, // 10 + 48 * 0.5, clamped
      {par_main_gain, -6.0, 0.25, 0.5, 0, false, 0.0},
      // Shaped, x = n^0.5 on 0..1: 0.25 is n = 0.0625; moved on n, then back through the shape.
      {par_main_resonance, 0.25, 0.25, 1.0, 0, false, std::sqrt(0.3125)},
      {par_main_resonance, 0.25, 1.0, 1.0, 1, false, std::sqrt(0.125)},
      {par_main_resonance, 0.25, -1.0, 1.0, 0, false, 0.0},
  };
  for (const Case& c : cases)
  {
    const int row = ccModRow(c.param);
    // Every field of the row is set for each case, so cases on the same parameter don't carry over
    // into each other.
    plugin->ccState().setCcMode(c.param, 1);
    plugin->ccState().setModDepth(row, c.depth);
    plugin->ccState().setModScale(row, c.scale);
    plugin->ccState().setModBipolar(row, c.bipolar);
    plugin->ccState().setModAmount(row, c.amount);
    EXPECT_NEAR(plugin->ccModulatedValue(c.param, c.value), c.expected, 1e-9)
        << plugin->GetParam(c.param)->GetName() << " depth " << c.depth << " amount " << c.amount;
  }
}

TEST_F(KorvelCc, OnlyModulatingRowsAreModulated)
{
  // Depth and amount are set on cutoff's row, but its mode stays 0.
  plugin->ccState().setModDepth(0, 1.0);
  plugin->ccState().setModAmount(0, 1.0);
  EXPECT_EQ(plugin->ccModulatedValue(par_main_cutoff_hz, 1000.0), 1000.0); // mode 0
  plugin->ccState().setCcMode(par_main_pt_tilt, 1);
  EXPECT_EQ(plugin->ccModulatedValue(par_main_pt_tilt, 0.3), 0.3); // no row
  EXPECT_EQ(plugin->ccModulatedValue(-1, 0.3), 0.3);
}

TEST_F(KorvelCc, ABoundControllerModulatesTheMainCutoffAnOctave)
{
  // CC 74 is bound over the full range, then cutoff is switched to modulate mode by the same
  // action the UI uses.
  bind({{par_main_cutoff_hz, 74, 0.0, 1.0, 0}});
  action(kCCModulate, par_main_cutoff_hz);
  plugin->ccState().setModDepth(0, 1.0);
  setValue(par_main_cutoff_hz, 1000.0);
  cc(74, 127);
  // The controller moves the modulation, not the parameter: at 127 the cutoff is heard an octave
  // up, and at 0 at its set value.
  EXPECT_EQ(value(par_main_cutoff_hz), 1000.0);
  EXPECT_DOUBLE_EQ(plugin->ccModulatedValue(par_main_cutoff_hz, value(par_main_cutoff_hz)), 2000.0);
  cc(74, 0);
  EXPECT_DOUBLE_EQ(plugin->ccModulatedValue(par_main_cutoff_hz, value(par_main_cutoff_hz)), 1000.0);
}

TEST_F(KorvelCc, CutoffModulationInOctavesForTheNoteTrackers)
{
  EXPECT_TRUE(std::isnan(plugin->ccState().modulationOctaves(par_main_cutoff_hz))); // mode 0
  plugin->ccState().setCcMode(par_preFlt_B_hz, 1);
  const int row = ccModRow(par_preFlt_B_hz);
  plugin->ccState().setModDepth(row, 2.0);
  plugin->ccState().setModAmount(row, 0.25);
  // Octaves are depth × amount: 2 × 0.25 = 0.5; bipolar maps amount 0.25 to -0.5, giving 2 × -0.5
  // = -1.
  EXPECT_DOUBLE_EQ(plugin->ccState().modulationOctaves(par_preFlt_B_hz), 0.5);
  plugin->ccState().setModBipolar(row, true);
  EXPECT_DOUBLE_EQ(plugin->ccState().modulationOctaves(par_preFlt_B_hz), -1.0);
  plugin->ccState().setCcMode(par_main_drive, 1);
  EXPECT_TRUE(std::isnan(plugin->ccState().modulationOctaves(par_main_drive))); // not a cutoff
}
