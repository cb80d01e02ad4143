// The stereo sound path at the oversampled rate: damping follower, pre-filters A and B blended by
// the processing order, band mode, the ladder, the negative band mix and the soft clipper.
// Constructed on the UI thread; every setter and processBlock run on the audio thread. Nothing
// here allocates or locks after construction: the work buffers live inside the object, the break
// stage's table is made with it.
#pragma once

#include "dsp/DampingFollower.h"
#include "dsp/LadderFilter.h"
#include "dsp/MultiChannelBuffer.h"
#include "dsp/SoftClipper.h"
#include "dsp/StageCoeffs.h"
#include "dsp/StateVariableFilter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

class FilterEngine
{
public:
  /// Channels the engine processes; further channels of a buffer pass through untouched.
  static constexpr std::size_t kMaxChannels = 2;
  /// Frames handled in one pass over the work buffers; longer buffers run in several passes.
  static constexpr std::size_t kChunkFrames = 256;

  /// Rate 44100 Hz, clipper at +6 dB with a 6 dB knee, pre-filter A low-pass, B high-pass.
  FilterEngine() noexcept;

  /// Engine rate in Hz (host rate times oversampling); recomputes every coefficient, keeps the
  /// filter states.
  void setSampleRate(double rate) noexcept;
  /// Clears every filter state and follower level; settings stay.
  void reset() noexcept;
  /// Every state a pass moves, channel by channel: pre-filters A and B, the ladder's six, the
  /// follower's level and the ladder's feedback multiplier.
  using States = std::array<double, 12 * kMaxChannels>;
  States states() const noexcept;
  /// True when the ladders' feedback multiplier stands where silence holds it (0 while silence
  /// is damped; 1 while the damping recovers in silence, or is off), the followers read 0 and
  /// every filter state lies within level of 0.
  bool atRest(double level) const noexcept;
  /// True when the followers read 0 and every filter state is exactly 0: silence then moves
  /// nothing but the damping's multiplier, whose course advanceSilence knows.
  bool stillButDamping() const noexcept;
  /// Moves the damping's multipliers as `frames` passes of silent input would from a state
  /// where stillButDamping holds (within rounding): decayed where silence is damped (and set to
  /// 0 below the flush level), recovered towards 1 where the damping recovers in silence.
  void advanceSilence(double frames) noexcept;
  /// True when every filter state (pre-filters and ladders, both channels) lies within level of 0.
  bool filterStatesWithin(double level) const noexcept;
  /// Sets every filter state to exactly 0 (followers and the damping's multiplier stay).
  void clearFilterStates() noexcept;
  /// The ladders' feedback multiplier the damping may reach with silent input: the larger
  /// channel's while silence is damped, 1 otherwise.
  double silentFeedbackBound() const noexcept;

  /// Main cutoff in Hz and left/right detune in cents (left lowered, right raised by half).
  void setMainCutoff(double hz, double detuneCents) noexcept;
  /// Main resonance 0..1.
  void setMainResonance(double r) noexcept;
  /// Drive 0..1.
  void setMainDrive(double drive) noexcept;
  /// Saturation type 0..3 (circular).
  void setSaturationType(double type) noexcept;
  /// Ladder topology: 0 separate stages, 1 coupled stages.
  void setFilterModel(int model) noexcept;
  /// Resonance compensation mode 0, 1 or 2.
  void setResonanceCompensation(int mode) noexcept;
  /// Ladder output weights and feedback high-pass weight (0..1).
  void setMainStageCoeffs(const StageCoeffs& coeffs, double fbHighpass) noexcept;
  /// Break intensity 0..1.
  void setBreakIntensity(double intensity) noexcept;
  /// Break variation 0..1.
  void setBreakVariation(double variation) noexcept;
  /// Break doubling 0..1.
  void setBreakDouble(double amount) noexcept;
  /// Break character 0..10.
  void setBreakCharacter(double character) noexcept;
  /// Break feedback inversion ("fb +").
  void setBreakFeedbackInvert(bool invert) noexcept;
  /// Pre-filter cutoff in Hz and detune in cents; index 0 is A, 1 is B.
  void setPreFilterCutoff(double hz, double detuneCents, int index) noexcept;
  /// Pre-filter resonance 0..1; index 0 is A, 1 is B.
  void setPreFilterResonance(double r, int index) noexcept;
  /// Pre-filter output weights; index 0 is A, 1 is B.
  void setPreFilterShape(int index, const PreFilterShape& shape) noexcept;
  /// 0 parallel pre-filters, 1 serial, blended in between (held to 0..1). Non-finite values are
  /// ignored, as by the two arrangement setters below.
  void setProcessingOrder(double order) noexcept
  {
    if (std::isfinite(order))
      mProcessingOrder = std::clamp(order, 0.0, 1.0);
    forgetStillPass();
  }
  /// -1 the complement of the pre-filter band, 0 the input, +1 the band.
  void setBandMode(double mode) noexcept
  {
    if (std::isfinite(mode))
    {
      mRadiusStale = mRadiusStale || (mode == 0.0) != (mBandMode == 0.0);
      mBandMode = mode;
    }
    forgetStillPass();
  }
  /// 0..4: amount of the removed band added back after the ladder.
  void setNegativeBandMix(double mix) noexcept
  {
    if (std::isfinite(mix))
      mNegBandMix = mix;
    forgetStillPass();
  }
  /// Damping release in ms (0..2000; 2000 switches damping off).
  void setDampingRelease(double ms) noexcept;
  /// Damping threshold in dB (-140 or below: never below the threshold).
  void setDampingThreshold(double db) noexcept;
  /// Damping hold 0..10: follower release in ms and the feedback recovery time.
  void setDampingHold(double hold) noexcept;

  /// Processes io in place (the channels of one span; frames of any count). A channel whose input
  /// holds a non-finite sample, or whose filters end in a non-finite state, has its filters reset
  /// and outputs silence for that pass instead of carrying the fault on. A pass over silence that
  /// can only repeat the one before it is written from it (StillPass).
  void processBlock(MultiChannelBuffer& io) noexcept;

  double sampleRate() const noexcept { return mSampleRate; }
  const LadderFilter& ladder(std::size_t channel) const noexcept { return mLadders[channel]; }
  const StateVariableFilter& preFilter(int index, std::size_t channel) const noexcept
  {
    return (index == 0 ? mPreA : mPreB)[channel];
  }
  const SoftClipper& clipper() const noexcept { return mClipper; }
  bool dampingEnabled() const noexcept { return mDampingEnabled; }
  double dampingDecay() const noexcept { return mDampingDecay; }
  double dampingRecovery() const noexcept { return mDampingRecovery; }
  double dampingThreshold() const noexcept { return mDampingThreshold; }
  const DampingFollower& follower(std::size_t channel) const noexcept { return mFollowers[channel]; }

  /// How slowly the path lets a state die out with silent input: the largest pole radius per
  /// engine sample over both channels, of the ladders' loops (the break stage at the lowest and
  /// the highest of its gains over every level, the curves at their slopes at zero, the
  /// feedback scaled by feedbackScale), their DC blockers, and the pre-filters where the band mode
  /// lets them reach the ladder (with the damping's decay where silence is damped). From 1 up the
  /// path may sound on its own; infinite where no radius is a number. Remembers its last few
  /// answers until a setting they depend on changes.
  double slowestPoleRadius(double feedbackScale) const noexcept;
  /// True when silent input lies below the damping threshold: the damping then takes the ladder's
  /// feedback down to nothing and decays the pre-filters' states.
  bool dampsSilence() const noexcept;
  /// A bound of the ladder's loop gain: its feedback gain times the break stage's largest gain over
  /// every level. Below 1 the loop decays at any phase.
  double loopGainBound() const noexcept;
  /// The slowest pole radius per engine sample of the pre-filters where the band mode lets them
  /// reach the ladder (with the damping's decay where silence is damped); 0 where it does not.
  double preFilterRadius() const noexcept;
  /// The nepers a pre-filter's decay must fall through before the break stage after it gives
  /// exp(-nepers) (LadderFilter::breakStageNepers).
  double breakStageNepers(double nepers) const noexcept { return mLadders[0].breakStageNepers(nepers); }

  /// The builds of the stereo pass: for SSE2; for AVX and FMA (products and sums fused); and the
  /// same where AVX-512 F and VL give 32 vector registers (the lanes stay 128 bits wide; more of
  /// the pass's values stay in registers instead of going through memory).
  enum class LaneKernel
  {
    Sse2,
    AvxFma,
    Avx512
  };
  /// For tests and benchmarks: the widest build the stereo pass may take (by default the widest
  /// the processor has). Any thread.
  static void limitLaneKernel(LaneKernel widest) noexcept;
  /// The build the stereo pass takes: the widest the processor has, within the limit.
  static LaneKernel laneKernel() noexcept;
  /// For tests and benchmarks: whether the stereo pass reads the break stage from its table once
  /// the break settings hold still (the default); false keeps it to the stage itself. Any thread.
  static void allowBreakTable(bool allowed) noexcept;
  /// For tests and benchmarks: whether the stereo pass asks for the lines of a large break table a
  /// sample ahead (the default). The values read are the same either way. Any thread.
  static void allowTablePrefetch(bool allowed) noexcept;
  /// For tests and benchmarks: whether a pass that reads the break table keeps the stage's value
  /// at input 0 once taken, for the samples at rest in both channels (the default). The values
  /// are the same either way. Any thread.
  static void allowStageAtZeroKept(bool allowed) noexcept;
  /// For tests and benchmarks: whether a pass over silence that can only repeat the pass before it
  /// is written from that pass instead of worked out again (StillPass; the default). The values
  /// are the same either way. Any thread.
  static void allowStillPassRepeat(bool allowed) noexcept;
  /// Lets the engine read the break stage from a table (reserved: it takes a table's memory, about
  /// 1.1 MB) or keeps it to the stage itself, exact and dearer (not reserved, as an engine starts:
  /// no table's memory). Allocates or frees: only while no pass runs (setup, activation).
  void reserveBreakTable(bool reserved)
  {
    mBreakTable.reserve(reserved);
    forgetStillPass();
  }
  /// The same reservation made while passes may run (a load on the main thread: allocates), taken
  /// by the pass thread at takeOfferedBreakTable. Only for an engine without one and with none
  /// offered (BreakTableHold::offer).
  void offerBreakTable() { mBreakTable.offer(); }
  void takeOfferedBreakTable() noexcept
  {
    if (mBreakTable.takeOffer())
      forgetStillPass();
  }
  bool breakTableReserved() const noexcept { return mBreakTable.reserved(); }
  /// True when the stereo pass reads the break stage from the table for the current settings.
  bool breakTableReady() const noexcept { return mBreakTable.holds(mLadders[0].breakSettings()); }
  /// For tests and benchmarks: builds the table for the current break settings now (where they
  /// are worth a table), as the passes would over the next few thousand frames.
  void settleBreakTable() noexcept;
  /// Counts the passes that moved the break table's build (began, continued or completed it, or
  /// met new break settings): a pass with a complete table, or with settings not worth one that
  /// held still, moves nothing.
  std::uint64_t breakTableMoves() const noexcept { return mBreakTableMoves; }

private:
  template <class Fn>
  void forEachLadder(Fn fn) noexcept
  {
    for (LadderFilter& ladder : mLadders)
      fn(ladder);
  }
  template <std::size_t C>
  void processChannels(const std::array<std::size_t, kMaxChannels>& ch, const std::array<double*, kMaxChannels>& x,
                       std::size_t n) noexcept;
  template <std::size_t C>
  void followLevels(const std::array<std::size_t, kMaxChannels>& ch, const std::array<double*, kMaxChannels>& x,
                    std::size_t n) noexcept;
  template <std::size_t C>
  void runPreFilters(std::array<StateVariableFilter, kMaxChannels>& filters,
                     const std::array<std::size_t, kMaxChannels>& ch, const std::array<double*, C>& io,
                     const std::array<const double*, C>& decay, std::size_t n) noexcept;
  // Both channels through the whole path in the lanes of vector registers, one sample at a time;
  // false where the target has no lanes or the two ladders take different paths.
  bool processStereoLanes(const std::array<double*, kMaxChannels>& x, std::size_t n) noexcept;
  // Inlined into both kernels below, so that each builds it for its own instruction set.
  template <bool Coupled, bool Damping>
  [[gnu::always_inline]] inline void runStereoLanes(const std::array<double*, kMaxChannels>& x, std::size_t n,
                                                    const SaturationSegment* blended,
                                                    const BreakTable* breakTable) noexcept;
  // The pass for processors without AVX and FMA (SSE2).
  template <bool Coupled, bool Damping>
  void runStereoLanesBase(const std::array<double*, kMaxChannels>& x, std::size_t n, const SaturationSegment* blended,
                          const BreakTable* breakTable) noexcept;
  // The same pass built for processors with AVX and FMA (products and sums fused).
  template <bool Coupled, bool Damping>
#if defined(__x86_64__) && defined(__GNUC__)
  [[gnu::target("avx,fma")]]
#endif
  void
  runStereoLanesWide(const std::array<double*, kMaxChannels>& x, std::size_t n, const SaturationSegment* blended,
                     const BreakTable* breakTable) noexcept;
  // And for those that also have AVX-512 F and VL: the same operations on the same lanes, with
  // 32 registers.
  template <bool Coupled, bool Damping>
#if defined(__x86_64__) && defined(__GNUC__)
  [[gnu::target("avx,fma,avx512f,avx512vl")]]
#endif
  void
  runStereoLanesWide512(const std::array<double*, kMaxChannels>& x, std::size_t n, const SaturationSegment* blended,
                        const BreakTable* breakTable) noexcept;
  // The blended segments of the ladders' saturation type, or null: built when a type between
  // two curves is the same as in the pass before (it holds still), kept while it stays.
  const SaturationSegment* blendedCurve() noexcept;
  // The break stage's table for a pass of n frames, or null. While the settings move the stage
  // runs as it stands; once they are the same as in the pass before (they hold still), each pass
  // builds a share of the table in proportion to its frames (or counts it off, where another
  // engine shares an equal table: BreakTableHold), and the table is read from the pass that
  // completes it until the settings change. A pass over silent input from filter states at 0 moves
  // the build by nothing (x: the pass's input).
  const BreakTable* breakTable(const std::array<double*, kMaxChannels>& x, std::size_t n) noexcept;
  // True where the engine builds and reads a table of settings (the pass reads it only where
  // allowBreakTable allows): a reservation held, a stage dearer than a read
  // (BreakTable::worthTabulating), both ladders' settings equal, and with askLoop a loop less steep
  // than BreakTable::kSteepLoop. The loop is asked only where a table would be read or built: its
  // break gains are worked out again whenever the settings move.
  bool keepsBreakTable(const BreakSettings& settings, bool askLoop) const noexcept;
  void postStage(std::size_t ch, double* x, std::size_t n) noexcept;
  void finishChannel(std::size_t ch, double* x, std::size_t n) noexcept;
  void silenceChannel(std::size_t ch, double* x, std::size_t n) noexcept;
  const double* ladderDamping(std::size_t ch) const noexcept;
  // The ladders' break gains over every level (LadderFilter::breakGainRange), kept until
  // a break setting or the saturation type changes.
  void breakGains(double& lowest, double& highest) const noexcept;
  void resetChannel(std::size_t ch) noexcept;
  bool channelStateIsFinite(std::size_t ch) const noexcept;
  void updateDampingRecovery() noexcept;

  // The passes just before, while each ran over silence (every sample of every channel exactly 0),
  // left every state bit for bit as it found it with the break table's build unmoved, and gave
  // each channel one value throughout. A pass is a function of the states, the settings, the
  // engine's caches (the blended curve, the table) and its input alone. Two such passes of the
  // same frames in a row, with nothing set between them, show that the second ran with the
  // caches as the first left them: a third of the same frames over silence gives the same values
  // and again moves nothing, so it is written instead of worked out. A host that keeps calling
  // through a pause then pays for a silent pass about what writing it costs. Every setter, reset
  // and change of state forgets it.
  struct StillPass
  {
    std::size_t frames = 0;
    std::size_t channels = 0;
    int repeats = 0; ///< passes in a row that held still, up to 2
    unsigned rules = 0; ///< passRules() when they ran
    std::array<double, kMaxChannels> value{};
  };
  void forgetStillPass() noexcept { mStill.repeats = 0; }
  // The passes over io's first `channels` channels, in chunks of kChunkFrames.
  void runPasses(MultiChannelBuffer& io, std::size_t channels) noexcept;
  // Writes io from the last pass, where it may: true when it did.
  bool repeatStillPass(MultiChannelBuffer& io, std::size_t channels) noexcept;
  // Notes whether the pass just run over silent io held still (states and moves: before it).
  void noteStillPass(const MultiChannelBuffer& io, std::size_t channels, const States& states,
                     std::uint64_t moves) noexcept;
  // Changes whenever a switch of the passes' rules (the kernel, the table, its reading) is set.
  static unsigned passRules() noexcept;
  static void passRulesChanged() noexcept;

  using Chunk = std::array<double, kChunkFrames>;
  // Feedback multipliers below this are set to 0 after a pass.
  static constexpr double kTinyState = 1e-15;

  std::array<StateVariableFilter, kMaxChannels> mPreA{};
  std::array<StateVariableFilter, kMaxChannels> mPreB{};
  double mNegBandMix = 0.0;
  double mBandMode = 0.0;
  double mProcessingOrder = 1.0;
  // Work buffers of one pass per channel: the ladder's input, what band mode removed, the
  // ladder's feedback multipliers, pre-filter A's output and the pre-filter multipliers.
  std::array<Chunk, kMaxChannels> mPreStage{};
  std::array<Chunk, kMaxChannels> mDifference{};
  std::array<Chunk, kMaxChannels> mLadderDamping{};
  std::array<Chunk, kMaxChannels> mScratchA{};
  std::array<Chunk, kMaxChannels> mPreDamping{};
  double mSampleRate = 44100.0;
  std::array<LadderFilter, kMaxChannels> mLadders{};
  SoftClipper mClipper;
  std::array<DampingFollower, kMaxChannels> mFollowers{};
  double mDampingHold = 2.0;
  double mDampingRelease = 2000.0;
  double mDampingThreshold = 0.0001;
  double mDampingDecay = 1.0;
  bool mDampingEnabled = false;
  std::array<double, kMaxChannels> mLadderDampingState{1.0, 1.0};
  double mDampingRecovery = 0.0;
  // The saturation type of the last stereo pass, and the type mBlended holds (NaN: none).
  double mLaneTypeBefore = std::nan("");
  double mBlendedType = std::nan("");
  std::array<SaturationSegment, 4096> mBlended{};
  // The break settings of the last stereo pass (before the first, none: a NaN blend equals no
  // settings), and the table of the stage.
  BreakSettings mBreakBefore{
      breakshape::BreakShape{-1}, breakshape::BreakShape{-1}, std::nan(""), 0.0, 0.0, 0.0, 0.0, false};
  BreakTableHold mBreakTable;
  std::uint64_t mBreakTableMoves = 0;
  // slowestPoleRadius's last answers by feedback scale, and whether a setting changed since.
  struct RadiusEntry
  {
    double scale = std::nan("");
    double radius = 0.0;
  };
  mutable std::array<RadiusEntry, 3> mRadii{};
  // The break stage's small-signal gains (lowest, highest), and whether its settings changed since.
  mutable std::array<double, 2> mBreakGains{1.0, 1.0};
  mutable bool mBreakGainsStale = true;
  mutable std::size_t mNextRadius = 0;
  mutable bool mRadiusStale = true;
  StillPass mStill;
};
