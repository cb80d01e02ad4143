// Audio thread (the constructor on the UI thread).
#include "dsp/FilterEngine.h"

#include "dsp/DspTables.h"
#include "dsp/FastExp2.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTinyState = 1e-15;

// True when every sample of x is a finite number (x * 0 is NaN for infinities and NaN).
bool allFinite(const double* x, std::size_t n) noexcept
{
  double probe = 0.0;
  for (std::size_t i = 0; i < n; ++i)
    probe += x[i] * 0.0;
  return probe == 0.0;
}

} // namespace

FilterEngine::FilterEngine() noexcept
{
  initDspTables();
  setSampleRate(44100.0);
  mClipper.setCeilingDb(6.0);
  mClipper.setKneeDb(6.0);
  for (std::size_t ch = 0; ch < kMaxChannels; ++ch)
  {
    mPreA[ch].setShape(preFilterShapeForPassType(0));
    mPreB[ch].setShape(preFilterShapeForPassType(1));
  }
}

void FilterEngine::setSampleRate(double rate) noexcept
{
  if (!(rate > 0.0) || !std::isfinite(rate))
    return;
  mSampleRate = rate;
  for (std::size_t ch = 0; ch < kMaxChannels; ++ch)
  {
    mPreA[ch].setSampleRate(rate);
    mPreB[ch].setSampleRate(rate);
    mLadders[ch].setSampleRate(rate);
    mFollowers[ch].setSampleRate(rate);
  }
  mDampingEnabled = mDampingRelease < 2000.0;
  mDampingDecay = std::exp(-1000.0 / (mDampingRelease * rate));
  updateDampingRecovery();
}

void FilterEngine::reset() noexcept
{
  for (std::size_t ch = 0; ch < kMaxChannels; ++ch)
  {
    mPreA[ch].reset();
    mPreB[ch].reset();
    mLadders[ch].reset();
    mFollowers[ch].reset();
  }
}

void FilterEngine::setMainCutoff(double hz, double detuneCents) noexcept
{
  mMainCutoff = hz;
  mLadders[0].setCutoff(hz * fastExp2(-detuneCents / 2400.0));
  mLadders[1].setCutoff(hz * fastExp2(+detuneCents / 2400.0));
}

void FilterEngine::setMainResonance(double r) noexcept
{
  forEachLadder([&](LadderFilter& ladder) { ladder.setResonance(r); });
}

void FilterEngine::setMainDrive(double drive) noexcept
{
  forEachLadder([&](LadderFilter& ladder) { ladder.setDrive(drive); });
}

void FilterEngine::setSaturationType(double type) noexcept
{
  forEachLadder([&](LadderFilter& ladder) { ladder.setSaturationType(type); });
}

void FilterEngine::setFilterModel(int model) noexcept
{
  forEachLadder([&](LadderFilter& ladder) { ladder.setTopology1(model == 1); });
}

void FilterEngine::setResonanceCompensation(int mode) noexcept
{
  forEachLadder([&](LadderFilter& ladder) { ladder.setResonanceCompensation(mode); });
}

void FilterEngine::setMainStageCoeffs(const StageCoeffs& coeffs, double fbHighpass) noexcept
{
  forEachLadder([&](LadderFilter& ladder) {
    ladder.setStageMix(coeffs);
    ladder.setFeedbackHighpass(fbHighpass);
  });
}

void FilterEngine::setBreakIntensity(double intensity) noexcept
{
  forEachLadder([&](LadderFilter& ladder) { ladder.setBreakIntensity(intensity); });
}

void FilterEngine::setBreakVariation(double variation) noexcept
{
  forEachLadder([&](LadderFilter& ladder) { ladder.setBreakVariation(variation); });
}

void FilterEngine::setBreakDouble(double amount) noexcept
{
  forEachLadder([&](LadderFilter& ladder) { ladder.setBreakDouble(amount); });
}

void FilterEngine::setBreakCharacter(double character) noexcept
{
  forEachLadder([&](LadderFilter& ladder) { ladder.setBreakCharacter(character); });
}

void FilterEngine::setBreakFeedbackInvert(bool invert) noexcept
{
  forEachLadder([&](LadderFilter& ladder) { ladder.setBreakInvert(invert); });
}

void FilterEngine::setPreFilterCutoff(double hz, double detuneCents, int index) noexcept
{
  auto& filters = index == 0 ? mPreA : mPreB;
  filters[0].setCutoff(hz * fastExp2(-detuneCents / 2400.0));
  filters[1].setCutoff(hz * fastExp2(+detuneCents / 2400.0));
}

void FilterEngine::setPreFilterResonance(double r, int index) noexcept
{
  for (StateVariableFilter& filter : index == 0 ? mPreA : mPreB)
    filter.setResonance(r);
}

void FilterEngine::setPreFilterShape(int index, const PreFilterShape& shape) noexcept
{
  for (StateVariableFilter& filter : index == 0 ? mPreA : mPreB)
    filter.setShape(shape);
}

void FilterEngine::setDampingRelease(double ms) noexcept
{
  mDampingRelease = ms;
  mDampingEnabled = ms < 2000.0;
  mDampingDecay = std::exp(-1000.0 / (ms * mSampleRate));
}

void FilterEngine::setDampingThreshold(double db) noexcept
{
  mDampingThreshold =
      db > -140.0 ? static_cast<double>(std::pow(10.0f, static_cast<float>(db) / 20.0f)) : 0.0;
}

void FilterEngine::setDampingHold(double hold) noexcept
{
  mDampingHold = hold;
  for (DampingFollower& follower : mFollowers)
    follower.setTimes(hold / 10.0 * 0.005, hold);
  updateDampingRecovery();
}

void FilterEngine::updateDampingRecovery() noexcept
{
  const double t = mDampingHold / 10.0 * 5.0;
  mDampingRecovery = t <= 0.0 ? 1.0 : 1.0 - std::exp(-1000.0 / (t * mSampleRate));
}

void FilterEngine::processBlock(MultiChannelBuffer& io) noexcept
{
  const std::size_t channels = std::min(io.numChannels(), kMaxChannels);
  const std::size_t frames = io.numFrames();
  for (std::size_t ch = 0; ch < channels; ++ch)
  {
    double* x = io.channel(ch);
    for (std::size_t pos = 0; pos < frames; pos += kChunkFrames)
      processChannel(ch, x + pos, std::min(kChunkFrames, frames - pos));
  }
}

// Fills the per-sample multipliers of one pass: mPreDamping for the pre-filter states and
// mLadderDamping for the ladder feedback.
void FilterEngine::followLevel(std::size_t ch, const double* x, std::size_t n) noexcept
{
  DampingFollower& follower = mFollowers[ch];
  double& ladderState = mLadderDampingState[ch];
  if (!mDampingEnabled)
  {
    for (std::size_t i = 0; i < n; ++i)
      follower.processSample(x[i]);
    ladderState = 1.0;
    return;
  }
  for (std::size_t i = 0; i < n; ++i)
  {
    if (follower.processSample(x[i]) < mDampingThreshold)
    {
      mPreDamping[i] = mDampingDecay;
      ladderState = mDampingDecay * ladderState;
    }
    else
    {
      mPreDamping[i] = 1.0;
      ladderState = ladderState + (1.0 - ladderState) * mDampingRecovery;
    }
    mLadderDamping[i] = ladderState;
  }
  if (ladderState < kTinyState)
    ladderState = 0.0;
}

void FilterEngine::processChannel(std::size_t ch, double* x, std::size_t n) noexcept
{
  if (!allFinite(x, n))
  {
    resetChannel(ch);
    std::fill_n(x, n, 0.0);
    return;
  }

  followLevel(ch, x, n);
  // Without damping every multiplier would be 1: the filters then skip the multiplication.
  const double* preDamping = mDampingEnabled ? mPreDamping.data() : nullptr;
  const double* ladderDamping = mDampingEnabled ? mLadderDamping.data() : nullptr;

  double* p = mPreStage.data();
  double* a = mScratchA.data();
  double* r = mDifference.data();

  // Pre-filter A, then B over the processing-order blend of A's output and the input:
  // p = (B(c a + (1 - c) x) + (1 - c) a) / (2 - c).
  std::copy_n(x, n, p);
  mPreA[ch].process(p, n, preDamping);
  std::copy_n(p, n, a);
  const double c = mProcessingOrder;
  for (std::size_t i = 0; i < n; ++i)
    p[i] = p[i] * c + x[i] * (1.0 - c);
  mPreB[ch].process(p, n, preDamping);
  const double invOrder = 1.0 / (2.0 - c);
  for (std::size_t i = 0; i < n; ++i)
    p[i] = (p[i] + a[i] * (1.0 - c)) * invOrder;

  // Band mode: v = p (1 + min(d, 0)) + (x - p)(1 - max(d, 0)).
  const double d = mBandMode;
  for (std::size_t i = 0; i < n; ++i)
    r[i] = x[i] - p[i];
  if (d > 0.0)
    for (std::size_t i = 0; i < n; ++i)
      p[i] += r[i] * (1.0 - d);
  else if (d < 0.0)
    for (std::size_t i = 0; i < n; ++i)
      p[i] = p[i] * (1.0 + d) + r[i];
  else
    for (std::size_t i = 0; i < n; ++i)
      p[i] += r[i];
  for (std::size_t i = 0; i < n; ++i)
    r[i] = x[i] - p[i];

  mLadders[ch].processBuffer(p, x, n, ladderDamping);

  const double e = mNegBandMix;
  if (e > 0.0)
    for (std::size_t i = 0; i < n; ++i)
      x[i] += r[i] * e;
  mClipper.process(x, n);

  if (!channelStateIsFinite(ch))
  {
    resetChannel(ch);
    std::fill_n(x, n, 0.0);
    return;
  }
  mPreA[ch].flushTinyStates();
  mPreB[ch].flushTinyStates();
  mLadders[ch].flushTinyStates();
}

void FilterEngine::resetChannel(std::size_t ch) noexcept
{
  mPreA[ch].reset();
  mPreB[ch].reset();
  mLadders[ch].reset();
  mFollowers[ch].reset();
  mLadderDampingState[ch] = 1.0;
}

bool FilterEngine::channelStateIsFinite(std::size_t ch) const noexcept
{
  return mPreA[ch].stateIsFinite() && mPreB[ch].stateIsFinite() && mLadders[ch].stateIsFinite() &&
         std::isfinite(mFollowers[ch].level()) && std::isfinite(mLadderDampingState[ch]);
}
