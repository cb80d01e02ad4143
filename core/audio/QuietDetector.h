// When the plug-in may let a host stop calling it: once a block of silence has shown that more
// silence changes nothing. The block's input was exact zeros and its output below the threshold;
// it began and ended at rest (AudioDriver::pathAtRest: the damping's multiplier and the followers
// exactly where silence holds them, every filter and oversampler state within 1e-10 of 0 with the
// loop decaying around silence) with every engine state, smoothed value and output gain bit for
// bit the same at both ends: silence holds them at a fixed point. Where the host counts its frames,
// the damping's multiplier is left out once every filter state is exactly 0: the driver brings it
// on over the frames a sleeping host skipped. Nothing is changed for it: a
// host that goes on calling hears what it would hear without the rule, except that a constant
// output below the threshold is given as exact zeros; a host that stops calling wakes the plug-in
// in the state one that went on calling would have. Audio thread only.
#pragma once

#include <atomic>
#include <cmath>

namespace yarvo
{

class QuietDetector
{
public:
  /// -120 dBFS: far below audibility, far above the filters' rounding residue.
  static constexpr double kThreshold = 1e-6;

  /// True when every sample of the channels lies below the threshold (not-a-number counts as loud).
  static bool below(const double* const* channels, int nChannels, int nFrames)
  {
    for (int c = 0; c < nChannels; ++c)
      for (int i = 0; i < nFrames; ++i)
        if (!(std::fabs(channels[c][i]) < kThreshold))
          return false;
    return true;
  }

  /// True when every channel holds one value throughout, below the threshold.
  static bool constantBelow(const double* const* channels, int nChannels, int nFrames)
  {
    for (int c = 0; c < nChannels; ++c)
      for (int i = 0; i < nFrames; ++i)
        if (channels[c][i] != channels[c][0] || !(std::fabs(channels[c][i]) < kThreshold))
          return false;
    return true;
  }

  /// True when every sample of the channels is exactly 0.
  static bool zeros(const double* const* channels, int nChannels, int nFrames)
  {
    for (int c = 0; c < nChannels; ++c)
      for (int i = 0; i < nFrames; ++i)
        if (channels[c][i] != 0.0)
          return false;
    return true;
  }

  /// One block: atRest tells that its input was silent, its output below the threshold and that
  /// it ended at rest; unchanged that it left every state as the block before had left it. True when the block also began at rest: then it has shown that silence changes nothing.
  bool update(bool atRest, bool unchanged) noexcept
  {
    const bool quiet = atRest && unchanged && mAtRest;
    mAtRest = atRest;
    return quiet && sRuleOn.load(std::memory_order_relaxed);
  }

  void reset() noexcept { mAtRest = false; }

  /// For tests: with the rule off the plug-in never reports quiet (and processes exactly as with
  /// it on). Any thread; every instance of the process.
  static void setRuleForTests(bool on) noexcept { sRuleOn.store(on, std::memory_order_relaxed); }

private:
  bool mAtRest = false;
  static inline std::atomic<bool> sRuleOn{true};
};

} // namespace yarvo
