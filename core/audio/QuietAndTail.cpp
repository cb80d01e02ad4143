// The audio driver's answer to "may the host stop calling?": whether the patch can ring on with silent
// input, and how long its output may go on after the input ends (audio thread; the tail is read
// anywhere through an atomic).
//
// Decays are taken from the filters' linear models at the values the engine plays now: the ladder
// with feedback k = 4 r has its slowest poles at s = w (-1 + k^(1/4) / sqrt 2), the pre filters
// (damping d = 4 (1 - r)) at s = w (-d/2 + sqrt(d^2/4 - 1)) when overdamped and with real part
// -w d/2 otherwise, and the DC blocker at 5 Hz. The tail is the time the slowest of them needs to
// fall from full scale to the quiet threshold (with a factor of two for the saturation and the
// break stage, which the linear models leave out), plus the latency and the quiet hold, rounded up
// to a power of two.
#include "core/audio/AudioDriver.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace
{
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kDcBlockerHz = 5.0;
/// The lowest cutoff the engine is asked for, so that an unknown value still bounds the decay.
constexpr double kLowestCutoffHz = 1.0;
/// How far below its start a decay must fall: full scale (with headroom) to the quiet threshold.
constexpr double kDecayNepers = 16.2; // ln(10^7)

/// Decay rate (1/s) of the ladder's slowest poles. At full resonance the linear model stands still,
/// while the ladder (its feedback loses the low end, its stages saturate) still decays: the rate is
/// taken as at least 3 % of the cutoff's.
double ladderDecayRate(double cutoffHz, double resonance)
{
  const double k = 4.0 * std::clamp(resonance, 0.0, 1.0);
  return kTwoPi * cutoffHz * std::max(1.0 - std::pow(k, 0.25) / std::numbers::sqrt2, 0.03);
}

/// Decay rate (1/s) of a pre filter's slowest pole.
double preFilterDecayRate(double cutoffHz, double resonance)
{
  const double d = 4.0 * (1.0 - std::clamp(resonance, 0.0, 1.0));
  const double w = kTwoPi * cutoffHz;
  return d > 2.0 ? w * (d / 2.0 - std::sqrt(d * d / 4.0 - 1.0)) : w * d / 2.0;
}

double cutoffOrLowest(double hz) { return std::isfinite(hz) && hz > kLowestCutoffHz ? hz : kLowestCutoffHz; }
} // namespace

bool yarvo::audio::AudioDriver::mayRingOn() const
{
  // The values the engine plays and the ones it is gliding to: either may ring (a value not yet
  // handed over, not a number, counts as ringing).
  const auto atLeast = [](double a, double b, double limit) { return !(a < limit) || !(b < limit); };
  const bool resonant = atLeast(mDspCurrent.mainResonance, mDspTargets.mainResonance, 1e-9);
  const bool broken = atLeast(mDspCurrent.breakIntensity, mDspTargets.breakIntensity, 1e-9);
  const bool coupled = mDspSettings.filterModel.load() == 1 || mDspSettings.appliedFilterModel.load() == 1;
  return (resonant && broken) ||
      (coupled && atLeast(mDspCurrent.mainResonance, mDspTargets.mainResonance, kCoupledRingingResonance)) ||
      atLeast(mDspCurrent.preAResonance, mDspTargets.preAResonance, kUndampedPreResonance) ||
      atLeast(mDspCurrent.preBResonance, mDspTargets.preBResonance, kUndampedPreResonance);
}

void yarvo::audio::AudioDriver::settleForSilence() noexcept
{
  mEngine.settle();
  mOversampler.reset();
  mDryDelay.reset();
  for (int i = 0; i < yarvo::NoteModeController::kNumTrackers; ++i)
    mNotes.tracker(i).finishRamps();
}

uint32_t yarvo::audio::AudioDriver::computeTailSamples() const
{
  if (mayRingOn())
    return PluginBase::kInfiniteTail;
  // A detune of up to a semitone lowers a cutoff by 6 %; 0.9 covers it.
  const double rate = std::min(
      {kTwoPi * kDcBlockerHz, ladderDecayRate(0.9 * cutoffOrLowest(mDspCurrent.mainCutoff), mDspCurrent.mainResonance),
       preFilterDecayRate(0.9 * cutoffOrLowest(mDspCurrent.preACutoff), mDspCurrent.preAResonance),
       preFilterDecayRate(0.9 * cutoffOrLowest(mDspCurrent.preBCutoff), mDspCurrent.preBResonance)});
  if (!(rate > 0.0))
    return PluginBase::kInfiniteTail;
  const double sampleRate = mHost.sampleRate();
  const double samples = 2.0 * kDecayNepers / rate * sampleRate + yarvo::QuietDetector::kHoldSeconds * sampleRate +
      Oversampler::reportedLatency(mOversampler.factor());
  // Rounded up to a power of two, so that a gliding cutoff does not change it on every block.
  return samples < 1073741824.0 ? std::bit_ceil(static_cast<uint32_t>(std::ceil(samples))) : PluginBase::kInfiniteTail;
}
