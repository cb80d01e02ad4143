/*
 * Checks the Oversampler at factors 2, 4 and 8 for unity passband gain over a round trip, settling
 * on a constant, low-frequency delay just under the reported latency, and rejection of the
 * upsampled image. It then checks that factor 1 passes samples through bit for bit and that
 * unsupported factors are refused. It also checks that a second channel leaves the first alone and
 * that the output recovers from a non-finite sample. roundTrip streams a signal in 512-frame
 * blocks through one Oversampler, so filter state carries from block to block.
 */
#include "SignalMeasure.h"

#include "dsp/Oversampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

namespace
{

using dsptest::kRate;

// Runs a mono signal through upsampling and downsampling in host blocks of 512 frames.
std::vector<double> roundTrip(Oversampler& os, const std::vector<double>& in)
{
  const std::size_t block = 512;
  MultiChannelBuffer host(1, block);
  MultiChannelBuffer high(1, block * os.factor());
  std::vector<double> out(in.size());
  for (std::size_t pos = 0; pos < in.size(); pos += block)
  {
    // The last block may be short, so both buffers are resized to keep the high-rate buffer at
    // exactly n times the factor frames.
    const std::size_t n = std::min(block, in.size() - pos);
    host.resize(1, n);
    high.resize(1, n * os.factor());
    std::copy_n(in.data() + pos, n, host.channel(0));
    os.upsample(host, high);
    os.downsample(high, host);
    std::copy_n(host.channel(0), n, out.data() + pos);
  }
  return out;
}

class OversamplerFactor : public ::testing::TestWithParam<int>
{};

TEST_P(OversamplerFactor, RoundTripHasUnitGainInThePassband)
{
  for (double hz : {50.0, 1000.0, 5000.0, 10000.0, 16000.0})
  {
    Oversampler os;
    ASSERT_TRUE(os.setFactor(static_cast<std::uint64_t>(GetParam())));
    // Gain at each tone is measured through the whole round trip; the lambda replaces the signal
    // with its processed copy.
    const double db = dsptest::gainDb([&](std::vector<double>& v) { v = roundTrip(os, v); }, hz, kRate, 0.5);
    EXPECT_NEAR(db, 0.0, 0.01) << hz << " Hz";
  }
}

TEST_P(OversamplerFactor, ConstantInputSettlesToItselfOnEveryPhase)
{
  Oversampler os;
  const auto factor = static_cast<std::size_t>(GetParam());
  os.setFactor(factor);
  const std::size_t n = 2000;
  MultiChannelBuffer host(1, n);
  MultiChannelBuffer high(1, n * factor);
  std::fill_n(host.channel(0), n, 1.0);
  os.upsample(host, high);
  // Only the last 10 host frames are checked, each expanded to all of its high-rate samples. This
  // skips the filter's start-up, and every phase must read 1.
  for (std::size_t i = (n - 10) * factor; i < n * factor; ++i)
    EXPECT_NEAR(high.channel(0)[i], 1.0, 1e-9) << i;
  os.downsample(high, host);
  EXPECT_NEAR(host.channel(0)[n - 1], 1.0, 1e-6);
}

TEST_P(OversamplerFactor, MeasuredDelayIsJustUnderTheReportedLatency)
{
  // Group delay at low frequencies from the phase of a 200 Hz tone after a round trip.
  Oversampler os;
  os.setFactor(static_cast<std::uint64_t>(GetParam()));
  const double hz = 200.0;
  const std::vector<double> in = dsptest::sine(hz, kRate, 48000, 0.5);
  const std::vector<double> out = roundTrip(os, in);
  const double phaseIn = std::arg(dsptest::toneComponent(in, hz, kRate, 24000, 48000));
  const double phaseOut = std::arg(dsptest::toneComponent(out, hz, kRate, 24000, 48000));
  double lag = phaseIn - phaseOut;
  // Wraps the phase lag into [0, 2π) so the delay is never negative. Dividing by 2π·hz gives
  // seconds, and multiplying by kRate gives host samples. At 200 Hz a cycle is 5 ms, so a lag of π
  // is 2.5 ms.
  lag -= 2.0 * std::numbers::pi * std::floor(lag / (2.0 * std::numbers::pi));
  const double delay = lag / (2.0 * std::numbers::pi * hz) * kRate;
  const int latency = Oversampler::reportedLatency(os.factor());
  RecordProperty("delay_samples", std::to_string(delay));
  EXPECT_LE(delay, latency);
  EXPECT_GT(delay, latency - 1.5);
}

TEST_P(OversamplerFactor, UpsamplingRejectsTheImageOfTheBaseband)
{
  Oversampler os;
  const auto factor = static_cast<std::size_t>(GetParam());
  os.setFactor(factor);
  const std::size_t n = 24000;
  const double hz = 3000.0;
  MultiChannelBuffer host(1, n);
  MultiChannelBuffer high(1, n * factor);
  const std::vector<double> tone = dsptest::sine(hz, kRate, n, 0.5);
  std::copy(tone.begin(), tone.end(), host.channel(0));
  os.upsample(host, high);
  const std::vector<double> up(high.channel(0), high.channel(0) + n * factor);
  const double highRate = kRate * static_cast<double>(factor);
  const double wanted = dsptest::toneAmplitude(up, hz, highRate, n, n * factor);
  // The tone's image at kRate - 3000 Hz must stay 90 dB under the input amplitude 0.5. The tone
  // itself must keep its level within 0.01 dB.
  const double image = dsptest::toneAmplitude(up, kRate - hz, highRate, n, n * factor);
  EXPECT_NEAR(dsptest::toDb(wanted / 0.5), 0.0, 0.01);
  EXPECT_LT(dsptest::toDb(image / 0.5), -90.0);
}

INSTANTIATE_TEST_SUITE_P(Factors, OversamplerFactor, ::testing::Values(2, 4, 8), [](const auto& info) {
  // Names the instances x2, x4 and x8 in test output.
  return std::string(info.param == 2 ? "x2" : info.param == 4 ? "x4" : "x8");
});

TEST(Oversampler, FactorOneIsBitExact)
{
  // A fresh Oversampler is used with no setFactor call, and the round trip must return every
  // sample unchanged.
  Oversampler os;
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  MultiChannelBuffer in(2, 300);
  MultiChannelBuffer up(2, 300);
  MultiChannelBuffer out(2, 300);
  for (std::size_t c = 0; c < 2; ++c)
    for (std::size_t i = 0; i < 300; ++i)
      in.channel(c)[i] = dist(rng);
  os.upsample(in, up);
  os.downsample(up, out);
  for (std::size_t c = 0; c < 2; ++c)
    for (std::size_t i = 0; i < 300; ++i)
      ASSERT_EQ(out.channel(c)[i], in.channel(c)[i]);
}

TEST(Oversampler, RefusesFactorsWithoutAChain)
{
  Oversampler os;
  os.setFactor(4);
  EXPECT_FALSE(os.setFactor(3));
  EXPECT_FALSE(os.setFactor(16));
  // The refused calls leave the factor at 4. Latency is 0 at factor 1 and 8 at factor 8.
  EXPECT_EQ(os.factor(), 4u);
  EXPECT_EQ(Oversampler::reportedLatency(1), 0);
  EXPECT_EQ(Oversampler::reportedLatency(8), 8);
}

TEST(Oversampler, AddingASecondChannelLeavesTheFirstUndisturbed)
{
  Oversampler mono;
  Oversampler stereo;
  mono.setFactor(2);
  stereo.setFactor(2);
  const std::vector<double> tone = dsptest::sine(440.0, kRate, 1024, 0.5);
  MultiChannelBuffer in1(1, 512), in2(2, 512), up1(1, 1024), up2(2, 1024);
  for (std::size_t block = 0; block < 2; ++block)
  {
    std::copy_n(tone.data() + block * 512, 512, in1.channel(0));
    in2.copyFrom(in1);
    mono.upsample(in1, up1);
    // The first block is mono, the second stereo.
    stereo.upsample(block == 0 ? in1 : in2, up2);
    // The stereo kernels may take fused multiply-adds: a few units in the last place apart.
    std::vector<double> diff(1024), want(up1.channel(0), up1.channel(0) + 1024);
    for (std::size_t i = 0; i < 1024; ++i)
      diff[i] = up2.channel(0)[i] - up1.channel(0)[i];
    // Channel 0 of the stereo run must match the mono run within -120 dB RMS, both before and
    // after the channel count grows.
    EXPECT_LT(dsptest::toDb(dsptest::rms(diff, 0, 1024) / dsptest::rms(want, 0, 1024)), -120.0) << block;
  }
}

TEST(Oversampler, NonFiniteInputSilencesOneBlockAndRecovers)
{
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
  {
    Oversampler os;
    os.setFactor(4);
    std::vector<double> in = dsptest::sine(440.0, kRate, 4096, 0.5);
    // Sample 700 lies in the second 512-frame block. The output must stay finite throughout, and
    // over its second half it must carry most of the 0.5 sine, whose RMS is about 0.35.
    in[700] = bad;
    const std::vector<double> out = roundTrip(os, in);
    EXPECT_TRUE(dsptest::allFinite(out));
    EXPECT_GT(dsptest::rms(out, 2048, 4096), 0.3);
  }
}

} // namespace
