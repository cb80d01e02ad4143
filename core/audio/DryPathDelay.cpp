// Audio thread (see DryPathDelay.h).
#include "core/audio/DryPathDelay.h"

#include <algorithm>

void DryPathDelay::process(const MultiChannelBuffer& in, MultiChannelBuffer& out, std::size_t delay) noexcept
{
  delay = std::min(delay, kMaxDelay);
  const std::size_t n = std::min(in.numFrames(), out.numFrames());
  const std::size_t channels = std::min(in.numChannels(), out.numChannels());
  for (std::size_t c = 0; c < channels; ++c)
  {
    const double* x = in.channel(c);
    double* y = out.channel(c);
    auto& history = mHistory[c];
    for (std::size_t i = 0; i < n; ++i)
      y[i] = i >= delay ? x[i - delay] : history[kMaxDelay - delay + i];
    if (n >= kMaxDelay)
      std::copy(x + n - kMaxDelay, x + n, history.begin());
    else
    {
      // A block shorter than kMaxDelay shifts the history left by n, dropping the oldest samples,
      // then appends the block at the end, keeping it oldest first.
      std::copy(history.begin() + static_cast<std::ptrdiff_t>(n), history.end(), history.begin());
      std::copy(x, x + n, history.end() - static_cast<std::ptrdiff_t>(n));
    }
  }
}
