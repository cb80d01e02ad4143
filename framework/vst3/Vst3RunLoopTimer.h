// One timer of a plug-in on the host's run loop. The run loop offers the plug-in no call of its own
// outside its callbacks, and a host walks its timer records while it calls them (some free a record
// unregistered meanwhile and then write to it; others grow their table under the walk). So the
// timer is registered once, at one period, where the owner starts (outside the run loop's
// callbacks: initialize, attached), and unregistered where it ends; in between, a timer that rests
// or slows stays registered and its owner's work is skipped: Set chooses how often Due answers true.
// UI thread only.
#pragma once

#include "framework/vst3/Vst3ControllerAbi.h"

class Vst3RunLoopTimer
{
public:
  /// Registers handler on runLoop at periodMs (leaving any run loop it was on); the owner's work is
  /// then due at every firing. True when the timer runs.
  bool Join(vst3::RunLoop* runLoop, vst3::TimerHandler* handler, int periodMs);
  /// Unregisters the timer (when it runs).
  void Leave();
  /// The owner's work comes every periodMs, rounded to whole firings (0: not at all). False when the
  /// timer does not run.
  bool Set(int periodMs);
  /// The timer fired: true when the owner's work is due.
  bool Due();
  bool Joined() const { return mRunLoop != nullptr; }

private:
  vst3::RunLoop* mRunLoop = nullptr; ///< not counted: its owner holds it while the timer runs
  vst3::TimerHandler* mHandler = nullptr;
  int mPeriodMs = 0;
  int mEvery = 0; ///< firings per due one; 0: none is due
  int mSkipped = 0;
};
