// Paces an embedded editor's frame timer for a plug-in wrapper. The frame timer draws at the
// editor's frame rate; once the editor has shown the same picture for kRestingFrames frames (and
// the wrapper's idle tick runs, so something still looks at the editor), the timer is taken off the
// host's loop. While it is paused each idle tick draws one frame, and the timer comes back when
// that frame paints or when events arrive on the connection. The wrapper supplies the host side:
// its window and how to register and unregister the frame timer with the host. Main thread only.
#pragma once

#include "framework/plugin/IEditorWindow.h"

#include <functional>

class FrameTimerPacer
{
public:
  struct Host
  {
    std::function<IEditorWindow*()> window;
    /// Registers the frame timer (at the window's FramePeriodMs); true when it runs.
    std::function<bool()> startTimer;
    /// Unregisters it; true when the host took it off.
    std::function<bool()> stopTimer;
    /// True while the host watches the window's connection (OnEvents comes when it is readable).
    std::function<bool()> eventsWatched;
  };

  explicit FrameTimerPacer(Host host)
    : mHost(std::move(host))
  {}

  /// Registers the frame timer for a newly shown editor; false when the host refused it.
  bool Start();
  /// Unregisters the frame timer (when it runs) as the editor goes.
  void Stop();
  bool Paused() const { return mState == State::Paused; }

  /// The frame timer fired: one frame, and the timer pauses once the editor rests.
  void OnFrameTimer();
  /// Events arrived on the connection: they are handled and bring a paused timer back.
  void OnEvents();
  /// After the plug-in's idle tick: while the timer is paused, one frame paints what the tick
  /// changed, and the timer comes back when the editor no longer rests.
  void OnIdleTick();

  static constexpr int kRestingFrames = 30;

private:
  enum class State
  {
    Stopped,
    Running,
    Paused
  };
  /// Runs fn on the window, fenced; false when there is no window.
  template <class Fn>
  bool WithWindow(Fn&& fn);
  bool Resting();
  void Resume();

  Host mHost;
  State mState = State::Stopped;
  bool mIdleTicks = false; ///< the idle tick runs, so it can stand in for a paused frame timer
  int mRestingFrames = 0;
};
