// Audio thread (see NoteTracker.h).
#include "dsp/NoteTracker.h"

#include <algorithm>
#include <cmath>

namespace yarvo
{

// Pitch 69 is 440 Hz and each 12 steps doubles it, so pitch 81 is 880 Hz.
double NoteTracker::pitchToHz(double pitch) noexcept { return 440.0 * std::exp2((pitch - 69.0) / 12.0); }
double NoteTracker::hzToPitch(double hz) noexcept { return 12.0 * std::log2(hz / 440.0) + 69.0; }
double NoteTracker::cutoffForPitch(double pitch) noexcept { return std::clamp(pitchToHz(pitch), 1.0, 20000.0); }

double NoteTracker::shiftedPitch(int noteNumber) const noexcept
{
  // For example, octave 1, note 60, semitone 2 and cent 50 give 12 + 60 + 2 + 0.5 = 74.5.
  return 12.0 * octaveInForce + noteNumber + semitoneInForce + centInForce / 100.0;
}

bool NoteTracker::isHeld(int noteNumber) const noexcept
{
  // A linear search over the first heldCount entries only.
  return std::find(heldNotes.begin(), heldNotes.begin() + heldCount, noteNumber) != heldNotes.begin() + heldCount;
}

void NoteTracker::startFrom(double cutoffHz) noexcept
{
  pitch = targetPitch = hzToPitch(cutoffHz);
  // The note is the nearest whole pitch, so a later shift change retargets around it.
  note = static_cast<int32_t>(std::lround(pitch));
  glideSteps = glideStep = 0.0;
  heldCount = 0;
  noteInSpan = false;
}

void NoteTracker::updateCutoff(double& currentCutoff, double oversampledRate) noexcept
{
  // Switching off returns early: the shifts and glide are not updated, and previous takes the off
  // state so the next switch-on restarts from the smoothing.
  if (previous.noteModeOn && !audio.noteModeOn)
  {
    // Hand the last tracked frequency to the smoothing, which ramps from it to the set cutoff.
    currentCutoff = pitchToHz(pitch);
    previous = audio;
    return;
  }
  if (!previous.noteModeOn && audio.noteModeOn)
    startFrom(currentCutoff);
  if (audio.noteModeOn)
  {
    if (audio.octaveShift != previous.octaveShift || audio.semitoneShift != previous.semitoneShift ||
        audio.centShift != previous.centShift)
    {
      octaveInForce = audio.octaveShift;
      semitoneInForce = audio.semitoneShift;
      centInForce = audio.centShift;
      targetPitch = shiftedPitch(note);
      // Without a running glide the pitch jumps to the shifted target; a running glide keeps
      // heading for the new target.
      if (glideSteps <= 0.0)
        pitch = targetPitch;
    }
    if (audio.glideMs != previous.glideMs)
    {
      samplesPerStep = kSpanLength;
      glideMsInForce = audio.glideMs;
      rateInForce = oversampledRate;
      if (glideSteps > 0.0)
      {
        const double length = glideLength(audio.glideMs, oversampledRate);
        // If the new length is already used up, the glide finishes at once instead of stepping
        // backwards.
        if (glideStep >= length)
        {
          pitch = targetPitch;
          glideSteps = glideStep = 0.0;
        }
        else
          glideSteps = length;
      }
    }
  }
  previous = audio;
}

void NoteTracker::noteOn(int noteNumber, double oversampledRate) noexcept
{
  // These values are taken before the duplicate check, so even a repeated note-on refreshes what a
  // later noteOff glides with.
  glideMsInForce = audio.glideMs;
  rateInForce = oversampledRate;
  samplesPerStep = kSpanLength;
  octaveInForce = audio.octaveShift;
  semitoneInForce = audio.semitoneShift;
  centInForce = audio.centShift;

  if (isHeld(noteNumber))
    return;
  const bool heldBefore = heldCount > 0;
  // With the stack full, the note is not stored but can still set the pitch below.
  if (heldCount < kMaxHeldNotes)
    heldNotes[static_cast<size_t>(heldCount++)] = noteNumber;

  const double p = shiftedPitch(noteNumber);
  if (noteInSpan)
  {
    // Several note-ons in one span: the one closest to the current pitch wins.
    if (!(std::fabs(p - pitch) < std::fabs(targetPitch - pitch)))
      return;
  }
  else
    noteInSpan = true;

  note = noteNumber;
  // A legato note with nothing held, or zero glide time, jumps; otherwise it glides over
  // glideLength spans, for example 100 ms at 96000 Hz gives 600 spans.
  if ((audio.legato && !heldBefore) || audio.glideMs <= 0.0)
  {
    pitch = targetPitch = p;
    glideSteps = glideStep = 0.0;
  }
  else
  {
    targetPitch = p;
    glideStep = 0.0;
    glideSteps = glideLength(audio.glideMs, oversampledRate);
  }
}

void NoteTracker::noteOff(int noteNumber) noexcept
{
  auto* const end = heldNotes.begin() + heldCount;
  auto* const found = std::find(heldNotes.begin(), end, noteNumber);
  if (found != end)
  {
    // Entries after the released note shift down one place, so the stack keeps press order and its
    // top is the most recent note still held.
    std::copy(found + 1, end, found);
    --heldCount;
  }
  if (heldCount == 0)
  {
    // Releasing the last note stops any glide where the pitch is now.
    targetPitch = pitch;
    glideSteps = glideStep = 0.0;
    return;
  }
  // The most recent remaining note takes over, gliding with the time and rate in force at the last
  // note-on.
  note = heldNotes[static_cast<size_t>(heldCount - 1)];
  targetPitch = shiftedPitch(note);
  glideStep = 0.0;
  if (glideMsInForce > 0.0)
    glideSteps = glideLength(glideMsInForce, rateInForce);
  else
  {
    pitch = targetPitch;
    glideSteps = 0.0;
  }
}

double NoteTracker::advanceGlide() noexcept
{
  if (glideSteps > 0.0)
  {
    if (glideSteps > glideStep)
    {
      // Dividing the remaining distance by the remaining steps lands on the target at the last
      // step: from 60 to 72 over 3 steps gives 64, 68 and 72.
      pitch += (targetPitch - pitch) / (glideSteps - glideStep);
      glideStep += 1.0;
    }
    if (glideStep >= glideSteps || std::fabs(pitch - targetPitch) < 1e-5)
    {
      pitch = targetPitch;
      glideSteps = glideStep = 0.0;
    }
  }
  noteInSpan = false;
  return cutoffForPitch(pitch);
}

double NoteTracker::modulateCutoff(double cutoff, double octaves, double modulationSteps) noexcept
{
  // A new target restarts the ramp from the current value, so a moving CC keeps sliding rather
  // than jumping.
  if (octaves != modTarget)
  {
    modTarget = octaves;
    modStepsLeft = modulationSteps;
  }
  if (modStepsLeft > 0.0)
  {
    modCurrent += (modTarget - modCurrent) / modStepsLeft;
    modStepsLeft -= 1.0;
  }
  // With modulationSteps at 0 or below, the modulation jumps straight to the target; for example,
  // cutoff 1000 Hz with 1 octave gives 2000 Hz.
  if (modStepsLeft <= 0.0)
    modCurrent = modTarget;
  return std::clamp(cutoff * std::exp2(modCurrent), 1.0, 20000.0);
}

void NoteTracker::clearModulation() noexcept { modCurrent = modTarget = modStepsLeft = 0.0; }

void NoteTracker::updateReadout() noexcept
{
  readoutHz = cutoffForPitch(pitch);
  // The readout reports held notes, not whether a glide is still running.
  sounding = heldCount > 0;
}

} // namespace yarvo
