// Delays the dry signal by the oversampler's latency so that dry and wet line up at any mix.
// Audio thread; keeps the last kMaxDelay samples of each channel, never allocates.
#pragma once

#include "dsp/MultiChannelBuffer.h"

#include <array>
#include <cstddef>

class DryPathDelay
{
public:
  static constexpr std::size_t kMaxDelay = 8;

  /// out = in delayed by delay samples (0..kMaxDelay), channel by channel over in's channels and
  /// frames; out must hold as many. in and out are different buffers.
  void process(const MultiChannelBuffer& in, MultiChannelBuffer& out, std::size_t delay) noexcept;
  void reset() noexcept { mHistory = {}; }
  /// True when every remembered sample is exactly 0.
  bool holdsSilence() const noexcept
  {
    for (const auto& channel : mHistory)
      for (const double x : channel)
        if (x != 0.0)
          return false;
    return true;
  }

private:
  /// Per channel the last kMaxDelay input samples, oldest first.
  std::array<std::array<double, kMaxDelay>, MultiChannelBuffer::kMaxChannels> mHistory{};
};
