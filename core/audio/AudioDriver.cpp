// The audio driver's block processing: processBlock and processMidiMsg on the audio thread; reset
// on the host's setup thread (or the audio thread, for a reset while active). The audio thread
// allocates nothing: every buffer is sized for the host's largest block at activation (and by the
// constructor), and longer blocks run in chunks of that size.
#include "core/audio/AudioDriver.h"

#include "core/HostInfo.h"
#include "core/audio/DenormalGuard.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

using namespace yarvo;
using namespace yarvo::audio;

namespace
{
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int kSpanFrames = 16;
constexpr int kDefaultPreparedFrames = 512;

/// The largest input sample taken as a signal: +140 dBFS, far above any real input however hot,
/// far below what overflows the filters' state (whose squares and feedback take such a sample to
/// infinity, or keep it ringing for seconds).
constexpr double kMaxInputSample = 1e7;

/// False for a NaN, an infinity and a finite sample beyond kMaxInputSample.
inline bool usableInput(double x) noexcept { return std::abs(x) <= kMaxInputSample; }

/// Zeroes every frame of io that holds an unusable sample and marks it in silent (1, else 0).
/// False, with silent untouched, when every sample is usable: then it costs one pass of compares.
bool silenceUnusableFrames(MultiChannelBuffer& io, double* silent) noexcept
{
  bool usable = true;
  for (size_t c = 0; c < io.numChannels(); ++c)
  {
    const double* x = io.channel(c);
    for (size_t i = 0; i < io.numFrames(); ++i)
      usable &= usableInput(x[i]);
  }
  if (usable)
    return false;
  for (size_t i = 0; i < io.numFrames(); ++i)
  {
    bool frame = true;
    for (size_t c = 0; c < io.numChannels(); ++c)
      frame &= usableInput(io.channel(c)[i]);
    silent[i] = frame ? 0.0 : 1.0;
    if (!frame)
      for (size_t c = 0; c < io.numChannels(); ++c)
        io.channel(c)[i] = 0.0;
  }
  return true;
}
} // namespace

AudioDriver::AudioDriver(IAudioHost& host, NoteModeController& notes, const midi_cc::CcModState& cc)
  : mHost(host),
    mNotes(notes),
    mCc(cc)
{
  mLastModValues.fill(kNaN);
  mLastOutputGains.fill(kNaN);
  prepareBuffers(0);
}

void AudioDriver::prepareBuffers(int frames)
{
  frames = std::max(frames, kDefaultPreparedFrames);
  const auto channels =
      static_cast<size_t>(std::clamp(std::max(mHost.maxChannels(kInput), mHost.maxChannels(kOutput)), 2, 16));
  const auto n = static_cast<size_t>(frames);
  mOversampledBuffer.reserve(channels, n * 8);
  mDryBuffer.reserve(channels, n);
  mRampTable.reserve(1, n);
  mGainCurve.reserve(1, n);
  mSilentFrames.reserve(1, n);
  mPreparedFrames = frames;
}

void AudioDriver::activate(bool active)
{
  // Only an engine whose patch can read a break table at activation, or after a load (valuesLoaded),
  // holds one: its break on, on a shape worth a table, or its morph on. One whose break comes on (or
  // onto such a shape) by automation alone takes the stage itself, exact and dearer, until the next
  // activation or load. Either way what is heard follows from the host's calls alone, never from
  // when another thread ran; and an instance that builds no table holds no table's memory.
  mTableReserved = active && mHost.breakMayTakeTable();
  mEngine.reserveBreakTable(mTableReserved);
  mActive = active;
  if (!active)
    return;
  prepareBuffers(mHost.blockSize());
  mHost.prepareMorphAudio(); // the first morph block plays the current rig
  const double factor = std::exp2(mHost.param(par_oversampling)->Value());
  mHost.setLatency(Oversampler::reportedLatency(static_cast<uint64_t>(factor)));
}

void AudioDriver::valuesLoaded()
{
  if (!mActive || mTableReserved || !mHost.breakMayTakeTable())
    return;
  mEngine.offerBreakTable();
  mTableReserved = true;
  // The offer is seen by the audio thread before any value written after it (processChunk).
  std::atomic_thread_fence(std::memory_order_release);
}

void AudioDriver::processMidiMsg(const IMidiMsg& msg)
{
  switch (msg.StatusMsg())
  {
    case IMidiMsg::kNoteOff:
    case IMidiMsg::kNoteOn:
    case IMidiMsg::kControlChange:
      mMidiQueue.push(msg);
      break; // past its room: newest notes dropped, controllers folded
    default: break;
  }
}

void AudioDriver::reset()
{
  mDspCurrent.invalidate();
  mLastOutputGains.fill(kNaN);
  mOversampler.reset();
  mOversampler.setFactor(static_cast<uint64_t>(oversamplingFactor()));
  mEngine.setSampleRate(static_cast<double>(mOversampler.factor()) * mHost.sampleRate());
  mEngine.reset();
  mDryDelay.reset();
  mMidiQueue.clear();
  mQuiet.reset();
  mNextSteadyFrame = -1;
  mFramesSinceTail = kTailRefreshFrames;
  prepareBuffers(mHost.blockSize()); // allocates only when the host's block size grew
}

void AudioDriver::processBlock(sample** inputs, sample** outputs, int nFrames)
{
  const DenormalGuard denormals; // restores the caller's control word on every way out
  const int nIn = mHost.channelsConnected(kInput);
  const int nOut = mHost.channelsConnected(kOutput);
  const int nCh = std::min({nIn, nOut, static_cast<int>(MultiChannelBuffer::kMaxChannels)});
  // A host that stopped calling on a quiet answer and counts its frames: the damping moved over
  // the frames it skipped as over the silent blocks of a host that went on calling (at the
  // settings of before this block's events).
  // A count below 0, or so near the end of its range that the next block's start would not fit,
  // counts as none; one that went back moves nothing (the next block counts from it).
  const int64_t hostFrame = mHost.steadyFrame();
  const int64_t steadyFrame =
      hostFrame >= 0 && hostFrame <= std::numeric_limits<int64_t>::max() - std::max(nFrames, 0) ? hostFrame : -1;
  if (mHost.outputQuiet() && steadyFrame > mNextSteadyFrame && mNextSteadyFrame >= 0)
    mEngine.advanceSilence(static_cast<double>(steadyFrame - mNextSteadyFrame) *
                           static_cast<double>(mOversampler.factor()));
  mNextSteadyFrame = steadyFrame >= 0 && nFrames > 0 ? steadyFrame + nFrames : -1;
  if (mHost.hostInfo().update(nFrames, mHost.sampleRate(), nIn, nOut, mHost.samplePos()))
    mHost.hostInfoChanged().store(true, std::memory_order_relaxed);

  // Rate or factor change.
  const double sampleRate = mHost.sampleRate();
  if (sampleRate != mLastSampleRate || oversamplingFactor() != static_cast<double>(mOversampler.factor()))
  {
    mOversampler.setFactor(static_cast<uint64_t>(oversamplingFactor()));
    mEngine.setSampleRate(static_cast<double>(mOversampler.factor()) * sampleRate);
    if (sampleRate != mLastSampleRate)
    {
      mLastSampleRate = sampleRate;
      mDspCurrent.invalidate();
      mLastOutputGains.fill(kNaN);
      mLastModValues.fill(kNaN);
      for (int i = 0; i < NoteModeController::kNumTrackers; ++i)
        mNotes.tracker(i).clearModulation();
    }
  }

  if (nCh <= 0 || nFrames <= 0)
  {
    for (int c = 0; c < nOut; ++c)
      std::fill_n(outputs[c], std::max(nFrames, 0), 0.0);
    mMidiQueue.clear();
    mHost.setOutputQuiet(false);
    return;
  }
  const bool inputSilent = yarvo::QuietDetector::zeros(inputs, nIn, nFrames); // processing works in place
  // After a quiet block the host may have skipped any number of calls: values it wrote outside a
  // block meanwhile are where the smoothing of those calls would have brought them.
  const bool outside = mValueOutsideBlock.load(std::memory_order_relaxed) &&
      mValueOutsideBlock.exchange(false, std::memory_order_relaxed);
  mSmoothingToSettle = outside && mHost.outputQuiet();
  // A controller that sets a parameter is heard from its span: a chunk starts at the span that
  // carries it, and the controllers of a chunk's first span act before it takes its targets.
  const int spanFrames = std::max(1, kSpanFrames / static_cast<int>(mOversampler.factor()));
  for (int start = 0; start < nFrames;)
  {
    const int limit = std::min(start + mPreparedFrames, nFrames);
    dispatchSpanMidi(start, std::min(start + spanFrames, limit), 0.0, false, true);
    const int end = nextSettingSpan(start, spanFrames, limit);
    processChunk(inputs, outputs, nCh, nOut, start, end - start);
    start = end;
  }
  mMidiQueue.clear(); // messages outside the block go with it
  if (inputSilent)
    flushResidue();

  // Quiet once a whole block of silence has shown that silence changes nothing audible
  // (QuietDetector): the host may stop calling. No state changes for it; only a constant output
  // below the threshold becomes exact zeros.
  // Where the host counts its frames, the damping's multiplier may still move: a host that stops
  // calling has it brought on when it calls again.
  const bool dampingMoves = steadyFrame >= 0;
  const bool atRest = inputSilent && yarvo::QuietDetector::below(outputs, nOut, nFrames) && pathAtRest(dampingMoves);
  const bool quiet = mQuiet.update(atRest, atRest && unchangedSinceLastRest(dampingMoves));
  if (quiet && yarvo::QuietDetector::constantBelow(outputs, nOut, nFrames))
    for (int c = 0; c < nOut; ++c)
      std::fill_n(outputs[c], nFrames, 0.0);
  mHost.setOutputQuiet(quiet);
  // The tail follows the settings every kTailRefreshFrames: working it out again after every
  // moved cutoff would cost more than the block.
  mFramesSinceTail += nFrames;
  if (mFramesSinceTail >= kTailRefreshFrames)
  {
    mTailSamples.store(computeTailSamples(), std::memory_order_relaxed);
    mFramesSinceTail = 0;
  }
}

void AudioDriver::processChunk(sample** inputs, sample** outputs, int nCh, int nOut, int start, int n)
{
  const auto channels = static_cast<size_t>(nCh);
  const auto frames = static_cast<size_t>(n);
  NoteModeController& notes = mNotes;
  std::array<double*, MultiChannelBuffer::kMaxChannels> in{};
  for (size_t c = 0; c < channels; ++c)
    in[c] = inputs[c] + start;
  MultiChannelBuffer input = MultiChannelBuffer::view(in.data(), channels, frames);
  // The host never gets a non-finite sample back: input frames with one, or with an absurd finite
  // sample, enter as silence (so neither the filters nor the dry path carry them) and leave as
  // silence.
  mSilentFrames.resize(1, frames);
  const bool silenced = silenceUnusableFrames(input, mSilentFrames.channel(0));

  // The dry copy, delayed by the oversampler's latency so that it lines up with the wet signal.
  const uint64_t factor = mOversampler.factor();
  mDryBuffer.resize(channels, frames);
  mDryDelay.process(input, mDryBuffer, static_cast<size_t>(Oversampler::reportedLatency(factor)));

  fillTargets();
  const bool morphPlaying = mHost.morphPlaying();
  // A table reserved by a load comes with the load's values: whatever of them fillTargets read,
  // and the morph's switch, the offer made before them is seen now (valuesLoaded). The switch is
  // read here, not after the offer is taken: a load that turns the morph on would otherwise play
  // its blend for a block before its table.
  std::atomic_thread_fence(std::memory_order_acquire);
  mEngine.takeOfferedBreakTable();
  for (int i = 0; i < NoteModeController::kNumTrackers; ++i)
  {
    const int glideParam = NoteModeController::glideParam(i);
    notes.copySettings(i, mHost.ccModulated(glideParam, notes.tracker(i).settings.glideMs));
  }
  mBlockOutputs = {mDspSettings.dryWet, mDspSettings.outputGainDb, mDspSettings.gainOnDry};
  if (morphPlaying)
    applyMorphBlock();
  if (std::isnan(mDspCurrent.plain[par_main_cutoff_hz]))
    applyAllDspSettings();
  const double rate = static_cast<double>(factor) * mLastSampleRate;
  notes.updateCutoffs(rate,
                      {&mDspCurrent.plain[par_main_cutoff_hz], &mDspCurrent.plain[par_preFlt_A_hz],
                       &mDspCurrent.plain[par_preFlt_B_hz]});
  if (mSmoothingToSettle)
    settleSmoothing();
  mSmoothingToSettle = false;

  MultiChannelBuffer* work = &input;
  if (factor > 1)
  {
    mOversampledBuffer.resize(channels, frames * factor);
    mOversampler.upsample(input, mOversampledBuffer);
    work = &mOversampledBuffer;
  }

  const int workFrames = static_cast<int>(work->numFrames());
  const int spans = (workFrames + kSpanFrames - 1) / kSpanFrames;
  const int rampSpans = std::max(1, static_cast<int>(std::lround(rate * 0.01 / kSpanFrames)));
  prepareSmoothing(static_cast<double>(std::max(spans, rampSpans)));
  const int f = static_cast<int>(factor);
  for (int pos = 0; pos < workFrames; pos += kSpanFrames)
  {
    const int count = std::min(kSpanFrames, workFrames - pos);
    dispatchSpanMidi(start + pos / f, start + (pos + count) / f, rate, true, pos > 0);
    applySmoothedDspSettings();
    MultiChannelBuffer span = work->span(static_cast<size_t>(pos), static_cast<size_t>(count));
    mEngine.processBlock(span);
  }
  if (spans >= rampSpans)
    snapDspSettings();
  for (int i = 0; i < NoteModeController::kNumTrackers; ++i)
    if (notes.tracker(i).audio.noteModeOn)
      notes.tracker(i).updateReadout();

  if (factor > 1)
    mOversampler.downsample(mOversampledBuffer, input);
  applyOutputStage(input, mDryBuffer, n);
  if (silenced)
    for (size_t c = 0; c < channels; ++c)
      for (size_t i = 0; i < frames; ++i)
        if (mSilentFrames.channel(0)[i] != 0.0)
          input.channel(c)[i] = 0.0;

  for (int c = 0; c < nOut; ++c)
  {
    if (c < nCh)
      std::copy_n(input.channel(static_cast<size_t>(c)), n, outputs[c] + start);
    else
      std::fill_n(outputs[c] + start, n, 0.0);
  }
}

void AudioDriver::dispatchSpanMidi(int first, int last, double oversampledRate, bool notes, bool controllers)
{
  for (const IMidiMsg& msg : mMidiQueue)
  {
    if (msg.mOffset < first || msg.mOffset >= last)
      continue;
    switch (msg.StatusMsg())
    {
      case IMidiMsg::kNoteOn:
      case IMidiMsg::kNoteOff:
        if (notes)
          mNotes.handleNote(msg.Channel() + 1, msg.mData1, msg.StatusMsg() == IMidiMsg::kNoteOn && msg.mData2 > 0,
                            oversampledRate);
        break;
      case IMidiMsg::kControlChange:
        if (controllers)
          mHost.controlChange(msg);
        break;
      default: break;
    }
  }
}

int AudioDriver::nextSettingSpan(int start, int spanFrames, int limit)
{
  int end = limit;
  for (const IMidiMsg& msg : mMidiQueue)
    if (msg.StatusMsg() == IMidiMsg::kControlChange && msg.mOffset >= start + spanFrames && msg.mOffset < end &&
        mHost.controlChangeSetsParam(msg))
      end = start + (msg.mOffset - start) / spanFrames * spanFrames;
  return end;
}

double AudioDriver::limitGain(double value, int which, double limit, int nFrames) const
{
  const double last = mLastOutputGains[static_cast<size_t>(which)];
  if (std::isnan(last))
    return value;
  const double limited = last + (value - last) * std::min(nFrames / limit, 1.0);
  return std::fabs(limited - value) <= 1e-6 ? value : limited;
}

void AudioDriver::applyGainRamp(MultiChannelBuffer& buffer, double from, double to)
{
  const double* w = mRampTable.channel(0);
  double* curve = mGainCurve.channel(0);
  const size_t n = mGainCurve.numFrames();
  for (size_t i = 0; i < n; ++i)
    curve[i] = from + (to - from) * w[i];
  for (size_t c = 0; c < buffer.numChannels(); ++c)
  {
    double* x = buffer.channel(c);
    for (size_t i = 0; i < std::min(n, buffer.numFrames()); ++i)
      x[i] *= curve[i];
  }
}

namespace
{
void scale(MultiChannelBuffer& buffer, double gain) noexcept
{
  for (size_t c = 0; c < buffer.numChannels(); ++c)
  {
    double* x = buffer.channel(c);
    for (size_t i = 0; i < buffer.numFrames(); ++i)
      x[i] *= gain;
  }
}
} // namespace

static_assert(ccModRowOf(par_dry_wet) >= 0 && ccModRowOf(par_main_gain) >= 0,
              "the output stage takes the dry/wet and the output gain CC-modulated");

void AudioDriver::applyOutputStage(MultiChannelBuffer& wet, MultiChannelBuffer& dry, int nFrames)
{
  if (nFrames != mLastBlockSize)
  {
    mRampTable.resize(1, static_cast<size_t>(nFrames));
    mGainCurve.resize(1, static_cast<size_t>(nFrames));
    double* w = mRampTable.channel(0);
    for (int i = 0; i < nFrames; ++i)
      w[i] = nFrames == 1 ? 1.0 : (1.0 - std::cos(std::numbers::pi * i / (nFrames - 1))) / 2.0;
    mLastBlockSize = nFrames;
  }
  const double limit = std::max(mLastSampleRate * 0.01, 1.0);

  // Limits one gain towards value and ramps target from the last gain to it, or scales by it.
  enum
  {
    kDryWet,
    kOutputGain,
    kDryGain
  };
  const auto apply = [&](int which, double value, MultiChannelBuffer& target) {
    const double gain = limitGain(value, which, limit, nFrames);
    const double last = mLastOutputGains[static_cast<size_t>(which)];
    if (!std::isnan(last) && last != gain)
      applyGainRamp(target, last, gain);
    else if (gain != 1.0)
      scale(target, gain);
    mLastOutputGains[static_cast<size_t>(which)] = gain;
  };

  // Dry/wet: the dry part follows 1 - the wet curve.
  const double d = limitGain(mHost.ccModulated(par_dry_wet, mBlockOutputs.dryWet), kDryWet, limit, nFrames);
  const double lastD = mLastOutputGains[kDryWet];
  if (!std::isnan(lastD) && lastD != d)
  {
    applyGainRamp(wet, lastD, d);
    double* curve = mGainCurve.channel(0);
    for (int i = 0; i < nFrames; ++i)
      curve[i] = 1.0 - curve[i];
    for (size_t c = 0; c < dry.numChannels(); ++c)
      for (int i = 0; i < nFrames; ++i)
        dry.channel(c)[i] *= curve[i];
  }
  else
  {
    scale(wet, d);
    scale(dry, 1.0 - d);
  }
  mLastOutputGains[kDryWet] = d;

  // Output gain on the wet; gain on dry scales the same dB by k on the dry.
  const double db = mHost.ccModulated(par_main_gain, mBlockOutputs.outputGainDb);
  apply(kOutputGain, gainFactor(db), wet);
  const double k = std::clamp(mBlockOutputs.gainOnDry, 0.0, 1.0);
  apply(kDryGain, gainFactor(db * k), dry);

  wet.addFrom(dry);
}
