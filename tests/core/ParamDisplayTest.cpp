#include "core/Korvel.h"
#include "core/ParamDisplay.h"
#include "vocab/Params.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace yarvo;

namespace
{
std::string shown(const Korvel& plugin, int param, double value)
{
  WDL_String text;
  plugin.GetParam(param)->GetDisplay(value, false, text);
  return text.Get();
}
} // namespace

TEST(ParamDisplay, ShowsTheTextsOfTheTable)
{
  const auto plugin = std::make_unique<Korvel>(InstanceInfo{});
  const struct
  {
    int param;
    double value;
    const char* text;
  } cases[] = {
      {par_main_saturation_type, 2.0, "TASSYM"},
      {par_main_saturation_type, 2.5, "TASSYM>TANH 50%"},
      {par_main_saturation_type, 0.004, "TANH"},
      {par_main_saturation_type, 1.999, "ASINH>TASSYM 100%"},
      {par_main_saturation_type, 3.0, "TANH"},
      {par_damping_release, 2000, "R inf"},
      {par_damping_release, 1500, "R 1.50 s"},
      {par_damping_release, 10.5, "R 11 ms"},
      {par_damping_release, 10.0, "R 10.0 ms"},
      {par_damping_hold, 9.9, "H 9.9 ms"},
      {par_damping_hold, 10.0, "H 10 ms"},
      {par_damping_hold, 10.5, "H 11 ms"},
      {par_main_glide_ms, 999.6, "1000 ms"},
      {par_preA_glide_ms, 1000, "1.00 s"},
      {par_preB_glide_ms, 12.5, "13 ms"},
      {par_main_gain, -0.0004, "0.0 dB"},
      {par_main_gain, -0.04, "0.0 dB"}, // would print as a negative zero
      {par_main_gain, -0.001, "0.0 dB"},
      {par_main_gain, -0.06, "-0.1 dB"},
      {par_main_gain, 6.0, "6.0 dB"},
      {par_damping_thresh, -80, "-80.0 dB"},
      {par_damping_thresh, -0.04, "0.0 dB"},
      {par_gain_on_dry, 0.5, "50%"},
      {par_preFlt_A_hz, 50, "50.0 Hz"},
      {par_preFlt_B_hz, 440, "440.0 Hz"},
      {par_main_cutoff_hz, 2500, "2.50 kHz"},
      {par_main_cutoff_hz, 20000, "20.0 kHz"},
      {par_main_cutoff_hz, 99.99, "100.0 Hz"},
      {par_main_cutoff_hz, 9999.9, "10.00 kHz"},
      // the framework's default texts
      {par_main_pass_type, 2, "AP"},
      {par_oversampling, 3, "os 8x"},
      {par_main_midi_note_channel, 16, "16"},
      {par_preA_midi_cc_channel, 0, "all"},
      {par_main_ub_on, 1, "on"},
      {par_main_detune, -12, "-12"},
      {par_dry_wet, 0.25, "0.250"},
      {par_main_resonance, 0.5, "0.5000"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(shown(*plugin, c.param, c.value), c.text) << kParamKeys[static_cast<size_t>(c.param)] << " " << c.value;
}

TEST(ParamDisplay, EveryTextReadsBackToAValueWithTheSameText)
{
  const auto plugin = std::make_unique<Korvel>(InstanceInfo{});
  for (int i = 0; i < kNumParams; ++i)
  {
    const IParam* param = plugin->GetParam(i);
    for (double n : {0.0, 0.013, 0.25, 0.5, 0.77, 1.0})
    {
      const double value = param->Constrain(param->FromNormalized(n));
      WDL_String text;
      param->GetDisplay(value, false, text);
      double back = 0;
      ASSERT_TRUE(param->StringToValue(text.Get(), back))
          << kParamKeys[static_cast<size_t>(i)] << " '" << text.Get() << "'";
      WDL_String again;
      param->GetDisplay(back, false, again);
      EXPECT_EQ(again.Str(), text.Str()) << kParamKeys[static_cast<size_t>(i)];
    }
  }
}

TEST(ParamDisplay, SegmentedDisplayUsesTheLastSegmentAboveEveryLimit)
{
  const auto display = params::makeSegmentedDisplay({{10, 1, "a", 0}, {100, 10, "b", 1}});
  WDL_String text;
  display(5, text);
  EXPECT_STREQ(text.Get(), "5 a");
  display(1e6, text);
  EXPECT_STREQ(text.Get(), "100000.0 b");
}
