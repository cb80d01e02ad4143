// Audio thread. The stereo pass of the filter engine, both channels in the lanes of SSE2
// registers: follower, pre-filters, band mode and the ladder's recursion sample by sample, then,
// for each run of 32 samples, the ladder's output stage, negative band mix and clipper. The
// ladder's recursion is long and serial; the front of the path runs in its shadow, and the work
// that waits on the recursion's values follows it. The follower, pre-filters and clipper perform the
// operations of the scalar passes (FilterEngine.cpp) in their order; the ladder takes the shorter
// forms of LadderLanes.h, and the build for AVX and FMA fuses products into sums, each a few units
// in the last place from the scalar passes.
// This body is included by the files that build its kernels (one file per instruction set,
// FilterEngineLanes<kernel>.cpp, so that they compile side by side); each kernel inlines it and
// builds it for its own instruction set.
#pragma once

#include "dsp/EngineLanes.h"
#include "dsp/FilterEngine.h"
#include "dsp/LadderLanes.h"

#if defined(KORVEL_HAS_LANES)

#include <algorithm>

namespace lanes
{
// Whether the ladder may ask for the break table's lines ahead of its reads (FilterEngineLanes.cpp).
bool tablePrefetchAllowed() noexcept;
// Whether the ladder keeps the break stage's value at input 0 once taken (FilterEngineLanes.cpp).
bool stageAtZeroKept() noexcept;
} // namespace lanes

template <bool Coupled, bool Damping>
void FilterEngine::runStereoLanes(const std::array<double*, kMaxChannels>& x, std::size_t n,
                                  const SaturationSegment* blended, const BreakTable* breakTable) noexcept
{
  using namespace lanes;
  FollowerLanes followers(mFollowers[0], mFollowers[1]);
  PreFilterLanes preA(mPreA[0], mPreA[1]);
  PreFilterLanes preB(mPreB[0], mPreB[1]);
  LadderLanes ladder(mLadders[0], mLadders[1], blended, breakTable, tablePrefetchAllowed(), stageAtZeroKept());
  const ClipperLanes clipper(mClipper);

  const V threshold = splat(mDampingThreshold);
  const V decay = splat(mDampingDecay);
  const V recovery = splat(mDampingRecovery);
  const V one = splat(1.0);
  V ladderState = pair(mLadderDampingState[0], mLadderDampingState[1]);

  const double order = mProcessingOrder;
  const V serial = splat(order);
  const V parallel = splat(1.0 - order);
  const V invOrder = splat(1.0 / (2.0 - order));
  const double d = mBandMode;
  const V bandKeep = splat(d > 0.0 ? 1.0 - d : 1.0 + d);
  const double e = mNegBandMix;
  const V negMix = splat(e);

  // Everything before the ladder for sample i: the ladder's input, what band mode removed and
  // the ladder's feedback multiplier.
  struct Front
  {
    V p, r, damp;
  };
  double* left = x[0];
  double* right = x[1];
  const auto front = [&](std::size_t i) noexcept {
    const V in = pair(left[i], right[i]);
    const V level = followers.process(in);
    V a;
    V p;
    if constexpr (Damping)
    {
      const V below = _mm_cmplt_pd(level, threshold);
      const V preDamp = select(below, one, decay);
      ladderState = select(below, add(ladderState, mul(sub(one, ladderState), recovery)), mul(decay, ladderState));
      a = preA.processDecayed(in, preDamp);
      p = preB.processDecayed(add(mul(a, serial), mul(in, parallel)), preDamp);
    }
    else
    {
      a = preA.process(in);
      p = preB.process(add(mul(a, serial), mul(in, parallel)));
    }
    p = mul(add(p, mul(a, parallel)), invOrder);

    // Band mode: v = p (1 + min(d, 0)) + (x - p)(1 - max(d, 0)).
    V r = sub(in, p);
    if (d > 0.0)
      p = add(p, mul(r, bandKeep));
    else if (d < 0.0)
      p = add(mul(p, bandKeep), r);
    else
      p = add(p, r);
    r = sub(in, p);
    return Front{p, r, Damping ? ladderState : one};
  };

  // The front of sample i + 1 is issued before the ladder of sample i: its short recursions run
  // while the ladder's long one does, and its result is waiting when the ladder needs it.
  // The outputs of a run of samples are formed after the run's recursions: their work waits on
  // the recursion's values, and done beside it, it would crowd the processor's queues that the
  // recursion's chain keeps full.
  constexpr std::size_t kRun = 32;
  LadderLanes::Taps taps[kRun];
  V removed[kRun];
  Front next = front(0);
  for (std::size_t begin = 0; begin < n; begin += kRun)
  {
    const std::size_t count = std::min(kRun, n - begin);
    for (std::size_t k = 0; k < count; ++k)
    {
      const Front now = next;
      if (begin + k + 1 < n)
        next = front(begin + k + 1);
      taps[k] = ladder.step<Coupled>(now.p, now.damp);
      removed[k] = now.r;
    }
    for (std::size_t k = 0; k < count; ++k)
    {
      V y = ladder.output(taps[k]);
      if (e > 0.0)
        y = add(y, mul(removed[k], negMix));
      store(clipper.process(y), left[begin + k], right[begin + k]);
    }
  }

  followers.store();
  preA.store();
  preB.store();
  ladder.store();
  if constexpr (Damping)
  {
    store(ladderState, mLadderDampingState[0], mLadderDampingState[1]);
    for (double& state : mLadderDampingState)
      if (state < kTinyState)
        state = 0.0;
  }
  else
  {
    mLadderDampingState = {1.0, 1.0};
  }
  finishChannel(0, left, n);
  finishChannel(1, right, n);
}

#endif
