// Audio thread. The stereo pass of the filter engine: which kernel runs it (one per instruction
// set, FilterEngineLanes<kernel>.cpp, each building the pass of dsp/StereoLanesPass.h), and the
// blended saturation segments and break table that the pass reads.
#include "dsp/FilterEngine.h"

#include "dsp/ProcessorFeatures.h"
#include "dsp/StereoLanesPass.h"

#if defined(KORVEL_HAS_LANES)

#include <algorithm>
#include <atomic>

namespace
{

std::atomic<FilterEngine::LaneKernel> laneKernelLimit{FilterEngine::LaneKernel::Avx512};
std::atomic<bool> breakTableAllowed{true};
std::atomic<bool> prefetchAllowed{true};
std::atomic<bool> zeroKeptAllowed{true};

// Evaluations of the break stage (in pairs, as a stereo frame takes it) that building its table may
// take per frame of a pass: while it builds, a pass costs about what it costs with the stage taken
// three times, however the host cuts its blocks. The build completes within 6 200 frames where
// every cell takes one cubic (0.13 s at 48 kHz), within about 80 000 where most cells are cut
// finer (1.7 s; an eighth of those times at 8x). Until then the stage is taken as it stands.
constexpr std::size_t kBreakTableWorkPerFrame = 2;

// True when both channels' n samples are 0.
bool silent(const std::array<double*, FilterEngine::kMaxChannels>& x, std::size_t n) noexcept
{
  for (std::size_t c = 0; c < 2; ++c)
    for (std::size_t i = 0; i < n; ++i)
      if (x[c][i] != 0.0)
        return false;
  return true;
}

} // namespace

bool lanes::tablePrefetchAllowed() noexcept { return prefetchAllowed.load(std::memory_order_relaxed); }

bool lanes::stageAtZeroKept() noexcept { return zeroKeptAllowed.load(std::memory_order_relaxed); }

void FilterEngine::limitLaneKernel(LaneKernel widest) noexcept
{
  laneKernelLimit.store(widest, std::memory_order_relaxed);
  passRulesChanged();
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
  passRulesChanged();
}

void FilterEngine::allowTablePrefetch(bool allowed) noexcept
{
  prefetchAllowed.store(allowed, std::memory_order_relaxed);
  passRulesChanged();
}

void FilterEngine::allowStageAtZeroKept(bool allowed) noexcept
{
  zeroKeptAllowed.store(allowed, std::memory_order_relaxed);
  passRulesChanged();
}

bool FilterEngine::processStereoLanes(const std::array<double*, kMaxChannels>& x, std::size_t n) noexcept
{
  if (!lanes::LadderLanes::compatible(mLadders[0], mLadders[1]))
    return false;
  const SaturationSegment* blended = blendedCurve();
  const BreakTable* table = breakTable(x, n);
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

bool FilterEngine::keepsBreakTable(const BreakSettings& settings, bool askLoop) const noexcept
{
  return mBreakTable.reserved() && BreakTable::worthTabulating(settings) && mLadders[1].breakSettings() == settings &&
      (!askLoop || loopGainBound() < BreakTable::kSteepLoop);
}

const BreakTable* FilterEngine::breakTable(const std::array<double*, kMaxChannels>& x, std::size_t n) noexcept
{
  const BreakSettings settings = mLadders[0].breakSettings();
  const bool changed = !(settings == mBreakBefore);
  mBreakBefore = settings;
  const bool ready = mBreakTable.holds(settings);
  // A pass that starts with every filter state at exactly 0 hears no stage before it: its settings
  // count as held still, as if they had come with the silence before it. A pass that also has
  // silent input stays at 0 whatever the stage (the cells at 0 take it), and moves the build by
  // nothing. So the build stands where it stood when the sound stopped, however many silent passes
  // ran (a host that keeps calling) or were skipped (one that sleeps), and values that came while
  // the engine rested start it at the same pass in both.
  const bool still = !ready && stillButDamping();
  const bool heldStill = !changed || still;
  if (!breakTableAllowed.load(std::memory_order_relaxed) || !keepsBreakTable(settings, heldStill || ready))
  {
    mBreakTableMoves += changed ? 1 : 0;
    return nullptr;
  }
  const bool resting = still && silent(x, n);
  mBreakTableMoves += !changed && (ready || resting) ? 0 : 1;
  return mBreakTable.forPass(mLadders[0], heldStill, resting ? 0 : n * kBreakTableWorkPerFrame);
}

void FilterEngine::settleBreakTable() noexcept
{
  forgetStillPass();
  const BreakSettings settings = mLadders[0].breakSettings();
  mBreakBefore = settings;
  if (keepsBreakTable(settings, true))
    mBreakTable.forPass(mLadders[0], true, static_cast<std::size_t>(-1));
}

#else

bool FilterEngine::processStereoLanes(const std::array<double*, kMaxChannels>&, std::size_t) noexcept { return false; }

void FilterEngine::limitLaneKernel(LaneKernel) noexcept {}

FilterEngine::LaneKernel FilterEngine::laneKernel() noexcept { return LaneKernel::Sse2; }

void FilterEngine::allowBreakTable(bool) noexcept {}

void FilterEngine::allowTablePrefetch(bool) noexcept {}

void FilterEngine::settleBreakTable() noexcept {}

#endif
