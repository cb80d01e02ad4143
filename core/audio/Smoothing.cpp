// The audio driver's settings smoothing and engine apply, driven by the field table (DspFields.h).
// Audio thread only: every block fills DspTargets, computes the per-span increments, and before
// each 16-sample span moves DspCurrent one step and hands the changed (CC-modulated) values to the
// filter engine.
#include "core/audio/AudioDriver.h"

#include "core/audio/DspFields.h"
#include "core/audio/DspSettingRows.h"

#include "dsp/StageCoeffs.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

using namespace yarvo;
using namespace yarvo::audio;

namespace
{

/// One smoothing step: current moves by step without passing target. True when it moved.
bool stepTowards(double& current, double step, double target) noexcept
{
  // A zero step leaves current untouched and reports no move; this is how rows that are not
  // stepped, and any ramp with nothing left to cover, skip the engine hand-over.
  if (step == 0.0)
    return false;
  // A step that would pass the target is clamped to it: current 0.9, step 0.25, target 1.0 gives
  // 1.15, which is cut back to 1.0.
  current += step;
  if ((step > 0.0 && current > target) || (step < 0.0 && current < target))
    current = target;
  // True means a nonzero step was applied, not that the value changed: a value already at its
  // target keeps being clamped back to it and still reports true until the next block recomputes
  // its step.
  return true;
}

template <size_t N>
bool stepTowards(std::array<double, N>& current, const std::array<double, N>& step,
                 const std::array<double, N>& target) noexcept
{
  // A flag carried over all elements; the array counts as moved when any one of them does.
  bool moved = false;
  for (size_t i = 0; i < N; ++i)
    moved = stepTowards(current[i], step[i], target[i]) || moved;
  return moved;
}

template <size_t N>
void increments(std::array<double, N>& step, const std::array<double, N>& target, const std::array<double, N>& current,
                double steps)
{
  // Each element covers its whole distance in `steps` spans: target 1.0, current 0.0, steps 4
  // gives 0.25 per span.
  for (size_t i = 0; i < N; ++i)
    step[i] = (target[i] - current[i]) / steps;
}

/// Calls f with each row index of kDspFields as a constant, so that f's member accesses are direct.
template <class F>
inline void forEachDspField(F&& f) noexcept
{
  // The fold calls f once per row, in row order, with a compile-time index, so f can test the
  // row's field with `if constexpr`.
  [&]<size_t... I>(std::index_sequence<I...>) { (f(std::integral_constant<size_t, I>{}), ...); }
  (std::make_index_sequence<kDspFields.size()>{});
}

/// param's value after CC modulation; parameters without it (the usual case) skip the lookup of
/// the parameter's definition.
double modulated(const midi_cc::CcModState& cc, const IAudioHost& host, int param, double value) noexcept
{
  // Only CC mode 1 reaches the host's virtual call; every other mode passes the value through
  // unchanged.
  return cc.ccMode(param) == 1 ? host.ccModulated(param, value) : value;
}

// The weights are held in lp, hp, bp order, the same as PreFilterShape's.
PreFilterShape shapeOf(const std::array<double, 3>& w) { return {w[0], w[1], w[2]}; }

// Index 0 is the main filter and 1 and 2 the pre-filters A and B, the same order as the note
// trackers and the engine's pre-filter slots minus one.
constexpr int kCutoffRow[3] = {ccModRowOf(par_main_cutoff_hz), ccModRowOf(par_preFlt_A_hz),
                               ccModRowOf(par_preFlt_B_hz)};
constexpr int kDetuneRow[3] = {ccModRowOf(par_main_detune), ccModRowOf(par_preFlt_A_detune),
                               ccModRowOf(par_preFlt_B_detune)};
constexpr int kDetuneParam[3] = {par_main_detune, par_preFlt_A_detune, par_preFlt_B_detune};
// These asserts keep the casts of the rows to size_t, used in applySmoothedCutoffs to index
// mLastModValues, within range.
static_assert(std::ranges::none_of(kCutoffRow, [](int row) { return row < 0; }) &&
                  std::ranges::none_of(kDetuneRow, [](int row) { return row < 0; }),
              "the cutoffs and detunes keep their last handed-over values in their CC rows");
static_assert(ccModRowOf(par_main_pt_depth) >= 0, "the targets take the main shape's depth CC-modulated");
// Each tracker group's glide parameter sits at the same offset from its first parameter as the
// main group's does from par_main_midi_note_on.
static_assert(std::ranges::all_of(kNoteTrackerGroups,
                                  [](const NoteTrackerGroup& g) {
                                    return ccModRowOf(g.first + (par_main_glide_ms - par_main_midi_note_on)) >= 0;
                                  }),
              "the note trackers take their glide times CC-modulated");

} // namespace

// Runs once per block: the settings are copied into the targets, and the weights and shapes the
// stages need are worked out from them.
void AudioDriver::fillTargets()
{
  const DspSettings& s = mDspSettings;
  DspTargets& t = mDspTargets;
  for (size_t row = 0; row < kNumDspFields; ++row)
    t.plain.byRow[row] = s.plain.byRow[row];
  // A saturation value of 3 or more is folded back by one cycle into the range the cyclic
  // smoothing works in: 3.5 becomes 0.5.
  if (t.plain[par_main_saturation_type] >= 3.0)
    t.plain[par_main_saturation_type] -= 3.0;
  t.mainPassType = s.mainPassType;
  // Held as 0 or 1, so that it compares directly with DspCurrent::appliedInvertFeedback, whose -1
  // differs from both.
  t.breakInvertFeedback = s.breakInvertFeedback ? 1 : 0;
  t.preAPassType = s.preAPassType;
  t.preBPassType = s.preBPassType;

  // With the user blend on, the weights are taken as set; otherwise they are derived from the pass
  // type with its CC-modulated depth and tilt.
  if (s.mainUbOn)
  {
    for (size_t i = 0; i < 5; ++i)
      t.stageWeights[i] = s.mainUb[i];
    t.feedbackWeight = s.mainUbFeedback;
  }
  else
  {
    const StageCoeffs c =
        computeStageCoeffs(t.mainPassType, mHost.ccModulated(par_main_pt_depth, t.plain[par_main_pt_depth]),
                           mHost.ccModulated(par_main_pt_tilt, t.plain[par_main_pt_tilt]));
    t.stageWeights = {c.u, c.y1, c.y2, c.y3, c.y4};
    t.feedbackWeight = mainFeedbackHighpass(t.mainPassType);
  }
  // The pre-filters follow the same choice: the user blend's weights when it is on, otherwise the
  // shape of the pass type, both in lp, hp, bp order.
  const auto preShape = [](const std::array<RelaxedValue<double>, 3>& ub, bool ubOn, int passType) {
    if (ubOn)
      return std::array<double, 3>{ub[0], ub[1], ub[2]};
    const PreFilterShape shape = preFilterShapeForPassType(passType);
    return std::array<double, 3>{shape.lp, shape.hp, shape.bp};
  };
  t.preAShape = preShape(s.preAUb, s.preAUbOn, t.preAPassType);
  t.preBShape = preShape(s.preBUb, s.preBUbOn, t.preBPassType);
}

// steps is the number of 16-sample spans over which every smoothed value should reach its target;
// only linear and tracked rows get an increment here, and other rows keep whatever DspSteps
// already held for them.
void AudioDriver::prepareSmoothing(double steps)
{
  const DspTargets& t = mDspTargets;
  const DspCurrent& c = mDspCurrent;
  DspSteps& d = mDspSteps;
  forEachDspField([&](auto row) {
    constexpr DspField f = kDspFields[row];
    if constexpr (f.smoothing == Smoothing::linear || f.smoothing == Smoothing::tracked)
      d.plain.byRow[row] = (t.plain.byRow[row] - c.plain.byRow[row]) / steps;
  });
  // The saturation curves form a cycle of 3: cross it the short way around.
  double satDiff = t.plain[par_main_saturation_type] - c.plain[par_main_saturation_type];
  // Worked case: current 2.5, target 0.2 gives -2.3, which becomes 0.7, so the value rises through
  // 3.0 and wraps to 0.2 instead of falling by 2.3.
  if (satDiff > 1.5)
    satDiff -= 3.0;
  else if (satDiff < -1.5)
    satDiff += 3.0;
  d.plain[par_main_saturation_type] = satDiff / steps;
  increments(d.stageWeights, t.stageWeights, c.stageWeights, steps);
  d.feedbackWeight = (t.feedbackWeight - c.feedbackWeight) / steps;
  increments(d.preAShape, t.preAShape, c.preAShape, steps);
  increments(d.preBShape, t.preBShape, c.preBShape, steps);
}

// Held and target-only rows are left out; applyAllDspSettings copies the held ones itself, and
// target-only rows are never copied into the current values here.
void AudioDriver::snapDspSettings()
{
  const DspTargets& t = mDspTargets;
  DspCurrent& c = mDspCurrent;
  forEachDspField([&](auto row) {
    constexpr DspField f = kDspFields[row];
    if constexpr (f.smoothing != Smoothing::held && f.smoothing != Smoothing::targetOnly)
      c.plain.byRow[row] = t.plain.byRow[row];
  });
  c.stageWeights = t.stageWeights;
  c.feedbackWeight = t.feedbackWeight;
  c.preAShape = t.preAShape;
  c.preBShape = t.preBShape;
}

namespace
{

/// One smoothing step of field Row and its hand-over: the CC-modulated value goes to the engine
/// when it differs from the last one handed over. Expanded per field, so that every member access
/// and engine call is direct.
template <size_t Row>
inline void applySmoothedField(const midi_cc::CcModState& cc, const IAudioHost& host, const DspTargets& t,
                               const DspSteps& d, DspCurrent& c, std::array<double, kNumCcModParams>& lastModValues,
                               FilterEngine& engine) noexcept
{
  constexpr DspField F = kDspFields[Row];
  // Every field smoothed here keeps its last handed-over value in its CC row.
  static_assert(midi_cc::ccModRow(F.param) >= 0, "a smoothed field needs a CC modulation row");
  // The row's current value, updated in place so that the next span steps on from it.
  double& current = c.plain.byRow[Row];
  // Linear rows clamp at the target, the cyclic row wraps within [0, 3), and any other kind jumps
  // straight to its target on every span.
  if constexpr (F.smoothing == Smoothing::linear)
    stepTowards(current, d.plain.byRow[Row], t.plain.byRow[Row]);
  else if constexpr (F.smoothing == Smoothing::cyclic)
  {
    // Around the cycle of three curves.
    current += d.plain.byRow[Row];
    // Wrap example: 2.9 plus a step of 0.3 gives 3.2, which becomes 0.2.
    if (current >= 3.0)
      current -= 3.0;
    else if (current < 0.0)
      current += 3.0;
  }
  else
    current = t.plain.byRow[Row];
  double value = current;
  // Rows store the plain value minus their offset (see writeSetting); the offset is put back
  // before CC modulation, which works on the parameter's plain value, and taken off again for the
  // engine.
  if constexpr (F.offset != 0.0)
    value += F.offset;
  const double v = modulated(cc, host, F.param, value);
  double& last = lastModValues[static_cast<size_t>(midi_cc::ccModRow(F.param))];
  // The negated equality also hands over when last is NaN, as applyAllDspSettings leaves it, so
  // the first step after a reset always reaches the engine.
  if (!(v == last))
  {
    last = v;
    if constexpr (F.offset != 0.0)
      F.hand(engine, v - F.offset);
    else
      F.hand(engine, v);
  }
}

} // namespace

// Expands rows First up to, but not including, Last.
template <size_t First, size_t Last>
void AudioDriver::applySmoothedFields()
{
  [this]<size_t... I>(std::index_sequence<I...>)
  {
    (applySmoothedField<First + I>(mCc, mHost, mDspTargets, mDspSteps, mDspCurrent, mLastModValues, mEngine), ...);
  }
  (std::make_index_sequence<Last - First>{});
}

// Hands the current values as they stand, unmodulated and without comparing them to the last
// hand-over.
template <size_t First, size_t Last>
void AudioDriver::handFields()
{
  [this]<size_t... I>(std::index_sequence<I...>)
  {
    (kDspFields[First + I].hand(mEngine, mDspCurrent.plain.byRow[First + I]), ...);
  }
  (std::make_index_sequence<Last - First>{});
}

inline void AudioDriver::applySmoothedCutoffs()
{
  const DspTargets& t = mDspTargets;
  const DspSteps& d = mDspSteps;
  DspCurrent& c = mDspCurrent;
  struct CutoffSlot
  {
    double& cutoff;
    double step, target;
    double& detune;
    double detuneStep, detuneTarget;
  };
  // The cutoffs and detunes are bound by reference so that stepping moves DspCurrent itself; the
  // steps and targets are copies taken at the start of this span.
  CutoffSlot slots[3] = {
      {c.plain[par_main_cutoff_hz], d.plain[par_main_cutoff_hz], t.plain[par_main_cutoff_hz], c.plain[par_main_detune],
       d.plain[par_main_detune], t.plain[par_main_detune]},
      {c.plain[par_preFlt_A_hz], d.plain[par_preFlt_A_hz], t.plain[par_preFlt_A_hz], c.plain[par_preFlt_A_detune],
       d.plain[par_preFlt_A_detune], t.plain[par_preFlt_A_detune]},
      {c.plain[par_preFlt_B_hz], d.plain[par_preFlt_B_hz], t.plain[par_preFlt_B_hz], c.plain[par_preFlt_B_detune],
       d.plain[par_preFlt_B_detune], t.plain[par_preFlt_B_detune]},
  };
  NoteModeController& notes = mNotes;
  for (int i = 0; i < 3; ++i)
  {
    CutoffSlot& slot = slots[i];
    NoteTracker& tracker = notes.tracker(i);
    stepTowards(slot.detune, slot.detuneStep, slot.detuneTarget);
    double cutoff;
    // In note mode the glide sets the cutoff and the row's own value is not stepped, so it stays
    // where it was until note mode ends.
    if (tracker.audio.noteModeOn)
      cutoff = tracker.advanceGlide();
    else
    {
      stepTowards(slot.cutoff, slot.step, slot.target);
      cutoff = slot.cutoff;
    }
    const int cutoffParam = NoteModeController::cutoffParam(i);
    const double octaves = mCc.modulationOctaves(cutoffParam);
    // A NaN octave count means the cutoff has no CC modulation in octaves, and the cutoff is
    // handed over as the glide or ramp left it.
    if (!std::isnan(octaves))
      cutoff = tracker.modulateCutoff(cutoff, octaves, notes.modulationSteps());
    const double detune = modulated(mCc, mHost, kDetuneParam[i], slot.detune);
    double& lastCutoff = mLastModValues[static_cast<size_t>(kCutoffRow[i])];
    double& lastDetune = mLastModValues[static_cast<size_t>(kDetuneRow[i])];
    // Cutoff and detune go to the engine as a pair, so a change in either one hands over both.
    if (!(cutoff == lastCutoff) || !(detune == lastDetune))
    {
      lastCutoff = cutoff;
      lastDetune = detune;
      if (i == 0)
        mEngine.setMainCutoff(cutoff, detune);
      else
        mEngine.setPreFilterCutoff(cutoff, detune, i - 1);
    }
  }
}

void AudioDriver::applySmoothedDspSettings()
{
  const DspTargets& t = mDspTargets;
  const DspSteps& d = mDspSteps;
  DspCurrent& c = mDspCurrent;

  // Filter model and resonance compensation: switched, never smoothed.
  if (mDspSettings.filterModel != mDspSettings.appliedFilterModel)
  {
    mDspSettings.appliedFilterModel = mDspSettings.filterModel.load();
    mEngine.setFilterModel(mDspSettings.appliedFilterModel);
  }
  if (mDspSettings.resonanceCompensation != mDspSettings.appliedResonanceCompensation)
  {
    mDspSettings.appliedResonanceCompensation = mDspSettings.resonanceCompensation.load();
    mEngine.setResonanceCompensation(mDspSettings.appliedResonanceCompensation);
  }

  // The order of the hand-overs here follows the order applyAllDspSettings uses.
  applySmoothedCutoffs();
  applySmoothedFields<kFirstSmoothedField, kFirstFieldAfterShapes>(); // resonance, drive, saturation type

  // Stage weights with the feedback weight, and the pre-filter shapes.
  const bool stagesMoved = stepTowards(c.stageWeights, d.stageWeights, t.stageWeights);
  const bool feedbackMoved = stepTowards(c.feedbackWeight, d.feedbackWeight, t.feedbackWeight);
  if (stagesMoved || feedbackMoved)
  {
    const auto& w = c.stageWeights;
    mEngine.setMainStageCoeffs(StageCoeffs{w[0], w[1], w[2], w[3], w[4]}, c.feedbackWeight);
  }
  if (stepTowards(c.preAShape, d.preAShape, t.preAShape))
    mEngine.setPreFilterShape(0, shapeOf(c.preAShape));
  if (stepTowards(c.preBShape, d.preBShape, t.preBShape))
    mEngine.setPreFilterShape(1, shapeOf(c.preBShape));

  applySmoothedFields<kFirstFieldAfterShapes, kFirstHeldField>(); // break, pre resonances, band mode and mixes

  // Feedback inversion: switched.
  if (t.breakInvertFeedback != c.appliedInvertFeedback)
  {
    c.appliedInvertFeedback = t.breakInvertFeedback;
    mEngine.setBreakFeedbackInvert(c.appliedInvertFeedback != 0);
  }

  applySmoothedFields<kFirstHeldField, kFirstTargetOnlyField>(); // damping, taken as it is
}

void AudioDriver::applyAllDspSettings(bool restartTrackers)
{
  // The engine now holds unmodulated values: forget the last modulated ones, so that a steady CC
  // modulation is handed over again by the next smoothing step (after a reset, for example).
  mLastModValues.fill(std::numeric_limits<double>::quiet_NaN());
  // Held rows are copied below as well, so every row except the target-only ones lands on its
  // target at once.
  snapDspSettings();
  DspCurrent& c = mDspCurrent;
  const DspTargets& t = mDspTargets;
  c.appliedInvertFeedback = t.breakInvertFeedback;
  forEachDspField([&](auto row) {
    constexpr DspField f = kDspFields[row];
    if constexpr (f.smoothing == Smoothing::held)
      c.plain.byRow[row] = t.plain.byRow[row];
  });

  const double cutoffs[3] = {c.plain[par_main_cutoff_hz], c.plain[par_preFlt_A_hz], c.plain[par_preFlt_B_hz]};
  // With restartTrackers false no tracker is touched; settleSmoothing calls it that way.
  for (int i = 0; i < 3 && restartTrackers; ++i)
  {
    NoteTracker& tracker = mNotes.tracker(i);
    if (tracker.audio.noteModeOn)
      tracker.startFrom(cutoffs[i]);
  }

  // The cutoffs go over unmodulated and without the trackers' glide; the next smoothing step hands
  // over the modulated values, because mLastModValues now holds NaN.
  mEngine.setMainCutoff(c.plain[par_main_cutoff_hz], c.plain[par_main_detune]);
  mEngine.setPreFilterCutoff(c.plain[par_preFlt_A_hz], c.plain[par_preFlt_A_detune], 0);
  mEngine.setPreFilterCutoff(c.plain[par_preFlt_B_hz], c.plain[par_preFlt_B_detune], 1);
  handFields<kFirstSmoothedField, kFirstFieldAfterShapes>();
  const auto& w = c.stageWeights;
  mEngine.setMainStageCoeffs(StageCoeffs{w[0], w[1], w[2], w[3], w[4]}, c.feedbackWeight);
  mEngine.setPreFilterShape(0, shapeOf(c.preAShape));
  mEngine.setPreFilterShape(1, shapeOf(c.preBShape));
  handFields<kFirstFieldAfterShapes, kFirstHeldField>();
  mEngine.setBreakFeedbackInvert(c.appliedInvertFeedback != 0);
  handFields<kFirstHeldField, kFirstTargetOnlyField>();
}

void AudioDriver::writeSetting(int paramIdx, double v)
{
  // Field rows take priority: a parameter with a field row never reaches the settings table. Rows
  // store the value less their offset, and a parameter in neither table is ignored.
  if (const int row = kDspFieldOfParam[static_cast<size_t>(paramIdx)]; row >= 0)
    mDspSettings.plain.byRow[static_cast<size_t>(row)] = v - kDspFields[static_cast<size_t>(row)].offset;
  else if (const int setting = kDspSettingOfParam[static_cast<size_t>(paramIdx)]; setting >= 0)
    kDspSettingRows[static_cast<size_t>(setting)].write(mDspSettings, v);
}

void AudioDriver::applyMorphedParam(int param, double normalizedValue)
{
  const IParam* p = mHost.param(param);
  if (!p)
    return;
  // The morph's normalised value becomes a plain value through the parameter's own mapping, kept
  // within its range.
  const double v = p->Constrain(p->FromNormalized(normalizedValue));
  DspTargets& t = mDspTargets;
  if (const int row = kDspFieldOfParam[static_cast<size_t>(param)]; row >= 0)
  {
    const DspField& f = kDspFields[static_cast<size_t>(row)];
    // The morph writes the targets, not DspSettings, so the values the parameters last stored stay
    // as they were.
    t.plain.byRow[static_cast<size_t>(row)] = v - f.offset;
    return;
  }
  switch (param)
  {
    // The output-stage values of the current block.
    case par_dry_wet: mBlockOutputs.dryWet = v; return;
    case par_main_gain: mBlockOutputs.outputGainDb = v; return;
    case par_gain_on_dry: mBlockOutputs.gainOnDry = v; return;
    case par_main_pass_type: t.mainPassType = static_cast<int32_t>(v); return;
    case par_break_invert_fb: t.breakInvertFeedback = v != 0.0 ? 1 : 0; return;
    case par_preFlt_A_pt: t.preAPassType = static_cast<int32_t>(v); return;
    case par_preFlt_B_pt: t.preBPassType = static_cast<int32_t>(v); return;
    default: break;
  }
  // The note trackers' shifts, glide time and glide mode.
  if (param < NoteModeController::kFirstParam || param >= par_morph_active)
    return;
  // The offset from the first tracker parameter gives the tracker by division and the parameter
  // within it by remainder: with k parameters per tracker, offset k + 5 is tracker 1's glide time.
  const int index = (param - NoteModeController::kFirstParam) / NoteModeController::kParamsPerTracker;
  NoteTrackerAudioSettings& a = mNotes.tracker(index).audio;
  switch ((param - NoteModeController::kFirstParam) % NoteModeController::kParamsPerTracker)
  {
    case 2: a.octaveShift = static_cast<int32_t>(std::lround(v)); break;
    case 3: a.semitoneShift = static_cast<int32_t>(std::lround(v)); break;
    case 4: a.centShift = static_cast<int32_t>(std::lround(v)); break;
    // The glide time is the only tracker setting taken after CC modulation, as the assert on the
    // glide rows requires.
    case 5: a.glideMs = mHost.ccModulated(param, v); break;
    // Legato is on when the value rounds to 0.
    case 6: a.legato = std::lround(v) == 0; break;
    default: break; // note mode, note channel and CC channel are not morphed
  }
}
