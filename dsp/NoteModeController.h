// The three note trackers (main cutoff, pre-filter A, pre-filter B) and their settings.
// setParam runs on the parameter-change handler's thread (UI or audio); copySettings,
// updateCutoffs and handleNote on the audio thread. The controller reaches the plug-in's CC state
// only through INoteTrackingHost.
#pragma once

#include "dsp/NoteTracker.h"
#include "vocab/Params.h"

#include <array>

namespace yarvo
{

/// What the note trackers need of the plug-in's CC bindings.
class INoteTrackingHost
{
public:
  virtual ~INoteTrackingHost() = default;
  /// Note mode switched on for the cutoff parameter: its CC modulates, never sets the value.
  virtual void forceCcModulate(int cutoffParam) = 0;
  /// Note mode switched off for the cutoff parameter: its CC takes its own mode back at once.
  virtual void releaseCcModulate(int cutoffParam) = 0;
  /// The tracker's CC channel (0 = any, 1..16) for the cutoff's first binding in CC order.
  virtual void setCutoffCcChannel(int cutoffParam, int channel) = 0;
};

class NoteModeController
{
public:
  static constexpr int kNumTrackers = 3;
  static constexpr int kFirstParam = par_main_midi_note_on;
  static constexpr int kParamsPerTracker = 8;

  explicit NoteModeController(INoteTrackingHost& host) noexcept
    : mHost(host)
  {}

  /// The cutoff parameter a tracker drives: par_main_cutoff_hz, par_preFlt_A_hz, par_preFlt_B_hz.
  static int cutoffParam(int tracker) noexcept;
  /// The glide-time parameter of a tracker: par_main_glide_ms, par_preA_glide_ms, par_preB_glide_ms.
  static int glideParam(int tracker) noexcept { return par_main_glide_ms + tracker * kParamsPerTracker; }

  /// Takes a value of the trackers' parameters (par_main_midi_note_on to par_preB_midi_cc_channel)
  /// into the tracker settings; false for any other index.
  bool setParam(int paramIdx, double value) noexcept;

  /// Audio thread, start of block: settings into the audio copies; the glide time as given
  /// (already CC-modulated by the caller).
  void copySettings(int tracker, double modulatedGlideMs) noexcept;
  /// Audio thread, once per block after the morph: per tracker the note-mode and shift changes.
  /// currentCutoffs are the smoothing's current values of the main, pre A and pre B cutoffs.
  void updateCutoffs(double oversampledRate, std::array<double*, kNumTrackers> currentCutoffs) noexcept;
  /// Audio thread: one note message (channel 1..16) for every tracker whose note mode is on.
  void handleNote(int channel, int noteNumber, bool on, double oversampledRate) noexcept;

  NoteTracker& tracker(int index) noexcept { return mTrackers[static_cast<size_t>(index)]; }
  const NoteTracker& tracker(int index) const noexcept { return mTrackers[static_cast<size_t>(index)]; }
  /// Spans of 16 samples in 6 ms at the oversampled rate (8 until the first block).
  double modulationSteps() const noexcept { return mModulationSteps; }

private:
  INoteTrackingHost& mHost;
  std::array<NoteTracker, kNumTrackers> mTrackers{};
  double mModulationSteps = 8.0;
};

} // namespace yarvo
