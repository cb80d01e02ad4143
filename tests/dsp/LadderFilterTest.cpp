/*
 * Tests LadderFilter on its own. makeLadder fixes the rate, the topology, a 1 kHz cutoff,
 * resonance, zero drive, and the stage mix and feedback high-pass weight for a pass type.
 * ladderGainDb then measures one tone through processBuffer, working in place. Other cases read
 * derived values (feedback gain, linear blend, compensation, drive gain, output norm, clamped
 * cutoff) straight after the setters. processBuffer's last argument is an optional damping
 * multiplier buffer, null in most cases.
 */
#include "SignalMeasure.h"

#include "dsp/LadderFilter.h"
#include "dsp/Saturation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using dsptest::gainDb;

using dsptest::kRate;
constexpr double kCutoff = 1000.0;

LadderFilter makeLadder(int passType, bool topology1, double resonance = 0.0)
{
  LadderFilter ladder;
  ladder.setSampleRate(kRate);
  ladder.setTopology1(topology1);
  ladder.setCutoff(kCutoff);
  ladder.setResonance(resonance);
  ladder.setDrive(0.0);
  ladder.setSaturationType(0.0);
  ladder.setStageMix(computeStageCoeffs(passType, 1.0, 0.0));
  // The feedback high-pass weight comes from the pass type, so any test changing the type must
  // also change this weight to match it.
  ladder.setFeedbackHighpass(mainFeedbackHighpass(passType));
  return ladder;
}

double ladderGainDb(int passType, bool topology1, double hz, double resonance = 0.0)
{
  LadderFilter ladder = makeLadder(passType, topology1, resonance);
  // Passing the same pointer as input and output makes the ladder overwrite v with its output,
  // which gainDb then measures.
  return gainDb([&](std::vector<double>& v) { ladder.processBuffer(v.data(), v.data(), v.size(), nullptr); }, hz,
                kRate);
}

// The output stage's normalisation leaves the pass band within about a decibel of unity.
TEST(LadderFilter, EachPassTypeShapesTheSpectrumAsNamed)
{
  const bool topology1 = false;
  // Every main pass type is measured, but the switch has no default, so a type not named there is
  // run without checks.
  for (int type = 0; type < kNumMainPassTypes; ++type)
  {
    const double low = ladderGainDb(type, topology1, 100.0);
    const double mid = ladderGainDb(type, topology1, kCutoff);
    const double high = ladderGainDb(type, topology1, 10000.0);
    SCOPED_TRACE(::testing::Message() << "type " << type << " low " << low << " mid " << mid << " high " << high);
    switch (type)
    {
      case kPassLP:
        EXPECT_NEAR(low, 0.0, 1.5);
        EXPECT_LT(high, low - 40.0);
        break;
      case kPassHP:
        EXPECT_NEAR(high, 0.0, 1.5);
        EXPECT_LT(low, high - 40.0);
        break;
      case kPassAP:
        EXPECT_NEAR(low, 0.0, 1.5);
        EXPECT_NEAR(mid, low, 1.5);
        EXPECT_NEAR(high, low, 1.5);
        break;
      case kPassBP:
        EXPECT_NEAR(mid, 0.0, 2.0);
        EXPECT_LT(low, mid - 20.0);
        EXPECT_LT(high, mid - 20.0);
        break;
      case kPassBR:
        EXPECT_NEAR(low, 0.0, 1.5);
        EXPECT_NEAR(high, 0.0, 1.5);
        EXPECT_LT(mid, low - 20.0);
        break;
      // For the peaking type only the boost is checked: the level at the cutoff must be at least 4
      // dB above the 100 Hz level.
      case kPassP:
        EXPECT_NEAR(low, 0.0, 1.5);
        EXPECT_GT(mid, low + 4.0);
        break;
    }
  }
}

// The coupled stages do not follow the binomial relations of separate one-poles, so only the
// four-stage low-pass keeps its textbook shape there: it passes the bass and cuts the treble.
TEST(LadderFilter, CoupledTopologyLowPassPassesLowAndCutsHigh)
{
  const double low = ladderGainDb(kPassLP, true, 100.0);
  const double high = ladderGainDb(kPassLP, true, 10000.0);
  EXPECT_NEAR(low, 0.0, 3.0);
  EXPECT_LT(high, low - 60.0);
}

TEST(LadderFilter, ResonanceRaisesTheResponseAtTheCutoff)
{
  for (bool topology1 : {false, true})
  {
    const double flat = ladderGainDb(kPassLP, topology1, kCutoff, 0.0);
    const double resonant = ladderGainDb(kPassLP, topology1, kCutoff, 0.8);
    EXPECT_GT(resonant, flat + 6.0) << "topology " << topology1;
  }
}

TEST(LadderFilter, ResonanceSetsFeedbackAndLinearBlend)
{
  struct Case
  {
    double r;
    double blend;
  };
  // The rows fit feedback = 4r, with a blend of 0 up to r = 0.75 and (r − 0.75)/0.25 above it, so
  // 0.875 gives 0.5.
  for (const Case& c : {Case{0.0, 0.0}, Case{0.75, 0.0}, Case{0.875, 0.5}, Case{1.0, 1.0}})
  {
    LadderFilter ladder;
    ladder.setResonance(c.r);
    EXPECT_DOUBLE_EQ(ladder.inputLinearBlend(), c.blend) << c.r;
    EXPECT_DOUBLE_EQ(ladder.feedbackGain(), 4.0 * c.r) << c.r;
  }
}

TEST(LadderFilter, CoupledFeedbackIsCompensatedAcrossTheCutoffRange)
{
  LadderFilter ladder;
  ladder.setSampleRate(kRate);
  ladder.setResonance(1.0);
  ladder.setCutoff(0.0);
  EXPECT_NEAR(ladder.compensatedFeedbackGain(), 23.8, 1e-9);
  // A cutoff at the full rate is above half the rate, so it is the clamped cutoff that sets this
  // gain, as the clamping test shows.
  ladder.setCutoff(kRate);
  EXPECT_NEAR(ladder.compensatedFeedbackGain(), 11.696, 0.01);
}

TEST(LadderFilter, FullDriveNormalisesBySaturatedHalfGain)
{
  LadderFilter ladder;
  ladder.setSaturationType(1.0);
  ladder.setDrive(1.0);
  // Full drive gives a gain of exactly 32, and the norm undoes the saturated value of half that
  // gain, 16.
  EXPECT_EQ(ladder.driveGain(), 32.0);
  EXPECT_DOUBLE_EQ(ladder.outputNorm(), 1.0 / saturate(16.0, 1.0));
}

TEST(LadderFilter, CutoffIsHeldStrictlyBelowHalfTheRateAndStaysFinite)
{
  // 20 kHz at a 32 kHz host rate once clamped to exactly 16 kHz, where tan(pi/2) explodes.
  for (bool topology1 : {false, true})
  {
    for (double rate : {32000.0, 44100.0, 48000.0})
    {
      LadderFilter ladder = makeLadder(kPassLP, topology1, 0.9);
      ladder.setSampleRate(rate);
      // 200 kHz is far above half of every rate tested, so the clamp is always active. The output
      // must stay finite and keep some level (RMS over 1e-3).
      ladder.setCutoff(20000.0 * 10.0);
      EXPECT_LT(ladder.clampedCutoff(), rate / 2.0);
      std::vector<double> v = dsptest::sine(3000.0, rate, 4096, 0.8);
      ladder.processBuffer(v.data(), v.data(), v.size(), nullptr);
      EXPECT_TRUE(dsptest::allFinite(v)) << "topology " << topology1 << " rate " << rate;
      EXPECT_GT(dsptest::rms(v, 2048, 4096), 1e-3);
    }
  }
}

TEST(LadderFilter, ZeroCutoffHoldsStillInBothTopologies)
{
  for (bool topology1 : {false, true})
  {
    LadderFilter ladder = makeLadder(kPassLP, topology1, 0.5);
    ladder.setCutoff(0.0);
    std::vector<double> v = dsptest::sine(440.0, kRate, 4800, 0.5);
    ladder.processBuffer(v.data(), v.data(), v.size(), nullptr);
    EXPECT_TRUE(dsptest::allFinite(v)) << "topology " << topology1;
    // With the cutoff at zero, the 440 Hz input must come out below 1e-6 RMS while the internal
    // state stays finite.
    EXPECT_LT(dsptest::rms(v, 0, v.size()), 1e-6) << "topology " << topology1;
    EXPECT_TRUE(ladder.stateIsFinite());
  }
}

TEST(LadderFilter, DcBlockerRemovesConstantInput)
{
  LadderFilter ladder = makeLadder(kPassLP, false);
  std::vector<double> v(static_cast<std::size_t>(kRate), 0.1);
  ladder.processBuffer(v.data(), v.data(), v.size(), nullptr);
  // One second of a constant 0.1 still shows at sample 200 but must have decayed below 1e-4 by the
  // end.
  EXPECT_GT(std::abs(v[200]), 0.02);
  EXPECT_LT(std::abs(v.back()), 1e-4);
}

TEST(LadderFilter, ZeroDampingMultiplierRemovesTheResonance)
{
  LadderFilter free = makeLadder(kPassLP, false, 0.9);
  LadderFilter damped = makeLadder(kPassLP, false, 0.9);
  const std::vector<double> zeros(2 * 48000, 0.0);
  const double freeDb = gainDb(
      [&](std::vector<double>& v) { free.processBuffer(v.data(), v.data(), v.size(), nullptr); }, kCutoff, kRate);
  const double dampedDb =
      gainDb([&](std::vector<double>& v) { damped.processBuffer(v.data(), v.data(), v.size(), zeros.data()); }, kCutoff,
             kRate);
  // An all-zero damping multiplier must lower the resonant level at the cutoff by more than 6 dB.
  EXPECT_LT(dampedDb, freeDb - 6.0);
}

TEST(LadderFilter, FullFeedbackHighpassModeIgnoresTheHighpassWeight)
{
  for (bool topology1 : {false, true})
  {
    LadderFilter mode2 = makeLadder(kPassHP, topology1, 0.8);
    mode2.setResonanceCompensation(2);
    mode2.setFeedbackHighpass(0.0);
    LadderFilter mode0 = makeLadder(kPassHP, topology1, 0.8);
    mode0.setFeedbackHighpass(1.0);
    std::vector<double> a = dsptest::sine(60.0, kRate, 9600, 0.3);
    std::vector<double> b = a;
    mode2.processBuffer(a.data(), a.data(), a.size(), nullptr);
    mode0.processBuffer(b.data(), b.data(), b.size(), nullptr);
    // Compensation mode 2 with weight 0 must match mode 0 with weight 1 sample for sample, so mode
    // 2 acts as full weight whatever the weight is set to.
    EXPECT_EQ(a, b) << "topology " << topology1;
  }
}

TEST(LadderFilter, CompensationModeOneRaisesTheInputByTheFeedbackGain)
{
  struct Case
  {
    bool topology1;
    double feedbackGain; // 4r or 17r at r = 0.5
  };
  for (const Case& c : {Case{false, 2.0}, Case{true, 8.5}})
  {
    const double amplitude = 0.002;
    const auto level = [&](int mode, double hz) {
      LadderFilter ladder = makeLadder(kPassLP, c.topology1, 0.5);
      ladder.setResonanceCompensation(mode);
      return gainDb([&](std::vector<double>& v) { ladder.processBuffer(v.data(), v.data(), v.size(), nullptr); }, hz,
                    kRate, amplitude);
    };
    for (double hz : {100.0, 700.0})
      EXPECT_NEAR(level(1, hz) - level(0, hz), dsptest::toDb(1.0 + c.feedbackGain), 0.3)
          << "topology " << c.topology1 << " at " << hz;
  }
}

} // namespace
