// Two half-band stages (left, right) stepped together in the lanes of SSE2 registers, with every
// section's memory held in registers for a run of samples. Each lane performs HalfBandStage's
// operations in its order, so both give the same bits. Audio thread.
#pragma once

#include "dsp/HalfBandStage.h"
#include "dsp/Lanes.h"

#if defined(KORVEL_HAS_LANES)
#include <cstddef>
#include <utility>

namespace lanes
{

/// Section i (from 2 on) takes the output of section i - 2 of its chain as input, so its
/// previous input equals that section's previous output: HalfBandStage keeps both, this kernel
/// keeps the outputs and the two chains' first inputs only, and writes the equal copies back.
template <std::size_t N>
class HalfBandLanes
{
  static_assert(N >= 2, "both chains need a section");

public:
  HalfBandLanes(HalfBandStage<N>& a, HalfBandStage<N>& b) noexcept
    : mA(a),
      mB(b),
      mX0(pair(a.mX[0], b.mX[0])),
      mX1(pair(a.mX[1], b.mX[1]))
  {
    for (std::size_t i = 0; i < N; ++i)
    {
      mCoeff[i] = pair(a.mCoeff[i], b.mCoeff[i]);
      mY[i] = pair(a.mY[i], b.mY[i]);
    }
  }
  /// Hands the memories back to the two stages.
  void store() noexcept
  {
    lanes::store(mX0, mA.mX[0], mB.mX[0]);
    lanes::store(mX1, mA.mX[1], mB.mX[1]);
    for (std::size_t i = 0; i < N; ++i)
    {
      lanes::store(mY[i], mA.mY[i], mB.mY[i]);
      if (i + 2 < N)
        lanes::store(mY[i], mA.mX[i + 2], mB.mX[i + 2]);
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
  // The sections in coefficient order, unrolled so that the memories can stay in registers.
  template <std::size_t... K>
  void runChains(V& a, V& b, std::index_sequence<K...>) noexcept
  {
    V previous[N]; // each section's output before this sample
    ((a = section<2 * K>(a, previous), b = section<2 * K + 1>(b, previous)), ...);
  }

  // First-order all-pass section I: r = (v - y) a + x; x = v; y = r (none past the last: an odd
  // count ends the second chain one section early).
  template <std::size_t I>
  V section(V v, V (&previous)[N]) noexcept
  {
    if constexpr (I >= N)
    {
      return v;
    }
    else
    {
      V x;
      if constexpr (I == 0)
        x = std::exchange(mX0, v);
      else if constexpr (I == 1)
        x = std::exchange(mX1, v);
      else
        x = previous[I - 2];
      previous[I] = mY[I];
      mY[I] = add(mul(sub(v, mY[I]), mCoeff[I]), x);
      return mY[I];
    }
  }

  HalfBandStage<N>& mA;
  HalfBandStage<N>& mB;
  V mX0, mX1;
  V mCoeff[N];
  V mY[N];
};

} // namespace lanes

#endif
