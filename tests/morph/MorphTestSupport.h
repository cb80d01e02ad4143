// What several morph tests share: a parameter's row, the editor's pad, distances on it, and points
// placed on a rig.
#pragma once

#include "framework/graphics/IRECT.h"
#include "morph/IMorphPadModel.h"
#include "morph/MorphRig.h"
#include "morph/pad/MorphSpacing.h"
#include "vocab/ParamGroups.h"

#include <cmath>
#include <cstddef>
#include <initializer_list>

namespace yarvo::test
{

/// The pad's model without a controller: a bare record, changed as the controller changes its own.
struct PadModelStandIn : morph::IMorphPadModel
{
  morph::MorphState record;
  const morph::MorphState& state() const override { return record; }
  bool setSelection(uint32_t mask) override
  {
    if (mask != 0 && record.bothLocksOn())
      return false;
    record.selection = mask & morph::kAllPointsMask;
    record.updateEditPoint();
    return true;
  }
  void setLockPosition(bool on) override { change(record.lockPosition, on); }
  void setLockSound(bool on) override { change(record.lockSound, on); }
  void setSettingsMode(bool on) override { change(record.settingsMode, on); }
  morph::MorphRig& padRig() override { return record.rig; }

private:
  void change(bool& flag, bool on)
  {
    flag = on;
    record.applyLockRule();
  }
};

/// A morph parameter's row, as an index.
inline size_t rowOf(int param) { return static_cast<size_t>(morphRowOf(param)); }

/// The pad the editor builds at scale 1.
inline const IRECT kPad{16.f, 200.f, 924.f, 604.f};

inline float distance(morph::PadPos a, morph::PadPos b) { return std::hypot(a.x - b.x, a.y - b.y); }

/// A point made active on a rig: its index and where it sits.
struct Placed
{
  int index;
  double x, y;
};

inline void place(morph::MorphRig& rig, std::initializer_list<Placed> placed)
{
  for (const Placed& p : placed)
  {
    morph::MorphPoint& point = rig.points[static_cast<size_t>(p.index)];
    point.x = p.x;
    point.y = p.y;
    point.active = true;
  }
}

} // namespace yarvo::test
