// Audio thread.
#include "dsp/Oversampler.h"

#include <algorithm>

namespace
{

// Half-band all-pass coefficients: stage 1 (host side, steepest), stage 2 and stage 3.
constexpr std::array<double, 17> kStage1{
    0.01894275265446283, 0.07298561000830328, 0.15460915785355853, 0.2536617485040564, 0.3597865607056699,
    0.4642969560118342,  0.5610986978791945,  0.6467464356323998,  0.7199716550652966, 0.7810257527489509,
    0.8310664272263706,  0.8716892421931112,  0.9046199947087896,  0.9315419599631838, 0.9540209867860783,
    0.9734956029273163,  0.9913087338999356};
// The array sizes match the section counts of the Chain members (17, 5 and 4) that the constructor
// builds from these tables.
constexpr std::array<double, 5> kStage2{0.028414445279188464, 0.11393344727958085, 0.25906131103886926,
                                        0.4738722544857808, 0.7870194011528697};
constexpr std::array<double, 4> kStage3{0.033467890099398885, 0.1406727088706957, 0.34665643749448355,
                                        0.713736743687928};

} // namespace

// True only when all three stages hold finite memories. checkChain uses it after each block to
// decide whether the chain must be reset.
bool Oversampler::Chain::stateIsFinite() const noexcept
{
  return stage1.stateIsFinite() && stage2.stateIsFinite() && stage3.stateIsFinite();
}

double Oversampler::Chain::largestState() const noexcept
{
  // The largest magnitude over the three stages. Oversampler::largestState takes the maximum of
  // this over both chains of every channel.
  return std::max({stage1.largestState(), stage2.largestState(), stage3.largestState()});
}

void Oversampler::Chain::reset() noexcept
{
  stage1.reset();
  stage2.reset();
  stage3.reset();
}

// checkChain calls this after every block on the chain that just ran, including a chain it has
// just reset.
void Oversampler::Chain::flushTinyStates() noexcept
{
  stage1.flushTinyStates();
  stage2.flushTinyStates();
  stage3.flushTinyStates();
}

Oversampler::Oversampler() noexcept
{
  // One chain is built from the tables and copied into the up and down chains of every channel, so
  // all chains start with the same coefficients and memories. mFactor keeps its default of 1.
  const Chain fresh{HalfBandStage<17>(kStage1), HalfBandStage<5>(kStage2), HalfBandStage<4>(kStage3)};
  mStages.fill(ChannelStages{fresh, fresh});
}

bool Oversampler::setFactor(std::uint64_t factor) noexcept
{
  // A refused value leaves mFactor and all stage memories as they were. An accepted one also keeps
  // the memories left over from the previous factor.
  if (factor != 1 && factor != 2 && factor != 4 && factor != 8)
    return false;
  mFactor = factor;
  return true;
}

int Oversampler::reportedLatency(std::uint64_t factor) noexcept
{
  switch (factor)
  {
    case 2: return 6;
    case 4: return 7;
    case 8: return 8;
    // Any factor other than 2, 4 or 8, including 1, reports no latency.
    default: return 0;
  }
}

void Oversampler::reset() noexcept
{
  for (ChannelStages& st : mStages)
  {
    st.up.reset();
    st.down.reset();
  }
}

double Oversampler::largestState() const noexcept
{
  double v = 0.0;
  for (const ChannelStages& st : mStages)
    v = std::max({v, st.up.largestState(), st.down.largestState()});
  return v;
}

void Oversampler::upsample(const MultiChannelBuffer& in, MultiChannelBuffer& out) noexcept
{
  if (mFactor == 1)
  {
    out.copyFrom(in);
    return;
  }
  // Only whole input frames that fit are taken. For example, with in at 64 frames, out at 200
  // frames and factor 4, n = min(64, 50) = 50, so 200 output samples per channel are written and
  // may be silenced.
  const std::size_t n = std::min(in.numFrames(), out.numFrames() / mFactor);
  forEachChannel(
      in, out, n * mFactor, &ChannelStages::up,
      [&](ChannelStages& st, const double* x, double* y) { upsampleChannel(st, x, y, n); },
      [&](ChannelStages& l, ChannelStages& r, const double* xl, const double* xr, double* yl, double* yr) {
        // The AVX path is tried first, then the SSE2 pair path. If both return false,
        // forEachChannel runs the two channels one at a time.
        return pairWide(&ChannelStages::up, l, r, xl, xr, yl, yr, n) || upsamplePair(l, r, xl, xr, yl, yr, n);
      });
}

void Oversampler::downsample(const MultiChannelBuffer& in, MultiChannelBuffer& out) noexcept
{
  if (mFactor == 1)
  {
    out.copyFrom(in);
    return;
  }
  // For example, with in at 200 frames, out at 64 frames and factor 4, n = min(64, 50) = 50 output
  // frames are made from 200 input frames.
  const std::size_t n = std::min(out.numFrames(), in.numFrames() / mFactor);
  forEachChannel(
      in, out, n, &ChannelStages::down,
      [&](ChannelStages& st, const double* x, double* y) { downsampleChannel(st, x, y, n); },
      [&](ChannelStages& l, ChannelStages& r, const double* xl, const double* xr, double* yl, double* yr) {
        return pairWide(&ChannelStages::down, l, r, xl, xr, yl, yr, n) || downsamplePair(l, r, xl, xr, yl, yr, n);
      });
}

// Runs the common channels through pairFn two at a time where it can, else one at a time
// through fn; a chain that ends in a non-finite state is reset and its output for this call
// (outFrames samples) silenced.
template <class Fn, class PairFn>
void Oversampler::forEachChannel(const MultiChannelBuffer& in, MultiChannelBuffer& out, std::size_t outFrames,
                                 Chain ChannelStages::*chain, Fn fn, PairFn pairFn) noexcept
{
  const std::size_t channels = std::min(in.numChannels(), out.numChannels());
  std::size_t c = 0;
  // Channels go as pairs (0, 1), (2, 3) and so on. With 3 channels, pair 0–1 runs together and
  // channel 2 runs alone through fn.
  while (c < channels)
  {
    // When pairFn declines, only channel c runs alone, and the next pass tries c + 1 together with
    // c + 2.
    if (c + 1 < channels &&
        pairFn(mStages[c], mStages[c + 1], in.channel(c), in.channel(c + 1), out.channel(c), out.channel(c + 1)))
    {
      // Each channel's chain is checked on its own, so a non-finite state silences only that
      // channel's output.
      checkChain(mStages[c].*chain, out.channel(c), outFrames);
      checkChain(mStages[c + 1].*chain, out.channel(c + 1), outFrames);
      c += 2;
      continue;
    }
    fn(mStages[c], in.channel(c), out.channel(c));
    checkChain(mStages[c].*chain, out.channel(c), outFrames);
    ++c;
  }
}

void Oversampler::checkChain(Chain& chain, double* out, std::size_t outFrames) noexcept
{
  // Only the chain that just ran (up or down) is checked. Resetting it keeps a non-finite memory
  // from feeding into later blocks.
  if (!chain.stateIsFinite())
  {
    chain.reset();
    std::fill_n(out, outFrames, 0.0);
  }
  chain.flushTinyStates();
}

// The stages run sample by sample through the chain. Each stage sees its input in the same order
// as when it filters a whole block at a time, so the result is the same without intermediate
// buffers.
void Oversampler::upsampleChannel(ChannelStages& st, const double* in, double* out, std::size_t n) noexcept
{
  Chain& up = st.up;
  switch (mFactor)
  {
    case 2:
      for (std::size_t i = 0; i < n; ++i)
        up.stage1.upsample(in[i], out[2 * i], out[2 * i + 1]);
      break;
    case 4:
      // Stage 1 makes two samples per input, and stage 2 turns each of them into two. The four
      // outputs are written in order: the pair from s[0] first, then the pair from s[1].
      for (std::size_t i = 0; i < n; ++i)
      {
        double s[2];
        up.stage1.upsample(in[i], s[0], s[1]);
        double* o = out + 4 * i;
        up.stage2.upsample(s[0], o[0], o[1]);
        up.stage2.upsample(s[1], o[2], o[3]);
      }
      break;
    case 8:
      // The rate doubles at each stage, 1 to 2 to 4 to 8. For example, t[3] lands at out[8i + 6]
      // and out[8i + 7].
      for (std::size_t i = 0; i < n; ++i)
      {
        double s[2];
        double t[4];
        up.stage1.upsample(in[i], s[0], s[1]);
        up.stage2.upsample(s[0], t[0], t[1]);
        up.stage2.upsample(s[1], t[2], t[3]);
        double* o = out + 8 * i;
        for (std::size_t k = 0; k < 4; ++k)
          up.stage3.upsample(t[k], o[2 * k], o[2 * k + 1]);
      }
      break;
    // Factor 1 never gets here, because upsample returns before forEachChannel is called.
    default: break;
  }
}

void Oversampler::downsampleChannel(ChannelStages& st, const double* in, double* out, std::size_t n) noexcept
{
  Chain& down = st.down;
  // The stages run in the reverse order of upsampling. The innermost stage works at the highest
  // rate, and stage 1 gives one host-rate sample. At factor 4, four inputs go through stage 2
  // twice to make two samples, which stage 1 turns into one.
  switch (mFactor)
  {
    case 2:
      for (std::size_t i = 0; i < n; ++i)
        out[i] = down.stage1.downsample(in[2 * i], in[2 * i + 1]);
      break;
    case 4:
      for (std::size_t i = 0; i < n; ++i)
      {
        const double* x = in + 4 * i;
        const double s0 = down.stage2.downsample(x[0], x[1]);
        const double s1 = down.stage2.downsample(x[2], x[3]);
        out[i] = down.stage1.downsample(s0, s1);
      }
      break;
    case 8:
      for (std::size_t i = 0; i < n; ++i)
      {
        const double* x = in + 8 * i;
        double t[4];
        for (std::size_t k = 0; k < 4; ++k)
          t[k] = down.stage3.downsample(x[2 * k], x[2 * k + 1]);
        const double s0 = down.stage2.downsample(t[0], t[1]);
        const double s1 = down.stage2.downsample(t[2], t[3]);
        out[i] = down.stage1.downsample(s0, s1);
      }
      break;
    default: break;
  }
}
