// Audio thread. Two channels of the oversampler at once in the lanes of SSE2 registers
// (dsp/HalfBandLanes.h), in the same stage order as the one-channel loops of Oversampler.cpp;
// targets without SSE2 run those.
#include "dsp/HalfBandLanes.h"
#include "dsp/Oversampler.h"

#if defined(KORVEL_HAS_LANES)

namespace {

using lanes::HalfBandLanes;
using lanes::V;

// The stages of one chain of both channels, held in registers for one call.
struct ChainLanes
{
  template <class Chain>
  ChainLanes(Chain& l, Chain& r) noexcept : stage1(l.stage1, r.stage1), stage2(l.stage2, r.stage2),
                                            stage3(l.stage3, r.stage3)
  {
  }
  void store() noexcept
  {
    stage1.store();
    stage2.store();
    stage3.store();
  }
  HalfBandLanes<17> stage1;
  HalfBandLanes<5> stage2;
  HalfBandLanes<4> stage3;
};

template <std::uint64_t Factor>
void upsampleLanes(ChainLanes& up, const double* inL, const double* inR, double* outL, double* outR,
                   std::size_t n) noexcept
{
  for (std::size_t i = 0; i < n; ++i)
  {
    V s[2];
    up.stage1.upsample(lanes::pair(inL[i], inR[i]), s[0], s[1]);
    if constexpr (Factor == 2)
    {
      for (std::size_t k = 0; k < 2; ++k)
        lanes::store(s[k], outL[2 * i + k], outR[2 * i + k]);
    }
    else
    {
      V t[4];
      up.stage2.upsample(s[0], t[0], t[1]);
      up.stage2.upsample(s[1], t[2], t[3]);
      if constexpr (Factor == 4)
      {
        for (std::size_t k = 0; k < 4; ++k)
          lanes::store(t[k], outL[4 * i + k], outR[4 * i + k]);
      }
      else
      {
        for (std::size_t k = 0; k < 4; ++k)
        {
          V o[2];
          up.stage3.upsample(t[k], o[0], o[1]);
          lanes::store(o[0], outL[8 * i + 2 * k], outR[8 * i + 2 * k]);
          lanes::store(o[1], outL[8 * i + 2 * k + 1], outR[8 * i + 2 * k + 1]);
        }
      }
    }
  }
}

template <std::uint64_t Factor>
void downsampleLanes(ChainLanes& down, const double* inL, const double* inR, double* outL,
                     double* outR, std::size_t n) noexcept
{
  const auto at = [&](std::size_t k) { return lanes::pair(inL[k], inR[k]); };
  for (std::size_t i = 0; i < n; ++i)
  {
    V y;
    if constexpr (Factor == 2)
    {
      y = down.stage1.downsample(at(2 * i), at(2 * i + 1));
    }
    else
    {
      V s[2];
      if constexpr (Factor == 4)
      {
        s[0] = down.stage2.downsample(at(4 * i), at(4 * i + 1));
        s[1] = down.stage2.downsample(at(4 * i + 2), at(4 * i + 3));
      }
      else
      {
        V t[4];
        for (std::size_t k = 0; k < 4; ++k)
          t[k] = down.stage3.downsample(at(8 * i + 2 * k), at(8 * i + 2 * k + 1));
        s[0] = down.stage2.downsample(t[0], t[1]);
        s[1] = down.stage2.downsample(t[2], t[3]);
      }
      y = down.stage1.downsample(s[0], s[1]);
    }
    lanes::store(y, outL[i], outR[i]);
  }
}

} // namespace

bool Oversampler::upsamplePair(ChannelStages& l, ChannelStages& r, const double* inL,
                               const double* inR, double* outL, double* outR, std::size_t n) noexcept
{
  ChainLanes up(l.up, r.up);
  if (mFactor == 2)
    upsampleLanes<2>(up, inL, inR, outL, outR, n);
  else if (mFactor == 4)
    upsampleLanes<4>(up, inL, inR, outL, outR, n);
  else
    upsampleLanes<8>(up, inL, inR, outL, outR, n);
  up.store();
  return true;
}

bool Oversampler::downsamplePair(ChannelStages& l, ChannelStages& r, const double* inL,
                                 const double* inR, double* outL, double* outR,
                                 std::size_t n) noexcept
{
  ChainLanes down(l.down, r.down);
  if (mFactor == 2)
    downsampleLanes<2>(down, inL, inR, outL, outR, n);
  else if (mFactor == 4)
    downsampleLanes<4>(down, inL, inR, outL, outR, n);
  else
    downsampleLanes<8>(down, inL, inR, outL, outR, n);
  down.store();
  return true;
}

#else

bool Oversampler::upsamplePair(ChannelStages&, ChannelStages&, const double*, const double*,
                               double*, double*, std::size_t) noexcept
{
  return false;
}

bool Oversampler::downsamplePair(ChannelStages&, ChannelStages&, const double*, const double*,
                                 double*, double*, std::size_t) noexcept
{
  return false;
}

#endif
