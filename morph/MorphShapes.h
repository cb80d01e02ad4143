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

/// A pre-filter's shape as its parameters say it: three output weights, with its pass type when
/// userBlend is false (the engine's own weights are ::PreFilterShape, dsp/StateVariableFilter.h).
struct PreFilterParamShape
{
  double lp = 0.0;
  double hp = 0.0;
  double bp = 0.0;
  bool userBlend = false;
  int32_t passType = 0; ///< the pre-filter's own index 0 to 4
};

/// The main filter's parameters: user-blend weights, feedback and switch, and the pass type with
/// its depth and tilt.
struct MainFilterGroup
{
  std::array<int32_t, 5> stage; ///< u, y1, y2, y3, y4
  int32_t fb, on, passType, depth, tilt;
};
inline constexpr MainFilterGroup kMainFilterGroup = {
    {par_main_ub_u, par_main_ub_y1, par_main_ub_y2, par_main_ub_y3, par_main_ub_y4},
    par_main_ub_fb,
    par_main_ub_on,
    par_main_pass_type,
    par_main_pt_depth,
    par_main_pt_tilt};
/// Every parameter of the main filter's group.
inline constexpr std::array<int32_t, 10> kMainFilterParams = {
    kMainFilterGroup.stage[0], kMainFilterGroup.stage[1], kMainFilterGroup.stage[2], kMainFilterGroup.stage[3],
    kMainFilterGroup.stage[4], kMainFilterGroup.fb,       kMainFilterGroup.on,       kMainFilterGroup.passType,
    kMainFilterGroup.depth,    kMainFilterGroup.tilt};

/// Hands write(param, plain value) the parameter values that say the main shape: its user-blend
/// switch, then its weights and feedback or its pass type, depth and tilt.
template <class Write>
void writeMainFilterShape(const MainFilterShape& shape, Write&& write)
{
  const MainFilterGroup& g = kMainFilterGroup;
  write(g.on, shape.userBlend ? 1.0 : 0.0);
  if (shape.userBlend)
  {
    for (size_t k = 0; k < g.stage.size(); ++k)
      write(g.stage[k], shape.stage[k]);
    write(g.fb, shape.fb);
  }
  else
  {
    write(g.passType, static_cast<double>(shape.passType));
    write(g.depth, shape.depth);
    write(g.tilt, shape.tilt);
  }
}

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
