// See NoteModeController.h for the threads of each operation.
#include "dsp/NoteModeController.h"

namespace yarvo
{

int NoteModeController::cutoffParam(int tracker) noexcept
{
  static constexpr std::array<int, kNumTrackers> kCutoffs = {par_main_cutoff_hz, par_preFlt_A_hz, par_preFlt_B_hz};
  // tracker must be 0, 1 or 2; nothing checks the index.
  return kCutoffs[static_cast<size_t>(tracker)];
}

bool NoteModeController::setParam(int paramIdx, double value) noexcept
{
  if (paramIdx < kFirstParam || paramIdx >= kFirstParam + kNumTrackers * kParamsPerTracker)
    return false;
  // Each tracker has eight consecutive parameters, so the quotient picks the tracker and the
  // remainder picks the setting; for example, kFirstParam + 13 is tracker 1, slot 5, its glide
  // time.
  const int index = (paramIdx - kFirstParam) / kParamsPerTracker;
  NoteTrackerSettings& s = mTrackers[static_cast<size_t>(index)].settings;
  // The cast truncates towards zero, so 2.9 becomes 2.
  const auto whole = static_cast<int32_t>(value); // parameters are range-limited; truncated
  switch ((paramIdx - kFirstParam) % kParamsPerTracker)
  {
    case 0:
      s.noteModeOn = value != 0.0;
      // The host is told on every write to this parameter, including a repeat of the same value.
      if (value != 0.0)
        mHost.forceCcModulate(cutoffParam(index));
      else
        mHost.releaseCcModulate(cutoffParam(index));
      break;
    case 1: s.noteChannel = whole; break;
    case 2: s.octaveShift = whole; break;
    case 3: s.semitoneShift = whole; break;
    case 4: s.centShift = whole; break;
    case 5: s.glideMs = value; break;
    case 6: s.glideAlways = value != 0.0; break;
    case 7:
      s.ccChannel = whole;
      mHost.setCutoffCcChannel(cutoffParam(index), whole);
      break;
  }
  return true;
}

void NoteModeController::copySettings(int tracker, double modulatedGlideMs) noexcept
{
  NoteTracker& t = mTrackers[static_cast<size_t>(tracker)];
  t.audio.noteModeOn = t.settings.noteModeOn;
  t.audio.noteChannel = t.settings.noteChannel;
  t.audio.octaveShift = t.settings.octaveShift;
  t.audio.semitoneShift = t.settings.semitoneShift;
  t.audio.centShift = t.settings.centShift;
  t.audio.glideMs = modulatedGlideMs;
  // Without glide-always, the tracker glides only when a note is already held; the first note of a
  // phrase jumps.
  t.audio.legato = !t.settings.glideAlways;
  t.audio.ccChannel = t.settings.ccChannel;
}

void NoteModeController::updateCutoffs(double oversampledRate,
                                       std::array<double*, kNumTrackers> currentCutoffs) noexcept
{
  // Spans in 6 ms: at 96000 Hz this is 576 samples, or 36 spans of 16; modulateCutoff spreads each
  // CC change over that many spans.
  mModulationSteps = oversampledRate * 6.0 / 1000.0 / NoteTracker::kSpanLength;
  for (int i = 0; i < kNumTrackers; ++i)
    mTrackers[static_cast<size_t>(i)].updateCutoff(*currentCutoffs[static_cast<size_t>(i)], oversampledRate);
}

void NoteModeController::handleNote(int channel, int noteNumber, bool on, double oversampledRate) noexcept
{
  for (NoteTracker& t : mTrackers)
  {
    // The audio copy is checked, so a setting takes effect only after copySettings has run for the
    // block.
    if (!t.audio.noteModeOn || !t.acceptsChannel(channel))
      continue;
    if (on)
      t.noteOn(noteNumber, oversampledRate);
    else
      t.noteOff(noteNumber);
  }
}

} // namespace yarvo
