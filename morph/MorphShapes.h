// Filter shapes of morph points: what a point's filter settings make of the filter's output
// weights, so that points with different pass types or user blends can be blended without jumps.
#pragma once

#include "dsp/PassTypeClasses.h"
#include "vocab/Params.h"

#include <array>
#include <cstdint>
#include <span>

namespace yarvo::morph
{

/// The main filter's shape: five ladder output weights and a feedback, with the single pass type
/// that describes it when userBlend is false.
struct MainFilterShape
{
  std::array<double, 5> stage{}; ///< u, y1, y2, y3, y4
  double fb = 0.0;
  bool userBlend = false; ///< only the user-blend weights can express the shape
  int32_t passType = 0; ///< 0 to 5
  double depth = 0.0;
  double tilt = 0.0;
};

/// A pre-filter's shape: three output weights, with its pass type when userBlend is false.
struct PreFilterShape
{
  double lp = 0.0;
  double hp = 0.0;
  double bp = 0.0;
  bool userBlend = false;
  int32_t passType = 0; ///< the pre-filter's own index 0 to 4
};

/// A pre-filter's parameters: user-blend weights, user-blend switch and pass type.
struct PreFilterGroup
{
  int32_t lp, hp, bp, on, passType;
};
inline constexpr std::array<PreFilterGroup, 2> kPreFilterGroups = {{
    {par_preFlt_A_ub_lp, par_preFlt_A_ub_hp, par_preFlt_A_ub_bp, par_preFlt_A_ub_on, par_preFlt_A_pt},
    {par_preFlt_B_ub_lp, par_preFlt_B_ub_hp, par_preFlt_B_ub_bp, par_preFlt_B_ub_on, par_preFlt_B_pt},
}};
// The pass-type classes are the filters' own; the morph's blends speak of them as its own.
using yarvo::impliedFeedback;
using yarvo::kNumMainClasses;
using yarvo::kNumPrePassTypes;
using yarvo::kPrePassTypeClass;
using yarvo::preClassWeights;
using yarvo::PreWeights;

/// Per main class: its summed weight and mean depth and tilt in a blended shape.
struct ClassMix
{
  double weight = 0.0;
  double depth = 0.0;
  double tilt = 0.0;
};

/// Per main class of a shape: the ClassMix of each (all zero for a shape that is no blend's mix).
using MainClassMix = std::array<ClassMix, kNumMainClasses>;

/// How far (per weight) a morph mix may lie from a live user blend and still describe it.
inline constexpr double kMixMatchTolerance = 0.01;
/// True when every weight of a lies within kMixMatchTolerance of b's (b at least as long as a).
bool withinMixTolerance(std::span<const double> a, std::span<const double> b);

} // namespace yarvo::morph
