#include "dsp/PatchRandomizer.h"

#include "core/ParamDefinitions.h"
#include "vocab/ParamGroups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <set>

using namespace yarvo;

namespace
{

/// Every value lies inside its parameter's range, and stepped kinds hold whole numbers.
void expectValidValues(const ParamValueMap& patch)
{
  for (const auto& [param, value] : patch)
  {
    ASSERT_GE(param, 0);
    ASSERT_LT(param, kNumParams);
    const ParamDef def = paramDefinition(param).def;
    EXPECT_GE(value, def.minValue) << param;
    EXPECT_LE(value, def.maxValue) << param;
    if (def.kind != ParamKind::Double)
    {
      EXPECT_EQ(value, std::round(value)) << param;
    }
  }
}

struct Sound
{
  std::array<double, kNumParams> values{};
  ParamGetter getter() const
  {
    return [this](int i) { return values[static_cast<size_t>(i)]; };
  }
  void apply(const ParamValueMap& patch)
  {
    for (const auto& [param, value] : patch)
      values[static_cast<size_t>(param)] = value;
  }
};

std::set<int> changedParams(const ParamValueMap& before, const ParamValueMap& after)
{
  std::set<int> changed;
  for (int param : kRandomParams)
    if (before.at(param) != after.at(param))
      changed.insert(param);
  return changed;
}

} // namespace

TEST(PatchRandomizer, UniformHasFiftyThreeBitsAndStaysBelowOne)
{
  PatchRandomizer rng(1);
  bool finerThan32Bits = false;
  double sum = 0.0;
  constexpr int kDraws = 20000;
  for (int i = 0; i < kDraws; ++i)
  {
    const double u = rng.uniform();
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
    const double scaled = u * 4294967296.0;
    finerThan32Bits |= scaled != std::floor(scaled);
    sum += u;
  }
  EXPECT_TRUE(finerThan32Bits);
  EXPECT_NEAR(sum / kDraws, 0.5, 0.01);
}

TEST(PatchRandomizer, WholeNumbersAreUnbiasedAndInclusive)
{
  PatchRandomizer rng(7);
  // A range that does not divide 2^32: a modulo draw without rejection still passes this, but a
  // wrong end point (exclusive hi, off by one lo) does not.
  std::array<int, 7> counts{};
  constexpr int kDraws = 70000;
  for (int i = 0; i < kDraws; ++i)
  {
    const int v = rng.uniformInt(-3, 3);
    ASSERT_GE(v, -3);
    ASSERT_LE(v, 3);
    ++counts[static_cast<size_t>(v + 3)];
  }
  double chiSquare = 0.0;
  for (int c : counts)
    chiSquare += (c - kDraws / 7.0) * (c - kDraws / 7.0) / (kDraws / 7.0);
  EXPECT_LT(chiSquare, 22.5); // 6 degrees of freedom, p = 0.001
  EXPECT_EQ(rng.uniformInt(5, 5), 5);
}

TEST(PatchRandomizer, RandomPatchesHoldTheirEntriesInRange)
{
  PatchRandomizer rng(42);
  std::set<int> passTypes;
  const double lowestNote = 440.0 * std::exp2((std::ceil(12.0 * std::log2(50.0 / 440.0) + 69.0) - 69.0) / 12.0);
  for (int i = 0; i < 3000; ++i)
  {
    const ParamValueMap p = rng.randomPatch();
    // The drawn parameters, and beside them only what the draws and the fix-ups set with them.
    constexpr int kAlsoSet[] = {par_main_cutoff_note_anchored, par_preA_cutoff_note_anchored,
                                par_preB_cutoff_note_anchored, par_damping_hold, par_main_gain};
    for (int param : kRandomParams)
      ASSERT_TRUE(p.contains(param)) << param;
    for (int param : kAlsoSet)
      ASSERT_TRUE(p.contains(param)) << param;
    const auto listed = [](const auto& rows, int param) { return std::ranges::find(rows, param) != std::end(rows); };
    for (const auto& entry : p)
      ASSERT_TRUE(listed(kRandomParams, entry.first) || listed(kAlsoSet, entry.first)) << entry.first;
    expectValidValues(p);

    const int t = static_cast<int>(p.at(par_main_pass_type));
    passTypes.insert(t);
    const double top = (t == 1 || t == 3) ? 5000.0 : 16000.0;
    EXPECT_LE(p.at(par_main_cutoff_hz), top);
    EXPECT_GE(p.at(par_main_cutoff_hz), lowestNote * std::exp2(-20.0 / 1200.0) - 1e-9);
    EXPECT_EQ(p.at(par_main_cutoff_note_anchored), 1.0);
    EXPECT_LE(p.at(par_main_drive), 0.85);
    // Bright filters never keep a main resonance above 0.85.
    if (p.at(par_main_cutoff_hz) > 1000.0)
    {
      EXPECT_LE(p.at(par_main_resonance), 0.85);
    }
    // Gain compensation stays moderate.
    EXPECT_GE(p.at(par_main_gain), -12.0);
    EXPECT_LE(p.at(par_main_gain), 12.0);
  }
  EXPECT_EQ(passTypes.size(), 6u);
}

TEST(PatchRandomizer, DeepLowpassCheck)
{
  // depth 1 at 200 Hz is steeper than the allowed 0.4; other types allow any depth.
  EXPECT_FALSE(lowpassDepthAllowed(0, 1.0, 200.0));
  EXPECT_TRUE(lowpassDepthAllowed(0, 0.4, 200.0));
  EXPECT_TRUE(lowpassDepthAllowed(0, 0.6, 10000.0));
  EXPECT_FALSE(lowpassDepthAllowed(0, 0.55, 3000.0));
  EXPECT_TRUE(lowpassDepthAllowed(3, 1.0, 200.0));
}

TEST(PatchRandomizer, FixupLevelsCapsResonanceAndCompensatesDrive)
{
  ParamValueMap q = {{par_main_pass_type, 1},  {par_main_cutoff_hz, 3000}, {par_main_resonance, 1.0},
                     {par_main_drive, 1.0},    {par_preFlt_A_hz, 2000},    {par_preFlt_A_res, 1.0},
                     {par_preFlt_B_hz, 700},   {par_preFlt_B_res, 1.0},    {par_break_intensity, 0},
                     {par_main_pt_depth, 1.0}, {par_preFlt_band_mode, 0},  {par_neg_band_mix, 3}};
  fixupLevels(q);
  EXPECT_EQ(q[par_main_resonance], 0.85);
  EXPECT_EQ(q[par_preFlt_A_res], 0.95);
  EXPECT_EQ(q[par_preFlt_B_res], 0.99);
  EXPECT_EQ(q[par_main_drive], 0.85);
  EXPECT_DOUBLE_EQ(q[par_main_gain], -8.0); // full drive costs 8 dB
  EXPECT_EQ(q[par_neg_band_mix], 3); // only AP and P limit the negative band mix

  // A quiet, dull low-pass at 60 Hz gets up to 6 dB back.
  ParamValueMap dull = {{par_main_pass_type, 0}, {par_main_cutoff_hz, 60}, {par_main_resonance, 0.2},
                        {par_main_drive, 0.2},   {par_preFlt_A_res, 0.5},  {par_preFlt_B_res, 0.5}};
  fixupLevels(dull);
  EXPECT_NEAR(dull[par_main_gain], 6.0, 1e-12);
}

TEST(PatchRandomizer, MutationChangesAFewParametersOfTheBase)
{
  PatchRandomizer rng(99);
  Sound sound;
  sound.apply(rng.randomPatch());
  MutationHistory history;
  resetMutationHistory(history, sound.getter());
  ASSERT_EQ(history.steps.size(), 1u);
  ASSERT_EQ(history.base.size(), kRandomParams.size());

  // Parameters the level corrections may also touch.
  const std::set<int> corrected = {par_main_resonance, par_main_drive,      par_preFlt_A_res,    par_preFlt_B_res,
                                   par_neg_band_mix,   par_break_intensity, par_damping_release, par_damping_thresh};
  int breakOnly = 0;
  for (int i = 0; i < 300; ++i)
  {
    const ParamValueMap result = rng.mutatePatch(history, sound.getter());
    expectValidValues(result);
    const std::set<int> changed = changedParams(history.base, result);
    int uncorrected = 0;
    for (int param : changed)
      uncorrected += corrected.contains(param) ? 0 : 1;
    EXPECT_LE(uncorrected, 7);
    if (changed == std::set<int>{par_break_character} ||
        changed == std::set<int>{par_break_character, par_break_intensity})
    {
      ++breakOnly;
      EXPECT_GE(std::abs(result.at(par_break_character) - history.base.at(par_break_character)), 0.4);
    }
    // Every mutation starts from the same base while the sound stays one of the history's steps.
    sound.apply(result);
    history.steps.push_back(capturePatch(sound.getter()));
  }
  EXPECT_GT(breakOnly, 60);
  EXPECT_LT(breakOnly, 150);
  EXPECT_EQ(history.steps.size(), 301u);
}

TEST(PatchRandomizer, EveryMutationChangesTheSound)
{
  // About one draw in a hundred picks only switches that draw the values they had; over these
  // seeds that happens dozens of times, and the press must still change something.
  for (uint32_t seed = 0; seed < 3000; ++seed)
  {
    PatchRandomizer rng(seed);
    Sound sound;
    sound.apply(rng.randomPatch());
    MutationHistory history;
    resetMutationHistory(history, sound.getter());
    const ParamValueMap result = rng.mutatePatch(history, sound.getter());
    ASSERT_FALSE(changedParams(history.base, result).empty()) << "seed " << seed;
  }
}

TEST(PatchRandomizer, AnEditBetweenMutationsRestartsTheHistory)
{
  PatchRandomizer rng(5);
  Sound sound;
  sound.apply(rng.randomPatch());
  MutationHistory history;
  resetMutationHistory(history, sound.getter());
  const ParamValueMap oldBase = history.base;

  sound.values[par_main_cutoff_hz] = 1234.5; // a knob edit
  (void)rng.mutatePatch(history, sound.getter());
  EXPECT_EQ(history.base.at(par_main_cutoff_hz), 1234.5);
  EXPECT_EQ(history.steps.size(), 1u);
  EXPECT_NE(history.base, oldBase);
}

TEST(PatchRandomizer, BreakCharacterIsWholeOrAQuarterBlend)
{
  PatchRandomizer rng(3);
  for (int i = 0; i < 2000; ++i)
  {
    const double c = rng.randomBreakCharacter();
    ASSERT_GE(c, 1.0);
    ASSERT_LE(c, 11.0);
    const double frac = c - std::floor(c);
    EXPECT_TRUE(frac == 0.0 || frac == 0.25 || frac == 0.5 || frac == 0.75) << c;
  }
}
