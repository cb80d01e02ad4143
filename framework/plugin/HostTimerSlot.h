// One timer a plug-in wrapper keeps on the host's loop, registered and unregistered only outside
// the host's timer callbacks. A host walks its timer records while it calls them; some free a
// record unregistered meanwhile and then write to it and step on from it, others grow their table
// under the walk. So a change asked for while a timer callback runs (InTimerCallback) waits: the
// timer goes on firing at its old period (the wrapper's pacers skip or do the work as their state
// says) and the change is made by the next Settle, from a main-thread call outside the callbacks;
// the wrapper is asked for one (requestSettle). A host that never gives one keeps the old timer,
// which then stands in for whatever the change would have done. Main thread only.
#pragma once

#include <functional>

class HostTimerSlot
{
public:
  struct Host
  {
    /// Registers the timer at periodMs; true when it runs.
    std::function<bool(int periodMs)> add;
    /// Unregisters it.
    std::function<void()> remove;
    /// Asks for a main-thread call outside the timer callbacks that settles the slot (may be empty).
    std::function<void()> requestSettle;
  };

  /// While one lives on a thread, the host is calling a timer of the plug-in there.
  class InTimerCallback
  {
  public:
    InTimerCallback() { ++sDepth; }
    ~InTimerCallback() { --sDepth; }
    InTimerCallback(const InTimerCallback&) = delete;
    InTimerCallback& operator=(const InTimerCallback&) = delete;
  };

  explicit HostTimerSlot(Host host)
    : mHost(std::move(host))
  {}

  /// The timer should run at periodMs (0: not at all). False when the host refused it; a change
  /// that has to wait answers true.
  bool Set(int periodMs);
  /// Makes a change that waited (outside the timer callbacks; nothing otherwise).
  void Settle();
  /// Unregisters the timer now, whatever waited (as its owner goes).
  void Stop();
  /// The period the timer runs at on the host's loop (0: not registered).
  int RegisteredMs() const { return mRegisteredMs; }
  /// A change waits for Settle.
  bool Unsettled() const { return mWantedMs != mRegisteredMs; }

private:
  bool Apply();

  Host mHost;
  int mRegisteredMs = 0;
  int mWantedMs = 0;
  static thread_local int sDepth;
};
