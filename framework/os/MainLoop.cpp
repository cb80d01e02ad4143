// See MainLoop.h.
#include "framework/os/MainLoop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <poll.h>
#include <utility>

namespace os
{

double MainLoop::NowMs()
{
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int MainLoop::AddTimer(int periodMs, TimerFunc func)
{
  periodMs = std::max(1, periodMs);
  mTimers.push_back({mNextId, periodMs, NowMs() + periodMs, std::move(func)});
  return mNextId++;
}

bool MainLoop::RemoveTimer(int id)
{
  const auto it = std::find_if(mTimers.begin(), mTimers.end(), [id](const Timer& t) { return t.id == id; });
  if (it == mTimers.end())
    return false;
  mTimers.erase(it);
  return true;
}

bool MainLoop::AddFd(int fd, short events, FdFunc func)
{
  if (fd < 0 || std::any_of(mFds.begin(), mFds.end(), [fd](const Watch& w) { return w.fd == fd; }))
    return false;
  mFds.push_back({fd, events, std::move(func)});
  return true;
}

bool MainLoop::RemoveFd(int fd)
{
  const auto it = std::find_if(mFds.begin(), mFds.end(), [fd](const Watch& w) { return w.fd == fd; });
  if (it == mFds.end())
    return false;
  mFds.erase(it);
  return true;
}

void MainLoop::RunOnce(int maxWaitMs)
{
  double wait = std::max(0, maxWaitMs);
  const double now = NowMs();
  for (const Timer& t : mTimers)
    wait = std::min(wait, std::max(0., t.dueMs - now));

  // The lists' storage is kept between calls, so that a wake with nothing new allocates nothing
  // (taken out while in use: a callback may run the loop again).
  std::vector<pollfd> fds = std::exchange(mPollFds, {});
  fds.clear();
  for (const Watch& w : mFds)
    fds.push_back({w.fd, w.events, 0});
  const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(std::ceil(wait)));

  // Callbacks may add or remove watches and timers: each is looked up again before it runs.
  if (ready > 0)
    for (const pollfd& p : fds)
    {
      if (!p.revents)
        continue;
      const auto it = std::find_if(mFds.begin(), mFds.end(), [&p](const Watch& w) { return w.fd == p.fd; });
      if (it != mFds.end())
      {
        FdFunc func = it->func;
        func(p.fd, p.revents);
      }
    }

  const double after = NowMs();
  std::vector<int> due = std::exchange(mDue, {});
  due.clear();
  for (const Timer& t : mTimers)
    if (t.dueMs <= after)
      due.push_back(t.id);
  for (int id : due)
  {
    const auto it = std::find_if(mTimers.begin(), mTimers.end(), [id](const Timer& t) { return t.id == id; });
    if (it == mTimers.end())
      continue;
    // The next time keeps the rhythm, but a late loop does not fire a burst to catch up.
    it->dueMs = std::max(it->dueMs + it->periodMs, after + 1.);
    TimerFunc func = it->func;
    func();
  }
  mPollFds = std::move(fds);
  mDue = std::move(due);
}

void MainLoop::Run(double durationMs)
{
  mStop = false;
  const double end = NowMs() + durationMs;
  // Without a limit the loop sleeps until a timer or a descriptor is due (a second at most): an idle
  // loop wakes no more often than its timers ask.
  while (!mStop && (durationMs < 0. || NowMs() < end))
    RunOnce(durationMs < 0. ? 1000 : static_cast<int>(std::max(0., std::min(100., end - NowMs()))));
}

bool MainLoop::RunUntil(const std::function<bool()>& done, double timeoutMs)
{
  const double end = NowMs() + timeoutMs;
  while (!done() && NowMs() < end)
    RunOnce(static_cast<int>(std::max(0., std::min(10., end - NowMs()))));
  return done();
}

} // namespace os
