// Paces a plug-in wrapper's idle timer. The timer ticks every kPeriodMs while something changes;
// once the plug-in (PluginBase::IdleCanRest) and the wrapper (its editor's frames rest and its
// events are watched) have had nothing to do for kQuietTicks ticks, it rests: it is taken off the
// host's loop, or slowed to restingPeriodMs where the host offers no wake from other threads. What
// changes the plug-in's state brings it back: PluginBase::RequestIdleTick (the wrapper's
// on_main_thread calls Wake), events on the editor's connection (Wake) and, while slowed, the
// next slow tick. A wake runs a tick at once, so a change is answered no later than by a running
// timer. Main thread only.
#pragma once

#include <functional>

class PluginBase;

class IdleTimerPacer
{
public:
  struct Host
  {
    /// Registers the idle timer at periodMs; true when it runs.
    std::function<bool(int periodMs)> startTimer;
    /// Unregisters it; true when the host took it off.
    std::function<bool()> stopTimer;
    /// One idle tick: the plug-in's RunIdleTick and the wrapper's own duties.
    std::function<void()> tick;
    /// The wrapper's side may rest: its duties are done and its editor (if any) rests with its
    /// connection watched.
    std::function<bool()> canRest;
  };

  /// restingPeriodMs: 0 takes the timer off while it rests; above 0 a slow tick goes on as a net.
  IdleTimerPacer(PluginBase& plugin, Host host, int restingPeriodMs)
    : mPlugin(plugin),
      mHost(std::move(host)),
      mRestingPeriodMs(restingPeriodMs)
  {}

  /// Registers the timer at kPeriodMs; false when the host refused it.
  bool Start();
  /// Unregisters the timer (when it runs).
  void Stop();
  bool Resting() const { return mState == State::Resting; }

  /// The idle timer fired.
  void OnTimer();
  /// Something may have changed (a requested tick, events, a host call): a resting timer comes back
  /// and ticks at once.
  void Wake();
  /// As Wake, but the first tick comes with the timer (for a wake inside a host's call, where a
  /// tick must not run).
  void WakeSoon();

  static constexpr int kPeriodMs = 20;
  static constexpr int kQuietTicks = 5;

private:
  enum class State
  {
    Stopped,
    Running,
    Resting
  };
  void Rest();
  void Resume();

  PluginBase& mPlugin;
  Host mHost;
  const int mRestingPeriodMs;
  State mState = State::Stopped;
  int mQuietTicks = 0;
};
