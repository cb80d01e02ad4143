// The morph's records: the UI thread's (MorphState) and the audio thread's (MorphAudioState), and
// the hand-off of the rig from the one to the other.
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

/// The UI thread's part of the morph: the rig that is edited, the selection and the pad's switches.
/// MorphController owns it; others read it through MorphController::state() and change it through
/// the controller's operations.
struct MorphState
{
  MorphRig rig; ///< the only rig that is edited
  double pointScale = 1.0; ///< size factor of the drawn points, 1 to 2
  bool settingsMode = false; ///< the pad's settings row is open: points stay editable
  bool lockPosition = false;
  bool lockSound = false;
  uint32_t selection = 0; ///< bit i: point i is selected (low 17 bits)

  /// The rig's editPoint: the one selected point while exactly one is selected and sounds may be
  /// edited (settings mode, or sounds not locked); else -1.
  void updateEditPoint();
  /// True when sounds may be written into points (settings mode or sounds not locked).
  bool soundsEditable() const { return settingsMode || !lockSound; }
  /// Both locks on outside the settings mode: the pad is a performance surface that keeps no
  /// selection.
  bool bothLocksOn() const { return !settingsMode && lockSound && lockPosition; }
  /// The lock rule, after any change of the locks or the settings mode: with both locks on the
  /// selection is cleared; the edit point follows.
  void applyLockRule();
};

/// The audio thread's part of the morph: its private copy of the rig, refreshed from the snapshot
/// each block, and what it worked out in its last block. Only the audio thread writes it (and the
/// UI thread while no audio runs: construction and activation).
struct MorphAudioState
{
  MorphRig rig;
  double x = 0.5; ///< where the last block blended
  double y = 0.5;
  Weights weights{}; ///< the weights of the last block
  Values blend{}; ///< the blended values of the last block

  /// The weights sharpened by the rig's shape contrast.
  void shapeWeights(Weights& out) const;
};

} // namespace yarvo::morph
