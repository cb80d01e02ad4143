// The morph's state as the pad and the controller see it, and the hand-off of the rig from the UI
// thread to the audio thread.
//
// MorphSnapshot is the framework's single-writer sequence lock (framework/realtime/SeqLockSnapshot.h)
// around the rig: the UI thread writes it (a rig equal to the one it wrote last is left in place),
// the audio thread accepts a copy only between two equal even readings and gives up after 8 tries
// without waiting.
#pragma once

#include "framework/realtime/SeqLockSnapshot.h"
#include "morph/MorphRig.h"

#include <cstdint>

namespace yarvo::morph
{

/// The rig published to the audio thread: written by the UI thread, read by the audio thread.
using MorphSnapshot = SeqLockSnapshot<MorphRig>;

/// Everything the pad reads and writes of the morph.
struct MorphState
{
  MorphState();

  MorphRig rig; ///< the UI thread's rig: the only one that is edited
  MorphRig audioRig; ///< the audio thread's private copy, refreshed from the snapshot each block
  MorphSnapshot published;
  double x = 0.5; ///< where the audio thread blended in its last block (audio thread only)
  double y = 0.5;
  double pointScale = 1.0; ///< size factor of the drawn points, 1 to 2
  bool settingsMode = false; ///< the pad's settings row is open: points stay editable
  bool lockPosition = false;
  bool lockSound = false;
  uint32_t selection = 0; ///< bit i: point i is selected (low 17 bits)
  Weights weights{}; ///< audio scratch: the weights of the last block
  Values blend{}; ///< audio scratch: the blended values of the last block

  /// The rig's editPoint: the one selected point while exactly one is selected and sounds may be
  /// edited (settings mode, or sounds not locked); else -1.
  void updateEditPoint();
  /// True when sounds may be written into points (settings mode or sounds not locked).
  bool soundsEditable() const { return settingsMode || !lockSound; }
  /// The audio thread's weights sharpened by the audio rig's shape contrast.
  void shapeWeights(Weights& out) const;
};

} // namespace yarvo::morph
