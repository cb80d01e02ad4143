// See FrameTimerPacer.h.
#include "framework/plugin/FrameTimerPacer.h"

#include "framework/plugin/WrapperSupport.h"

template <class Fn>
bool FrameTimerPacer::WithWindow(Fn&& fn)
{
  IEditorWindow* window = mHost.window();
  if (!window)
    return false;
  wrapper::guarded(0, [&] {
    fn(*window);
    return 0;
  });
  return true;
}

bool FrameTimerPacer::Resting()
{
  // The window is asked again: a frame may have closed it.
  IEditorWindow* window = mHost.window();
  return window && window->IsResting();
}

bool FrameTimerPacer::Start()
{
  mRestingFrames = 0;
  mState = mHost.startTimer() ? State::Running : State::Stopped;
  return mState == State::Running;
}

void FrameTimerPacer::Stop()
{
  if (mState == State::Running)
    mHost.stopTimer();
  mState = State::Stopped;
  mRestingFrames = 0;
}

void FrameTimerPacer::OnFrameTimer()
{
  if (mState != State::Running || !WithWindow([](IEditorWindow& window) { window.OnFrameTimer(); }))
    return;
  // An editor that shows the same picture frame after frame needs no frame timer: the idle tick
  // and the connection's events bring it back (an idle editor then wakes 50 times a second
  // instead of 110).
  mRestingFrames = Resting() ? mRestingFrames + 1 : 0;
  if (mIdleTicks && mRestingFrames >= kRestingFrames && mHost.stopTimer())
    mState = State::Paused;
}

void FrameTimerPacer::OnEvents()
{
  if (WithWindow([](IEditorWindow& window) { window.ProcessEvents(); }) && mState == State::Paused)
    Resume();
}

void FrameTimerPacer::OnIdleTick()
{
  mIdleTicks = true;
  const bool watched = mHost.eventsWatched && mHost.eventsWatched();
  if (mState != State::Paused || !WithWindow([watched](IEditorWindow& window) { window.OnIdleFrame(watched); }))
    return;
  if (!Resting())
    Resume();
}

void FrameTimerPacer::Resume()
{
  if (!mHost.window() || !mHost.startTimer())
    return; // the idle tick goes on drawing
  mState = State::Running;
  mRestingFrames = 0;
}
