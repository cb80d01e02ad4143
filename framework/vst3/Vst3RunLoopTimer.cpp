// See Vst3RunLoopTimer.h.
#include "framework/vst3/Vst3RunLoopTimer.h"

#include <algorithm>

bool Vst3RunLoopTimer::Join(vst3::RunLoop* runLoop, vst3::TimerHandler* handler, int periodMs)
{
  // Any earlier registration is dropped first, so a timer is never on two run loops at once, and a
  // failed join leaves it unregistered.
  Leave();
  if (!runLoop || !handler || periodMs <= 0 ||
      runLoop->registerTimer(handler, static_cast<uint64_t>(periodMs)) != vst3::kOk)
    return false;
  mRunLoop = runLoop;
  mHandler = handler;
  mPeriodMs = periodMs;
  mEvery = 1;
  mSkipped = 0;
  return true;
}

void Vst3RunLoopTimer::Leave()
{
  // mRunLoop is null whenever the timer was never joined or a join failed, so there is nothing to
  // unregister in that case.
  if (mRunLoop)
    mRunLoop->unregisterTimer(mHandler);
  mRunLoop = nullptr;
  mHandler = nullptr;
  mEvery = 0;
}

bool Vst3RunLoopTimer::Set(int periodMs)
{
  if (!mRunLoop)
    return false;
  // Rounds to the nearest whole number of firings. With mPeriodMs 30, a period of 100 gives (100 +
  // 15) / 30 = 3 firings, and a period of 10 gives 0, which is raised to 1.
  const int every = periodMs > 0 ? std::max(1, (periodMs + mPeriodMs / 2) / mPeriodMs) : 0;
  if (every != mEvery)
    mSkipped = 0; // a new pace counts from now
  mEvery = every;
  return true;
}

bool Vst3RunLoopTimer::Due()
{
  if (mEvery == 0)
    return false;
  // Counts firings since the last due one. With mEvery 3, every third firing answers true.
  if (++mSkipped < mEvery)
    return false;
  mSkipped = 0;
  return true;
}
