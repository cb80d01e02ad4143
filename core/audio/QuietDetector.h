// When the plug-in may let a host stop calling it: the input has been silent and the output below
// audibility for a hold time that covers the latency and a margin, and the patch cannot go on
// sounding on its own. While quiet the outputs are written as exact zeros; on going quiet the
// plug-in brings its states to where a long silence leaves them, so that the block that brings
// sound back is the same whether the host stopped calling in between or went on. Audio thread only.
#pragma once

#include <cmath>
#include <cstdint>

namespace yarvo
{

class QuietDetector
{
public:
  /// -120 dBFS: far below audibility, far above the filters' rounding residue.
  static constexpr double kThreshold = 1e-6;
  /// How long input and output must stay below it beyond the latency before the output is quiet.
  static constexpr double kHoldSeconds = 0.1;

  /// True when every sample of the channels lies below the threshold (not-a-number counts as loud).
  static bool below(const double* const* channels, int nChannels, int nFrames)
  {
    for (int c = 0; c < nChannels; ++c)
      for (int i = 0; i < nFrames; ++i)
        if (!(std::fabs(channels[c][i]) < kThreshold))
          return false;
    return true;
  }

  /// One block: silent tells that its input and its output lay below the threshold, mayRingOn
  /// that the patch may sound with silent input. True when the block ends a quiet stretch of at
  /// least holdFrames.
  bool update(bool silent, bool mayRingOn, int nFrames, int64_t holdFrames)
  {
    if (!silent || mayRingOn)
    {
      mQuietFrames = 0;
      return false;
    }
    if (mQuietFrames < holdFrames)
      mQuietFrames += nFrames;
    return mQuietFrames >= holdFrames;
  }

  void reset() { mQuietFrames = 0; }

private:
  int64_t mQuietFrames = 0;
};

} // namespace yarvo
