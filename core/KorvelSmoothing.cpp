// Korvel's settings smoothing and engine apply. Audio thread only: every block fills DspTargets,
// computes the per-span increments, and before each 16-sample span moves DspCurrent one step and
// hands the changed (CC-modulated) values to the filter engine.
#include "core/Korvel.h"

#include "dsp/StageCoeffs.h"

#include <cmath>
#include <limits>

using namespace yarvo;

namespace
{

/// One smoothing step: current moves by step without passing target. True when it moved.
bool stepTowards(double& current, double step, double target) noexcept
{
  // A zero step means current already equalled its target when the increments were computed, so it
  // is neither moved nor reported.
  if (step == 0.0)
    return false;
  current += step;
  // Overshoot is cut back to target: with current 990, step 4 and target 1000, the value goes 994,
  // then 998, then 1002 is cut to 1000. Once at target it keeps returning true while step is
  // nonzero.
  if ((step > 0.0 && current > target) || (step < 0.0 && current < target))
    current = target;
  return true;
}

template <size_t N>
bool stepTowards(std::array<double, N>& current, const std::array<double, N>& step, const std::array<double, N>& target) noexcept
{
  bool moved = false;
  for (size_t i = 0; i < N; ++i)
    moved = stepTowards(current[i], step[i], target[i]) || moved;
  return moved;
}

template <size_t N>
void increments(std::array<double, N>& step, const std::array<double, N>& target, const std::array<double, N>& current, double steps)
{
  // Each element's step covers its whole gap over steps spans. For example, a gap of 0.6 over 3
  // spans gives 0.2 per span.
  for (size_t i = 0; i < N; ++i)
    step[i] = (target[i] - current[i]) / steps;
}

/// param's value after CC modulation; parameters without it (the usual case) skip the lookup of
/// the parameter's definition.
double modulated(const Korvel& k, int param, double value) noexcept
{
  // Only ccMode 1 goes through ccModulatedValue; every other mode passes value through unchanged.
  return k.ccMode(param) == 1 ? k.ccModulatedValue(param, value) : value;
}

// The element order is lp, hp, bp, the same order fillTargets builds the shapes in.
PreFilterShape shapeOf(const std::array<double, 3>& w) { return {w[0], w[1], w[2]}; }

// Rows of mLastModValues for each filter's cutoff and detune. Index 0 is main, 1 is pre-filter A
// and 2 is pre-filter B, matching the tracker index used in applySmoothedDspSettings.
constexpr int kCutoffRow[3] = {ccModRowOf(par_main_cutoff_hz), ccModRowOf(par_preFlt_A_hz), ccModRowOf(par_preFlt_B_hz)};
constexpr int kDetuneRow[3] = {ccModRowOf(par_main_detune), ccModRowOf(par_preFlt_A_detune), ccModRowOf(par_preFlt_B_detune)};
constexpr int kDetuneParam[3] = {par_main_detune, par_preFlt_A_detune, par_preFlt_B_detune};

} // namespace

// Takes one snapshot of the settings per block, so every span of the block smooths toward the same
// targets.
void Korvel::fillTargets()
{
  const DspSettings& s = mDspSettings;
  DspTargets& t = mDspTargets;
  t.mainCutoff = s.mainCutoff;
  t.mainResonance = s.mainResonance;
  t.drive = s.drive;
  // Saturation values of 3 and above fold back by 3, so 4.5 becomes 1.5 and the target stays in
  // the cycle's range.
  t.saturationType = s.saturationType >= 3.0 ? s.saturationType - 3.0 : s.saturationType.load();
  t.mainPassType = s.mainPassType;
  t.ptDepth = s.ptDepth;
  t.ptTilt = s.ptTilt;
  t.breakIntensity = s.breakIntensity;
  t.breakCharacter = s.breakCharacter;
  t.breakVariation = s.breakVariation;
  t.breakDouble = s.breakDouble;
  t.breakInvertFeedback = s.breakInvertFeedback ? 1 : 0;
  t.dampingRelease = s.dampingRelease;
  t.dampingThreshold = s.dampingThreshold;
  t.dampingHold = s.dampingHold;
  t.preACutoff = s.preACutoff;
  t.preAResonance = s.preAResonance;
  t.preAPassType = s.preAPassType;
  t.preBCutoff = s.preBCutoff;
  t.preBResonance = s.preBResonance;
  t.preBPassType = s.preBPassType;
  t.bandMode = s.bandMode;
  t.processingOrder = s.processingOrder;
  t.negBandMix = s.negBandMix;
  t.mainDetune = s.mainDetune;
  t.preADetune = s.preADetune;
  t.preBDetune = s.preBDetune;

  // With the main user blend on, the five stage weights and the feedback weight come straight from
  // the settings.
  if (s.mainUbOn)
  {
    for (size_t i = 0; i < 5; ++i)
      t.stageWeights[i] = s.mainUb[i];
    t.feedbackWeight = s.mainUbFeedback;
  }
  else
  {
    // Otherwise they are computed from pass type, depth and tilt, with depth and tilt taken after
    // CC modulation.
    const StageCoeffs c = computeStageCoeffs(t.mainPassType, ccModulatedValue(par_main_pt_depth, t.ptDepth),
                                             ccModulatedValue(par_main_pt_tilt, t.ptTilt));
    t.stageWeights = {c.u, c.y1, c.y2, c.y3, c.y4};
    t.feedbackWeight = mainFeedbackHighpass(t.mainPassType);
  }
  // The same choice is made for each pre-filter: its user-blend weights, or the shape of its pass
  // type, in the order lp, hp, bp.
  const auto preShape = [](const std::array<RelaxedValue<double>, 3>& ub, bool ubOn, int passType) {
    if (ubOn)
      return std::array<double, 3>{ub[0], ub[1], ub[2]};
    const PreFilterShape shape = preFilterShapeForPassType(passType);
    return std::array<double, 3>{shape.lp, shape.hp, shape.bp};
  };
  t.preAShape = preShape(s.preAUb, s.preAUbOn, t.preAPassType);
  t.preBShape = preShape(s.preBUb, s.preBUbOn, t.preBPassType);
}

// steps is the number of spans that each gap is spread over. It reads the targets just filled
// against the current values.
void Korvel::prepareSmoothing(double steps)
{
  const DspTargets& t = mDspTargets;
  const DspCurrent& c = mDspCurrent;
  DspSteps& d = mDspSteps;
  d.mainCutoff = (t.mainCutoff - c.mainCutoff) / steps;
  d.mainDetune = (t.mainDetune - c.mainDetune) / steps;
  d.mainResonance = (t.mainResonance - c.mainResonance) / steps;
  d.drive = (t.drive - c.drive) / steps;
  // The saturation curves form a cycle of 3: cross it the short way around.
  double satDiff = t.saturationType - c.saturationType;
  // Example: with current 2.8 and target 0.2, the difference of -2.6 becomes 0.4, so the value
  // rises through 3 and wraps to 0 instead of falling through 2 and 1.
  if (satDiff > 1.5)
    satDiff -= 3.0;
  else if (satDiff < -1.5)
    satDiff += 3.0;
  d.saturationType = satDiff / steps;
  increments(d.stageWeights, t.stageWeights, c.stageWeights, steps);
  d.feedbackWeight = (t.feedbackWeight - c.feedbackWeight) / steps;
  increments(d.preAShape, t.preAShape, c.preAShape, steps);
  increments(d.preBShape, t.preBShape, c.preBShape, steps);
  d.breakIntensity = (t.breakIntensity - c.breakIntensity) / steps;
  d.breakCharacter = (t.breakCharacter - c.breakCharacter) / steps;
  d.breakVariation = (t.breakVariation - c.breakVariation) / steps;
  d.breakDouble = (t.breakDouble - c.breakDouble) / steps;
  d.preACutoff = (t.preACutoff - c.preACutoff) / steps;
  d.preADetune = (t.preADetune - c.preADetune) / steps;
  d.preAResonance = (t.preAResonance - c.preAResonance) / steps;
  d.preBCutoff = (t.preBCutoff - c.preBCutoff) / steps;
  d.preBDetune = (t.preBDetune - c.preBDetune) / steps;
  d.preBResonance = (t.preBResonance - c.preBResonance) / steps;
  d.bandMode = (t.bandMode - c.bandMode) / steps;
  d.processingOrder = (t.processingOrder - c.processingOrder) / steps;
  d.negBandMix = (t.negBandMix - c.negBandMix) / steps;
}

// Jumps every smoothed value to its target. Damping and feedback inversion are not among them;
// callers copy those separately.
void Korvel::snapDspSettings()
{
  const DspTargets& t = mDspTargets;
  DspCurrent& c = mDspCurrent;
  c.mainCutoff = t.mainCutoff;
  c.mainDetune = t.mainDetune;
  c.mainResonance = t.mainResonance;
  c.drive = t.drive;
  c.saturationType = t.saturationType;
  c.stageWeights = t.stageWeights;
  c.feedbackWeight = t.feedbackWeight;
  c.preAShape = t.preAShape;
  c.preBShape = t.preBShape;
  c.breakIntensity = t.breakIntensity;
  c.breakCharacter = t.breakCharacter;
  c.breakVariation = t.breakVariation;
  c.breakDouble = t.breakDouble;
  c.preACutoff = t.preACutoff;
  c.preADetune = t.preADetune;
  c.preAResonance = t.preAResonance;
  c.preBCutoff = t.preBCutoff;
  c.preBDetune = t.preBDetune;
  c.preBResonance = t.preBResonance;
  c.bandMode = t.bandMode;
  c.processingOrder = t.processingOrder;
  c.negBandMix = t.negBandMix;
}

void Korvel::applySmoothedDspSettings()
{
  const DspTargets& t = mDspTargets;
  const DspSteps& d = mDspSteps;
  DspCurrent& c = mDspCurrent;

  // Hands param's modulated value to set when it differs from the last one handed over.
  const auto handOver = [this](int param, double value, auto&& set) {
    const double v = modulated(*this, param, value);
    // Each handed-over parameter has its own row. A NaN there never compares equal, so the next
    // hand-over always goes through.
    double& last = mLastModValues[static_cast<size_t>(midi_cc::ccModRow(param))];  // a table read
    if (!(v == last))
    {
      last = v;
      set(v);
    }
  };

  // 1. Filter model and resonance compensation: switched, never smoothed.
  if (mDspSettings.filterModel != mDspSettings.appliedFilterModel)
  {
    // The applied copy records what the engine holds, so the engine call happens once per change
    // rather than once per span.
    mDspSettings.appliedFilterModel = mDspSettings.filterModel.load();
    mEngine.setFilterModel(mDspSettings.appliedFilterModel);
  }
  if (mDspSettings.resonanceCompensation != mDspSettings.appliedResonanceCompensation)
  {
    mDspSettings.appliedResonanceCompensation = mDspSettings.resonanceCompensation.load();
    mEngine.setResonanceCompensation(mDspSettings.appliedResonanceCompensation);
  }

  // 2. The three cutoffs: note tracking, CC modulation in octaves, detune.
  struct CutoffSlot
  {
    // References, so that the loop steps the DspCurrent fields themselves.
    double& cutoff;
    double step, target;
    double& detune;
    double detuneStep, detuneTarget;
  };
  CutoffSlot slots[3] = {
    {c.mainCutoff, d.mainCutoff, t.mainCutoff, c.mainDetune, d.mainDetune, t.mainDetune},
    {c.preACutoff, d.preACutoff, t.preACutoff, c.preADetune, d.preADetune, t.preADetune},
    {c.preBCutoff, d.preBCutoff, t.preBCutoff, c.preBDetune, d.preBDetune, t.preBDetune},
  };
  for (int i = 0; i < 3; ++i)
  {
    CutoffSlot& slot = slots[i];
    NoteTracker& tracker = mNoteModeController.tracker(i);
    stepTowards(slot.detune, slot.detuneStep, slot.detuneTarget);
    double cutoff;
    // In note mode the cutoff comes from the tracker's glide, and the smoothed cutoff is left
    // where it is.
    if (tracker.audio.noteModeOn)
      cutoff = tracker.advanceGlide();
    else
    {
      stepTowards(slot.cutoff, slot.step, slot.target);
      cutoff = slot.cutoff;
    }
    const int cutoffParam = NoteModeController::cutoffParam(i);
    const double octaves = cutoffCcModOctaves(cutoffParam);
    // NaN octaves means this cutoff has no CC modulation.
    if (!std::isnan(octaves))
      cutoff = tracker.modulateCutoff(cutoff, octaves, mNoteModeController.modulationSteps());
    const double detune = modulated(*this, kDetuneParam[i], slot.detune);
    double& lastCutoff = mLastModValues[static_cast<size_t>(kCutoffRow[i])];
    double& lastDetune = mLastModValues[static_cast<size_t>(kDetuneRow[i])];
    // Cutoff and detune are handed over together, so a change in either one resends both.
    if (!(cutoff == lastCutoff) || !(detune == lastDetune))
    {
      lastCutoff = cutoff;
      lastDetune = detune;
      // Index 0 is the main filter; indexes 1 and 2 go to pre-filter slots 0 and 1.
      if (i == 0)
        mEngine.setMainCutoff(cutoff, detune);
      else
        mEngine.setPreFilterCutoff(cutoff, detune, i - 1);
    }
  }

  // 3. Resonance and drive.
  stepTowards(c.mainResonance, d.mainResonance, t.mainResonance);
  // Resonance and drive change the engine only when their modulated value differs from the last
  // one handed over.
  handOver(par_main_resonance, c.mainResonance, [this](double v) { mEngine.setMainResonance(v); });
  stepTowards(c.drive, d.drive, t.drive);
  handOver(par_main_drive, c.drive, [this](double v) { mEngine.setMainDrive(v); });

  // 4. Saturation type: around the cycle of three curves.
  c.saturationType += d.saturationType;
  // The value is kept in [0, 3): for example, 2.9 plus 0.2 gives 3.1, which wraps to 0.1.
  if (c.saturationType >= 3.0)
    c.saturationType -= 3.0;
  else if (c.saturationType < 0.0)
    c.saturationType += 3.0;
  handOver(par_main_saturation_type, c.saturationType, [this](double v) { mEngine.setSaturationType(v); });

  // 5./6. Stage weights with the feedback weight, and the pre-filter shapes.
  const bool stagesMoved = stepTowards(c.stageWeights, d.stageWeights, t.stageWeights);
  const bool feedbackMoved = stepTowards(c.feedbackWeight, d.feedbackWeight, t.feedbackWeight);
  // Stages and feedback share one engine call, so a move in either resends both.
  if (stagesMoved || feedbackMoved)
  {
    const auto& w = c.stageWeights;
    mEngine.setMainStageCoeffs(StageCoeffs{w[0], w[1], w[2], w[3], w[4]}, c.feedbackWeight);
  }
  // Each pre-filter shape is sent only on a step where some weight stepped.
  if (stepTowards(c.preAShape, d.preAShape, t.preAShape))
    mEngine.setPreFilterShape(0, shapeOf(c.preAShape));
  if (stepTowards(c.preBShape, d.preBShape, t.preBShape))
    mEngine.setPreFilterShape(1, shapeOf(c.preBShape));

  // 7. Break.
  stepTowards(c.breakIntensity, d.breakIntensity, t.breakIntensity);
  handOver(par_break_intensity, c.breakIntensity, [this](double v) { mEngine.setBreakIntensity(v); });
  stepTowards(c.breakCharacter, d.breakCharacter, t.breakCharacter);
  // The smoothed value is one below the parameter's own value, since applyMorphedParam stores v -
  // 1. Adding 1 back lets CC modulation work on the parameter's scale, and the setter removes it
  // again.
  handOver(par_break_character, c.breakCharacter + 1.0, [this](double v) { mEngine.setBreakCharacter(v - 1.0); });
  stepTowards(c.breakVariation, d.breakVariation, t.breakVariation);
  handOver(par_break_param, c.breakVariation, [this](double v) { mEngine.setBreakVariation(v); });
  stepTowards(c.breakDouble, d.breakDouble, t.breakDouble);
  handOver(par_break_double, c.breakDouble, [this](double v) { mEngine.setBreakDouble(v); });

  // 8. Pre-filter resonances.
  stepTowards(c.preAResonance, d.preAResonance, t.preAResonance);
  handOver(par_preFlt_A_res, c.preAResonance, [this](double v) { mEngine.setPreFilterResonance(v, 0); });
  stepTowards(c.preBResonance, d.preBResonance, t.preBResonance);
  handOver(par_preFlt_B_res, c.preBResonance, [this](double v) { mEngine.setPreFilterResonance(v, 1); });

  // 9. Band mode, processing order, negative band mix.
  stepTowards(c.bandMode, d.bandMode, t.bandMode);
  // These three are smoothed like continuous values even where the parameter steps; the engine
  // receives the in-between values.
  handOver(par_preFlt_band_mode, c.bandMode, [this](double v) { mEngine.setBandMode(v); });
  stepTowards(c.processingOrder, d.processingOrder, t.processingOrder);
  handOver(par_preFlt_processing_order, c.processingOrder, [this](double v) { mEngine.setProcessingOrder(v); });
  stepTowards(c.negBandMix, d.negBandMix, t.negBandMix);
  handOver(par_neg_band_mix, c.negBandMix, [this](double v) { mEngine.setNegativeBandMix(v); });

  // 10. Feedback inversion.
  if (t.breakInvertFeedback != c.appliedInvertFeedback)
  {
    // A 0/1 flag that is switched, not smoothed; the engine hears it only when it differs from
    // what was last applied.
    c.appliedInvertFeedback = t.breakInvertFeedback;
    mEngine.setBreakFeedbackInvert(c.appliedInvertFeedback != 0);
  }

  // 11. Damping: taken from the targets as they are.
  c.dampingRelease = t.dampingRelease;
  // Damping skips smoothing, but handOver still suppresses repeats.
  c.dampingThreshold = t.dampingThreshold;
  c.dampingHold = t.dampingHold;
  handOver(par_damping_release, c.dampingRelease, [this](double v) { mEngine.setDampingRelease(v); });
  handOver(par_damping_thresh, c.dampingThreshold, [this](double v) { mEngine.setDampingThreshold(v); });
  handOver(par_damping_hold, c.dampingHold, [this](double v) { mEngine.setDampingHold(v); });
}

void Korvel::applyAllDspSettings()
{
  // The engine now holds unmodulated values: forget the last modulated ones, so that a steady CC
  // modulation is handed over again by the next smoothing step (after a reset, for example).
  mLastModValues.fill(std::numeric_limits<double>::quiet_NaN());
  snapDspSettings();
  DspCurrent& c = mDspCurrent;
  const DspTargets& t = mDspTargets;
  // snapDspSettings does not copy this, so it is set here. The next smoothing step then finds no
  // difference and sends nothing.
  c.appliedInvertFeedback = t.breakInvertFeedback;
  c.dampingRelease = t.dampingRelease;
  c.dampingThreshold = t.dampingThreshold;
  c.dampingHold = t.dampingHold;

  const double cutoffs[3] = {c.mainCutoff, c.preACutoff, c.preBCutoff};
  for (int i = 0; i < 3; ++i)
  {
    NoteTracker& tracker = mNoteModeController.tracker(i);
    // Trackers in note mode restart their glide from the snapped cutoff.
    if (tracker.audio.noteModeOn)
      tracker.startFrom(cutoffs[i]);
  }

  // Every value is sent without a change check. Filter model and resonance compensation are not
  // sent here; only the change check in applySmoothedDspSettings sends them.
  mEngine.setMainCutoff(c.mainCutoff, c.mainDetune);
  mEngine.setMainResonance(c.mainResonance);
  mEngine.setMainDrive(c.drive);
  mEngine.setSaturationType(c.saturationType);
  const auto& w = c.stageWeights;
  mEngine.setMainStageCoeffs(StageCoeffs{w[0], w[1], w[2], w[3], w[4]}, c.feedbackWeight);
  mEngine.setBreakCharacter(c.breakCharacter);
  mEngine.setBreakIntensity(c.breakIntensity);
  mEngine.setBreakVariation(c.breakVariation);
  mEngine.setBreakDouble(c.breakDouble);
  mEngine.setBreakFeedbackInvert(c.appliedInvertFeedback != 0);
  mEngine.setDampingRelease(c.dampingRelease);
  mEngine.setDampingThreshold(c.dampingThreshold);
  mEngine.setDampingHold(c.dampingHold);
  mEngine.setPreFilterCutoff(c.preACutoff, c.preADetune, 0);
  mEngine.setPreFilterResonance(c.preAResonance, 0);
  mEngine.setPreFilterShape(0, shapeOf(c.preAShape));
  mEngine.setPreFilterCutoff(c.preBCutoff, c.preBDetune, 1);
  mEngine.setPreFilterResonance(c.preBResonance, 1);
  mEngine.setPreFilterShape(1, shapeOf(c.preBShape));
  mEngine.setBandMode(c.bandMode);
  mEngine.setProcessingOrder(c.processingOrder);
  mEngine.setNegativeBandMix(c.negBandMix);
}

// Writes a morphed value into the targets or block outputs, so it takes effect through the next
// smoothing steps instead of through the change handler.
void Korvel::applyMorphedParam(int param, double normalizedValue)
{
  const IParam* p = GetParam(param);
  if (!p)
    return;
  // The normalized value becomes a constrained plain value first, and every case below stores that
  // plain value.
  const double v = p->Constrain(p->FromNormalized(normalizedValue));
  DspTargets& t = mDspTargets;
  switch (param)
  {
    case par_dry_wet: mBlockOutputs.dryWet = v; return;
    // Converts decibels to a linear factor: 0 dB gives 1.0, -6 dB about 0.501, and +20 dB gives
    // 10.
    case par_main_gain: mBlockOutputs.outputGain = std::pow(10.0, v / 20.0); return;
    case par_gain_on_dry: mBlockOutputs.gainOnDry = v; return;
    case par_main_cutoff_hz: t.mainCutoff = v; return;
    case par_main_resonance: t.mainResonance = v; return;
    case par_main_drive: t.drive = v; return;
    case par_main_saturation_type: t.saturationType = v; return;
    // Pass types truncate toward zero, so 2.7 becomes 2.
    case par_main_pass_type: t.mainPassType = static_cast<int32_t>(v); return;
    case par_main_pt_depth: t.ptDepth = v; return;
    case par_main_pt_tilt: t.ptTilt = v; return;
    case par_break_intensity: t.breakIntensity = v; return;
    case par_break_character: t.breakCharacter = v - 1.0; return;
    case par_break_param: t.breakVariation = v; return;
    case par_break_double: t.breakDouble = v; return;
    // Any nonzero value counts as on.
    case par_break_invert_fb: t.breakInvertFeedback = v != 0.0 ? 1 : 0; return;
    case par_preFlt_A_hz: t.preACutoff = v; return;
    case par_preFlt_A_res: t.preAResonance = v; return;
    case par_preFlt_A_pt: t.preAPassType = static_cast<int32_t>(v); return;
    case par_preFlt_B_hz: t.preBCutoff = v; return;
    case par_preFlt_B_res: t.preBResonance = v; return;
    case par_preFlt_B_pt: t.preBPassType = static_cast<int32_t>(v); return;
    case par_preFlt_band_mode: t.bandMode = v; return;
    case par_preFlt_processing_order: t.processingOrder = v; return;
    case par_neg_band_mix: t.negBandMix = v; return;
    case par_main_detune: t.mainDetune = v; return;
    case par_preFlt_A_detune: t.preADetune = v; return;
    case par_preFlt_B_detune: t.preBDetune = v; return;
    case par_damping_release: t.dampingRelease = v; return;
    case par_damping_thresh: t.dampingThreshold = v; return;
    case par_damping_hold: t.dampingHold = v; return;
    default: break;
  }
  // The note trackers' shifts, glide time and glide mode.
  if (param < NoteModeController::kFirstParam || param >= par_morph_active)
    return;
  // Each tracker owns kParamsPerTracker consecutive parameters: the quotient picks the tracker and
  // the remainder picks the setting. For example, offset 2 of the second tracker is kFirstParam +
  // kParamsPerTracker + 2.
  const int index = (param - NoteModeController::kFirstParam) / NoteModeController::kParamsPerTracker;
  NoteTrackerAudioSettings& a = mNoteModeController.tracker(index).audio;
  switch ((param - NoteModeController::kFirstParam) % NoteModeController::kParamsPerTracker)
  {
    // The shifts round to the nearest integer; lround rounds halves away from zero, so 2.5 gives 3
    // and -2.5 gives -3.
    case 2: a.octaveShift = static_cast<int32_t>(std::lround(v)); break;
    case 3: a.semitoneShift = static_cast<int32_t>(std::lround(v)); break;
    case 4: a.centShift = static_cast<int32_t>(std::lround(v)); break;
    // Glide time is the only tracker setting that passes through CC modulation here.
    case 5: a.glideMs = ccModulatedValue(param, v); break;
    // Legato is set only when the rounded value is 0.
    case 6: a.legato = std::lround(v) == 0; break;
    default: break; // note mode, note channel and CC channel are not morphed
  }
}
