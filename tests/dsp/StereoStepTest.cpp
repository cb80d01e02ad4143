// The two-channel steps of the ladder and the pre-filter against running each channel on its own,
// whatever settings the two channels hold: the pre-filter pair gives the same bits; the ladder
// pair (shorter forms of the same arithmetic, dsp/LadderLanes.h) stays within -120 dB, and gives
// the same bits where the two ladders take different paths and run one at a time.
#include "SignalMeasure.h"
#include "dsp/LadderFilter.h"
#include "dsp/StateVariableFilter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{

// Frames per run; the ladder case feeds them in four blocks of 500.
constexpr std::size_t kStepFrames = 2000;

// A repeatable input: a sawtooth rising 0.013 per frame and dropping by 2 once above 1, plus
// noise. The noise comes from a 64-bit linear congruential step whose top 53 bits, divided by
// 2^53, give [0, 1) before centring, and each seed gives its own noise.
std::vector<double> input(std::uint64_t seed, double gain)
{
  std::vector<double> v(kStepFrames);
  double saw = 0.0;
  for (std::size_t i = 0; i < kStepFrames; ++i)
  {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    saw = saw > 1.0 ? saw - 2.0 : saw + 0.013;
    v[i] = gain * (0.6 * saw + 0.3 * (static_cast<double>(seed >> 11) / 9007199254740992.0 - 0.5));
  }
  return v;
}

std::vector<double> multipliers()
{
  // Damping multipliers that ramp from 1 down towards 0.5 over each 700 frames, then restart at 1.
  std::vector<double> d(kStepFrames);
  for (std::size_t i = 0; i < kStepFrames; ++i)
    d[i] = 1.0 - 0.5 * static_cast<double>(i % 700) / 700.0;
  return d;
}

void expectSameBits(const std::vector<double>& a, const std::vector<double>& b, int c)
{
  // Compares bit patterns rather than using ==, so 0.0 against -0.0 counts as a difference; ASSERT
  // stops at the first differing frame.
  for (std::size_t i = 0; i < kStepFrames; ++i)
    ASSERT_EQ(std::bit_cast<std::uint64_t>(a[i]), std::bit_cast<std::uint64_t>(b[i])) << "case " << c << " frame " << i;
}

// One row of settings shared by both channels, except the topology, which each channel takes from
// its own flag.
struct LadderCase
{
  bool coupledLeft, coupledRight;
  double saturation;
  int compensation;
  double breakIntensity, breakCharacter, breakDouble;
  bool invert;
  double resonance;
  bool damped;
};

void setUp(LadderFilter& l, const LadderCase& c, bool coupled, double cutoff, double variation)
{
  // Everything but topology, cutoff and break variation is the same for every filter; the caller
  // chooses those three per channel.
  l.setSampleRate(96000.0);
  l.setTopology1(coupled);
  l.setCutoff(cutoff);
  l.setResonance(c.resonance);
  l.setDrive(0.4);
  l.setSaturationType(c.saturation);
  l.setResonanceCompensation(c.compensation);
  l.setStageMix(computeStageCoeffs(kPassBP, 0.7, 0.3));
  l.setFeedbackHighpass(0.5);
  l.setBreakIntensity(c.breakIntensity);
  l.setBreakCharacter(c.breakCharacter);
  l.setBreakVariation(variation);
  l.setBreakDouble(c.breakDouble);
  l.setBreakInvert(c.invert);
}

TEST(StereoStep, LadderPairMatchesOneChannelAtATime)
{
  const LadderCase cases[] = {
      {false, false, 2.0, 0, 0.3, 4.0, 0.0, false, 0.7, false}, {true, true, 0.5, 1, 0.8, 2.5, 0.4, true, 0.9, true},
      {false, false, 1.0, 2, 1.0, 3.0, 0.0, false, 1.0, true},  {true, true, 2.7, 0, 0.5, 7.3, 0.2, false, 0.4, false},
      {false, true, 0.0, 0, 0.6, 9.0, 0.0, true, 0.8, true}, // topologies differ
      {false, false, 1.5, 1, 0.0, 0.0, 0.0, false, 0.2, false},
  };
  const std::vector<double> left = input(1, 3.0);
  const std::vector<double> right = input(2, 1.0);
  const std::vector<double> damp = multipliers();
  for (int c = 0; c < static_cast<int>(std::size(cases)); ++c)
  {
    const LadderCase& k = cases[c];
    LadderFilter a, b, monoA, monoB;
    setUp(a, k, k.coupledLeft, 700.0, 0.3);
    setUp(monoA, k, k.coupledLeft, 700.0, 0.3);
    setUp(b, k, k.coupledRight, 2300.0, 0.8);
    setUp(monoB, k, k.coupledRight, 2300.0, 0.8);
    // A null pointer runs the filters undamped.
    const double* d = k.damped ? damp.data() : nullptr;
    std::vector<double> outA(kStepFrames), outB(kStepFrames), wantA(kStepFrames), wantB(kStepFrames);
    // Stereo and mono filters get the same 500-frame blocks, so their state crosses each block
    // boundary the same way.
    for (std::size_t pos = 0; pos < kStepFrames; pos += 500)
    {
      LadderFilter::processStereo(a, b, left.data() + pos, right.data() + pos, outA.data() + pos, outB.data() + pos,
                                  500, d ? d + pos : nullptr, d ? d + pos : nullptr);
      monoA.processBuffer(left.data() + pos, wantA.data() + pos, 500, d ? d + pos : nullptr);
      monoB.processBuffer(right.data() + pos, wantB.data() + pos, 500, d ? d + pos : nullptr);
    }
    // Ladders with different topologies must give the same bits as the mono runs. Matching
    // topologies need only stay within -120 dB of the mono output's level.
    if (k.coupledLeft != k.coupledRight)
    {
      expectSameBits(outA, wantA, c);
      expectSameBits(outB, wantB, c);
      continue;
    }
    EXPECT_LT(dsptest::differenceDb(outA, wantA), -120.0) << "case " << c;
    EXPECT_LT(dsptest::differenceDb(outB, wantB), -120.0) << "case " << c;
  }
}

TEST(StereoStep, PreFilterPairMatchesOneChannelAtATime)
{
  const std::vector<double> damp = multipliers();
  // Each of the five pass types runs against its mirror 4 - type, so the two channels hold
  // different shapes. Processing is in place, so left and right become the outputs, compared with
  // copies run through the mono filters.
  for (int type = 0; type < 5; ++type)
    for (bool damped : {false, true})
    {
      StateVariableFilter a, b, monoA, monoB;
      for (StateVariableFilter* f : {&a, &monoA})
      {
        f->setCutoff(900.0);
        f->setResonance(0.8);
        f->setShape(preFilterShapeForPassType(type));
      }
      for (StateVariableFilter* f : {&b, &monoB})
      {
        f->setCutoff(150.0);
        f->setResonance(0.3);
        f->setShape(preFilterShapeForPassType(4 - type));
      }
      std::vector<double> left = input(3, 1.0), right = input(4, 2.0);
      std::vector<double> wantA = left, wantB = right;
      const double* d = damped ? damp.data() : nullptr;
      StateVariableFilter::processStereo(a, b, left.data(), right.data(), kStepFrames, d, d);
      monoA.process(wantA.data(), kStepFrames, d);
      monoB.process(wantB.data(), kStepFrames, d);
      expectSameBits(left, wantA, type);
      expectSameBits(right, wantB, type);
    }
}

} // namespace
