// The plug-in class. The host owns each instance; the wrapper calls it on the threads PluginBase
// documents (audio thread: ProcessBlock, ProcessMidiMsg, host-sourced OnParamChange; UI thread: the
// rest).
#pragma once

#include "core/DspRecords.h"
#include "core/ParamGroups.h"
#include "dsp/NoteModeController.h"
#include "dsp/RelaxedValue.h"
#include "framework/plugin/PluginBase.h"

#include <array>

/// A monotonic clock in milliseconds.
double nowMs();

class Korvel : public PluginBase, public yarvo::INoteTrackingHost
{
public:
  explicit Korvel(const InstanceInfo& info);
  ~Korvel() override;

  /// Hosts know each parameter by its stable id, so automation survives new versions.
  uint32_t GetParamHostId(int paramIdx) const override;
  int GetParamIdxFromHostId(uint32_t hostId) const override;

  // ---- parameter changes (KorvelParamChange.cpp; the caller's thread) ----
  /// Translates a parameter change into the DSP settings, the note trackers or the oversampling,
  /// couples the pass types with their user blends and marks editor edits for the undo history.
  void OnParamChange(int paramIdx, EParamSource source, int sampleOffset = -1) override;
  /// Every value-cache entry to the largest finite double: the next call of each parameter counts.
  void resetValueCaches();

  DspSettings mDspSettings;
  /// The last value OnParamChange saw per parameter.
  std::array<RelaxedValue<double>, yarvo::kNumParams> mValueCache{};
  /// 2 raised to the oversampling parameter: 1, 2, 4 or 8.
  RelaxedValue<double> mOversamplingFactor = 1.0;
  /// An editor edit outside a gesture, waiting for the idle commit (UI thread).
  bool mEditPending = false;
  double mLastEditMs = 0.0;
  /// Set between the begin and end gesture hooks; set while a random patch is applied.
  bool mInGesture = false;
  bool mApplyingPatch = false;

  // ---- CC modulation (KorvelCcSeam.cpp until the CC subsystem lands; any thread) ----
  /// The plain value after the parameter's CC modulation.
  double ccModulatedValue(int param, double plainValue) const;

  yarvo::NoteModeController& noteModeController() { return mNoteModeController; }


  /// Per kCcModParams row: true when the parameter's shape is not linear, so CC modulation works on
  /// normalised values.
  std::array<bool, yarvo::kNumCcModParams> mCcModNormalized{};

private:
  /// Step 7 of a pass-type edit: switches the user blend ubOnParam off when it is on (always with
  /// the morph on). Called only for edits of passTypeParam.
  void sendCoupledParam(int passTypeParam, int ubOnParam);
  /// Writes a parameter's plain value into DspSettings or the oversampling factor.
  void writeDspSetting(int paramIdx, double value);
  /// Whether a repeated kUI value of a pass type still leaves its user blend (click on the
  /// selected pass type).
  bool repeatLeavesUserBlend(int paramIdx) const;
  /// Steps 5 of a main pass-type, depth or tilt edit while the main shape is a user blend.
  void leaveMainUserBlend(int paramIdx, double value, EParamSource source);

  // ---- seams to the CC subsystem (KorvelCcSeam.cpp, replaced when it lands) ----
  void forceCcModulate(int cutoffParam) override;
  void setCutoffCcChannel(int cutoffParam, int channel) override;

  // ---- seams to the morph and the preset manager (KorvelMorphSeam.cpp, replaced when they land) ----
  bool morphActive() const;
  bool morphApplyingParams() const;
  void morphParamChange(int paramIdx, double value, EParamSource source);
  void morphParamEdited(int paramIdx, EParamSource source);
  /// Per main pass type: whether the current shape mixes it in, and with which depth and tilt.
  struct PassTypeMixEntry
  {
    double weight = 0.0;
    double depth = 1.0;
    double tilt = 0.0;
  };
  /// True when the main filter's current shape is a user blend; fills the per-pass-type table.
  bool mainShapeIsUserBlend(std::array<PassTypeMixEntry, 6>& entries) const;
  bool presetManagerExists() const;
  /// Marks an undo step as pending in the preset manager (and clears its redo steps unless busy).
  void markPresetManagerEditPending();

  yarvo::NoteModeController mNoteModeController{*this};

  /// Defines the 79 parameters from the parameter table, with their display texts, and fills
  /// mCcModNormalized.
  void initializeParams();
};
