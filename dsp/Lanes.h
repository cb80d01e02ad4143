// Two doubles in the lanes of one SSE2 register (left channel low, right channel high) and the
// few operations the stereo kernels use. Only for targets with SSE2 (every x86-64) and builds that
// keep the kernels (KORVEL_LANES); others run the scalar code. Safe on any thread.
#pragma once

#if defined(__SSE2__) && !defined(KORVEL_NO_LANES)
#define KORVEL_HAS_LANES 1
#include <emmintrin.h>

/// For the lane kernels' helpers on the recursion's path: inlined even where the compiler would
/// call them (a call also reloads their constants every sample).
#define KORVEL_LANE_INLINE [[gnu::always_inline]] inline

namespace lanes
{

using V = __m128d;

KORVEL_LANE_INLINE V pair(double left, double right) noexcept { return _mm_set_pd(right, left); }
KORVEL_LANE_INLINE V add(V a, V b) noexcept { return _mm_add_pd(a, b); }
KORVEL_LANE_INLINE V sub(V a, V b) noexcept { return _mm_sub_pd(a, b); }
KORVEL_LANE_INLINE V mul(V a, V b) noexcept { return _mm_mul_pd(a, b); }
KORVEL_LANE_INLINE double lane0(V v) noexcept { return _mm_cvtsd_f64(v); }
KORVEL_LANE_INLINE double lane1(V v) noexcept { return _mm_cvtsd_f64(_mm_unpackhi_pd(v, v)); }

/// b where mask is set, else a.
KORVEL_LANE_INLINE V select(V mask, V a, V b) noexcept
{
  return _mm_or_pd(_mm_and_pd(mask, b), _mm_andnot_pd(mask, a));
}
KORVEL_LANE_INLINE V splat(double v) noexcept { return _mm_set1_pd(v); }
/// |v|: clears the sign bits, as std::abs does.
KORVEL_LANE_INLINE V abs(V v) noexcept { return _mm_andnot_pd(splat(-0.0), v); }
KORVEL_LANE_INLINE void store(V v, double& left, double& right) noexcept
{
  _mm_storel_pd(&left, v);
  _mm_storeh_pd(&right, v);
}

} // namespace lanes

#endif
