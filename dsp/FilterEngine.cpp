// Audio thread (the constructor on the UI thread).
#include "dsp/FilterEngine.h"

#include "dsp/DspTables.h"
#include "dsp/FastExp2.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{

// Read with relaxed order. While false, repeatStillPass never replays a block, though
// noteStillPass still keeps its record.
std::atomic<bool> stillPassRepeatAllowed{true};
// Incremented by passRulesChanged. A still pass is stored with the generation current when it was
// recorded, and only counts as repeated, or gets replayed, while that generation still holds.
std::atomic<unsigned> passRulesGeneration{0};

// True when the first `channels` channels of io hold exactly 0 throughout (-0 counts as 0).
bool silentInput(const MultiChannelBuffer& io, std::size_t channels) noexcept
{
  // With channels 0 the loop never runs and every block counts as silent. Channels past `channels`
  // are not looked at.
  for (std::size_t c = 0; c < channels; ++c)
  {
    const double* x = io.channel(c);
    for (std::size_t i = 0; i < io.numFrames(); ++i)
      if (x[i] != 0.0)
        return false;
  }
  return true;
}

// True when every sample of x is a finite number (x * 0 is NaN for infinities and NaN). Four
// sums side by side, so the check is not one long chain of dependent additions.
bool allFinite(const double* x, std::size_t n) noexcept
{
  // A finite sample times 0 is ±0, but inf or NaN times 0 is NaN, and NaN stays NaN through every
  // later sum. For example, {1, inf, 2, 3} makes probe[1] NaN, and the final NaN == 0 is false.
  double probe[4] = {};
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4)
    for (std::size_t k = 0; k < 4; ++k)
      probe[k] += x[i + k] * 0.0;
  for (; i < n; ++i)
    probe[0] += x[i] * 0.0;
  return (probe[0] + probe[1]) + (probe[2] + probe[3]) == 0.0;
}

} // namespace

// The tables are built before any setter runs, so setMainCutoff and setPreFilterCutoff read a
// filled exp2 table through fastExp2.
FilterEngine::FilterEngine() noexcept
{
  initDspTables();
  setSampleRate(44100.0);
  mClipper.setCeilingDb(6.0);
  mClipper.setKneeDb(6.0);
  for (std::size_t ch = 0; ch < kMaxChannels; ++ch)
  {
    // In each channel pre-filter A takes the shape of pass type 0 and B the shape of pass type 1,
    // until setPreFilterShape replaces them.
    mPreA[ch].setShape(preFilterShapeForPassType(0));
    mPreB[ch].setShape(preFilterShapeForPassType(1));
  }
}

void FilterEngine::setSampleRate(double rate) noexcept
{
  // The record is forgotten even when the rate is rejected below. Non-positive, NaN and infinite
  // rates leave every setting as it was.
  forgetStillPass();
  if (!(rate > 0.0) || !std::isfinite(rate))
    return;
  mSampleRate = rate;
  mRadiusStale = true;
  for (std::size_t ch = 0; ch < kMaxChannels; ++ch)
  {
    mPreA[ch].setSampleRate(rate);
    mPreB[ch].setSampleRate(rate);
    mLadders[ch].setSampleRate(rate);
    mFollowers[ch].setSampleRate(rate);
  }
  mDampingEnabled = mDampingRelease < 2000.0;
  // This is the per-sample multiplier for states under the threshold. For 100 ms at 48000 Hz it is
  // exp(-1000/4.8e6) ≈ 0.999792, which falls to 1/e after 4800 samples. A release of 0 gives
  // exp(-inf) = 0.
  mDampingDecay = std::exp(-1000.0 / (mDampingRelease * rate));
  updateDampingRecovery();
}

// Filters and followers go back to zero, but mLadderDampingState keeps its values. resetChannel,
// by contrast, sets its channel's value to 1.
void FilterEngine::reset() noexcept
{
  forgetStillPass();
  for (std::size_t ch = 0; ch < kMaxChannels; ++ch)
  {
    mPreA[ch].reset();
    mPreB[ch].reset();
    mLadders[ch].reset();
    mFollowers[ch].reset();
  }
}

FilterEngine::States FilterEngine::states() const noexcept
{
  // For each channel the order is pre-filter A, pre-filter B, ladder, follower level, then ladder
  // damping multiplier. processBlock and clearFilterStates compare two snapshots byte for byte, so
  // the same order must hold between calls.
  States s{};
  auto* out = s.begin();
  for (std::size_t ch = 0; ch < kMaxChannels; ++ch)
  {
    for (const double v : mPreA[ch].states())
      *out++ = v;
    for (const double v : mPreB[ch].states())
      *out++ = v;
    for (const double v : mLadders[ch].states())
      *out++ = v;
    *out++ = mFollowers[ch].level();
    *out++ = mLadderDampingState[ch];
  }
  return s;
}

bool FilterEngine::filterStatesWithin(double level) const noexcept
{
  // Writing !(|v| <= level) makes a NaN state fail the test as well. Only filter states are
  // checked here; followers and damping multipliers are not.
  const auto small = [level](const auto& values) {
    for (const double v : values)
      if (!(std::abs(v) <= level))
        return false;
    return true;
  };
  for (std::size_t ch = 0; ch < kMaxChannels; ++ch)
    if (!small(mPreA[ch].states()) || !small(mPreB[ch].states()) || !small(mLadders[ch].states()))
      return false;
  return true;
}

void FilterEngine::clearFilterStates() noexcept
{
  // The comparison is by bytes, so a state of -0 that is reset to +0 counts as a change and drops
  // the still-pass record.
  const States before = states();
  for (std::size_t ch = 0; ch < kMaxChannels; ++ch)
  {
    mPreA[ch].reset();
    mPreB[ch].reset();
    mLadders[ch].reset();
  }
  // States already at +0 (as after every block of a silence that settled) change nothing.
  const States after = states();
  if (std::memcmp(&before, &after, sizeof(States)) != 0)
    forgetStillPass();
}

double FilterEngine::silentFeedbackBound() const noexcept
{
  // When silence is damped, this returns the larger multiplier of channels 0 and 1. Otherwise the
  // feedback bound is 1.
  return dampsSilence() ? std::max(mLadderDampingState[0], mLadderDampingState[1]) : 1.0;
}

bool FilterEngine::atRest(double level) const noexcept
{
  // In silence the follower reads 0: below a threshold above 0 the multiplier decays (and is
  // flushed to 0 below kTinyState), otherwise it recovers towards 1; without damping it is 1.
  const double held = dampsSilence() ? 0.0 : 1.0;
  // A follower must read exactly 0. When damping is on, each multiplier must also sit at its
  // silent resting value, 0 when silence is damped and 1 otherwise.
  for (std::size_t ch = 0; ch < kMaxChannels; ++ch)
    if (mFollowers[ch].level() != 0.0 || (mDampingEnabled && mLadderDampingState[ch] != held))
      return false;
  return filterStatesWithin(level);
}

bool FilterEngine::stillButDamping() const noexcept
{
  // Unlike atRest, this ignores the damping multipliers. Because filterStatesWithin(0.0) only
  // accepts |v| <= 0, every filter state must be ±0.
  for (std::size_t ch = 0; ch < kMaxChannels; ++ch)
    if (mFollowers[ch].level() != 0.0)
      return false;
  return filterStatesWithin(0.0);
}

void FilterEngine::advanceSilence(double frames) noexcept
{
  // Skipping `frames` silent samples in one step gives the per-sample result of followLevels.
  // Frames may be fractional. Followers and filter states are left alone here.
  forgetStillPass();
  if (!mDampingEnabled || !(frames > 0.0))
    return;
  // Silent input keeps the followers at 0, below the threshold where it is above 0: each sample
  // multiplies by the decay; otherwise each takes the share mDampingRecovery of the way to 1.
  for (double& m : mLadderDampingState)
  {
    if (dampsSilence())
    {
      m *= std::pow(mDampingDecay, frames);
      if (m < kTinyState)
        m = 0.0;
    }
    else
      m = 1.0 - (1.0 - m) * std::pow(1.0 - mDampingRecovery, frames);
  }
}

void FilterEngine::setMainCutoff(double hz, double detuneCents) noexcept
{
  forgetStillPass();
  mRadiusStale = true;
  // Each channel takes half the detune in opposite directions, since cents/2400 = (cents/2)/1200.
  // For 1000 Hz and 20 cents that gives roughly 994.2 Hz on the left and 1005.8 Hz on the right,
  // before fastExp2's own rounding.
  mLadders[0].setCutoff(hz * fastExp2(-detuneCents / 2400.0));
  mLadders[1].setCutoffLike(mLadders[0], hz * fastExp2(+detuneCents / 2400.0));
}

void FilterEngine::setMainResonance(double r) noexcept
{
  forgetStillPass();
  mRadiusStale = true;
  forEachLadder([&](LadderFilter& ladder) { ladder.setResonance(r); });
}

// Drive does not mark the cached radii stale, so slowestPoleRadius keeps the values it has.
void FilterEngine::setMainDrive(double drive) noexcept
{
  forgetStillPass();
  mLadders[0].setDrive(drive);
  mLadders[1].setDriveLike(mLadders[0], drive);
}

void FilterEngine::setSaturationType(double type) noexcept
{
  forgetStillPass();
  mRadiusStale = true;
  // The saturation type also marks the break gain range stale, so breakGains asks ladder 0 for it
  // again on the next call.
  mBreakGainsStale = true;
  forEachLadder([&](LadderFilter& ladder) { ladder.setSaturationType(type); });
}

void FilterEngine::setFilterModel(int model) noexcept
{
  forgetStillPass();
  mRadiusStale = true;
  // Only model 1 selects topology 1. Every other value selects the other topology.
  forEachLadder([&](LadderFilter& ladder) { ladder.setTopology1(model == 1); });
}

void FilterEngine::setResonanceCompensation(int mode) noexcept
{
  forgetStillPass();
  mRadiusStale = true;
  forEachLadder([&](LadderFilter& ladder) { ladder.setResonanceCompensation(mode); });
}

void FilterEngine::setMainStageCoeffs(const StageCoeffs& coeffs, double fbHighpass) noexcept
{
  forgetStillPass();
  mRadiusStale = true;
  forEachLadder([&](LadderFilter& ladder) {
    ladder.setStageMix(coeffs);
    ladder.setFeedbackHighpass(fbHighpass);
  });
}

void FilterEngine::setBreakIntensity(double intensity) noexcept
{
  forgetStillPass();
  mRadiusStale = true;
  mBreakGainsStale = true;
  forEachLadder([&](LadderFilter& ladder) { ladder.setBreakIntensity(intensity); });
}

void FilterEngine::setBreakVariation(double variation) noexcept
{
  forgetStillPass();
  mRadiusStale = true;
  mBreakGainsStale = true;
  forEachLadder([&](LadderFilter& ladder) { ladder.setBreakVariation(variation); });
}

void FilterEngine::setBreakDouble(double amount) noexcept
{
  forgetStillPass();
  mRadiusStale = true;
  mBreakGainsStale = true;
  forEachLadder([&](LadderFilter& ladder) { ladder.setBreakDouble(amount); });
}

void FilterEngine::setBreakCharacter(double character) noexcept
{
  forgetStillPass();
  mRadiusStale = true;
  mBreakGainsStale = true;
  forEachLadder([&](LadderFilter& ladder) { ladder.setBreakCharacter(character); });
}

void FilterEngine::setBreakFeedbackInvert(bool invert) noexcept
{
  forgetStillPass();
  mRadiusStale = true;
  mBreakGainsStale = true;
  forEachLadder([&](LadderFilter& ladder) { ladder.setBreakInvert(invert); });
}

void FilterEngine::setPreFilterCutoff(double hz, double detuneCents, int index) noexcept
{
  forgetStillPass();
  mRadiusStale = true;
  auto& filters = index == 0 ? mPreA : mPreB;
  filters[0].setCutoff(hz * fastExp2(-detuneCents / 2400.0));
  filters[1].setCutoffLike(filters[0], hz * fastExp2(+detuneCents / 2400.0));
}

void FilterEngine::setPreFilterResonance(double r, int index) noexcept
{
  forgetStillPass();
  mRadiusStale = true;
  for (StateVariableFilter& filter : index == 0 ? mPreA : mPreB)
    filter.setResonance(r);
}

// A shape change neither marks the radius cache stale nor touches filter state.
void FilterEngine::setPreFilterShape(int index, const PreFilterShape& shape) noexcept
{
  forgetStillPass();
  for (StateVariableFilter& filter : index == 0 ? mPreA : mPreB)
    filter.setShape(shape);
}

void FilterEngine::setDampingRelease(double ms) noexcept
{
  forgetStillPass();
  mRadiusStale = true;
  // Release times are 0..2000 ms; anything else must not make the decay grow or turn NaN.
  mDampingRelease = std::isfinite(ms) ? std::clamp(ms, 0.0, 2000.0) : 2000.0;
  mDampingEnabled = mDampingRelease < 2000.0;
  // The recovery rate depends only on the hold time, so it is not recomputed here.
  mDampingDecay = std::exp(-1000.0 / (mDampingRelease * mSampleRate));
}

void FilterEngine::setDampingThreshold(double db) noexcept
{
  forgetStillPass();
  mRadiusStale = true;
  // The gain is computed in single precision. At or below -140 dB, and for NaN, the threshold is
  // 0. No follower level is below 0, and dampsSilence reports false.
  mDampingThreshold = db > -140.0 ? static_cast<double>(std::pow(10.0f, static_cast<float>(db) / 20.0f)) : 0.0;
}

void FilterEngine::setDampingHold(double hold) noexcept
{
  forgetStillPass();
  mDampingHold = std::isfinite(hold) ? std::max(hold, 0.0) : 0.0;
  hold = mDampingHold;
  for (DampingFollower& follower : mFollowers)
    follower.setTimes(hold / 10.0 * 0.005, hold);
  updateDampingRecovery();
}

void FilterEngine::updateDampingRecovery() noexcept
{
  const double t = mDampingHold / 10.0 * 5.0;
  // The recovery time constant is hold/2 ms. A hold of 10 at 48000 Hz gives 1 - exp(-1000/240000)
  // ≈ 0.00416 per sample. A hold of 0 gives 1, which restores the multiplier in one sample.
  mDampingRecovery = t <= 0.0 ? 1.0 : 1.0 - std::exp(-1000.0 / (t * mSampleRate));
}

void FilterEngine::allowStillPassRepeat(bool allowed) noexcept
{
  stillPassRepeatAllowed.store(allowed, std::memory_order_relaxed);
  // Changing the setting bumps the generation, so any still pass already recorded can no longer be
  // replayed or matched.
  passRulesChanged();
}

unsigned FilterEngine::passRules() noexcept { return passRulesGeneration.load(std::memory_order_relaxed); }

void FilterEngine::passRulesChanged() noexcept { passRulesGeneration.fetch_add(1, std::memory_order_relaxed); }

bool FilterEngine::repeatStillPass(MultiChannelBuffer& io, std::size_t channels) noexcept
{
  const StillPass& last = mStill;
  // A replay needs two successive passes of the same size, channel count, rules and constant
  // output. Filters and followers do not run; in those passes their states did not change.
  if (last.repeats < 2 || last.frames != io.numFrames() || last.channels != channels || last.rules != passRules() ||
      !stillPassRepeatAllowed.load(std::memory_order_relaxed))
    return false;
  for (std::size_t c = 0; c < channels; ++c)
    std::fill_n(io.channel(c), io.numFrames(), last.value[c]);
  return true;
}

void FilterEngine::noteStillPass(const MultiChannelBuffer& io, std::size_t channels, const States& before,
                                 std::uint64_t moves) noexcept
{
  const States after = states();
  // A pass is still only when the break tables did not move, every state is byte-identical to its
  // state before the pass, and every channel's output is one constant value.
  bool still = channels > 0 && mBreakTableMoves == moves && std::memcmp(&after, &before, sizeof(States)) == 0;
  std::array<double, kMaxChannels> value{};
  for (std::size_t c = 0; still && c < channels; ++c)
  {
    const double* y = io.channel(c);
    value[c] = y[0];
    for (std::size_t i = 1; i < io.numFrames(); ++i)
      if (std::memcmp(&y[i], &y[0], sizeof(double)) != 0)
      {
        still = false;
        break;
      }
  }
  if (!still)
  {
    forgetStillPass();
    return;
  }
  StillPass& last = mStill;
  const bool again = last.repeats > 0 && last.frames == io.numFrames() && last.channels == channels &&
      last.rules == passRules() && std::memcmp(&last.value, &value, sizeof(value)) == 0;
  // The first still pass stores repeats = 1. A second that matches it stores 2, which lets
  // repeatStillPass replay from the third block on.
  last = {io.numFrames(), channels, again ? 2 : 1, passRules(), value};
}

void FilterEngine::processBlock(MultiChannelBuffer& io) noexcept
{
  const std::size_t channels = std::min(io.numChannels(), kMaxChannels);
  // An empty block runs the passes without touching the still-pass record, and so does any block
  // with a nonzero sample.
  if (io.numFrames() == 0 || !silentInput(io, channels))
  {
    forgetStillPass();
    runPasses(io, channels);
    return;
  }
  if (repeatStillPass(io, channels))
    return;
  // The snapshot and the break-table count are taken before the pass, so noteStillPass can tell
  // whether the pass changed anything.
  const States before = states();
  const std::uint64_t moves = mBreakTableMoves;
  runPasses(io, channels);
  noteStillPass(io, channels, before, moves);
}

void FilterEngine::runPasses(MultiChannelBuffer& io, std::size_t channels) noexcept
{
  const std::size_t frames = io.numFrames();
  // Work goes in chunks of at most kChunkFrames, the length of the per-channel scratch and damping
  // arrays that are indexed by sample.
  for (std::size_t pos = 0; pos < frames; pos += kChunkFrames)
  {
    const std::size_t n = std::min(kChunkFrames, frames - pos);
    // The channels with finite input run together; the others are reset and silenced.
    std::array<std::size_t, kMaxChannels> live{};
    std::array<double*, kMaxChannels> x{};
    std::size_t count = 0;
    for (std::size_t ch = 0; ch < channels; ++ch)
    {
      double* samples = io.channel(ch) + pos;
      // Non-finite input is judged per chunk. A NaN in one chunk resets and zeroes only that chunk
      // of the channel, and later finite chunks start from the reset state. A count of 0 processes
      // nothing.
      if (allFinite(samples, n))
      {
        live[count] = ch;
        x[count++] = samples;
      }
      else
      {
        silenceChannel(ch, samples, n);
      }
    }
    if (count == 2)
      processChannels<2>(live, x, n);
    else if (count == 1)
      processChannels<1>(live, x, n);
  }
}

// Runs C channels (numbers in ch, samples in x) through the whole path. Every recursion steps the
// channels side by side, so the processor overlaps their independent chains.
template <std::size_t C>
void FilterEngine::processChannels(const std::array<std::size_t, kMaxChannels>& ch,
                                   const std::array<double*, kMaxChannels>& x, std::size_t n) noexcept
{
  // When the stereo lane path reports that it handled the block, the scalar path below is skipped.
  if constexpr (C == 2)
    if (processStereoLanes(x, n))
      return;
  // The followers must run before the pre-filters, which read the per-sample multipliers it fills
  // in mPreDamping.
  followLevels<C>(ch, x, n);
  std::array<const double*, C> decay{};
  std::array<double*, C> p{};
  std::array<double*, C> a{};
  std::array<double*, C> r{};
  for (std::size_t c = 0; c < C; ++c)
  {
    decay[c] = mDampingEnabled ? mPreDamping[ch[c]].data() : nullptr;
    p[c] = mPreStage[ch[c]].data();
    a[c] = mScratchA[ch[c]].data();
    r[c] = mDifference[ch[c]].data();
  }

  // Pre-filter A, then B over the processing-order blend of A's output and the input:
  // p = (B(c a + (1 - c) x) + (1 - c) a) / (2 - c).
  const double order = mProcessingOrder;
  // Worked through the blend formula above: with order 1, p is B applied to A's output, so the
  // filters run in series. With order 0, p is (B(x) + A(x)) / 2, the average of the two in
  // parallel.
  for (std::size_t c = 0; c < C; ++c)
    std::copy_n(x[c], n, p[c]);
  runPreFilters<C>(mPreA, ch, p, decay, n);
  for (std::size_t c = 0; c < C; ++c)
  {
    std::copy_n(p[c], n, a[c]);
    for (std::size_t i = 0; i < n; ++i)
      p[c][i] = p[c][i] * order + x[c][i] * (1.0 - order);
  }
  runPreFilters<C>(mPreB, ch, p, decay, n);
  const double invOrder = 1.0 / (2.0 - order);
  const double d = mBandMode;
  for (std::size_t c = 0; c < C; ++c)
  {
    double* pc = p[c];
    double* rc = r[c];
    const double* xc = x[c];
    for (std::size_t i = 0; i < n; ++i)
      pc[i] = (pc[i] + a[c][i] * (1.0 - order)) * invOrder;

    // Band mode: v = p (1 + min(d, 0)) + (x - p)(1 - max(d, 0)).
    for (std::size_t i = 0; i < n; ++i)
      rc[i] = xc[i] - pc[i];
    // The result is v = p(1 + min(d, 0)) + (x - p)(1 - max(d, 0)). At d = 0, v is x. At d = 1, v
    // is the pre-filtered p. At d = -1, v is x - p.
    if (d > 0.0)
      for (std::size_t i = 0; i < n; ++i)
        pc[i] += rc[i] * (1.0 - d);
    else if (d < 0.0)
      for (std::size_t i = 0; i < n; ++i)
        pc[i] = pc[i] * (1.0 + d) + rc[i];
    else
      for (std::size_t i = 0; i < n; ++i)
        pc[i] += rc[i];
    // The difference is recomputed against the blended v, and postStage adds it back scaled by the
    // negative band mix.
    for (std::size_t i = 0; i < n; ++i)
      rc[i] = xc[i] - pc[i];
  }

  if constexpr (C == 2)
    LadderFilter::processStereo(mLadders[ch[0]], mLadders[ch[1]], p[0], p[1], x[0], x[1], n, ladderDamping(ch[0]),
                                ladderDamping(ch[1]));
  else
    mLadders[ch[0]].processBuffer(p[0], x[0], n, ladderDamping(ch[0]));

  // The ladder has written its output into x, which is what postStage and the clipper then work
  // on.
  for (std::size_t c = 0; c < C; ++c)
    postStage(ch[c], x[c], n);
}

template <std::size_t C>
void FilterEngine::runPreFilters(std::array<StateVariableFilter, kMaxChannels>& filters,
                                 const std::array<std::size_t, kMaxChannels>& ch, const std::array<double*, C>& io,
                                 const std::array<const double*, C>& decay, std::size_t n) noexcept
{
  if constexpr (C == 2)
    StateVariableFilter::processStereo(filters[ch[0]], filters[ch[1]], io[0], io[1], n, decay[0], decay[1]);
  else
    filters[ch[0]].process(io[0], n, decay[0]);
}

// The damping follower of each channel and the multipliers of one pass: mPreDamping for the
// pre-filter states, mLadderDamping for the ladder feedback.
template <std::size_t C>
void FilterEngine::followLevels(const std::array<std::size_t, kMaxChannels>& ch,
                                const std::array<double*, kMaxChannels>& x, std::size_t n) noexcept
{
  // With damping off, the followers still track their levels, so they are current when damping is
  // switched back on. The ladder multiplier is held at 1.
  if (!mDampingEnabled)
  {
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t c = 0; c < C; ++c)
        mFollowers[ch[c]].processSample(x[c][i]);
    for (std::size_t c = 0; c < C; ++c)
      mLadderDampingState[ch[c]] = 1.0;
    return;
  }
  for (std::size_t i = 0; i < n; ++i)
  {
    for (std::size_t c = 0; c < C; ++c)
    {
      const std::size_t k = ch[c];
      double& ladderState = mLadderDampingState[k];
      // A threshold of 0 is never crossed, since follower levels are never below 0. In that case
      // the pre-filter multiplier stays 1 and the ladder multiplier recovers towards 1.
      if (mFollowers[k].processSample(x[c][i]) < mDampingThreshold)
      {
        mPreDamping[k][i] = mDampingDecay;
        ladderState = mDampingDecay * ladderState;
      }
      else
      {
        mPreDamping[k][i] = 1.0;
        ladderState = ladderState + (1.0 - ladderState) * mDampingRecovery;
      }
      mLadderDamping[k][i] = ladderState;
    }
  }
  // The flush to 0 happens once per chunk, not once per sample.
  for (std::size_t c = 0; c < C; ++c)
    if (mLadderDampingState[ch[c]] < kTinyState)
      mLadderDampingState[ch[c]] = 0.0;
}

// Negative band mix and clipper over the ladder's output in x; then the fault check and the
// flush of inaudible states.
void FilterEngine::postStage(std::size_t ch, double* x, std::size_t n) noexcept
{
  const double e = mNegBandMix;
  // Only a positive mix adds the difference signal; a mix of 0 or below adds nothing.
  if (e > 0.0)
  {
    const double* r = mDifference[ch].data();
    for (std::size_t i = 0; i < n; ++i)
      x[i] += r[i] * e;
  }
  mClipper.process(x, n);
  finishChannel(ch, x, n);
}

// The fault check and the flush of inaudible states after a pass over channel ch (output in x).
void FilterEngine::finishChannel(std::size_t ch, double* x, std::size_t n) noexcept
{
  // A channel whose state has become non-finite is reset and gives silence for the whole chunk.
  // The tiny-state flush runs only on finite state.
  if (!channelStateIsFinite(ch))
  {
    silenceChannel(ch, x, n);
    return;
  }
  mPreA[ch].flushTinyStates();
  mPreB[ch].flushTinyStates();
  mLadders[ch].flushTinyStates();
}

void FilterEngine::silenceChannel(std::size_t ch, double* x, std::size_t n) noexcept
{
  resetChannel(ch);
  std::fill_n(x, n, 0.0);
}

const double* FilterEngine::ladderDamping(std::size_t ch) const noexcept
{
  // A null pointer tells the ladder to apply no damping.
  return mDampingEnabled ? mLadderDamping[ch].data() : nullptr;
}

void FilterEngine::resetChannel(std::size_t ch) noexcept
{
  // A reset changes the states, so any still-pass record is forgotten.
  forgetStillPass();
  mPreA[ch].reset();
  mPreB[ch].reset();
  mLadders[ch].reset();
  mFollowers[ch].reset();
  mLadderDampingState[ch] = 1.0;
}

bool FilterEngine::dampsSilence() const noexcept { return mDampingEnabled && mDampingThreshold > 0.0; }

// The cached pair lives in members written from this const method. Only ladder 0 is asked for the
// range.
void FilterEngine::breakGains(double& lowest, double& highest) const noexcept
{
  // Both ladders hold the same break settings.
  if (mBreakGainsStale)
  {
    mLadders[0].breakGainRange(mBreakGains[0], mBreakGains[1]);
    mBreakGainsStale = false;
  }
  lowest = mBreakGains[0];
  highest = mBreakGains[1];
}

double FilterEngine::loopGainBound() const noexcept
{
  double lowest = 1.0, highest = 1.0;
  breakGains(lowest, highest);
  const LadderFilter& ladder = mLadders[0];
  const double k = ladder.topology1() ? ladder.compensatedFeedbackGain() : ladder.feedbackGain();
  // Example: feedback gain 4 with break gains -0.5 and 1.2 gives 4 * 1.2 = 4.8.
  return std::abs(k) * std::max(std::abs(lowest), std::abs(highest));
}

double FilterEngine::preFilterRadius() const noexcept
{
  // At band mode 0 the pre-filters' output is taken out again whole, so they add no radius.
  if (mBandMode == 0.0)
    return 0.0;
  double radius = 0.0;
  for (std::size_t ch = 0; ch < kMaxChannels; ++ch)
    radius = std::max({radius, mPreA[ch].poleRadius(), mPreB[ch].poleRadius()});
  return radius * (dampsSilence() ? mDampingDecay : 1.0);
}

double FilterEngine::slowestPoleRadius(double feedbackScale) const noexcept
{
  if (mRadiusStale)
  {
    // A NaN scale matches no request, since NaN == x is false, which empties the cache without
    // reallocating it.
    for (RadiusEntry& entry : mRadii)
      entry.scale = std::nan("");
    mRadiusStale = false;
  }
  for (const RadiusEntry& entry : mRadii)
    if (entry.scale == feedbackScale)
      return entry.radius;
  // Silent input lies below the damping threshold: the pre-filters' states decay by the damping
  // on every sample.
  const double preDecay = dampsSilence() ? mDampingDecay : 1.0;
  double radius = 0.0;
  for (std::size_t ch = 0; ch < kMaxChannels; ++ch)
  {
    const LadderFilter& ladder = mLadders[ch];
    // The two channels differ only by their detune: one pass when they hold the same cutoff.
    if (ch > 0 && ladder.cutoff() == mLadders[0].cutoff() && mPreA[ch].cutoff() == mPreA[0].cutoff() &&
        mPreB[ch].cutoff() == mPreB[0].cutoff())
      break;
    double lowest = 1.0, highest = 1.0;
    breakGains(lowest, highest);
    // The gains that keep the loop's poles inside a radius form one interval about 0: its ends
    // decide for the gains between them.
    radius = std::max({radius, ladder.smallSignalRadius(lowest * feedbackScale),
                       ladder.smallSignalRadius(highest * feedbackScale), ladder.dcBlockerRadius()});
    // The pre-filters reach the ladder's input (and the negative band mix) with the weight of
    // the band mode; at 0 their output is taken out again whole.
    if (mBandMode != 0.0)
      radius = std::max({radius, mPreA[ch].poleRadius() * preDecay, mPreB[ch].poleRadius() * preDecay});
  }
  // A NaN radius is reported as infinite, which tells callers the loop has no decay bound.
  if (std::isnan(radius))
    radius = std::numeric_limits<double>::infinity();
  // Entries are replaced in turn, the oldest first.
  mRadii[mNextRadius] = {feedbackScale, radius};
  mNextRadius = (mNextRadius + 1) % mRadii.size();
  return radius;
}

bool FilterEngine::channelStateIsFinite(std::size_t ch) const noexcept
{
  // The follower level and the ladder damping multiplier are checked too, because a non-finite
  // value in either would corrupt the next pass.
  return mPreA[ch].stateIsFinite() && mPreB[ch].stateIsFinite() && mLadders[ch].stateIsFinite() &&
      std::isfinite(mFollowers[ch].level()) && std::isfinite(mLadderDampingState[ch]);
}
