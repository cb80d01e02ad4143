// What the host told about its transport for the current block. Written by the wrapper on the audio
// thread before ProcessBlock; the plug-in reads it there.
#pragma once

#include <cstdint>

struct ITimeInfo
{
  double mTempo = 120.0;
  double mSamplePos = -1.0; ///< transport position in samples; -1 when the host gives none.
  double mPPQPos = -1.0; ///< position in quarter notes; -1 when the host gives none.
  int mNumerator = 4;
  int mDenominator = 4;
  bool mTransportIsRunning = false;
  bool mTransportLoopEnabled = false;
  /// A steady count of frames at the block's start that goes on while the host skips calls; -1
  /// when the host gives none.
  int64_t mSteadyFrame = -1;
};
