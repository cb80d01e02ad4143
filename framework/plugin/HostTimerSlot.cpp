// See HostTimerSlot.h.
#include "framework/plugin/HostTimerSlot.h"

thread_local int HostTimerSlot::sDepth = 0;

bool HostTimerSlot::Set(int periodMs)
{
  // The earlier state is taken before the change, so requestSettle is asked only when the slot
  // turns unsettled, not on every Set inside one callback.
  const bool unsettled = Unsettled();
  mWantedMs = periodMs;
  if (sDepth == 0)
    return Apply();
  if (Unsettled() && !unsettled && mHost.requestSettle)
    mHost.requestSettle();
  return true;
}

void HostTimerSlot::Settle()
{
  if (sDepth == 0 && Unsettled())
    Apply();
}

void HostTimerSlot::Stop()
{
  if (mRegisteredMs > 0)
    mHost.remove();
  mRegisteredMs = mWantedMs = 0;
}

bool HostTimerSlot::Apply()
{
  if (!Unsettled())
    return true;
  const int previousMs = mRegisteredMs;
  if (previousMs > 0)
    mHost.remove();
  mRegisteredMs = 0;
  // The old registration is removed first, and on a refusal the previous period is registered
  // again. For example, running at 10 with a refused 20 leaves 10, and Apply returns false.
  if (mWantedMs > 0 && mHost.add(mWantedMs))
    mRegisteredMs = mWantedMs;
  else if (mWantedMs > 0 && previousMs > 0 && mHost.add(previousMs))
    mRegisteredMs = previousMs; // refused: the timer that ran goes on
  const bool ok = mRegisteredMs == mWantedMs;
  mWantedMs = mRegisteredMs;
  return ok;
}
