// Audio thread. The stereo ladder through the lane kernel (dsp/LadderLanes.h); targets without
// SSE2 keep the scalar ticks (LadderFilter.cpp).
#include "dsp/LadderFilter.h"
#include "dsp/LadderLanes.h"

#if defined(KORVEL_HAS_LANES)

namespace
{

// Steps both ladders one sample at a time through the lane kernel; Coupled picks the topology at
// compile time, so the per-sample loop never branches on it.
template <bool Coupled>
void runLanes(lanes::LadderLanes& l, const double* inA, const double* inB, double* outA, double* outB, std::size_t n,
              const double* dampA, const double* dampB) noexcept
{
  const lanes::V one = lanes::splat(1.0);
  for (std::size_t i = 0; i < n; ++i)
  {
    // With no damping arrays, the feedback multiplier is 1 in both lanes. dampB is read only when
    // dampA is set, and the caller has checked that the two are given together.
    const lanes::V d = dampA ? lanes::pair(dampA[i], dampB[i]) : one;
    lanes::store(l.tick<Coupled>(lanes::pair(inA[i], inB[i]), d), outA[i], outB[i]);
  }
}

} // namespace

bool LadderFilter::processStereoLanes(LadderFilter& a, LadderFilter& b, const double* inA, const double* inB,
                                      double* outA, double* outB, std::size_t n, const double* dampA,
                                      const double* dampB) noexcept
{
  // Returns false without touching either ladder when their settings take different paths through
  // the tick, or when only one damping array is given, so the caller can use the scalar ticks
  // instead.
  if (!lanes::LadderLanes::compatible(a, b) || (dampA == nullptr) != (dampB == nullptr))
    return false;
  lanes::LadderLanes l(a, b);
  if (l.coupled())
    runLanes<true>(l, inA, inB, outA, outB, n, dampA, dampB);
  else
    runLanes<false>(l, inA, inB, outA, outB, n, dampA, dampB);
  // The kernel steps copies of the states, so without this the run's states would be lost and the
  // next block would start from the old ones.
  l.store();
  return true;
}

#else

bool LadderFilter::processStereoLanes(LadderFilter&, LadderFilter&, const double*, const double*, double*, double*,
                                      std::size_t, const double*, const double*) noexcept
{
  // Without lanes the caller always takes the scalar path.
  return false;
}

#endif
