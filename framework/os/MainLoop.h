// A host's main-thread loop: periodic timers and watched file descriptors, served by poll() on the
// thread that runs it. korvel-host and the tests run plug-in editors on it the way a host's main
// loop does. Everything, including the callbacks, runs on that one thread.
#pragma once

#include <functional>
#include <poll.h>
#include <vector>

namespace os
{

class MainLoop
{
public:
  using TimerFunc = std::function<void()>;
  using FdFunc = std::function<void(int fd, int revents)>;

  /// Calls func every periodMs (at least 1); returns the timer's id (above 0).
  int AddTimer(int periodMs, TimerFunc func);
  bool RemoveTimer(int id);
  /// Calls func whenever poll reports one of events (POLLIN, POLLOUT) or an error on fd.
  bool AddFd(int fd, short events, FdFunc func);
  bool RemoveFd(int fd);
  int NTimers() const { return static_cast<int>(mTimers.size()); }
  int NFds() const { return static_cast<int>(mFds.size()); }

  /// Waits at most maxWaitMs for a ready descriptor or a due timer and serves what is ready.
  void RunOnce(int maxWaitMs);
  /// Serves the loop until Stop() or until durationMs passed (negative: no limit).
  void Run(double durationMs = -1.);
  /// Serves the loop until done() is true or timeoutMs passed; returns done().
  bool RunUntil(const std::function<bool()>& done, double timeoutMs);
  void Stop() { mStop = true; }

private:
  struct Timer
  {
    int id;
    int periodMs;
    double dueMs;
    TimerFunc func;
  };
  struct Watch
  {
    int fd;
    short events;
    FdFunc func;
  };
  static double NowMs();

  std::vector<Timer> mTimers;
  std::vector<Watch> mFds;
  // RunOnce's lists, kept to be reused.
  std::vector<pollfd> mPollFds;
  std::vector<int> mDue;
  int mNextId = 1;
  bool mStop = false;
};

} // namespace os
