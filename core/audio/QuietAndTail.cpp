// The audio driver's answer to "may the host stop calling?" and to "how long does the sound go on
// after the input ends?" (audio thread; the tail is read anywhere through an atomic).
//
// Quiet is decided by QuietDetector from what silence does to the states (pathAtRest,
// smoothingUnchanged), never from how fast they seem to decay, and changes nothing.
//
// The tail comes from the slowest decay of the sound path around silence
// (FilterEngine::slowestPoleRadius): the ladders' loops with the break stage anywhere between its
// lowest and highest gain over every level it meets, every other curve at most at its slope at
// zero, their DC blockers, and the pre-filters where they reach the ladder. With the input silent
// the damping only ever lowers the feedback, so the whole feedback bounds every damping it
// sweeps through; where silence is damped, the feedback also falls below half of what the loop
// needs to hold its level after a known time, and the decay from there bounds the rest. Where
// neither bound decays within kLongestDecaySeconds the tail is infinite. The pre-filters' decay
// also runs through the break stage, which may lift small levels (a root shape): it lasts until
// the stage's output has fallen as far (FilterEngine::breakStageNepers).
#include "core/audio/AudioDriver.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
/// How far below its start a decay must fall: full scale, with 60 dB for resonant peaks and the
/// loop's swing before its slowest mode takes over, to the quiet threshold.
constexpr double kDecayNepers = 20.7; // ln(10^9)
/// A slowest decay that needs longer than this from full scale to the threshold counts as ringing.
constexpr double kLongestDecaySeconds = 60.0;
/// The tail is rounded up to a quarter of an octave, so that a gliding cutoff does not change it on
/// every block.
constexpr double kTailStepsPerOctave = 4.0;

/// True when a decay at rate (nepers per second) counts as ringing.
bool ringing(double rate) { return !(rate * kLongestDecaySeconds > kDecayNepers); } // not a number rings

/// FilterEngine::states per channel, the damping's multiplier last.
constexpr std::size_t kEngineStatesPerChannel = std::tuple_size_v<FilterEngine::States> / FilterEngine::kMaxChannels;

/// True when a and b hold the same bits.
template <class T>
bool sameBits(const T& a, const T& b) noexcept
{
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}
} // namespace

double yarvo::audio::AudioDriver::slowestDecayRate(double feedbackScale) const
{
  const double radius = mEngine.slowestPoleRadius(feedbackScale);
  if (!(radius > 0.0))
    return std::numeric_limits<double>::infinity();
  return -std::log(radius) * mEngine.sampleRate();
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

bool yarvo::audio::AudioDriver::pathAtRest(bool dampingMoves) const
{
  if (!(mEngine.atRest(kRestLevel) || (dampingMoves && mEngine.stillButDamping())) ||
      !(mOversampler.largestState() <= kRestLevel) || !mDryDelay.holdsSilence() || rampsRunning())
    return false;
  // The loop decays around silence with the feedback silence holds, at every gain of the break
  // stage: no residue of the states can grow.
  return mEngine.slowestPoleRadius(mEngine.dampsSilence() ? 0.0 : 1.0) < 1.0;
}

void yarvo::audio::AudioDriver::flushResidue() noexcept
{
  if (!mEngine.filterStatesWithin(kRestLevel) || !(mOversampler.largestState() <= kRestLevel))
    return;
  // The multiplier only falls with silent input: the loop at its value taken up to a power of two
  // (so that a falling multiplier is not worked out again on every block) bounds the loop from here.
  const double bound = mEngine.silentFeedbackBound();
  const double scale = bound > 0.0 ? std::min(std::exp2(std::ceil(std::log2(bound))), 1.0) : 0.0;
  if (!(mEngine.slowestPoleRadius(scale) < 1.0))
    return;
  mEngine.clearFilterStates();
  mOversampler.reset();
}

bool yarvo::audio::AudioDriver::unchangedSinceLastRest(bool dampingMoves) noexcept
{
  const DspCurrent& c = mDspCurrent;
  DspCurrent& r = mRestingValues;
  FilterEngine::States states = mEngine.states();
  // The damping's multiplier (the last state of each channel) left out where it may move.
  if (dampingMoves)
    for (std::size_t i = kEngineStatesPerChannel - 1; i < states.size(); i += kEngineStatesPerChannel)
      states[i] = 0.0;
  const bool same = sameBits(c.plain, r.plain) && sameBits(c.stageWeights, r.stageWeights) &&
      sameBits(c.feedbackWeight, r.feedbackWeight) && sameBits(c.preAShape, r.preAShape) &&
      sameBits(c.preBShape, r.preBShape) && c.appliedInvertFeedback == r.appliedInvertFeedback &&
      sameBits(mLastOutputGains, mRestingGains) && sameBits(states, mRestingStates) &&
      mEngine.breakTableMoves() == mRestingBreakMoves;
  mRestingBreakMoves = mEngine.breakTableMoves();
  r = c;
  mRestingGains = mLastOutputGains;
  mRestingStates = states;
  return same;
}

void yarvo::audio::AudioDriver::settleSmoothing()
{
  applyAllDspSettings(false);
  mLastOutputGains.fill(std::numeric_limits<double>::quiet_NaN());
}

uint32_t yarvo::audio::AudioDriver::computeTailSamples() const
{
  const double full = slowestDecayRate(1.0);
  double seconds = ringing(full) ? std::numeric_limits<double>::infinity() : kDecayNepers / full;
  if (mEngine.dampsSilence())
  {
    // The multiplier falls by the damping's decay on every silent sample: after its time constant
    // times log(2 G) it is below 1 / (2 G), G the loop gain's bound at the whole feedback.
    const double timeConstant = -1.0 / (std::log(mEngine.dampingDecay()) * mEngine.sampleRate());
    const double gain = 2.0 * mEngine.loopGainBound();
    const double scale = gain > 1.0 ? 1.0 / gain : 1.0;
    const double damped = slowestDecayRate(scale);
    if (!ringing(damped) && std::isfinite(timeConstant) && std::isfinite(gain))
      seconds = std::min(seconds, (gain > 1.0 ? timeConstant * std::log(gain) : 0.0) + kDecayNepers / damped);
  }
  // The pre-filters reach the break stage, which may lift their decaying output (a root shape
  // slows the decay by its power): their decay runs until the stage gives the same level.
  const double preRate = -std::log(mEngine.preFilterRadius()) * mEngine.sampleRate();
  if (preRate > 0.0)
    seconds = std::max(seconds, mEngine.breakStageNepers(kDecayNepers) / preRate);
  if (!std::isfinite(seconds))
    return PluginBase::kInfiniteTail;
  const double total = seconds * mHost.sampleRate() + Oversampler::reportedLatency(mOversampler.factor());
  const double rounded =
      std::ceil(std::exp2(std::ceil(std::log2(std::max(total, 1.0)) * kTailStepsPerOctave) / kTailStepsPerOctave));
  return rounded < 1073741824.0 ? static_cast<uint32_t>(rounded) : PluginBase::kInfiniteTail;
}
