// Audio thread. The oversampler's stereo kernels for processors with AVX and FMA, chosen at run
// time (SSE2 stays the baseline, OversamplerLanes.cpp): one 256-bit register holds both chains of
// a half-band stage for both channels, [left, right] of the even-section chain in the low half and
// of the odd-section chain in the high half, so each instruction steps two all-pass sections of
// both channels. A section computes (v - y) a + x with fused multiply-adds, as (v a + x) - y a in
// the outermost stage (its own previous output y takes one operation, which sets the pace of four
// runs in a row) and as v a + (x - y a) in the two inner stages (the input v coming down the
// chain takes one operation, which shortens the wait through their longer chains of sections).
// The result is within a few units in the last place of the other kernels'.
#include "dsp/Oversampler.h"
#include "dsp/ProcessorFeatures.h"

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

#define KORVEL_AVX [[gnu::target("avx,fma"), gnu::always_inline]] inline

namespace lanes
{

using W = __m256d;

/// Two half-band stages (left, right) with section pair K (sections 2K and 2K + 1) in one register.
/// ShortInputPath: a section as v a + (x - y a), one operation from v, the input that comes down
/// the chain, to its output (but two from y, the section's own previous output); for stages run
/// once or twice a host frame, whose chain of sections is the longer wait. Otherwise as
/// (v a + x) - y a, one operation from y, for the outermost stage that runs four times in a row.
template <std::size_t N, bool ShortInputPath>
class HalfBandWide
{
  static constexpr std::size_t kPairs = (N + 1) / 2;

public:
  KORVEL_AVX HalfBandWide(HalfBandStage<N>& l, HalfBandStage<N>& r) noexcept
    : mL(l),
      mR(r)
  {
    for (std::size_t k = 0; k < kPairs; ++k)
    {
      mCoeff[k] = quad(l.mCoeff, r.mCoeff, 2 * k);
      mY[k] = quad(l.mY, r.mY, 2 * k);
    }
    mX = quad(l.mX, r.mX, 0);
  }

  /// Hands the memories back (with the copies HalfBandLanes::store writes).
  KORVEL_AVX void store() noexcept
  {
    alignas(32) double v[4];
    _mm256_store_pd(v, mX);
    mL.mX[0] = v[0], mR.mX[0] = v[1], mL.mX[1] = v[2], mR.mX[1] = v[3];
    for (std::size_t k = 0; k < kPairs; ++k)
    {
      _mm256_store_pd(v, mY[k]);
      for (std::size_t h = 0; h < 2; ++h)
      {
        const std::size_t i = 2 * k + h;
        if (i >= N)
          continue;
        mL.mY[i] = v[2 * h], mR.mY[i] = v[2 * h + 1];
        if (i + 2 < N)
          mL.mX[i + 2] = v[2 * h], mR.mX[i + 2] = v[2 * h + 1];
      }
    }
  }

  /// Both chains from v = [even chain left, right, odd chain left, right].
  KORVEL_AVX W run(W v) noexcept
  {
    W previous = mX; // pair 0 takes the chains' previous inputs, pair K the previous outputs of K - 1
    mX = v;
    for (std::size_t k = 0; k < kPairs; ++k)
    {
      const W x = previous;
      previous = mY[k];
      const W r = ShortInputPath ? _mm256_fmadd_pd(v, mCoeff[k], _mm256_fnmadd_pd(mY[k], mCoeff[k], x))
                                 : _mm256_fnmadd_pd(mY[k], mCoeff[k], _mm256_fmadd_pd(v, mCoeff[k], x));
      mY[k] = r;
      // An odd count ends the odd chain one section early: its value passes the last pair.
      v = (N % 2 == 1 && k + 1 == kPairs) ? _mm256_blend_pd(r, v, 0b1100) : r;
    }
    return v;
  }

  /// Takes the memories of other (a copy of this stage worked on in its place).
  KORVEL_AVX void keepStateOf(const HalfBandWide& other) noexcept
  {
    for (std::size_t k = 0; k < kPairs; ++k)
      mY[k] = other.mY[k];
    mX = other.mX;
  }

private:
  // [l[i], r[i], l[i + 1], r[i + 1]], zero past the end.
  KORVEL_AVX static W quad(const std::array<double, N>& l, const std::array<double, N>& r, std::size_t i) noexcept
  {
    const bool second = i + 1 < N;
    return _mm256_setr_pd(l[i], r[i], second ? l[i + 1] : 0.0, second ? r[i + 1] : 0.0);
  }

  HalfBandStage<N>& mL;
  HalfBandStage<N>& mR;
  W mCoeff[kPairs];
  W mY[kPairs];
  W mX;
};

} // namespace lanes

namespace
{

using lanes::HalfBandWide;
using lanes::W;

struct ChainWide
{
  template <class Chain>
  KORVEL_AVX ChainWide(Chain& l, Chain& r) noexcept
    : stage1(l.stage1, r.stage1),
      stage2(l.stage2, r.stage2),
      stage3(l.stage3, r.stage3)
  {}
  KORVEL_AVX void store() noexcept
  {
    stage1.store();
    stage2.store();
    stage3.store();
  }
  KORVEL_AVX void keepStateOf(const ChainWide& other) noexcept
  {
    stage1.keepStateOf(other.stage1);
    stage2.keepStateOf(other.stage2);
    stage3.keepStateOf(other.stage3);
  }
  HalfBandWide<17, true> stage1;
  HalfBandWide<5, true> stage2;
  HalfBandWide<4, false> stage3;
};

// One sample of both channels (a 128-bit pair) into both chains of a stage, twice.
template <std::size_t N, bool S>
KORVEL_AVX W upsampleOne(HalfBandWide<N, S>& stage, __m128d s) noexcept
{
  return stage.run(_mm256_set_m128d(s, s));
}

// Two samples (even, odd position) into the two chains; their mean.
// in: the odd sample low, the even one high.
template <std::size_t N, bool S>
KORVEL_AVX __m128d downsampleOne(HalfBandWide<N, S>& stage, W in) noexcept
{
  const W r = stage.run(in);
  return _mm_mul_pd(_mm_add_pd(_mm256_castpd256_pd128(r), _mm256_extractf128_pd(r, 1)), _mm_set1_pd(0.5));
}

template <std::size_t N, bool S>
KORVEL_AVX __m128d downsampleOne(HalfBandWide<N, S>& stage, __m128d even, __m128d odd) noexcept
{
  return downsampleOne(stage, _mm256_set_m128d(even, odd));
}

KORVEL_AVX void storePair(__m128d v, double& l, double& r) noexcept
{
  _mm_storel_pd(&l, v);
  _mm_storeh_pd(&r, v);
}

// Four consecutive samples from two stage outputs a = [L0 R0 | L1 R1], b = [L2 R2 | L3 R3]: one
// store per channel instead of eight single ones.
KORVEL_AVX void storeFour(W a, W b, double* l, double* r) noexcept
{
  const W first = _mm256_permute2f128_pd(a, b, 0x20); // L0 R0 | L2 R2
  const W second = _mm256_permute2f128_pd(a, b, 0x31); // L1 R1 | L3 R3
  _mm256_storeu_pd(l, _mm256_unpacklo_pd(first, second));
  _mm256_storeu_pd(r, _mm256_unpackhi_pd(first, second));
}

// Four consecutive samples of each channel as the inputs of two down steps, odd sample low and
// even sample high: [L1 R1 | L0 R0] and [L3 R3 | L2 R2].
KORVEL_AVX void loadFour(const double* l, const double* r, W& first, W& second) noexcept
{
  const W lv = _mm256_loadu_pd(l);
  const W rv = _mm256_loadu_pd(r);
  const W even = _mm256_unpacklo_pd(lv, rv); // L0 R0 | L2 R2
  const W odd = _mm256_unpackhi_pd(lv, rv); // L1 R1 | L3 R3
  first = _mm256_permute2f128_pd(odd, even, 0x20);
  second = _mm256_permute2f128_pd(odd, even, 0x31);
}

template <std::uint64_t Factor>
[[gnu::target("avx,fma")]] void upsampleWide(ChainWide& chain, const double* inL, const double* inR, double* outL,
                                             double* outR, std::size_t n) noexcept
{
  // Worked on a local copy: a store of a double may alias any vector in memory, but not a local
  // whose address never leaves, so the sections' memories stay in registers from sample to sample
  // instead of going through memory on their recursions.
  ChainWide up = chain;
  for (std::size_t i = 0; i < n; ++i)
  {
    const W s = upsampleOne(up.stage1, _mm_setr_pd(inL[i], inR[i]));
    const __m128d s1[2] = {_mm256_castpd256_pd128(s), _mm256_extractf128_pd(s, 1)};
    if constexpr (Factor == 2)
    {
      for (std::size_t k = 0; k < 2; ++k)
        storePair(s1[k], outL[2 * i + k], outR[2 * i + k]);
    }
    else
    {
      const W u[2] = {upsampleOne(up.stage2, s1[0]), upsampleOne(up.stage2, s1[1])};
      if constexpr (Factor == 4)
      {
        storeFour(u[0], u[1], outL + 4 * i, outR + 4 * i);
      }
      else
      {
        W o[4];
        for (std::size_t k = 0; k < 4; ++k)
        {
          const W from = u[k / 2];
          o[k] = upsampleOne(up.stage3, k % 2 == 0 ? _mm256_castpd256_pd128(from) : _mm256_extractf128_pd(from, 1));
        }
        storeFour(o[0], o[1], outL + 8 * i, outR + 8 * i);
        storeFour(o[2], o[3], outL + 8 * i + 4, outR + 8 * i + 4);
      }
    }
  }
  chain.keepStateOf(up);
}

template <std::uint64_t Factor>
[[gnu::target("avx,fma")]] void downsampleWide(ChainWide& chain, const double* inL, const double* inR, double* outL,
                                               double* outR, std::size_t n) noexcept
{
  ChainWide down = chain; // a local copy, as in upsampleWide
  for (std::size_t i = 0; i < n; ++i)
  {
    __m128d y;
    if constexpr (Factor == 2)
    {
      y = downsampleOne(down.stage1, _mm_setr_pd(inL[2 * i], inR[2 * i]), _mm_setr_pd(inL[2 * i + 1], inR[2 * i + 1]));
    }
    else
    {
      __m128d s[2];
      if constexpr (Factor == 4)
      {
        W at[2];
        loadFour(inL + 4 * i, inR + 4 * i, at[0], at[1]);
        s[0] = downsampleOne(down.stage2, at[0]);
        s[1] = downsampleOne(down.stage2, at[1]);
      }
      else
      {
        W at[4];
        loadFour(inL + 8 * i, inR + 8 * i, at[0], at[1]);
        loadFour(inL + 8 * i + 4, inR + 8 * i + 4, at[2], at[3]);
        __m128d t[4];
        for (std::size_t k = 0; k < 4; ++k)
          t[k] = downsampleOne(down.stage3, at[k]);
        s[0] = downsampleOne(down.stage2, t[0], t[1]);
        s[1] = downsampleOne(down.stage2, t[2], t[3]);
      }
      y = downsampleOne(down.stage1, s[0], s[1]);
    }
    storePair(y, outL[i], outR[i]);
  }
  chain.keepStateOf(down);
}

using WideKernel = void (*)(ChainWide&, const double*, const double*, double*, double*, std::size_t) noexcept;

template <class Chain>
[[gnu::target("avx,fma")]] void runWide(std::uint64_t factor, const WideKernel (&kernels)[3], Chain& l, Chain& r,
                                        const double* inL, const double* inR, double* outL, double* outR,
                                        std::size_t n) noexcept
{
  ChainWide chain(l, r);
  kernels[factor == 2 ? 0 : factor == 4 ? 1 : 2](chain, inL, inR, outL, outR, n);
  chain.store();
}

constexpr WideKernel kUpsample[3] = {&upsampleWide<2>, &upsampleWide<4>, &upsampleWide<8>};
constexpr WideKernel kDownsample[3] = {&downsampleWide<2>, &downsampleWide<4>, &downsampleWide<8>};

} // namespace

bool Oversampler::pairWide(Chain ChannelStages::*chain, ChannelStages& l, ChannelStages& r, const double* inL,
                           const double* inR, double* outL, double* outR, std::size_t n) noexcept
{
  if (!processorHasAvxFma())
    return false;
  runWide(mFactor, chain == &ChannelStages::up ? kUpsample : kDownsample, l.*chain, r.*chain, inL, inR, outL, outR, n);
  return true;
}

#else

bool Oversampler::pairWide(Chain ChannelStages::*, ChannelStages&, ChannelStages&, const double*, const double*,
                           double*, double*, std::size_t) noexcept
{
  return false;
}

#endif
