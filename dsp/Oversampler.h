// Raises the signal's rate by 2, 4 or 8 before the filter engine and brings it back after, with
// cascaded half-band stages (the steepest nearest the host rate). Audio thread; the stages of all
// 16 channels live inside the object, so nothing allocates or locks at any block size.
#pragma once

#include "dsp/HalfBandStage.h"
#include "dsp/MultiChannelBuffer.h"

#include <array>
#include <cstdint>

class Oversampler
{
public:
  /// Factor 1 (copying).
  Oversampler() noexcept;

  /// Sets the factor: 1, 2, 4 or 8. Any other value is refused (returns false, factor kept).
  /// Stage states are kept; reset() clears them.
  bool setFactor(std::uint64_t factor) noexcept;
  std::uint64_t factor() const noexcept { return mFactor; }

  /// Latency in host samples reported to the host for a factor: 0, 6, 7 or 8.
  static int reportedLatency(std::uint64_t factor) noexcept;

  /// Host-rate in to oversampled out (which must hold factor x in's frames; a shorter out takes
  /// as many whole input frames as fit). Factor 1 copies the common channels and frames. in and
  /// out must be different buffers.
  void upsample(const MultiChannelBuffer& in, MultiChannelBuffer& out) noexcept;
  /// Oversampled in to host-rate out: out's frames are produced from factor x as many of in's.
  void downsample(const MultiChannelBuffer& in, MultiChannelBuffer& out) noexcept;

  /// Zeroes every stage's memory.
  void reset() noexcept;
  /// The largest magnitude of any stage's memory.
  double largestState() const noexcept;

private:
  struct Chain
  {
    HalfBandStage<17> stage1;
    HalfBandStage<5> stage2;
    HalfBandStage<4> stage3;
    bool stateIsFinite() const noexcept;
    double largestState() const noexcept;
    void reset() noexcept;
    void flushTinyStates() noexcept;
  };
  struct ChannelStages
  {
    Chain up;
    Chain down;
  };

  template <class Fn, class PairFn>
  void forEachChannel(const MultiChannelBuffer& in, MultiChannelBuffer& out, std::size_t outFrames,
                      Chain ChannelStages::*chain, Fn fn, PairFn pairFn) noexcept;
  void checkChain(Chain& chain, double* out, std::size_t outFrames) noexcept;
  // Two channels at once in the lanes of vector registers; false where the target has none.
  bool upsamplePair(ChannelStages& l, ChannelStages& r, const double* inL, const double* inR, double* outL,
                    double* outR, std::size_t n) noexcept;
  bool downsamplePair(ChannelStages& l, ChannelStages& r, const double* inL, const double* inR, double* outL,
                      double* outR, std::size_t n) noexcept;
  // The same (chain up or down) with both chains of a stage in one register and fused
  // multiply-adds, where the processor has AVX and FMA (checked at run time); false where not.
  bool pairWide(Chain ChannelStages::*chain, ChannelStages& l, ChannelStages& r, const double* inL, const double* inR,
                double* outL, double* outR, std::size_t n) noexcept;
  void upsampleChannel(ChannelStages& st, const double* in, double* out, std::size_t n) noexcept;
  void downsampleChannel(ChannelStages& st, const double* in, double* out, std::size_t n) noexcept;

  std::uint64_t mFactor = 1;
  std::array<ChannelStages, MultiChannelBuffer::kMaxChannels> mStages;
};
