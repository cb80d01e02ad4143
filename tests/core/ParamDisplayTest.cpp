/*
 * Checks the texts each parameter displays and how typed texts are read back. The checks cover
 * fixed value-to-text cases, a round trip over 1001 positions of every parameter, a long table of
 * accepted and refused inputs, very long inputs, and the segmented display builder. Display goes
 * through GetDisplay and reading through StringToValue on a built instance's parameters. Each
 * typed case is also saved as a fuzz seed under "param_text".
 */
#include "core/Korvel.h"
#include "core/ParamDisplay.h"
#include "tests/common/FuzzSeeds.h"
#include "vocab/Params.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

using namespace yarvo;

namespace
{
// Formats a plain value through the parameter's display; the false argument tells GetDisplay the
// value is not normalised.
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
  // Boundaries decide many of these texts. 10.0 ms keeps a decimal, while 10.5 rounds to "11 ms".
  // 999.6 ms shows as "1000 ms" rather than switching to seconds. 99.99 Hz shows as "100.0 Hz",
  // while 9999.9 Hz moves up to "10.00 kHz".
  const struct
  {
    int param;
    double value;
    const char* text;
  } cases[] = {
      {par_main_saturation_type, 2.0, "TASSYM"},
      {par_main_saturation_type, 2.5, "TASSYM>TANH 50%"},
      {par_main_saturation_type, 0.004, "TANH"},
      {par_main_saturation_type, 0.005, "TANH"}, // not "TANH>ASINH 0%", which reads back as TANH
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
  // Every parameter is sampled at normalised 0, 0.001 ... 1 and each text is read back and shown
  // again; the two texts must match, even where the value read back differs from the one shown.
  for (int i = 0; i < kNumParams; ++i)
  {
    const IParam* param = plugin->GetParam(i);
    for (int step = 0; step <= 1000; ++step)
    {
      // Constrain brings the value into the parameter's range before it is shown, so the text is
      // one the parameter can really display.
      const double value = param->Constrain(param->FromNormalized(step / 1000.0));
      WDL_String text;
      param->GetDisplay(value, false, text);
      double back = 0;
      // ASSERT ends the test at the first text that cannot be read, since the comparison below
      // needs a value read back.
      ASSERT_TRUE(param->StringToValue(text.Get(), back))
          << kParamKeys[static_cast<size_t>(i)] << " '" << text.Get() << "'";
      WDL_String again;
      param->GetDisplay(back, false, again);
      EXPECT_EQ(again.Str(), text.Str()) << kParamKeys[static_cast<size_t>(i)];
    }
  }
}

TEST(ParamDisplay, TypedTextsReadAsMeantOrAreRefused)
{
  const auto plugin = std::make_unique<Korvel>(InstanceInfo{});
  // Equal-tempered frequency of a MIDI note, with note 69 at 440 Hz; note 49 gives 440 *
  // 2^(-20/12), about 138.59 Hz.
  const auto note = [](int midi) { return 440.0 * std::exp2((midi - 69) / 12.0); };
  // An empty optional marks a case that must be refused.
  const std::optional<double> refused;
  // Text that reads but lies beyond the range is clamped rather than refused: "30 kHz" gives the
  // cutoff's 20000 and "150%" gives dry/wet 1.0. An enum takes only a number found in its own
  // texts, so oversampling reads "8" as 3 but refuses "3", and the pass type refuses "2".
  const struct
  {
    int param;
    const char* text;
    std::optional<double> value;
  } cases[] = {
      // frequency: Hz, kHz or k in any case, with or without a space; a point or a comma
      {par_main_cutoff_hz, "1k", 1000},
      {par_main_cutoff_hz, "1 khz", 1000},
      {par_main_cutoff_hz, "1 KHz", 1000},
      {par_main_cutoff_hz, "5K", 5000},
      {par_main_cutoff_hz, "1,5 kHz", 1500},
      {par_main_cutoff_hz, "2.50 kHz", 2500},
      {par_main_cutoff_hz, " 440hz ", 440},
      {par_main_cutoff_hz, "+440", 440},
      {par_main_cutoff_hz, ".5k", 500},
      {par_main_cutoff_hz, "1e3 Hz", 1000},
      {par_main_cutoff_hz, "30 kHz", 20000}, // beyond the range: the bound
      {par_main_cutoff_hz, "512abc", refused},
      {par_main_cutoff_hz, "0x10", refused},
      {par_main_cutoff_hz, "1,500 Hz", refused}, // a thousands separator or a decimal comma
      {par_main_cutoff_hz, "1.5,2", refused},
      {par_main_cutoff_hz, "1 000 Hz", refused},
      {par_main_cutoff_hz, "1 MHz", refused},
      {par_main_cutoff_hz, "1k5", refused},
      {par_main_cutoff_hz, "Hz 440", refused},
      {par_main_cutoff_hz, "kHz", refused},
      {par_main_cutoff_hz, "", refused},
      {par_main_cutoff_hz, "1e999", refused},
      // note names where a frequency is asked: C4 is note 60, A4 440 Hz
      {par_main_cutoff_hz, "A4", 440},
      {par_preFlt_A_hz, "a4", 440},
      {par_preFlt_B_hz, "C#3", note(49)},
      {par_main_cutoff_hz, "Eb2", note(39)},
      {par_main_cutoff_hz, "EB2", note(39)},
      {par_main_cutoff_hz, "Cb4", note(59)},
      {par_main_cutoff_hz, "C-1", note(0)},
      {par_main_cutoff_hz, "G9", note(127)},
      {par_main_cutoff_hz, "A4+", refused}, // the note display's "above A4"
      {par_main_cutoff_hz, "A4 Hz", refused},
      {par_main_cutoff_hz, "A", refused},
      {par_main_cutoff_hz, "H4", refused},
      {par_main_cutoff_hz, "A#b4", refused},
      // time: ms or s in any case; the hold's and the release's mark is optional
      {par_main_glide_ms, "250", 250},
      {par_preA_glide_ms, "250MS", 250},
      {par_preB_glide_ms, "1,5 s", 1500},
      {par_main_glide_ms, "1.00 s", 1000},
      {par_main_glide_ms, "2 min", refused},
      {par_main_glide_ms, "250 ms!", refused},
      {par_damping_hold, "H 2.5 ms", 2.5},
      {par_damping_hold, "h2,5", 2.5},
      {par_damping_hold, "H", refused},
      {par_damping_release, "R inf", 2000},
      {par_damping_release, "INF", 2000},
      {par_damping_release, "r 1.50 S", 1500},
      {par_damping_release, "R 11 ms", 11},
      {par_damping_release, "512inf", refused},
      {par_damping_release, "information", refused},
      // percent: of a 0..1 (or -1..1) value; the percent display reads a bare number as percent
      {par_gain_on_dry, "50%", 0.5},
      {par_gain_on_dry, "50", 0.5},
      {par_gain_on_dry, "12,5 %", 0.125},
      {par_gain_on_dry, "50 dB", refused},
      {par_dry_wet, "50%", 0.5},
      {par_dry_wet, "0.250", 0.25},
      {par_dry_wet, "150%", 1.0},
      {par_dry_wet, "50%%", refused},
      {par_main_pt_tilt, "-50 %", -0.5},
      {par_neg_band_mix, "50%", refused}, // 0..4: a percentage of nothing
      // dB
      {par_main_gain, "-6 dB", -6},
      {par_main_gain, "+6DB", 6},
      {par_main_gain, "-6,5 db", -6.5},
      {par_main_gain, "6", 6},
      {par_main_gain, "6 Hz", refused},
      {par_damping_thresh, "-40.0 dB", -40},
      // enum and bool: the display texts in any case and spacing; a bool also 0 or 1
      {par_main_pass_type, "hp", 1},
      {par_main_pass_type, "Bp", 3},
      {par_main_pass_type, "2", refused},
      {par_main_pass_type, "LPF", refused},
      {par_oversampling, "OS 4X", 2},
      {par_oversampling, "os8x", 3},
      {par_oversampling, "os 3x", refused},
      // an enum also reads the number its own text holds, with or without the words around it
      {par_oversampling, "2x", 1},
      {par_oversampling, "4X", 2},
      {par_oversampling, "8", 3},
      {par_oversampling, "os 2", 1},
      {par_oversampling, "3", refused},
      {par_oversampling, "1.5", refused},
      {par_oversampling, "2y", refused},
      {par_oversampling, "ms 2x", refused},
      {par_main_midi_note_channel, "5", 5},
      {par_main_midi_note_channel, "0", refused},
      {par_break_invert_fb, "FB+", 1},
      {par_main_midi_note_channel, "ALL", 0},
      {par_main_midi_note_channel, "16", 16},
      {par_main_ub_on, "ON", 1},
      {par_main_ub_on, "1", 1},
      {par_main_ub_on, "0.5", refused},
      {par_main_ub_on, "yes", refused},
      {par_main_ub_on, "17", refused}, // a switch is off or on: no other number
      {par_main_ub_on, "-1", refused},
      // the saturation's curves, their blends and its plain number
      {par_main_saturation_type, "tassym", 2},
      {par_main_saturation_type, "TASSYM>TANH 50%", 2.5},
      {par_main_saturation_type, "tanh > asinh 25 %", 0.25},
      {par_main_saturation_type, "2.5", 2.5},
      {par_main_saturation_type, "TANH>TASSYM 50%", refused}, // not the next curve
      {par_main_saturation_type, "TASSYM>TANH 150%", refused},
      {par_main_saturation_type, "TANHX", refused},
      // plain numbers: a whole one for an int
      {par_main_resonance, "0.5", 0.5},
      {par_main_resonance, "0,5", 0.5},
      {par_main_resonance, "0.5x", refused},
      {par_main_resonance, "nan", refused},
      {par_neg_band_mix, "2", 2},
      {par_main_detune, "-12", -12},
      {par_main_note_semi_shift, "+7", 7},
      {par_main_detune, "12.5", refused},
  };
  // The seed is written before parsing and is named by the case's position in the table.
  int seed = 0;
  for (const auto& c : cases)
  {
    yarvo::test::writeFuzzSeed("param_text", std::to_string(seed++), c.text);
    // The sentinel is the value the refused branch compares against.
    double value = -1234.5;
    const bool read = plugin->GetParam(c.param)->StringToValue(c.text, value);
    const std::string where = std::string(kParamKeys[static_cast<size_t>(c.param)]) + " '" + c.text + "'";
    // ASSERT, so a case that is read when it should be refused, or refused when it should be read,
    // ends the test before any value is compared.
    ASSERT_EQ(read, c.value.has_value()) << where << " read as " << value;
    if (c.value)
      EXPECT_NEAR(value, *c.value, 1e-9 * std::max(1.0, std::abs(*c.value))) << where;
    else
      EXPECT_EQ(value, -1234.5) << where; // a refusal writes nothing
  }
}

TEST(ParamDisplay, AVeryLongTypedTextIsRefusedInTimeInStepWithItsLength)
{
  // Four million digits, which no number holds: a search that read them again from each of its
  // places would take hours.
  const auto plugin = std::make_unique<Korvel>(InstanceInfo{});
  const std::string digits(4'000'000, '7');
  // The four parameters chosen take a plain number, dB, an enum and a frequency, so each reading
  // path meets the long text.
  for (const int param : {par_main_resonance, par_main_gain, par_oversampling, par_main_cutoff_hz})
  {
    double value = -1.0;
    EXPECT_FALSE(plugin->GetParam(param)->StringToValue((digits + "x").c_str(), value))
        << kParamKeys[static_cast<size_t>(param)];
    // This time the unreadable character comes first and a decimal-comma tail follows the digits.
    EXPECT_FALSE(plugin->GetParam(param)->StringToValue(("x" + digits + ",500").c_str(), value));
  }
}

TEST(ParamDisplay, SegmentedDisplayUsesTheLastSegmentAboveEveryLimit)
{
  // 5 is below the first limit of 10, so the first segment prints it as "5 a" with no decimals.
  // 1e6 is above every limit, so the last segment is used: divided by its 10 it gives 100000,
  // shown with one decimal and "b".
  const auto display = params::makeSegmentedDisplay({{10, 1, "a", 0}, {100, 10, "b", 1}});
  WDL_String text;
  display(5, text);
  EXPECT_STREQ(text.Get(), "5 a");
  display(1e6, text);
  EXPECT_STREQ(text.Get(), "100000.0 b");
}
