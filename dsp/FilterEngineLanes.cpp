// Audio thread. The stereo pass of the filter engine, both channels in the lanes of SSE2
// registers: follower, pre-filters, band mode and the ladder's recursion sample by sample, then,
// for each run of 32 samples, the ladder's output stage, negative band mix and clipper. The
// ladder's recursion is long and serial; the front of the path runs in its shadow, and the work
// that waits on the recursion's values follows it. The follower, pre-filters and clipper perform the
// operations of the scalar passes (FilterEngine.cpp) in their order; the ladder takes the shorter
// forms of LadderLanes.h, and the build for AVX and FMA fuses products into sums, each a few units
// in the last place from the scalar passes.
#include "dsp/FilterEngine.h"

#include "dsp/EngineLanes.h"
#include "dsp/LadderLanes.h"
#include "dsp/ProcessorFeatures.h"

#if defined(KORVEL_HAS_LANES)

#include <algorithm>
#include <atomic>

namespace
{

std::atomic<FilterEngine::LaneKernel> laneKernelLimit{FilterEngine::LaneKernel::Avx512};
std::atomic<bool> breakTableAllowed{true};
std::atomic<bool> tablePrefetchAllowed{true};

// Evaluations of the break stage (in pairs, as a stereo frame takes it) that building its table may
// take per frame of a pass: while it builds, a pass costs about what it costs with the stage taken
// three times, however the host cuts its blocks. The build completes within 6 200 frames where
// every cell takes one cubic (0.13 s at 48 kHz), within about 80 000 where most cells are cut
// finer (1.7 s; an eighth of those times at 8x). Until then the stage is taken as it stands.
constexpr std::size_t kBreakTableWorkPerFrame = 2;

} // namespace

void FilterEngine::limitLaneKernel(LaneKernel widest) noexcept
{
  laneKernelLimit.store(widest, std::memory_order_relaxed);
}

FilterEngine::LaneKernel FilterEngine::laneKernel() noexcept
{
  const LaneKernel has = processorHasAvx512Vl() ? LaneKernel::Avx512
      : processorHasAvxFma()                    ? LaneKernel::AvxFma
                                                : LaneKernel::Sse2;
  return std::min(has, laneKernelLimit.load(std::memory_order_relaxed));
}

void FilterEngine::allowBreakTable(bool allowed) noexcept
{
  breakTableAllowed.store(allowed, std::memory_order_relaxed);
}

void FilterEngine::allowTablePrefetch(bool allowed) noexcept
{
  tablePrefetchAllowed.store(allowed, std::memory_order_relaxed);
}

bool FilterEngine::processStereoLanes(const std::array<double*, kMaxChannels>& x, std::size_t n) noexcept
{
  if (!lanes::LadderLanes::compatible(mLadders[0], mLadders[1]))
    return false;
  const SaturationSegment* blended = blendedCurve();
  const BreakTable* table = breakTable(n);
  const bool coupled = mLadders[0].topology1();
  const LaneKernel kernel = laneKernel();
  const auto run = [&]<bool Coupled, bool Damping>() {
    if (kernel == LaneKernel::Avx512)
      runStereoLanesWide512<Coupled, Damping>(x, n, blended, table);
    else if (kernel == LaneKernel::AvxFma)
      runStereoLanesWide<Coupled, Damping>(x, n, blended, table);
    else
      runStereoLanesBase<Coupled, Damping>(x, n, blended, table);
  };
  if (coupled)
  {
    if (mDampingEnabled)
      run.template operator()<true, true>();
    else
      run.template operator()<true, false>();
  }
  else
  {
    if (mDampingEnabled)
      run.template operator()<false, true>();
    else
      run.template operator()<false, false>();
  }
  return true;
}

// This file is built with products and sums allowed to fuse (-ffp-contract=fast): the SSE2 kernel
// has no fused instruction to take, the wide one takes them wherever a product feeds a sum.
template <bool Coupled, bool Damping>
void FilterEngine::runStereoLanesBase(const std::array<double*, kMaxChannels>& x, std::size_t n,
                                      const SaturationSegment* blended, const BreakTable* breakTable) noexcept
{
  runStereoLanes<Coupled, Damping>(x, n, blended, breakTable);
}

template <bool Coupled, bool Damping>
void FilterEngine::runStereoLanesWide(const std::array<double*, kMaxChannels>& x, std::size_t n,
                                      const SaturationSegment* blended, const BreakTable* breakTable) noexcept
{
  runStereoLanes<Coupled, Damping>(x, n, blended, breakTable);
}

template <bool Coupled, bool Damping>
void FilterEngine::runStereoLanesWide512(const std::array<double*, kMaxChannels>& x, std::size_t n,
                                         const SaturationSegment* blended, const BreakTable* breakTable) noexcept
{
  runStereoLanes<Coupled, Damping>(x, n, blended, breakTable);
}

const SaturationSegment* FilterEngine::blendedCurve() noexcept
{
  const double type = mLadders[0].saturationType();
  const bool heldStill = type == mLaneTypeBefore;
  mLaneTypeBefore = type;
  if (type == mBlendedType)
    return mBlended.data();
  const SaturationCurve curve(type);
  if (!heldStill || !curve.blends)
    return nullptr;
  blendSaturationSegments(curve, mBlended.data());
  mBlendedType = type;
  return mBlended.data();
}

const BreakTable* FilterEngine::breakTable(std::size_t n) noexcept
{
  const BreakSettings settings = mLadders[0].breakSettings();
  const bool heldStill = settings == mBreakBefore;
  mBreakBefore = settings;
  if (!breakTableAllowed.load(std::memory_order_relaxed) || !BreakTable::worthTabulating(settings) ||
      !(mLadders[1].breakSettings() == settings))
  {
    mBreakTableMoves += heldStill ? 0 : 1;
    return nullptr;
  }
  mBreakTableMoves += heldStill && mBreakTable.holds(settings) ? 0 : 1;
  return mBreakTable.forPass(mLadders[0], heldStill, n * kBreakTableWorkPerFrame);
}

void FilterEngine::settleBreakTable() noexcept
{
  const BreakSettings settings = mLadders[0].breakSettings();
  mBreakBefore = settings;
  if (BreakTable::worthTabulating(settings))
    mBreakTable.forPass(mLadders[0], true, static_cast<std::size_t>(-1));
}

template <bool Coupled, bool Damping>
void FilterEngine::runStereoLanes(const std::array<double*, kMaxChannels>& x, std::size_t n,
                                  const SaturationSegment* blended, const BreakTable* breakTable) noexcept
{
  using namespace lanes;
  FollowerLanes followers(mFollowers[0], mFollowers[1]);
  PreFilterLanes preA(mPreA[0], mPreA[1]);
  PreFilterLanes preB(mPreB[0], mPreB[1]);
  LadderLanes ladder(mLadders[0], mLadders[1], blended, breakTable,
                     tablePrefetchAllowed.load(std::memory_order_relaxed));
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

#else

bool FilterEngine::processStereoLanes(const std::array<double*, kMaxChannels>&, std::size_t) noexcept { return false; }

void FilterEngine::limitLaneKernel(LaneKernel) noexcept {}

FilterEngine::LaneKernel FilterEngine::laneKernel() noexcept { return LaneKernel::Sse2; }

void FilterEngine::allowBreakTable(bool) noexcept {}

void FilterEngine::allowTablePrefetch(bool) noexcept {}

void FilterEngine::settleBreakTable() noexcept {}

#endif
