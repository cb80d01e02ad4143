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

void Korvel::OnParamChange(int paramIdx, EParamSource source, int)
{
  if (paramIdx < 0 || paramIdx >= kNumParams)
    return;
  const double v = GetParam(paramIdx)->Value();

  // 1. Repeat filter. NaN never equals the cache, so it always passes.
  RelaxedValue<double>& cached = mValueCache[static_cast<size_t>(paramIdx)];
  if (v == cached.load())
  {
    if (!(source == kUI && !morphApplyingParams() && repeatLeavesUserBlend(paramIdx)))
      return;
  }
  else
    cached = v;

  // 2. Undo bookkeeping for editor edits; host automation of a cutoff releases its note anchor.
  const bool isMorphXY = paramIdx >= par_morph_active && paramIdx <= par_morph_y;
  if (presetManagerExists() && source == kUI && !isMorphXY && !morphApplyingParams())
    markPresetManagerEditPending();
  else if (source == kHost)
  {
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

  // 3. The note trackers' parameters end here.
  if (mNoteModeController.setParam(paramIdx, v))
  {
    morphParamEdited(paramIdx, source);
    return;
  }

  // 4. The settings themselves.
  writeDspSetting(paramIdx, v);
  if (isMorphXY)
    morphParamChange(paramIdx, v, source);

  // 5./6. Pass type, depth or tilt edited while the main filter is a user blend leaves the blend.
  const bool mainShapeEdit =
    paramIdx == par_main_pass_type || paramIdx == par_main_pt_depth || paramIdx == par_main_pt_tilt;
  PassTypeMix entries{};
  if (source == kUI && !morphApplyingParams() && mainShapeEdit && blendedMainStageCoeffs(entries).userBlend)
  {
    morphParamEdited(paramIdx, source);
    SendParameterValueFromUI(par_main_ub_on, 0.0);
    if (paramIdx == par_main_pass_type)
    {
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
    }
  }
  else
  {
    morphParamEdited(paramIdx, source);
    if (source != kUI)
      return;
  }

  // 7. A pre-filter pass-type edit leaves that pre-filter's user blend.
  if (!morphApplyingParams())
  {
    if (paramIdx == par_preFlt_A_pt)
      sendCoupledParam(par_preFlt_A_pt, par_preFlt_A_ub_on);
    else if (paramIdx == par_preFlt_B_pt)
      sendCoupledParam(par_preFlt_B_pt, par_preFlt_B_ub_on);
  }

  // 8. Start the idle commit's clock for edits outside gestures and patches.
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

void Korvel::writeDspSetting(int paramIdx, double v)
{
  DspSettings& s = mDspSettings;
  const auto whole = [v] { return static_cast<int32_t>(v); };
  const bool flag = v != 0.0;
  switch (paramIdx)
  {
    case par_dry_wet: s.dryWet = v; break;
    case par_main_gain: s.outputGain = std::exp(v * std::log(10.0) / 20.0); break;
    case par_gain_on_dry: s.gainOnDry = v; break;
    case par_main_cutoff_hz: s.mainCutoff = v; break;
    case par_main_resonance: s.mainResonance = v; break;
    case par_main_drive: s.drive = v; break;
    case par_main_saturation_type: s.saturationType = v; break;
    case par_main_pass_type: s.mainPassType = whole(); break;
    case par_main_pt_depth: s.ptDepth = v; break;
    case par_main_pt_tilt: s.ptTilt = v; break;
    case par_break_intensity: s.breakIntensity = v; break;
    case par_break_character: s.breakCharacter = v - 1.0; break;
    case par_break_param: s.breakVariation = v; break;
    case par_break_double: s.breakDouble = v; break;
    case par_break_invert_fb: s.breakInvertFeedback = flag; break;
    case par_main_filter_model: s.filterModel = whole(); break;
    case par_main_res_comp: s.resonanceCompensation = whole(); break;
    case par_damping_release: s.dampingRelease = v; break;
    case par_damping_thresh: s.dampingThreshold = v; break;
    case par_damping_hold: s.dampingHold = v; break;
    case par_preFlt_A_hz: s.preACutoff = v; break;
    case par_preFlt_A_res: s.preAResonance = v; break;
    case par_preFlt_A_pt: s.preAPassType = whole(); break;
    case par_preFlt_B_hz: s.preBCutoff = v; break;
    case par_preFlt_B_res: s.preBResonance = v; break;
    case par_preFlt_B_pt: s.preBPassType = whole(); break;
    case par_preFlt_band_mode: s.bandMode = v; break;
    case par_preFlt_processing_order: s.processingOrder = v; break;
    case par_neg_band_mix: s.negBandMix = v; break;
    case par_main_detune: s.mainDetune = v; break;
    case par_preFlt_A_detune: s.preADetune = v; break;
    case par_preFlt_B_detune: s.preBDetune = v; break;
    case par_main_ub_u:
    case par_main_ub_y1:
    case par_main_ub_y2:
    case par_main_ub_y3:
    case par_main_ub_y4: s.mainUb[static_cast<size_t>(paramIdx - par_main_ub_u)] = v; break;
    case par_main_ub_fb: s.mainUbFeedback = v; break;
    case par_main_ub_on: s.mainUbOn = flag; break;
    case par_preFlt_A_ub_lp:
    case par_preFlt_A_ub_hp:
    case par_preFlt_A_ub_bp: s.preAUb[static_cast<size_t>(paramIdx - par_preFlt_A_ub_lp)] = v; break;
    case par_preFlt_A_ub_on: s.preAUbOn = flag; break;
    case par_preFlt_B_ub_lp:
    case par_preFlt_B_ub_hp:
    case par_preFlt_B_ub_bp: s.preBUb[static_cast<size_t>(paramIdx - par_preFlt_B_ub_lp)] = v; break;
    case par_preFlt_B_ub_on: s.preBUbOn = flag; break;
    case par_oversampling: mOversamplingFactor = std::exp2(v); break;
    default: break; // 17, 56-58 (the morph) and 74-76 write nothing here
  }
}
