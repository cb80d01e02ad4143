// Two half-band stages (left, right) stepped together in the lanes of SSE2 registers, with every
// section's memory held in registers for a run of samples. Each lane performs HalfBandStage's
// operations in its order, so both give the same bits. Audio thread.
#pragma once

#include "dsp/HalfBandStage.h"
#include "dsp/Lanes.h"

#if defined(KORVEL_HAS_LANES)
#include <array>
#include <cstddef>
#include <utility>

namespace lanes {

template <std::size_t N>
class HalfBandLanes
{
public:
  HalfBandLanes(HalfBandStage<N>& a, HalfBandStage<N>& b) noexcept : mA(a), mB(b)
  {
    for (std::size_t i = 0; i < N; ++i)
    {
      mCoeff[i] = pair(a.mCoeff[i], b.mCoeff[i]);
      mX[i] = pair(a.mX[i], b.mX[i]);
      mY[i] = pair(a.mY[i], b.mY[i]);
    }
  }
  /// Hands the memories back to the two stages.
  void store() noexcept
  {
    for (std::size_t i = 0; i < N; ++i)
    {
      lanes::store(mX[i], mA.mX[i], mB.mX[i]);
      lanes::store(mY[i], mA.mY[i], mB.mY[i]);
    }
  }

  /// HalfBandStage::upsample in both lanes.
  void upsample(V s, V& first, V& second) noexcept
  {
    first = s;
    second = s;
    runChains(first, second, std::make_index_sequence<(N + 1) / 2>{});
  }
  /// HalfBandStage::downsample in both lanes.
  V downsample(V even, V odd) noexcept
  {
    V a = odd;
    V b = even;
    runChains(a, b, std::make_index_sequence<(N + 1) / 2>{});
    return mul(add(a, b), splat(0.5));
  }

private:
  // The sections in coefficient order, unrolled so that every memory stays in a register.
  template <std::size_t... K>
  void runChains(V& a, V& b, std::index_sequence<K...>) noexcept
  {
    ((a = section<2 * K>(a), b = section<2 * K + 1>(b)), ...);
  }

  // First-order all-pass section I (none past the last: an odd count ends the second chain
  // one section early).
  template <std::size_t I>
  V section(V v) noexcept
  {
    if constexpr (I >= N)
    {
      return v;
    }
    else
    {
      const V r = add(mul(sub(v, mY[I]), mCoeff[I]), mX[I]);
      mX[I] = v;
      mY[I] = r;
      return r;
    }
  }

  HalfBandStage<N>& mA;
  HalfBandStage<N>& mB;
  V mCoeff[N];
  V mX[N];
  V mY[N];
};

} // namespace lanes

#endif
