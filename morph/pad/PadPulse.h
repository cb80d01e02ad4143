// What the morph pad (the control tagged korvel::ui::kTagMorphPad) offers the plug-in for
// drawing the eye to it: a short pulse, started when the user clicks something that the morph
// drives. UI thread.
#pragma once

namespace yarvo::morph
{

/// How long one pulse lasts.
inline constexpr int kPadPulseMs = 900;

enum PadPulseKind : int
{
  kPulseSoundLocked = 1, ///< the sounds are locked outside the settings row
  kPulseNoSelection = 3, ///< no point is selected, so the blend plays
};

class IPadPulse
{
public:
  virtual ~IPadPulse() = default;
  /// Starts (or restarts) a pulse of the kind lasting durationMs.
  virtual void startPulse(int kind, int durationMs) = 0;
};

} // namespace yarvo::morph
