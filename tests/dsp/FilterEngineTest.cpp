/*
 * Tests FilterEngine end to end. Every case starts from makeEngine, changes a few settings, then
 * either reads derived values through the engine's accessors (ladders, pre-filters, followers,
 * damping) or feeds sine signals through processMono in 16-frame spans. Levels are taken relative
 * to a fresh engine measured at 1 kHz. The fault cases cover non-finite and overflowing input, the
 * clipper ceiling and subnormal-free decay.
 */
#include "SignalMeasure.h"

#include "dsp/FastExp2.h"
#include "dsp/FilterEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{

using dsptest::kRate;
// The fault test places its bad sample and checks its zeroed range in units of this span, and 4800
// frames divide into exactly 300 such spans.
constexpr std::size_t kSpan = 16;

// An engine at 48 kHz whose ladder passes its input almost linearly (stage input only, no
// resonance, no drive) so that the pre-stage arrangement can be measured through it.
std::unique_ptr<FilterEngine> makeEngine()
{
  auto engine = std::make_unique<FilterEngine>();
  engine->reserveBreakTable(true);
  engine->setSampleRate(kRate);
  // The second argument of the cutoff setters is the detune in cents, split half to each side as
  // the detune test checks; zero keeps both channels identical.
  engine->setMainCutoff(20000.0, 0.0);
  engine->setMainResonance(0.0);
  engine->setMainDrive(0.0);
  engine->setSaturationType(0.0);
  engine->setMainStageCoeffs({1, 0, 0, 0, 0}, 1.0);
  // Index 0 is pre-filter A and index 1 is B, as the test comments name them.
  engine->setPreFilterCutoff(20000.0, 0.0, 0);
  engine->setPreFilterCutoff(1.0, 0.0, 1);
  engine->setPreFilterResonance(0.5, 0);
  engine->setPreFilterResonance(0.5, 1);
  // A 2000 ms release leaves damping disabled, as the damping test asserts, so the baseline path
  // has no damping.
  engine->setDampingRelease(2000.0);
  engine->setDampingHold(2.0);
  engine->setDampingThreshold(-80.0);
  // Reset comes after every setter so the returned engine holds no state; engineGainDb resets
  // again before each measured tone.
  engine->reset();
  return engine;
}

// Runs a mono signal through the engine in 16-frame spans, as the driver does.
void processMono(FilterEngine& engine, std::vector<double>& v)
{
  // The last span is shorter when the length is not a multiple of 16: 100 samples give six full
  // spans and one of 4.
  for (std::size_t pos = 0; pos < v.size(); pos += kSpan)
  {
    // The engine works on the span in place, so v holds the processed signal afterwards; the tests
    // read their results from it.
    double* ch[1] = {v.data() + pos};
    MultiChannelBuffer span = MultiChannelBuffer::view(ch, 1, std::min(kSpan, v.size() - pos));
    engine.processBlock(span);
  }
}

// Resetting first means each measured tone starts from silence, even when the same engine is
// measured at several frequencies in a row.
double engineGainDb(FilterEngine& engine, double hz)
{
  engine.reset();
  return dsptest::gainDb([&](std::vector<double>& v) { processMono(engine, v); }, hz, kRate);
}

TEST(FilterEngine, BandModeSelectsTheBandItsComplementOrTheInput)
{
  // Pre-filter A low-pass at 1 kHz, B all but open: the pre-stage band is the low end.
  struct Case
  {
    double bandMode;
    double negBandMix;
    double lowDb; // expected level at 30 Hz
    double highDb; // expected level at 16 kHz; -99 means "cut by at least 15 dB"
  };
  // Worked case four: at 16 kHz the low-pass band keeps almost nothing, so the removed part is
  // about the whole input, and 4 times it is 20·log10(4) ≈ 12 dB. At 30 Hz almost nothing is
  // removed, so the level stays at 0 dB.
  const Case cases[] = {
      {0.0, 0.0, 0.0, 0.0}, // the input
      {1.0, 0.0, 0.0, -99.0}, // the band
      {-1.0, 0.0, -99.0, 0.0}, // its complement
      {1.0, 4.0, 0.0, 12.0}, // the band plus four times what band mode removed
  };
  for (const Case& c : cases)
  {
    auto engine = makeEngine();
    engine->setPreFilterCutoff(1000.0, 0.0, 0);
    engine->setBandMode(c.bandMode);
    engine->setNegativeBandMix(c.negBandMix);
    // A fresh default engine at 1 kHz is the 0 dB point, so the expected levels are relative to
    // the near-linear path rather than absolute.
    const double reference = engineGainDb(*makeEngine(), 1000.0);
    const double low = engineGainDb(*engine, 30.0) - reference;
    const double high = engineGainDb(*engine, 16000.0) - reference;
    SCOPED_TRACE(::testing::Message() << "band mode " << c.bandMode << " mix " << c.negBandMix << ": low " << low
                                      << " high " << high);
    // The -99 sentinel only selects the "at least 15 dB down" check and is never compared as a
    // level.
    if (c.lowDb < -90.0)
      EXPECT_LT(low, -15.0);
    else
      EXPECT_NEAR(low, c.lowDb, 1.0);
    if (c.highDb < -90.0)
      EXPECT_LT(high, -15.0);
    else
      EXPECT_NEAR(high, c.highDb, 1.0);
  }
}

TEST(FilterEngine, ProcessingOrderBlendsSerialAndParallelPreFilters)
{
  // A low-pass at 1 kHz, B high-pass at 4 kHz, band mode +1: in series they leave almost
  // nothing at either end; in parallel each end passes through one filter at half level.
  auto serial = makeEngine();
  auto parallel = makeEngine();
  for (FilterEngine* e : {serial.get(), parallel.get()})
  {
    e->setPreFilterCutoff(1000.0, 0.0, 0);
    e->setPreFilterCutoff(4000.0, 0.0, 1);
    e->setBandMode(1.0);
  }
  serial->setProcessingOrder(1.0);
  parallel->setProcessingOrder(0.0);
  // The parallel expectation of -6.02 dB is 20·log10(0.5): each end passes one filter at half
  // level.
  const double reference = engineGainDb(*makeEngine(), 1000.0);
  EXPECT_LT(engineGainDb(*serial, 30.0) - reference, -15.0);
  EXPECT_LT(engineGainDb(*serial, 16000.0) - reference, -15.0);
  EXPECT_NEAR(engineGainDb(*parallel, 30.0) - reference, -6.02, 1.0);
  EXPECT_NEAR(engineGainDb(*parallel, 16000.0) - reference, -6.02, 1.0);
}

TEST(FilterEngine, PreFilterPassTypesShapeTheBand)
{
  // Levels at 30 Hz, at the 1 kHz cutoff and at 16 kHz with resonance 0.5 (damping 2, so the
  // low-pass, high-pass and band-pass outputs sit 6 dB down at the cutoff); kCut means at least
  // 15 dB down.
  constexpr double kCut = -99.0;
  struct Case
  {
    int passType;
    double levels[3];
  };
  // The cases show type 0 as low-pass, 1 as high-pass, 2 as band-pass, 3 as cutting only near the
  // cutoff and 4 as flat at all three frequencies.
  const Case cases[] = {{0, {0.0, -6.02, kCut}},
                        {1, {kCut, -6.02, 0.0}},
                        {2, {kCut, -6.02, kCut}},
                        {3, {0.0, kCut, 0.0}},
                        {4, {0.0, 0.0, 0.0}}};
  const double freqs[] = {30.0, 1000.0, 16000.0};
  // Unlike the band-mode test, the reference is measured once, because makeEngine gives the same
  // baseline every time.
  const double reference = engineGainDb(*makeEngine(), 1000.0);
  for (const Case& c : cases)
  {
    auto engine = makeEngine();
    engine->setPreFilterCutoff(1000.0, 0.0, 0);
    engine->setPreFilterShape(0, preFilterShapeForPassType(c.passType));
    engine->setBandMode(1.0);
    for (int i = 0; i < 3; ++i)
    {
      const double level = engineGainDb(*engine, freqs[i]) - reference;
      // The exact comparison with kCut is reliable because the sentinel is copied unchanged into
      // the table.
      if (c.levels[i] == kCut)
        EXPECT_LT(level, -15.0) << "type " << c.passType << " at " << freqs[i];
      else
        EXPECT_NEAR(level, c.levels[i], 1.0) << "type " << c.passType << " at " << freqs[i];
    }
  }
}

TEST(FilterEngine, DetuneSpreadsTheCutoffsHalfToEachSide)
{
  auto engine = makeEngine();
  // The tolerance step - 1 ≈ 1.69e-4 is one 12-bit step of the exponent table. At 100 cents the
  // expected factors are 2^(∓1/48), about 0.9857 and 1.0145.
  const double step = std::exp2(1.0 / 4096.0);
  for (double cents : {0.0, 25.0, 100.0, -100.0})
  {
    engine->setMainCutoff(1000.0, cents);
    // Index 0 gets the downward half of the detune and index 1 the upward half; preFilter takes
    // the filter index first and the side second.
    EXPECT_NEAR(engine->ladder(0).cutoff() / (1000.0 * std::exp2(-cents / 2400.0)), 1.0, step - 1.0);
    EXPECT_NEAR(engine->ladder(1).cutoff() / (1000.0 * std::exp2(cents / 2400.0)), 1.0, step - 1.0);
    engine->setPreFilterCutoff(500.0, cents, 1);
    EXPECT_NEAR(engine->preFilter(1, 0).cutoff() / (500.0 * std::exp2(-cents / 2400.0)), 1.0, step - 1.0);
    EXPECT_NEAR(engine->preFilter(1, 1).cutoff() / (500.0 * std::exp2(cents / 2400.0)), 1.0, step - 1.0);
  }
}

TEST(FilterEngine, DampingSettingsGiveTheirCoefficients)
{
  auto engine = makeEngine();
  struct Case
  {
    double hold;
    double attack;
    double release;
    double recovery;
  };
  // coeff(ms) is the one-pole coefficient for a time constant of ms milliseconds at kRate.
  const auto coeff = [](double ms) { return 1.0 - std::exp(-1.0 / (kRate * ms / 1000.0)); };
  // The rows fit these relations: attack time = hold/2000 ms, release time = hold ms, and recovery
  // time constant = hold/2 ms. For example, hold 10 gives attack 0.005 ms, release 10 ms and
  // recovery over 5 ms. A hold of 0 gives coefficient 1 everywhere, an instant response.
  const Case cases[] = {
      {2.0, coeff(0.001), coeff(2.0), 1.0 - std::exp(-1000.0 / (1.0 * kRate))},
      {10.0, coeff(0.005), coeff(10.0), 1.0 - std::exp(-1000.0 / (5.0 * kRate))},
      {0.0, 1.0, 1.0, 1.0},
  };
  for (const Case& c : cases)
  {
    engine->setDampingHold(c.hold);
    EXPECT_DOUBLE_EQ(engine->follower(0).attackCoeff(), c.attack) << c.hold;
    EXPECT_DOUBLE_EQ(engine->follower(1).releaseCoeff(), c.release) << c.hold;
    EXPECT_DOUBLE_EQ(engine->dampingRecovery(), c.recovery) << c.hold;
  }
  engine->setDampingRelease(100.0);
  EXPECT_TRUE(engine->dampingEnabled());
  // The decay factor per sample is exp(-1000/(release·rate)), so 100 ms at 48 kHz gives about
  // 0.99979.
  EXPECT_DOUBLE_EQ(engine->dampingDecay(), std::exp(-1000.0 / (100.0 * kRate)));
  engine->setDampingRelease(2000.0);
  EXPECT_FALSE(engine->dampingEnabled());
  engine->setDampingThreshold(-80.0);
  // -80 dB maps to 10^(-80/20) = 1e-4.
  EXPECT_NEAR(engine->dampingThreshold(), 1e-4, 1e-11);
  engine->setDampingThreshold(-140.0);
  // At -140 dB the threshold is exactly zero rather than 1e-7.
  EXPECT_EQ(engine->dampingThreshold(), 0.0);
}

// Level of the engine's 800 Hz ring-out 20..40 ms after a resonant burst ends.
double ringOutEnergy(bool damping)
{
  // The signal is 9600 samples (200 ms) of an 800 Hz tone at amplitude 0.3, followed by 200 ms of
  // silence. The measured window, samples 10560..11520, lies 20..40 ms after the tone stops.
  auto engine = makeEngine();
  engine->setMainCutoff(800.0, 0.0);
  engine->setMainResonance(0.95);
  engine->setMainStageCoeffs(computeStageCoeffs(kPassLP, 1.0, 0.0), 1.0);
  engine->setPreFilterCutoff(800.0, 0.0, 0);
  engine->setPreFilterResonance(0.95, 0);
  // A 5 ms release turns damping on, while the 2000 ms release leaves it off as in the baseline.
  engine->setDampingRelease(damping ? 5.0 : 2000.0);
  engine->setDampingThreshold(-60.0);
  std::vector<double> v = dsptest::sine(800.0, kRate, 9600, 0.3);
  v.resize(9600 + 9600, 0.0);
  processMono(*engine, v);
  return dsptest::toneAmplitude(v, 800.0, kRate, 9600 + 960, 9600 + 1920);
}

TEST(FilterEngine, DampingShortensTheRingOutAfterTheInputStops)
{
  // The damped ring-out must be at least 20 dB (an amplitude factor of 0.1) below the undamped
  // one.
  EXPECT_LT(ringOutEnergy(true), ringOutEnergy(false) * 0.1);
}

TEST(FilterEngine, MonoBufferRunsOnlyTheLeftChannel)
{
  auto engine = makeEngine();
  std::vector<double> v = dsptest::sine(300.0, kRate, 512, 0.5);
  processMono(*engine, v);
  EXPECT_GT(engine->follower(0).level(), 0.1);
  // The right channel's follower is checked for exactly zero, so a one-channel span must not touch
  // that side's state at all.
  EXPECT_EQ(engine->follower(1).level(), 0.0);
}

TEST(FilterEngine, OutputNeverExceedsTheClipperCeiling)
{
  auto engine = makeEngine();
  engine->setMainStageCoeffs(computeStageCoeffs(kPassP, 1.0, 0.0), 1.0);
  engine->setMainCutoff(500.0, 0.0);
  engine->setMainResonance(1.0);
  engine->setMainDrive(1.0);
  engine->setNegativeBandMix(4.0);
  engine->setBandMode(1.0);
  engine->setPreFilterCutoff(300.0, 0.0, 0);
  // An input amplitude of 8 with full drive, resonance and four times the negative band would far
  // exceed a ceiling of 10^(6/20) ≈ 1.995 (+6 dB). ASSERT stops at the first sample over it.
  std::vector<double> v = dsptest::sine(500.0, kRate, 48000, 8.0);
  processMono(*engine, v);
  for (double x : v)
    ASSERT_LE(std::abs(x), std::pow(10.0, 6.0 / 20.0));
}

struct BadInputCase
{
  // This becomes the instantiated test's name suffix through the lambda below, so it must be a
  // valid gtest name.
  const char* what;
  double value;
};

class FilterEngineFaults : public ::testing::TestWithParam<BadInputCase>
{};

TEST_P(FilterEngineFaults, BadInputSilencesOneSpanOfThatChannelAndRecovers)
{
  auto engine = makeEngine();
  auto reference = makeEngine();
  engine->setMainCutoff(2000.0, 0.0);
  reference->setMainCutoff(2000.0, 0.0);
  engine->setMainResonance(0.7);
  reference->setMainResonance(0.7);
  const std::size_t n = 4800;
  std::vector<double> left = dsptest::sine(440.0, kRate, n, 0.5);
  std::vector<double> right = dsptest::sine(550.0, kRate, n, 0.5);
  std::vector<double> rightRef = right;
  const std::size_t badSpan = 40;
  // Index 40·16 + 3 = 643 falls inside span 40, which covers samples 640..655. The whole span, not
  // only that sample, is expected to come out as zero.
  left[badSpan * kSpan + 3] = GetParam().value;
  for (std::size_t pos = 0; pos < n; pos += kSpan)
  {
    double* ch[2] = {left.data() + pos, right.data() + pos};
    MultiChannelBuffer span = MultiChannelBuffer::view(ch, 2, kSpan);
    engine->processBlock(span);
  }
  // The reference runs the right signal alone on channel 0 of a one-channel engine; with no detune
  // both sides share one configuration.
  processMono(*reference, rightRef);
  EXPECT_TRUE(dsptest::allFinite(left));
  EXPECT_TRUE(dsptest::allFinite(right));
  for (std::size_t i = badSpan * kSpan; i < (badSpan + 1) * kSpan; ++i)
    EXPECT_EQ(left[i], 0.0) << i;
  // The second half of the left channel must carry signal again, so one bad sample must not
  // silence the channel for good.
  EXPECT_GT(dsptest::rms(left, n / 2, n), 0.05);
  // The right channel goes on as if alone (the stereo path's shorter arithmetic aside).
  std::vector<double> diff(n);
  for (std::size_t i = 0; i < n; ++i)
    diff[i] = right[i] - rightRef[i];
  EXPECT_LT(dsptest::toDb(dsptest::rms(diff, 0, n) / dsptest::rms(rightRef, 0, n)), -120.0);
}

INSTANTIATE_TEST_SUITE_P(NonFinite, FilterEngineFaults,
                         ::testing::Values(BadInputCase{"NaN", std::numeric_limits<double>::quiet_NaN()},
                                           BadInputCase{"PlusInfinity", std::numeric_limits<double>::infinity()},
                                           BadInputCase{"MinusInfinity", -std::numeric_limits<double>::infinity()}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(FilterEngine, OverflowingStateIsResetInsteadOfSilencingTheTrack)
{
  auto engine = makeEngine();
  engine->setBandMode(1.0);
  engine->setNegativeBandMix(4.0);
  engine->setPreFilterCutoff(1000.0, 0.0, 0);
  std::vector<double> v = dsptest::sine(440.0, kRate, 4800, 0.5);
  // Samples 160..175 are exactly span 10, filled with alternating ±DBL_MAX to overflow the filter
  // state within one span.
  for (std::size_t i = 160; i < 176; ++i)
    v[i] = (i % 2 ? 1.0 : -1.0) * std::numeric_limits<double>::max();
  processMono(*engine, v);
  EXPECT_TRUE(dsptest::allFinite(v));
  // Finite output is not enough: the second half must still carry signal, so the state must
  // recover rather than stay muted.
  EXPECT_GT(dsptest::rms(v, 2400, 4800), 0.05);
}

TEST(FilterEngine, SilenceAfterALoudSignalDecaysWithoutSubnormals)
{
  auto engine = makeEngine();
  engine->setMainStageCoeffs(computeStageCoeffs(kPassLP, 1.0, 0.0), 1.0);
  engine->setMainCutoff(300.0, 0.0);
  engine->setMainResonance(0.9);
  engine->setDampingRelease(300.0);
  // The input is half a second of a 300 Hz tone at amplitude 1.5, followed by 30 s of silence. The
  // tail must never turn subnormal and must fall below 1e-15 RMS in the last second.
  std::vector<double> v = dsptest::sine(300.0, kRate, 24000, 1.5);
  v.resize(24000 + 30 * 48000, 0.0);
  processMono(*engine, v);
  for (std::size_t i = 0; i < v.size(); ++i)
    ASSERT_NE(std::fpclassify(v[i]), FP_SUBNORMAL) << i;
  EXPECT_LT(dsptest::rms(v, v.size() - 48000, v.size()), 1e-15);
}

} // namespace
