/*
 * Checks how parameter changes from the host and from the editor reach the audio settings, the
 * note trackers and each other, and what the plug-in announces back to the host. A recording host
 * keeps every index passed to InformHostOfParamChange, so tests can see which coupled changes are
 * reported. The fixture resets all parameters and switches the morph off before each test, then
 * clears the record.
 */
#include "core/Korvel.h"
#include "vocab/Params.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace yarvo;

namespace
{

/// Records what the plug-in tells the host.
class RecordingHost : public IPluginHost
{
public:
  // Only the index of an announced change is kept; the gesture begin and end calls and the other
  // notifications are ignored.
  void InformHostOfParamChange(int paramIdx, double) override { informed.push_back(paramIdx); }
  void BeginInformHostOfParamChange(int) override {}
  void EndInformHostOfParamChange(int) override {}
  void InformHostOfLatencyChange(int) override {}
  void InformHostOfStateChange(bool) override {}
  std::vector<int> informed;
};

class ParamChange : public testing::Test
{
protected:
  // The recording host is attached before the reset, so even the reset's changes go through it;
  // clearing afterwards gives each test an empty record.
  ParamChange()
  {
    plugin->SetHost(&host);
    plugin->ResetAllParams();
    fromHost(par_morph_active, 0.0); // the coupling of the parameters themselves is under test
    host.informed.clear();
  }
  // The destructor body runs before the members are destroyed, so the host is detached while both
  // still exist; plugin, declared after host, is then destroyed first.
  ~ParamChange() override { plugin->SetHost(nullptr); }

  double value(int i) const { return plugin->GetParam(i)->Value(); }
  // Editor edits arrive normalised, so the plain value is first converted through the parameter's
  // own shape.
  void fromUI(int i, double plain) { plugin->SendParameterValueFromUI(i, plugin->GetParam(i)->ToNormalized(plain)); }
  void fromHost(int i, double plain) { plugin->SetParameterValueFromHost(i, plain, 0); }

  RecordingHost host;
  std::unique_ptr<Korvel> plugin = std::make_unique<Korvel>(InstanceInfo{});
};

} // namespace

TEST_F(ParamChange, ResetPassWritesEverySettingFromTheParameters)
{
  const DspSettings& s = plugin->audio().settings();
  // The record's own start values differ from the parameters' defaults for these two.
  EXPECT_EQ(s.plain[par_main_saturation_type], value(par_main_saturation_type));
  EXPECT_EQ(s.plain[par_damping_release], value(par_damping_release));
  EXPECT_EQ(s.preBPassType, 1);
  // After a reset the stored break character is one below the parameter's value, the same offset
  // the next test checks with 4 becoming 3.
  EXPECT_DOUBLE_EQ(s.plain[par_break_character], value(par_break_character) - 1.0);
}

TEST_F(ParamChange, ConvertsGainCharacterAndOversampling)
{
  fromHost(par_main_gain, -6.0);
  // -6 dB is 10^(-6/20), about 0.501187 as a linear factor.
  EXPECT_NEAR(audio::AudioDriver::gainFactor(plugin->audio().settings().outputGainDb), 0.501187, 1e-6);
  fromHost(par_break_character, 4.0);
  EXPECT_DOUBLE_EQ(plugin->audio().settings().plain[par_break_character], 3.0);
  // Oversampling index 3 gives a factor of 8, the value displayed as "os 8x".
  fromHost(par_oversampling, 3.0);
  EXPECT_EQ(plugin->oversamplingFactor(), 8.0);
  fromHost(par_main_pass_type, 4.0);
  EXPECT_EQ(plugin->audio().settings().mainPassType, 4);
}

TEST_F(ParamChange, SameHostValueTwiceIsHandledOnce)
{
  fromHost(par_main_resonance, 0.7);
  EXPECT_EQ(plugin->audio().settings().plain[par_main_resonance], 0.7);
  // Writing past the parameter makes the settings record differ from it, which is how the test can
  // tell whether the repeat was processed.
  plugin->audio().writeSetting(par_main_resonance, 0.1); // a second pass would write 0.7 again
  fromHost(par_main_resonance, 0.7);
  EXPECT_EQ(plugin->audio().settings().plain[par_main_resonance], 0.1);

  plugin->OnReset(); // after a reset every value counts as new
  fromHost(par_main_resonance, 0.7);
  EXPECT_EQ(plugin->audio().settings().plain[par_main_resonance], 0.7);
}

TEST_F(ParamChange, NoteTrackerParametersGoToTheTrackersOnly)
{
  fromHost(par_preA_note_oct_shift, -3.0);
  fromHost(par_preA_glide_ms, 250.0);
  fromHost(par_preA_glide_always, 1.0);
  // Pre A's values land in tracker 1, while tracker 0 keeps an octave shift of 0.
  const NoteTrackerSettings& s = plugin->noteModeController().tracker(1).settings;
  EXPECT_EQ(s.octaveShift, -3);
  EXPECT_EQ(s.glideMs, 250.0);
  EXPECT_TRUE(s.glideAlways);
  EXPECT_EQ(plugin->noteModeController().tracker(0).settings.octaveShift, 0);
}

TEST_F(ParamChange, HostAutomationOfACutoffReleasesItsNoteAnchorSilently)
{
  struct Case
  {
    int cutoff, anchor;
  };
  // The same rule is checked for all three cutoffs: an editor edit keeps the note anchor, while a
  // host value clears it without announcing the anchor's change.
  for (const Case c :
       {Case{par_main_cutoff_hz, par_main_cutoff_note_anchored}, Case{par_preFlt_A_hz, par_preA_cutoff_note_anchored},
        Case{par_preFlt_B_hz, par_preB_cutoff_note_anchored}})
  {
    plugin->GetParam(c.anchor)->Set(1.0);
    fromUI(c.cutoff, 1234.0); // an editor edit keeps the anchor
    EXPECT_EQ(value(c.anchor), 1.0) << c.cutoff;
    // Cleared so that only the host value's announcements are counted.
    host.informed.clear();
    fromHost(c.cutoff, 2345.0);
    EXPECT_EQ(value(c.anchor), 0.0) << c.cutoff;
    EXPECT_TRUE(host.informed.empty()) << c.cutoff;
  }
}

TEST_F(ParamChange, MainPassTypeEditLeavesTheUserBlendAndResetsDepthAndTilt)
{
  // Turning the blend on and then editing depth and tilt switches it off again, so it is turned on
  // once more before the pass type edit.
  fromUI(par_main_ub_on, 1.0);
  fromUI(par_main_pt_depth, 0.3);
  fromUI(par_main_pt_tilt, -0.5);
  ASSERT_EQ(value(par_main_ub_on), 0.0); // editing depth/tilt while UB is on left it already
  fromUI(par_main_ub_on, 1.0);
  ASSERT_TRUE(plugin->audio().settings().mainUbOn);

  // An editor pass type edit turns the blend off, sets depth to 1.0 and tilt to 0.0, and the
  // settings follow each of those changes as well as the new pass type.
  fromUI(par_main_pass_type, 3.0);
  EXPECT_EQ(value(par_main_ub_on), 0.0);
  EXPECT_FALSE(plugin->audio().settings().mainUbOn); // the re-entrant kUI change wrote its own field
  EXPECT_EQ(value(par_main_pt_depth), 1.0);
  EXPECT_EQ(value(par_main_pt_tilt), 0.0);
  EXPECT_EQ(plugin->audio().settings().plain[par_main_pt_depth], 1.0);
  EXPECT_EQ(plugin->audio().settings().mainPassType, 3);
}

TEST_F(ParamChange, DepthEditWhileUserBlendKeepsTheEditedDepth)
{
  fromUI(par_main_ub_on, 1.0);
  fromUI(par_main_pt_depth, 0.4);
  EXPECT_EQ(value(par_main_ub_on), 0.0);
  EXPECT_NEAR(value(par_main_pt_depth), 0.4, 1e-9);
  EXPECT_NEAR(plugin->audio().settings().plain[par_main_pt_depth], 0.4, 1e-9);
}

TEST_F(ParamChange, ClickOnTheSelectedPassTypeLeavesTheUserBlend)
{
  struct Case
  {
    int passType, ubOn;
  };
  for (const Case c : {Case{par_main_pass_type, par_main_ub_on}, Case{par_preFlt_A_pt, par_preFlt_A_ub_on},
                       Case{par_preFlt_B_pt, par_preFlt_B_ub_on}})
  {
    fromUI(c.ubOn, 1.0);
    host.informed.clear();
    fromUI(c.passType, value(c.passType)); // a repeat, but it leaves the blend
    EXPECT_EQ(value(c.ubOn), 0.0) << c.passType;
    host.informed.clear();
    fromUI(c.passType, value(c.passType)); // blend already off: an ordinary repeat, dropped
    // Even the dropped repeat reports the pass type itself once to the host, and nothing coupled
    // to it.
    EXPECT_EQ(host.informed, std::vector<int>{c.passType}) << c.passType;
  }
}

TEST_F(ParamChange, PreFilterPassTypeCouplingOnlyForEditorEdits)
{
  fromUI(par_preFlt_A_ub_on, 1.0);
  // A host value for pre A's pass type leaves its blend on; only an editor edit switches the blend
  // off and writes the new pass type into the settings.
  fromHost(par_preFlt_A_pt, 2.0);
  EXPECT_EQ(value(par_preFlt_A_ub_on), 1.0);
  fromUI(par_preFlt_A_pt, 3.0);
  EXPECT_EQ(value(par_preFlt_A_ub_on), 0.0);
  EXPECT_FALSE(plugin->audio().settings().preAUbOn);
  EXPECT_EQ(plugin->audio().settings().preAPassType, 3);

  fromUI(par_preFlt_B_ub_on, 1.0);
  fromUI(par_preFlt_A_pt, 1.0); // pre A's edit leaves pre B's blend alone
  EXPECT_EQ(value(par_preFlt_B_ub_on), 1.0);
}
