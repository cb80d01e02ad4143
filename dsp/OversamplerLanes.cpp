// Audio thread. Two channels of the oversampler at once in the lanes of SSE2 registers
// (dsp/HalfBandLanes.h), in the same stage order as the one-channel loops of Oversampler.cpp;
// targets without SSE2 run those.
#include "dsp/HalfBandLanes.h"
#include "dsp/Oversampler.h"

#if defined(KORVEL_HAS_LANES)

namespace
{

using lanes::HalfBandLanes;
using lanes::V;

// The stages of one chain of both channels, held in registers for one call.
struct ChainLanes
{
  // Each stage's lanes are built from the matching stages of the two chains. runPair calls store()
  // after the kernel, so the stages' memories end up back in the chains for the next block.
  template <class Chain>
  ChainLanes(Chain& l, Chain& r) noexcept
    : stage1(l.stage1, r.stage1),
      stage2(l.stage2, r.stage2),
      stage3(l.stage3, r.stage3)
  {}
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

// Factor is fixed at compile time, so if constexpr removes the stages a factor doesn't use. The
// stages run in the same order as upsampleChannel.
template <std::uint64_t Factor>
void upsampleLanes(ChainLanes& up, const double* inL, const double* inR, double* outL, double* outR,
                   std::size_t n) noexcept
{
  for (std::size_t i = 0; i < n; ++i)
  {
    V s[2];
    // lanes::pair packs the left and right samples of frame i into one V, so each stage call
    // filters both channels at once.
    up.stage1.upsample(lanes::pair(inL[i], inR[i]), s[0], s[1]);
    if constexpr (Factor == 2)
    {
      // At factor 2, the two stage-1 outputs are split back into the channels at positions 2i and
      // 2i + 1.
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
        // At factor 8, each of the four stage-2 outputs gives two samples, written at 8i + 2k and
        // 8i + 2k + 1. For example, k = 3 writes 8i + 6 and 8i + 7.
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
void downsampleLanes(ChainLanes& down, const double* inL, const double* inR, double* outL, double* outR,
                     std::size_t n) noexcept
{
  // at(k) gathers sample k of both channels into one V.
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
        // Stage 3 halves the 8 inputs to 4, stage 2 halves those to 2, and stage 1 gives the one
        // host-rate output.
        for (std::size_t k = 0; k < 4; ++k)
          t[k] = down.stage3.downsample(at(8 * i + 2 * k), at(8 * i + 2 * k + 1));
        s[0] = down.stage2.downsample(t[0], t[1]);
        s[1] = down.stage2.downsample(t[2], t[3]);
      }
      y = down.stage1.downsample(s[0], s[1]);
    }
    // Splits the lanes back into the two channels' output frame i.
    lanes::store(y, outL[i], outR[i]);
  }
}

using PairKernel = void (*)(ChainLanes&, const double*, const double*, double*, double*, std::size_t) noexcept;

// Runs the kernel of the factor (2, 4 or 8 in kernels' order) over one chain of both channels.
template <class Chain>
void runPair(std::uint64_t factor, const PairKernel (&kernels)[3], Chain& l, Chain& r, const double* inL,
             const double* inR, double* outL, double* outR, std::size_t n) noexcept
{
  ChainLanes chain(l, r);
  // Factor 2 takes index 0, factor 4 takes index 1, and any other value takes index 2. Factor 1
  // never gets here, because upsample and downsample copy before pairing.
  kernels[factor == 2 ? 0 : factor == 4 ? 1 : 2](chain, inL, inR, outL, outR, n);
  chain.store();
}

constexpr PairKernel kUpsample[3] = {&upsampleLanes<2>, &upsampleLanes<4>, &upsampleLanes<8>};
constexpr PairKernel kDownsample[3] = {&downsampleLanes<2>, &downsampleLanes<4>, &downsampleLanes<8>};

} // namespace

bool Oversampler::upsamplePair(ChannelStages& l, ChannelStages& r, const double* inL, const double* inR, double* outL,
                               double* outR, std::size_t n) noexcept
{
  // Always true in this build, so forEachChannel always runs channels two at a time when the wide
  // path has declined.
  runPair(mFactor, kUpsample, l.up, r.up, inL, inR, outL, outR, n);
  return true;
}

bool Oversampler::downsamplePair(ChannelStages& l, ChannelStages& r, const double* inL, const double* inR, double* outL,
                                 double* outR, std::size_t n) noexcept
{
  runPair(mFactor, kDownsample, l.down, r.down, inL, inR, outL, outR, n);
  return true;
}

#else

bool Oversampler::upsamplePair(ChannelStages&, ChannelStages&, const double*, const double*, double*, double*,
                               std::size_t) noexcept
{
  // Without lanes, returning false makes forEachChannel run each channel through the one-channel
  // loops.
  return false;
}

bool Oversampler::downsamplePair(ChannelStages&, ChannelStages&, const double*, const double*, double*, double*,
                                 std::size_t) noexcept
{
  return false;
}

#endif
