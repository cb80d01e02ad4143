// What several morph tests share: a parameter's row, the editor's pad, distances on it, and points
// placed on a rig.
#pragma once

#include "framework/graphics/IRECT.h"
#include "morph/MorphRig.h"
#include "morph/pad/MorphSpacing.h"
#include "vocab/ParamGroups.h"

#include <cmath>
#include <cstddef>
#include <initializer_list>

namespace yarvo::test
{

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
