// The plug-in's audio driver: the DSP settings records, their smoothing into the filter engine, the
// processing of a host block (MIDI, oversampling, dry path, output stage) and the quiet detection
// with the tail. Audio thread, except that the parameter handler writes DspSettings from its
// caller's thread (relaxed atomics) and reset() runs on the host's setup thread. It never locks,
// allocates or waits on the audio thread: prepareBuffers sizes every buffer beforehand.
//
// It reaches the plug-in only through what its constructor is handed: the plug-in's side
// (IAudioHost, called per block, chunk or message), the note trackers and the CC state (read on
// every span without a virtual call).
#pragma once

#include "core/audio/DryPathDelay.h"
#include "core/audio/DspRecords.h"
#include "core/audio/IAudioHost.h"
#include "core/audio/MidiQueue.h"
#include "core/audio/QuietDetector.h"
#include "dsp/FilterEngine.h"
#include "dsp/MultiChannelBuffer.h"
#include "dsp/NoteModeController.h"
#include "dsp/Oversampler.h"
#include "framework/plugin/PluginBase.h"
#include "midi_cc/CcModState.h"
#include "vocab/ParamGroups.h"

#include <array>
#include <atomic>
#include <cmath>

namespace yarvo::audio
{

class AudioDriver
{
public:
  /// The references are kept. The constructor asks only the host's channel counts (to size the
  /// buffers for blocks of 512 until the host says more); nothing else is used before the first call.
  AudioDriver(IAudioHost& host, NoteModeController& notes, const midi_cc::CcModState& cc);

  /// Processes in place in inputs (the framework's own copies) and writes every output channel.
  void processBlock(sample** inputs, sample** outputs, int nFrames);
  /// Queues note on/off and control change messages for the coming block; drops the rest.
  void processMidiMsg(const IMidiMsg& msg);
  /// Processing (re)starts (the host's setup thread): clears states, prepares every buffer for the
  /// host's block size.
  void reset();
  /// Sizes every buffer for blocks of up to frames (allocates; never on the audio thread).
  void prepareBuffers(int frames);
  /// The host starts or stops processing (its calling thread): on start, prepares the buffers for
  /// the host's block size, reserves the engine's break table where the patch can read one
  /// (IAudioHost::breakMayTakeTable; on stop, gives it up), hands the morph's rig to the audio copy and
  /// reports the latency of the oversampling parameter.
  void activate(bool active);
  /// A load (state, preset or program) has put its values in the parameters and is about to hand
  /// them over (the main thread): an active instance without a break table that the loaded patch
  /// can read (IAudioHost::breakMayTakeTable) reserves one here and offers it to the audio thread,
  /// which takes it in the first chunk that sees any of the values.
  void valuesLoaded();

  /// Writes a parameter's plain value into DspSettings (the caller's thread) by its row of the
  /// field table or the setting table (DspSettingRows.h); parameters in neither write nothing.
  void writeSetting(int paramIdx, double value);
  /// 2 raised to the oversampling parameter: 1, 2, 4 or 8 (any thread).
  double oversamplingFactor() const noexcept { return mDspSettings.oversamplingFactor.load(); }
  /// The oversampling factor a state brings (its caller's thread).
  void setOversamplingFactor(double factor) noexcept { mDspSettings.oversamplingFactor = factor; }

  // ---- smoothing and engine apply (Smoothing.cpp) ----
  /// Builds DspTargets from DspSettings (step 6 of a block).
  void fillTargets();
  /// Per-span increments towards the targets over steps spans.
  void prepareSmoothing(double steps);
  /// The smoothed current values become the targets.
  void snapDspSettings();
  /// One smoothing step, handing changed values to the engine; once per span.
  void applySmoothedDspSettings();
  /// Hands every value to the engine at once (first block, after a reset or a rate change, and
  /// the block after a quiet one); the note trackers in note mode start from the cutoffs unless
  /// restartTrackers is false.
  void applyAllDspSettings(bool restartTrackers = true);
  /// A morph-blended value (normalised) into the targets, the trackers or the block's outputs.
  void applyMorphedParam(int param, double normalizedValue);

  // ---- going quiet and the tail (QuietAndTail.cpp) ----
  /// How fast (nepers per second) the slowest part of the patch as the engine plays it lets a
  /// vanishing state die out, the ladders' feedback scaled by feedbackScale
  /// (FilterEngine::slowestPoleRadius); infinite when nothing lingers.
  double slowestDecayRate(double feedbackScale) const;
  /// True while a note tracker's glide or CC-modulation ramp is still moving a cutoff: motion the
  /// listener hears when sound comes back, so the driver does not go quiet before it ends.
  bool rampsRunning() const;
  /// Every smoothed value and output gain at its target at once, as the smoothing of a host's
  /// further calls would leave it: in the first block after a quiet one when values were written
  /// outside a block meanwhile (a host that stopped calling sends them by a flush or a block
  /// without frames; one that went on calling would have smoothed them over its silent blocks,
  /// with every state at rest, where a value moves nothing).
  void settleSmoothing();
  /// A value was written outside a host block (any thread): see settleSmoothing.
  void noteValueOutsideBlock() noexcept { mValueOutsideBlock.store(true, std::memory_order_relaxed); }
  /// States below this (1e-10, -200 dBFS) count as at rest: a decay that reaches it is flushed to 0.
  static constexpr double kRestLevel = 1e-10;
  /// True when the sound path is at rest with silent input: the damping's multiplier where silence
  /// holds it, the followers at 0, every filter and oversampler state within kRestLevel of 0
  /// (FilterEngine::atRest; or, with dampingMoves, every filter state exactly 0 with the multiplier
  /// anywhere: FilterEngine::stillButDamping), the dry delay silent, no glide or modulation ramp moving a cutoff,
  /// and the loop decaying around silence with the feedback silence holds.
  bool pathAtRest(bool dampingMoves = false) const;
  /// After a block of silent input, whatever the quiet rule: where every filter and oversampler
  /// state lies within kRestLevel of 0 and the loop decays around silence, sets them to exactly 0,
  /// so that a decay ends at a fixed point instead of creeping in its last bits.
  void flushResidue() noexcept;
  /// True when the engine's states, the smoothed values and the output gains are bit for bit
  /// those the last block at rest left (silence holds them at a fixed point), the damping's
  /// multiplier aside with dampingMoves, and no pass moved the break table's build; keeps them
  /// for the next block.
  bool unchangedSinceLastRest(bool dampingMoves = false) noexcept;
  /// Samples after the input ends within which the output falls below the quiet threshold: from
  /// full scale (with headroom) at the slowest decay that bounds the loop at any level, plus the
  /// latency, rounded up to a quarter octave; kInfiniteTail where no decay can be shown.
  uint32_t computeTailSamples() const;
  /// Host frames between two workings-out of the tail (the first block after a reset works it out).
  static constexpr int64_t kTailRefreshFrames = 4096;
  /// The tail as last worked out (any thread).
  uint32_t tailSamples() const { return mTailSamples.load(std::memory_order_relaxed); }

  /// The linear factor of a gain in dB: the one conversion of the output gain, made where the
  /// output stage applies it.
  static double gainFactor(double db) noexcept { return std::pow(10.0, db / 20.0); }

  /// The dry/wet, output gain (dB) and gain on dry of the current block.
  struct BlockOutputs
  {
    double dryWet = 1.0;
    double outputGainDb = 0.0;
    double gainOnDry = 0.0;
  };

  // ---- read-only views (tests and benchmarks) ----
  /// The settings as the parameters left them.
  const DspSettings& settings() const noexcept { return mDspSettings; }
  /// What the smoothing moves towards in the current block.
  const DspTargets& targets() const noexcept { return mDspTargets; }
  /// The smoothed values last handed to the engine.
  const DspCurrent& applied() const noexcept { return mDspCurrent; }
  /// The dry/wet and gains of the current block.
  const BlockOutputs& blockOutputs() const noexcept { return mBlockOutputs; }
  /// The filter engine as it plays.
  const FilterEngine& engine() const noexcept { return mEngine; }
  /// Completes the break stage's table now instead of over the coming blocks.
  void settleBreakTable() noexcept { mEngine.settleBreakTable(); }

private:
  DspSettings mDspSettings;
  DspTargets mDspTargets;
  DspSteps mDspSteps;
  DspCurrent mDspCurrent;
  BlockOutputs mBlockOutputs;
  /// Per kCcModParams row the last value handed to the engine (NaN: none yet).
  std::array<double, yarvo::kNumCcModParams> mLastModValues{};
  /// The last dry/wet, output gain and dry gain applied (NaN: none yet).
  std::array<double, 3> mLastOutputGains{};
  FilterEngine mEngine;
  Oversampler mOversampler;
  double mLastSampleRate = 0.0;
  yarvo::QuietDetector mQuiet;
  std::atomic<uint32_t> mTailSamples{PluginBase::kInfiniteTail};

  /// The sound path over frames [start, start + n) of the host block (n <= mPreparedFrames).
  void processChunk(sample** inputs, sample** outputs, int nCh, int nOut, int start, int n);
  /// Dry/wet, output gain and gain on dry over wet and dry, then wet += dry.
  void applyOutputStage(MultiChannelBuffer& wet, MultiChannelBuffer& dry, int nFrames);
  /// One of the three output gains: limited towards value and ramped from the last one.
  double limitGain(double value, int which, double limit, int nFrames) const;
  /// The gain curve from..to over the block; buffer *= curve.
  void applyGainRamp(MultiChannelBuffer& buffer, double from, double to);
  /// The note messages (with notes) and the CCs (with controllers) of one span: offsets in
  /// [first, last) of the host block, in queue order.
  void dispatchSpanMidi(int first, int last, double oversampledRate, bool notes, bool controllers);
  /// The end of the chunk that starts at start: the start of its first later span (spanFrames
  /// host frames each) that carries a controller setting a parameter, else limit.
  int nextSettingSpan(int start, int spanFrames, int limit);
  /// The three cutoffs with their detunes: note tracking, CC modulation in octaves, detune.
  void applySmoothedCutoffs();
  /// While the morph is on: its blend of the chunk into the targets, except the parameters (and
  /// the filter shapes with a parameter) that an absolute CC binding owns (MorphPlayback.cpp).
  void applyMorphBlock();
  /// Steps and hands over the fields [First, Last) of the field table, in table order.
  template <size_t First, size_t Last>
  void applySmoothedFields();
  /// Hands the current values of the fields [First, Last) of the field table to the engine, as
  /// they are (no CC modulation).
  template <size_t First, size_t Last>
  void handFields();

  IAudioHost& mHost;
  NoteModeController& mNotes;
  const midi_cc::CcModState& mCc;
  MidiQueue mMidiQueue;
  /// The filter shapes the morph plays in the current chunk.
  morph::MorphAudioBlend mMorphShapes;
  MultiChannelBuffer mOversampledBuffer;
  MultiChannelBuffer mDryBuffer;
  MultiChannelBuffer mRampTable;
  MultiChannelBuffer mGainCurve;
  /// Per frame of the chunk: 1 where the input held a non-finite sample (silenced), else 0.
  MultiChannelBuffer mSilentFrames;
  int mLastBlockSize = 0;
  /// Host frames since the tail was last worked out.
  int64_t mFramesSinceTail = kTailRefreshFrames;
  /// Set for a block that follows a quiet one with values written outside a block, until its first
  /// chunk settled the smoothing.
  bool mSmoothingToSettle = false;
  std::atomic<bool> mValueOutsideBlock{false};
  /// The smoothed values and output gains at the end of the last block at rest.
  DspCurrent mRestingValues;
  std::array<double, 3> mRestingGains{};
  FilterEngine::States mRestingStates{};
  uint64_t mRestingBreakMoves = 0;
  /// The host's steady frame count at which the next block starts if it goes on calling (-1:
  /// the host gives none).
  int64_t mNextSteadyFrame = -1;
  /// The main thread's record: the instance is active, and it holds a break table's reservation
  /// (or has offered one to the audio thread).
  bool mActive = false;
  bool mTableReserved = false;
  /// The largest chunk the buffers are sized for; longer host blocks run in several chunks.
  int mPreparedFrames = 0;
  DryPathDelay mDryDelay;
};

} // namespace yarvo::audio
