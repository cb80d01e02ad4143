// The audio driver's answer to "may the host stop calling?": whether the patch can ring on with silent
// input, and how long its output may go on after the input ends (audio thread; the tail is read
// anywhere through an atomic).
//
// Both come from one figure, the slowest decay of the sound path linearised around silence
// (FilterEngine::slowestPoleRadius): the ladders' loops with the break stage at its gains over
// small signals and every curve at its slope at zero, their DC blockers, and the pre-filters where
// they reach the ladder. That is where quiet is declared: a patch whose vanishing state dies out
// there may sleep, whatever it does when loud; one whose loop gain around zero reaches 1 (a
// resonance at the top, a pre-filter without damping, a break shape steeper than any bound at
// zero) may sound on from a residue and never does. A decay slower than kLongestDecaySeconds
// from full scale to the threshold counts as ringing.
#include "core/audio/AudioDriver.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
/// How far below its start a decay must fall: full scale, with 20 dB for resonant peaks, to the
/// quiet threshold.
constexpr double kDecayNepers = 16.2; // ln(10^7)
/// A slowest decay that needs longer than this from full scale to the threshold counts as ringing.
constexpr double kLongestDecaySeconds = 60.0;
/// The tail is rounded up to a quarter of an octave, so that a gliding cutoff does not change it on
/// every block.
constexpr double kTailStepsPerOctave = 4.0;
} // namespace

double yarvo::audio::AudioDriver::slowestDecayRate(double feedbackScale) const
{
  const double radius = mEngine.slowestPoleRadius(feedbackScale);
  if (!(radius > 0.0))
    return std::numeric_limits<double>::infinity();
  return -std::log(radius) * mEngine.sampleRate();
}

namespace
{
/// True when a decay at rate (nepers per second) counts as ringing.
bool ringing(double rate) { return !(rate * kLongestDecaySeconds > kDecayNepers); } // not a number rings
} // namespace

bool yarvo::audio::AudioDriver::mayRingOn() const
{
  // With the input silent the damping only ever lowers the feedback further. Taken up to a power
  // of two (more feedback rings sooner), so that a damping on its way down is not worked out again
  // on every block.
  const double damping = mEngine.feedbackDamping();
  return ringing(slowestDecayRate(damping > 0.0 ? std::min(std::exp2(std::ceil(std::log2(damping))), 1.0) : 0.0));
}

bool yarvo::audio::AudioDriver::rampsRunning() const
{
  for (int i = 0; i < yarvo::NoteModeController::kNumTrackers; ++i)
  {
    const yarvo::NoteTracker& tracker = mNotes.tracker(i);
    if ((tracker.audio.noteModeOn && tracker.glideSteps > 0.0) ||
        (tracker.modStepsLeft > 0.0 && !std::isnan(mCc.modulationOctaves(NoteModeController::cutoffParam(i)))))
      return true;
  }
  return false;
}

void yarvo::audio::AudioDriver::settleSmoothing()
{
  applyAllDspSettings(false);
  mLastOutputGains.fill(std::numeric_limits<double>::quiet_NaN());
}

void yarvo::audio::AudioDriver::settleForSilence() noexcept
{
  settleSmoothing();
  mEngine.settle();
  mOversampler.reset();
  mDryDelay.reset();
}

uint32_t yarvo::audio::AudioDriver::computeTailSamples() const
{
  // From the input's end, as the patch plays now: with the whole feedback, or, where the damping
  // takes it away in silence, once it has fallen to where the loop gain stays below 1 (its time
  // constant times the log of the loop gain's bound) and without it.
  const double full = slowestDecayRate(1.0);
  double seconds = ringing(full) ? std::numeric_limits<double>::infinity() : kDecayNepers / full;
  if (mEngine.dampsSilence())
  {
    const double damped = slowestDecayRate(0.0);
    const double timeConstant = -1.0 / (std::log(mEngine.dampingDecay()) * mEngine.sampleRate());
    const double gain = mEngine.loopGainBound();
    if (!ringing(damped) && std::isfinite(timeConstant))
      seconds = std::min(seconds, (gain > 1.0 ? timeConstant * std::log(gain) : 0.0) + kDecayNepers / damped);
  }
  if (!std::isfinite(seconds))
    return PluginBase::kInfiniteTail;
  const double total = seconds * mHost.sampleRate() + Oversampler::reportedLatency(mOversampler.factor());
  const double rounded =
      std::ceil(std::exp2(std::ceil(std::log2(std::max(total, 1.0)) * kTailStepsPerOctave) / kTailStepsPerOctave));
  return rounded < 1073741824.0 ? static_cast<uint32_t>(rounded) : PluginBase::kInfiniteTail;
}
