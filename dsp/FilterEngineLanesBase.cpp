// Audio thread. The stereo pass's kernel for processors with SSE2 (dsp/StereoLanesPass.h).
// Built with products and sums allowed to fuse (-ffp-contract=fast), as the other kernels are.
#include "dsp/StereoLanesPass.h"

#if defined(KORVEL_HAS_LANES)

// Forwards to runStereoLanes, so that kernel's body is compiled in this file with the flags this
// file is built with; both template flags are fixed at compile time, so the loop carries no branch
// on them.
template <bool Coupled, bool Damping>
void FilterEngine::runStereoLanesBase(const std::array<double*, kMaxChannels>& x, std::size_t n,
                                      const SaturationSegment* blended, const BreakTable* breakTable) noexcept
{
  runStereoLanes<Coupled, Damping>(x, n, blended, breakTable);
}

// The template is defined only in this file, so the four flag combinations are instantiated
// explicitly here; another file calling a combination not listed would fail to link.
template void FilterEngine::runStereoLanesBase<true, true>(const std::array<double*, kMaxChannels>&, std::size_t,
                                                           const SaturationSegment*, const BreakTable*) noexcept;
template void FilterEngine::runStereoLanesBase<true, false>(const std::array<double*, kMaxChannels>&, std::size_t,
                                                            const SaturationSegment*, const BreakTable*) noexcept;
template void FilterEngine::runStereoLanesBase<false, true>(const std::array<double*, kMaxChannels>&, std::size_t,
                                                            const SaturationSegment*, const BreakTable*) noexcept;
template void FilterEngine::runStereoLanesBase<false, false>(const std::array<double*, kMaxChannels>&, std::size_t,
                                                             const SaturationSegment*, const BreakTable*) noexcept;

#endif
