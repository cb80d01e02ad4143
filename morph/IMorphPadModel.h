// What the morph pad may change of the morph's UI record, and how: MorphController answers it, and
// the pad holds nothing else of the morph's. Each change of a lock or of the settings row applies
// the lock rule (MorphState::applyLockRule) here, in one place.
//
// UI thread only. The controller hands the rig to the audio thread at its next idle tick.
#pragma once

#include "morph/MorphState.h"

#include <cstdint>

namespace yarvo::morph
{

class IMorphPadModel
{
public:
  virtual ~IMorphPadModel() = default;
  /// The record the pad draws and hit-tests.
  virtual const MorphState& state() const = 0;
  /// The selection becomes mask (points 0 to 16); refused (false) while both locks are on. The
  /// edit point follows.
  virtual bool setSelection(uint32_t mask) = 0;
  /// The two locks and the settings row.
  virtual void setLockPosition(bool on) = 0;
  virtual void setLockSound(bool on) = 0;
  virtual void setSettingsMode(bool on) = 0;
  /// The rig as the pad edits it in place: points dragged, switched on or off and given a sound,
  /// the field's contrast, and the aspect and snap radii of the drawn pad.
  virtual MorphRig& padRig() = 0;
};

} // namespace yarvo::morph
