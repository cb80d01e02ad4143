// See IdleTimerPacer.h.
#include "framework/plugin/IdleTimerPacer.h"

#include "framework/plugin/PluginBase.h"
#include "framework/plugin/WrapperSupport.h"

bool IdleTimerPacer::Start()
{
  if (mState != State::Stopped)
    return true;
  mQuietTicks = 0;
  mState = mHost.startTimer(kPeriodMs) ? State::Running : State::Stopped;
  return mState == State::Running;
}

void IdleTimerPacer::Stop()
{
  if (mState == State::Stopped)
    return;
  // A resting timer with no slow period is already unregistered, so stopTimer runs only while a
  // timer is registered.
  if (mState == State::Running || mRestingPeriodMs > 0)
    mHost.stopTimer();
  mPlugin.EndIdleRest();
  mState = State::Stopped;
}

void IdleTimerPacer::OnTimer()
{
  if (mState == State::Stopped)
    return;
  mHost.tick();
  const bool quiet = wrapper::guarded(false, [&] { return mPlugin.IdleCanRest(); }) && mHost.canRest();
  // Any busy tick resets the count, so at 20 ms per tick it takes five quiet ticks in a row (about
  // 100 ms) to rest.
  mQuietTicks = quiet ? mQuietTicks + 1 : 0;
  if (mState == State::Running && mQuietTicks >= kQuietTicks)
    Rest();
  else if (mState == State::Resting && !quiet)
    Resume();
}

void IdleTimerPacer::Wake()
{
  if (mState != State::Resting)
    return;
  Resume();
  OnTimer();
}

void IdleTimerPacer::WakeSoon()
{
  if (mState == State::Resting)
    Resume();
}

void IdleTimerPacer::Rest()
{
  if (!mPlugin.BeginIdleRest())
    return; // a tick was asked for meanwhile
  mHost.stopTimer();
  if (mRestingPeriodMs > 0 && !mHost.startTimer(mRestingPeriodMs))
  {
    // No slow timer: the full one goes on.
    mPlugin.EndIdleRest();
    mState = mHost.startTimer(kPeriodMs) ? State::Running : State::Stopped;
    return;
  }
  mState = State::Resting;
}

void IdleTimerPacer::Resume()
{
  mPlugin.EndIdleRest();
  // With a resting period of 0, no timer is registered while resting, so only a slow timer needs
  // removing first.
  if (mRestingPeriodMs > 0)
    mHost.stopTimer();
  // Resting again needs a fresh run of quiet ticks.
  mQuietTicks = 0;
  mState = mHost.startTimer(kPeriodMs) ? State::Running : State::Stopped;
}
