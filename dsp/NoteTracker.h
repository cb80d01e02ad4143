// One cutoff's MIDI note tracker: the held-note stack, the glide between notes and the ramp of the
// cutoff's CC modulation. The settings are written by the parameter-change handler (any thread,
// relaxed atomics); everything else belongs to the audio thread, except the readouts, which the
// idle routine reads without ordering (a stale readout only delays the display).
#pragma once

#include "framework/realtime/RelaxedValue.h"

#include <array>
#include <cstdint>

namespace yarvo
{

/// A tracker's eight settings as the parameters left them.
struct NoteTrackerSettings
{
  RelaxedValue<bool> noteModeOn = false;
  RelaxedValue<int32_t> noteChannel = 0; ///< 0 = every channel, else 1..16
  RelaxedValue<int32_t> octaveShift = 0;
  RelaxedValue<int32_t> semitoneShift = 0;
  RelaxedValue<int32_t> centShift = 0;
  RelaxedValue<double> glideMs = 0.0;
  RelaxedValue<bool> glideAlways = false;
  RelaxedValue<int32_t> ccChannel = 0; ///< 0 = every channel, else 1..16
};

/// The audio thread's copy of the settings for one block.
struct NoteTrackerAudioSettings
{
  bool noteModeOn = false;
  int32_t noteChannel = 0;
  int32_t octaveShift = 0;
  int32_t semitoneShift = 0;
  int32_t centShift = 0;
  double glideMs = 0.0;
  bool legato = true;
  int32_t ccChannel = 0;
};

class NoteTracker
{
public:
  static constexpr int kMaxHeldNotes = 128;
  static constexpr double kSpanLength = 16.0;

  /// MIDI pitch (fractional note number) to Hz and back.
  static double pitchToHz(double pitch) noexcept;
  static double hzToPitch(double hz) noexcept;
  /// pitchToHz clamped to the cutoff range 1..20000 Hz.
  static double cutoffForPitch(double pitch) noexcept;

  /// The per-block step after the audio copy was taken: follows note mode switching on or off and
  /// changes of the shifts and the glide time. currentCutoff is the smoothing's current value of
  /// this cutoff, which switching note mode off moves to the tracked frequency.
  void updateCutoff(double& currentCutoff, double oversampledRate) noexcept;
  /// A note on (velocity above 0) or off for this tracker, already past its channel filter.
  void noteOn(int noteNumber, double oversampledRate) noexcept;
  void noteOff(int noteNumber) noexcept;
  /// True when the tracker takes a message of channel (1..16).
  bool acceptsChannel(int channel) const noexcept { return audio.noteChannel == 0 || audio.noteChannel == channel; }

  /// One span of the glide; clears the per-span note flag; returns the tracked cutoff in Hz.
  double advanceGlide() noexcept;
  /// One span of the CC modulation ramp towards octaves (spread over modulationSteps spans);
  /// returns cutoff x 2^(current modulation), clamped to 1..20000 Hz.
  double modulateCutoff(double cutoff, double octaves, double modulationSteps) noexcept;
  /// Clears the modulation ramp (a sample-rate change).
  void clearModulation() noexcept;
  /// Starts tracking from cutoffHz: pitch and target from it, no glide, nothing held.
  void startFrom(double cutoffHz) noexcept;
  /// Copies pitch and held state into the readouts (end of block).
  void updateReadout() noexcept;

  NoteTrackerSettings settings;
  NoteTrackerAudioSettings audio;
  NoteTrackerAudioSettings previous;

  // Pitch state (audio thread).
  double pitch = 69.0;
  double targetPitch = 69.0;
  int32_t note = 69;
  double glideSteps = 0.0;
  double glideStep = 0.0;
  std::array<int32_t, kMaxHeldNotes> heldNotes{};
  int32_t heldCount = 0;
  int32_t octaveInForce = 0;
  int32_t semitoneInForce = 0;
  int32_t centInForce = 0;
  double glideMsInForce = 0.0;
  double rateInForce = 0.0;
  double samplesPerStep = kSpanLength;
  bool noteInSpan = false;

  // CC modulation ramp (audio thread), in octaves.
  double modCurrent = 0.0;
  double modTarget = 0.0;
  double modStepsLeft = 0.0;

  // Readouts (audio thread writes, idle routine reads).
  RelaxedValue<double> readoutHz = -1.0;
  RelaxedValue<bool> sounding = false;
  /// The CC bound to the tracker's cutoff, -1 for none (idle routine).
  int32_t ccNumber = -1;

private:
  double shiftedPitch(int noteNumber) const noexcept;
  double glideLength(double glideMs, double rate) const noexcept { return glideMs / 1000.0 * rate / kSpanLength; }
  bool isHeld(int noteNumber) const noexcept;
};

} // namespace yarvo
