// Going quiet is only a report: three hosts play the same case against each other. The reference
// runs with the quiet rule off (the sound when nobody sleeps); a host that keeps calling whatever
// the answer must hear exactly that; a host that stops calling while the plug-in is quiet (until
// its input is not silent or it has values to send) must hear the same within -120 dBFS, so
// nothing above it is missed while asleep and the plug-in wakes as a calling host would find it.
// And the tail the plug-in reports is never shorter than the reference's decay below -120 dBFS.
//
// The cases: every factory preset with five inputs (noise, sine, one impulse, a DC step, a
// -120 dBFS sine), each with a short and a long gap between two bursts; seeded random patches
// with hidden outputs, damping sweeps, every break shape and 1x to 8x oversampling; every factory
// preset with an input that hovers about the threshold and never stops; and a self-oscillating
// patch whose output is hidden. Values change in blocks of their own during the gap.
#include "core/Korvel.h"
#include "core/audio/QuietDetector.h"
#include "dsp/PatchRandomizer.h"
#include "vocab/Params.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

using namespace yarvo;

namespace
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 600; // spans of 16 at 1x do not fill the last one of a block
constexpr double kThreshold = QuietDetector::kThreshold;

// The sanitizer and debug builds run a share of the cases: the full table takes seconds only
// where the code is optimised.
#if defined(__OPTIMIZE__) && !defined(__SANITIZE_ADDRESS__)
constexpr int kPresetStride = 1;
constexpr int kRandomPatches = 300;
#else
constexpr int kPresetStride = 25;
constexpr int kRandomPatches = 12;
#endif

int blocksOf(double seconds) { return static_cast<int>(std::lround(seconds * kRate / kBlock)); }

enum class Input
{
  kNoise,
  kSine,
  kImpulse,
  kStep,
  kFaintSine,
  kHovering // never stops: a sine whose peak swings across the threshold once a second
};
constexpr Input kInputs[] = {Input::kNoise, Input::kSine, Input::kImpulse, Input::kStep, Input::kFaintSine};
const char* nameOf(Input input)
{
  constexpr const char* names[] = {"noise", "sine", "impulse", "DC step", "-120 dBFS sine", "hovering sine"};
  return names[static_cast<int>(input)];
}

using Values = std::vector<std::pair<int, double>>;

/// One case: what the instance holds, the input of the two bursts, the gap between them and the
/// values sent in a block of their own in the gap's middle.
struct Case
{
  std::string preset; // empty: values only
  Values values;
  Input input = Input::kNoise;
  double gapSeconds = 0.05;
  Values duringGap;
};

/// The input of block b: burst one, the gap, burst two, then silence.
struct Schedule
{
  int burst = blocksOf(0.05);
  int gap = 0;
  int tail = blocksOf(2.0);
  int total() const { return 2 * burst + gap + tail; }
  int secondEnd() const { return 2 * burst + gap; }
  bool on(int b) const { return b < burst || (b >= burst + gap && b < secondEnd()); }
  int valueBlock() const { return burst + gap / 2; }
};

void fillInput(Input input, int b, const Schedule& s, uint32_t& noise, std::vector<double>& x)
{
  for (int i = 0; i < kBlock; ++i)
  {
    const int frame = b * kBlock + i;
    double v = 0.0;
    noise = noise * 1664525u + 1013904223u;
    if (s.on(b) || input == Input::kHovering)
    {
      const double t = frame / kRate;
      const int burstStart = b < s.burst ? 0 : (s.burst + s.gap) * kBlock;
      switch (input)
      {
        case Input::kNoise: v = 0.5 * (noise / 4294967296.0 * 2.0 - 1.0); break;
        case Input::kSine: v = 0.5 * std::sin(2.0 * std::numbers::pi * 220.0 * t); break;
        case Input::kImpulse: v = frame == burstStart ? 1.0 : 0.0; break;
        case Input::kStep: v = 0.5; break;
        case Input::kFaintSine: v = 1e-6 * std::sin(2.0 * std::numbers::pi * 220.0 * t); break;
        case Input::kHovering:
          v = kThreshold * (1.0 + 0.3 * std::sin(2.0 * std::numbers::pi * t)) *
              std::sin(2.0 * std::numbers::pi * 220.0 * t);
          break;
      }
    }
    x[static_cast<size_t>(i)] = v;
  }
}

/// What a host heard and what the plug-in told it.
struct Rendering
{
  std::vector<double> left, right;
  std::vector<char> quiet; // per block: the plug-in answered quiet
  int quietBlocks = 0;
  int skippedBlocks = 0;
  int firstQuietAfterEnd = -1; // blocks after the second burst's end
  uint32_t tailAtEnd = 0;
};

enum class HostKind
{
  kRuleOff,
  kCalling,
  kSleeping,
  kSleepingSteady // gives a steady frame count, so the plug-in knows the blocks it skipped
};

Rendering render(const Case& c, const Schedule& s, HostKind kind)
{
  QuietDetector::setRuleForTests(kind != HostKind::kRuleOff);
  auto plugin = std::make_unique<Korvel>(InstanceInfo{});
  plugin->SetSampleRateAndBlockSize(kRate, kBlock);
  plugin->SetChannelConnections(2, 2);
  plugin->ResetAllParams();
  plugin->SetParameterValueFromHost(par_morph_active, 0.0, -1);
  if (!c.preset.empty())
  {
    EXPECT_TRUE(plugin->LoadPresetForHost(nullptr, c.preset.c_str())) << c.preset;
  }
  for (const auto& [param, plain] : c.values)
    plugin->SetParameterValueFromHost(param, plain, -1);
  plugin->OnActivate(true);
  plugin->OnReset();

  Rendering r;
  std::vector<double> inL(kBlock), inR(kBlock), outL(kBlock), outR(kBlock);
  uint32_t noise = 99;
  bool asleep = false;
  for (int b = 0; b < s.total(); ++b)
  {
    fillInput(c.input, b, s, noise, inL);
    const bool events = b == s.valueBlock() && !c.duringGap.empty();
    const bool silentIn = std::all_of(inL.begin(), inL.end(), [](double v) { return v == 0.0; });
    if (kind >= HostKind::kSleeping && asleep && silentIn && !events)
    {
      ++r.skippedBlocks;
      r.quiet.push_back(1);
      r.left.insert(r.left.end(), kBlock, 0.0);
      r.right.insert(r.right.end(), kBlock, 0.0);
      continue;
    }
    if (events)
      for (const auto& [param, plain] : c.duringGap)
        plugin->SetParameterValueFromHost(param, plain, 0);
    if (kind == HostKind::kSleepingSteady)
    {
      ITimeInfo time;
      time.mSteadyFrame = static_cast<int64_t>(b) * kBlock;
      plugin->SetTimeInfo(time);
    }
    inR = inL;
    double* in[2] = {inL.data(), inR.data()};
    double* out[2] = {outL.data(), outR.data()};
    plugin->ProcessBlock(in, out, kBlock);
    asleep = plugin->OutputIsQuiet();
    r.quiet.push_back(asleep ? 1 : 0);
    if (asleep)
    {
      ++r.quietBlocks;
      if (b >= s.secondEnd() && r.firstQuietAfterEnd < 0)
        r.firstQuietAfterEnd = b - s.secondEnd();
    }
    if (b == s.secondEnd() - 1)
      r.tailAtEnd = plugin->GetTailSamples();
    r.left.insert(r.left.end(), outL.begin(), outL.end());
    r.right.insert(r.right.end(), outR.begin(), outR.end());
  }
  QuietDetector::setRuleForTests(true);
  return r;
}

/// Frames after the second burst's end to the end of the last frame at or above the threshold.
int64_t decayFrames(const Rendering& r, const Schedule& s)
{
  const size_t end = static_cast<size_t>(s.secondEnd()) * kBlock;
  int64_t last = 0;
  for (size_t i = end; i < r.left.size(); ++i)
    if (!(std::fabs(r.left[i]) < kThreshold) || !(std::fabs(r.right[i]) < kThreshold))
      last = static_cast<int64_t>(i - end) + 1;
  return last;
}

/// True when block b of r holds one value per channel, below the threshold: a quiet answer may
/// give zeros instead.
bool constantBelow(const Rendering& r, int b)
{
  const size_t first = static_cast<size_t>(b) * kBlock;
  for (size_t i = first; i < first + kBlock; ++i)
    if (r.left[i] != r.left[first] || r.right[i] != r.right[first] || !(std::fabs(r.left[i]) < kThreshold) ||
        !(std::fabs(r.right[i]) < kThreshold))
      return false;
  return true;
}

/// Tallies over a table.
struct Tally
{
  int cases = 0;
  int slept = 0;
  int quietAtEnd = 0;
};

/// Plays one case through the three hosts (and a sleeping one that counts its frames, where
/// steadyToo) and checks what each heard.
void check(const Case& c, Tally& tally, const std::string& label, bool steadyToo = false)
{
  SCOPED_TRACE(label);
  Schedule s;
  s.gap = blocksOf(c.gapSeconds);
  const Rendering off = render(c, s, HostKind::kRuleOff);
  const Rendering calling = render(c, s, HostKind::kCalling);
  const Rendering sleeping = render(c, s, HostKind::kSleeping);
  ASSERT_EQ(off.quietBlocks, 0) << "the rule is off";
  const Rendering steady = steadyToo ? render(c, s, HostKind::kSleepingSteady) : Rendering{};

  size_t firstDifference = off.left.size();
  double missed = 0.0, missedSteady = 0.0;
  for (size_t i = 0; i < off.left.size(); ++i)
  {
    const int b = static_cast<int>(i / kBlock);
    const bool zeroed = calling.quiet[static_cast<size_t>(b)] && constantBelow(off, b) && calling.left[i] == 0.0 &&
        calling.right[i] == 0.0;
    if (firstDifference == off.left.size() && !zeroed &&
        (calling.left[i] != off.left[i] || calling.right[i] != off.right[i]))
      firstDifference = i;
    missed = std::max({missed, std::fabs(sleeping.left[i] - off.left[i]), std::fabs(sleeping.right[i] - off.right[i])});
    if (steadyToo)
      missedSteady =
          std::max({missedSteady, std::fabs(steady.left[i] - off.left[i]), std::fabs(steady.right[i] - off.right[i])});
  }
  EXPECT_EQ(firstDifference, off.left.size())
      << "a calling host heard another sound from " << firstDifference / kRate
      << " s: " << calling.left[firstDifference] << " against " << off.left[firstDifference];
  EXPECT_LT(missed, kThreshold) << "a sleeping host heard another sound (" << sleeping.skippedBlocks
                                << " blocks skipped)";
  EXPECT_LT(missedSteady, kThreshold) << "a sleeping host with a steady frame count heard another sound ("
                                      << steady.skippedBlocks << " blocks skipped)";

  const int64_t decay = decayFrames(off, s);
  if (calling.tailAtEnd != PluginBase::kInfiniteTail && c.input != Input::kHovering) // a tail needs an end
  {
    EXPECT_GE(static_cast<int64_t>(calling.tailAtEnd), decay)
        << "the tail is shorter than the decay below -120 dBFS (" << decay / kRate << " s)";
  }
  ++tally.cases;
  tally.slept += sleeping.skippedBlocks > 0 ? 1 : 0;
  tally.quietAtEnd += calling.firstQuietAfterEnd >= 0 ? 1 : 0;
}

/// Hides the case's output, the mix at 0 or else the main user blend's weights all 0, and shows it
/// again during the gap.
void hideOutput(Case& c, bool byBlend)
{
  if (!byBlend)
  {
    c.values.push_back({par_dry_wet, 0.0});
    c.duringGap = {{par_dry_wet, 1.0}};
    return;
  }
  for (const int weight : {par_main_ub_u, par_main_ub_y1, par_main_ub_y2, par_main_ub_y3, par_main_ub_y4})
    c.values.push_back({weight, 0.0});
  c.values.push_back({par_main_ub_on, 1.0});
  c.duringGap = {{par_main_ub_y4, 1.0}};
}

std::vector<std::string> factoryPresets()
{
  std::vector<std::string> names;
  for (const auto& preset : Korvel(InstanceInfo{}).PresetsForHost())
    if (preset.path.empty())
      names.push_back(preset.name);
  return names;
}

TEST(QuietRule, FactoryPresetsSoundTheSameWhetherTheHostCallsOrSleeps)
{
  const std::vector<std::string> presets = factoryPresets();
  ASSERT_EQ(presets.size(), 73u);
  Tally tally;
  for (size_t p = 0; p < presets.size(); p += kPresetStride)
    for (const Input input : kInputs)
      for (const double gap : {0.05, 2.0})
      {
        Case c;
        c.preset = presets[p];
        c.input = input;
        c.gapSeconds = gap;
        // A cutoff moved during the gap of every other case.
        if ((p + static_cast<size_t>(input)) % 2 == 0)
          c.duringGap = {{par_main_cutoff_hz, 2500.0}};
        check(c, tally, presets[p] + ", " + nameOf(input) + (gap > 0.5 ? ", long gap" : ", short gap"));
      }
  std::printf("[ quiet    ] %d preset cases: %d let a sleeping host skip blocks, %d quiet after the end\n", tally.cases,
              tally.slept, tally.quietAtEnd);
  EXPECT_GT(tally.slept, 0) << "no case let the host sleep: the table shows nothing of waking";
}

constexpr uint32_t kRandomSeed = 20261213u;

/// Case k of the random table from the seeded randomizer's k-th patch; label names it.
Case randomCase(const ParamValueMap& patch, int k, std::string& label)
{
  Case c;
  c.values.assign(patch.begin(), patch.end());
  std::sort(c.values.begin(), c.values.end());
  label = "random patch " + std::to_string(k);
  // Every break shape, every oversampling factor, and the damping swept through the loop's
  // range: a release from a few ms to the longest, a threshold above the input's floor.
  c.values.push_back({par_break_character, (k % 11) + (k % 7) / 7.0});
  c.values.push_back({par_oversampling, static_cast<double>(k % 4)});
  if (k % 3 != 0)
  {
    c.values.push_back({par_damping_release, 5.0 + (k * 37 % 1990)});
    c.values.push_back({par_damping_thresh, -90.0 + (k * 13 % 60)});
  }
  // Hidden outputs: the mix at 0 or the main user blend's weights all 0, shown again during the
  // gap; a high resonance, so that some loops ring on unseen.
  if (k % 4 == 1 || k % 4 == 2)
  {
    hideOutput(c, k % 4 == 2);
    label += k % 4 == 2 ? " (blend 0)" : " (mix 0)";
  }
  else if (k % 4 == 3)
  {
    c.duringGap = {{par_main_cutoff_hz, 300.0 + k * 53 % 8000}, {par_main_resonance, 0.9}};
  }
  if (k % 5 == 0)
    c.values.push_back({par_main_resonance, 0.95 + (k % 3) * 0.025});
  c.input = kInputs[k % 5];
  c.gapSeconds = k % 2 == 0 ? 0.05 : 2.0;
  label += std::string(", ") + nameOf(c.input);
  return c;
}

TEST(QuietRule, RandomPatchesSoundTheSameWhetherTheHostCallsOrSleeps)
{
  PatchRandomizer randomizer{kRandomSeed};
  Tally tally;
  for (int k = 0; k < kRandomPatches; ++k)
  {
    std::string label;
    const Case c = randomCase(randomizer.randomPatch(), k, label);
    check(c, tally, label);
  }
  std::printf("[ quiet    ] %d random cases: %d let a sleeping host skip blocks, %d quiet after the end\n", tally.cases,
              tally.slept, tally.quietAtEnd);
}

TEST(QuietRule, ARootBreakShapeAfterARingingPreFilterKeepsTheTailLongEnough)
{
  // A root shape lifts small levels: the ringing pre-filter's decay comes out at a fraction of its
  // rate, slower than any pole of the path. The ladder's feedback at 0 leaves no loop to ring.
  const Values patch = {{par_preFlt_A_hz, 293.66},       {par_preFlt_A_detune, 1.0},
                        {par_preFlt_A_res, 0.997},       {par_preFlt_A_pt, 2.0},
                        {par_preFlt_B_hz, 7984.78},      {par_preFlt_B_detune, 20.0},
                        {par_preFlt_B_res, 0.95},        {par_preFlt_processing_order, 0.5},
                        {par_preFlt_band_mode, 0.6},     {par_neg_band_mix, 0.5},
                        {par_main_cutoff_hz, 1467.59},   {par_main_detune, 20.0},
                        {par_main_resonance, 0.0},       {par_main_drive, 0.634},
                        {par_main_saturation_type, 2.0}, {par_main_pass_type, 3.0},
                        {par_break_intensity, 0.8},      {par_break_character, 1.0},
                        {par_break_double, 0.125},       {par_damping_release, 946.0},
                        {par_damping_thresh, -41.0},     {par_oversampling, 1.0},
                        {par_main_gain, -1.225}};
  struct Row
  {
    const char* label;
    Input input;
    bool hidden; // the mix at 0, shown again during the gap
  };
  constexpr Row rows[] = {
      {"DC step, mix 0", Input::kStep, true},
      {"DC step", Input::kStep, false},
      {"impulse", Input::kImpulse, false},
  };
  Tally tally;
  for (const Row& row : rows)
  {
    Case c;
    c.values = patch;
    c.input = row.input;
    c.gapSeconds = 2.0;
    if (row.hidden)
      hideOutput(c, false);
    check(c, tally, row.label);
  }
}

TEST(QuietRule, AnInputHoveringAboutTheThresholdSoundsAsWithoutTheRule)
{
  // Never exactly silent, often below the threshold for a while: taken for silence, it would let
  // the plug-in go quiet and come back again and again, each time from other states.
  const std::vector<std::string> presets = factoryPresets();
  Tally tally;
  for (size_t p = 0; p < presets.size(); p += kPresetStride)
  {
    Case c;
    c.preset = presets[p];
    c.input = Input::kHovering;
    check(c, tally, presets[p] + ", " + nameOf(c.input));
  }
}

TEST(QuietRule, AHiddenSelfOscillationSoundsWhenShownAgain)
{
  // The loop rings on by itself at a level of its own, its output hidden while the input is
  // silent, until the gap's middle shows it again.
  Tally tally;
  for (const bool byBlend : {false, true})
  {
    Case c;
    c.values = {{par_main_cutoff_hz, 500.0}, {par_main_resonance, 1.0},  {par_damping_release, 2000.0},
                {par_break_intensity, 1.0},  {par_break_character, 3.0}, {par_break_param, 1.0}};
    hideOutput(c, byBlend);
    c.input = Input::kSine;
    c.gapSeconds = 2.0;
    check(c, tally, byBlend ? "blend 0" : "mix 0");
  }
}

// Values moved late in a long silence (8 s into 16 s), where a sleeping host has long stopped
// calling and the damping has fallen far: the resonance (which may start a loop ringing again),
// the damping's release and the break's intensity (which builds the break table anew), in sounds
// whose loops magnify a difference in the last bits. The break table is on, as shipped. One test
// per sound, so that the table shards.
class QuietRuleLateChange : public ::testing::TestWithParam<const char*>
{};

TEST_P(QuietRuleLateChange, SoundsAsWithoutTheRuleWhetherTheHostCallsOrSleeps)
{
  const Values changes[] = {{{par_main_resonance, 1.0}},
                            {{par_damping_release, 2000.0}, {par_main_resonance, 1.0}},
                            {{par_damping_release, 300.0}},
                            {{par_break_intensity, 0.7}}};
  Tally tally;
  // Noise and sine in turn; the sanitizer and debug builds take the first change only.
  for (size_t k = 0; k < (kPresetStride == 1 ? std::size(changes) : 1); ++k)
  {
    Case c;
    c.preset = GetParam();
    c.input = k % 2 == 0 ? Input::kNoise : Input::kSine;
    c.gapSeconds = 16.0;
    c.duringGap = changes[k];
    check(c, tally, c.preset + ", " + nameOf(c.input) + ", value " + std::to_string(changes[k].front().first), true);
  }
}

const char* const kLateSounds[] = {"RUST", "TRANSISTOR TEARS", "BROKEN TV", "ELECTROLYTE os4x", "ZIPPER", "TIN", "CAT",
                                   "BELL"};

INSTANTIATE_TEST_SUITE_P(Sounds, QuietRuleLateChange,
                         ::testing::ValuesIn(kLateSounds,
                                             kLateSounds + (kPresetStride == 1 ? std::size(kLateSounds) : 2)),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name;
                           for (const char* p = info.param; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

// Every factory sound with an 8 s gap, the resonance, the damping's release or the break's
// intensity moved in its middle (in turn), through the three hosts and a sleeper that counts its
// frames. One test per sound, so that the table shards.
class QuietRuleLongGap : public ::testing::TestWithParam<int>
{};

TEST_P(QuietRuleLongGap, FactoryPresetSoundsTheSameWhetherTheHostCallsOrSleeps)
{
  static const std::vector<std::string> presets = factoryPresets();
  ASSERT_EQ(presets.size(), 73u);
  const auto p = static_cast<size_t>(GetParam());
  const Values changes[] = {{{par_main_resonance, 1.0}}, {{par_damping_release, 300.0}}, {{par_break_intensity, 0.7}}};
  Case c;
  c.preset = presets[p];
  c.input = p % 2 == 0 ? Input::kNoise : Input::kSine;
  c.gapSeconds = 8.0;
  c.duringGap = changes[p % std::size(changes)];
  Tally tally;
  check(c, tally, c.preset, true);
}

INSTANTIATE_TEST_SUITE_P(Factory, QuietRuleLongGap, ::testing::Range(0, 73, kPresetStride));

// A share of the random table (every patch at kRandomLongGapStride, whose steps meet every
// input, hidden output and damping of the table in turn) with an 8 s gap and the break's
// intensity, the resonance or the damping's release moved in its middle (in turn), through the
// three hosts and a sleeper that counts its frames. One test per patch, so that the table shards.
#if defined(__OPTIMIZE__) && !defined(__SANITIZE_ADDRESS__)
constexpr int kRandomLongGapStride = 13;
#else
constexpr int kRandomLongGapStride = 7;
#endif

class QuietRuleRandomLongGap : public ::testing::TestWithParam<int>
{};

TEST_P(QuietRuleRandomLongGap, RandomPatchSoundsTheSameWhetherTheHostCallsOrSleeps)
{
  const int k = GetParam();
  PatchRandomizer randomizer{kRandomSeed};
  for (int skipped = 0; skipped < k; ++skipped)
    randomizer.randomPatch();
  std::string label;
  Case c = randomCase(randomizer.randomPatch(), k, label);
  const Values changes[] = {{{par_break_intensity, 0.7}}, {{par_main_resonance, 1.0}}, {{par_damping_release, 300.0}}};
  const Values& change = changes[static_cast<size_t>(k / kRandomLongGapStride) % std::size(changes)];
  c.duringGap.insert(c.duringGap.end(), change.begin(), change.end());
  c.gapSeconds = 8.0;
  Tally tally;
  check(c, tally, label + ", value " + std::to_string(change.front().first), true);
}

INSTANTIATE_TEST_SUITE_P(Seeded, QuietRuleRandomLongGap, ::testing::Range(0, kRandomPatches, kRandomLongGapStride));

} // namespace
