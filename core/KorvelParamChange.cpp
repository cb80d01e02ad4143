// Korvel's parameter-change handler. Runs on the caller's thread: the audio thread for host
// automation and CC-set values, the UI thread for editor edits and state reads. It takes no lock;
// what it writes for the audio thread (DspSettings, tracker settings, the oversampling factor) is
// made of relaxed atomics.
#include "core/Korvel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

using namespace yarvo;

double nowMs()
{
  using namespace std::chrono;
  return static_cast<double>(duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count()) / 1e6;
}

void Korvel::resetValueCaches()
{
  for (auto& entry : mValueCache)
    entry = std::numeric_limits<double>::max();
}

bool Korvel::repeatLeavesUserBlend(int paramIdx) const
{
  const auto on = [this](int param) { return GetParam(param)->Value() > 0.5; };
  switch (paramIdx)
  {
    case par_main_pass_type: return morphActive() || on(par_main_ub_on);
    case par_preFlt_A_pt: return morphActive() || on(par_preFlt_A_ub_on);
    case par_preFlt_B_pt: return morphActive() || on(par_preFlt_B_ub_on);
    default: return false;
  }
}

void Korvel::OnParamChange(int paramIdx, EParamSource source, int sampleOffset)
{
  if (paramIdx < 0 || paramIdx >= kNumParams)
    return;
  if (sampleOffset < 0)
    mAudio.noteValueOutsideBlock();
  const double v = GetParam(paramIdx)->Value();
  if (!passesRepeatFilter(paramIdx, v, source))
    return;
  const bool isMorphXY = paramIdx >= par_morph_active && paramIdx <= par_morph_y;
  recordEditOrReleaseAnchor(paramIdx, source, isMorphXY);
  if (mNoteModeController.setParam(paramIdx, v)) // the note trackers' parameters end here
  {
    morphParamEdited(paramIdx, source);
    return;
  }
  writeDspSetting(paramIdx, v);
  if (isMorphXY)
    morphParamChange(paramIdx, v, source);
  if (!leaveMainUserBlend(paramIdx, v, source) && source != kUI)
    return;
  leavePreFilterUserBlend(paramIdx);
  startIdleCommitClock(isMorphXY);
}

bool Korvel::passesRepeatFilter(int paramIdx, double v, EParamSource source)
{
  // NaN never equals the cache, so it always passes.
  RelaxedValue<double>& cached = mValueCache[static_cast<size_t>(paramIdx)];
  if (v != cached.load())
  {
    cached = v;
    return true;
  }
  return source == kUI && !morphApplyingParams() && repeatLeavesUserBlend(paramIdx);
}

void Korvel::recordEditOrReleaseAnchor(int paramIdx, EParamSource source, bool isMorphXY)
{
  if (presetManagerExists() && source == kUI && !isMorphXY && !morphApplyingParams())
    markPresetManagerEditPending();
  else if (source == kHost || source == kDelegate)
  {
    // The host, or a bound controller inside a gesture of its own, moved the sound away from the
    // current preset (the morph's pad is no part of it).
    if (presetManagerExists() && !isMorphXY)
      mPresetManager->noteHostEdit();
    if (source != kHost)
      return;
    int anchor = -1;
    if (paramIdx == par_main_cutoff_hz)
      anchor = par_main_cutoff_note_anchored;
    else if (paramIdx == par_preFlt_A_hz)
      anchor = par_preA_cutoff_note_anchored;
    else if (paramIdx == par_preFlt_B_hz)
      anchor = par_preB_cutoff_note_anchored;
    if (anchor >= 0 && GetParam(anchor)->Value() > 0.5)
      GetParam(anchor)->Set(0.0); // silently: no host, editor or handler call
  }
}

bool Korvel::leaveMainUserBlend(int paramIdx, double v, EParamSource source)
{
  const bool mainShapeEdit =
      paramIdx == par_main_pass_type || paramIdx == par_main_pt_depth || paramIdx == par_main_pt_tilt;
  PassTypeMix entries{};
  if (!(source == kUI && !morphApplyingParams() && mainShapeEdit && blendedMainStageCoeffs(entries).userBlend))
  {
    morphParamEdited(paramIdx, source);
    return false;
  }
  morphParamEdited(paramIdx, source);
  SendParameterValueFromUI(par_main_ub_on, 0.0);
  if (paramIdx != par_main_pass_type)
    return true;
  const int passType = static_cast<int>(v);
  double depth = 1.0, tilt = 0.0;
  if (passType >= 0 && passType < 6 && entries[static_cast<size_t>(passType)].weight > 0.0)
  {
    depth = entries[static_cast<size_t>(passType)].depth;
    tilt = entries[static_cast<size_t>(passType)].tilt;
  }
  for (const auto& [param, value] : {std::pair{par_main_pt_depth, depth}, std::pair{par_main_pt_tilt, tilt}})
  {
    SendParameterValueFromUI(param, std::clamp(GetParam(param)->ToNormalized(value), 0.0, 1.0));
    SendParameterValueFromDelegate(param, value, false);
  }
  return true;
}

Korvel::MainShapeInfo Korvel::blendedMainStageCoeffs(PassTypeMix& entries) const
{
  return yarvo::morph::soundingMainShape(mMorphController.get(), GetParam(par_main_ub_on)->Value() > 0.5, entries);
}

void Korvel::leavePreFilterUserBlend(int paramIdx)
{
  if (morphApplyingParams())
    return;
  if (paramIdx == par_preFlt_A_pt)
    sendCoupledParam(par_preFlt_A_pt, par_preFlt_A_ub_on);
  else if (paramIdx == par_preFlt_B_pt)
    sendCoupledParam(par_preFlt_B_pt, par_preFlt_B_ub_on);
}

void Korvel::startIdleCommitClock(bool isMorphXY)
{
  if (!mInGesture && !mApplyingPatch && !isMorphXY && !morphApplyingParams() && presetManagerExists())
  {
    mEditPending = true;
    mLastEditMs = mClockMs();
  }
}

void Korvel::sendCoupledParam(int, int ubOnParam)
{
  if (morphActive() || GetParam(ubOnParam)->Value() > 0.5)
    SendParameterValueFromUI(ubOnParam, 0.0);
}

void Korvel::writeDspSetting(int paramIdx, double v) { mAudio.writeSetting(paramIdx, v); }
