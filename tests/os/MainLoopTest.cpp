// The host-side main loop: timers keep their periods, descriptors are served when readable, and
// callbacks may remove watches, add them and run the loop again while the loop runs.
#include "framework/os/MainLoop.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace
{
TEST(MainLoopTest, TimersFireByTheirPeriods)
{
  os::MainLoop loop;
  int fast = 0, slow = 0;
  loop.AddTimer(5, [&] { ++fast; });
  const int slowId = loop.AddTimer(1000, [&] { ++slow; });
  loop.Run(100.);
  EXPECT_GE(fast, 5);
  EXPECT_EQ(slow, 0);
  EXPECT_TRUE(loop.RemoveTimer(slowId));
  EXPECT_FALSE(loop.RemoveTimer(slowId));
}

TEST(MainLoopTest, ReadableDescriptorsAreServedAndMayBeRemovedFromTheirCallback)
{
  os::MainLoop loop;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  int served = 0;
  ASSERT_TRUE(loop.AddFd(fds[0], POLLIN, [&](int fd, int) {
    char c;
    EXPECT_EQ(read(fd, &c, 1), 1);
    ++served;
    loop.RemoveFd(fd);
  }));
  EXPECT_FALSE(loop.AddFd(fds[0], POLLIN, [](int, int) {})) << "one watch per descriptor";
  loop.RunOnce(0);
  EXPECT_EQ(served, 0);
  ASSERT_EQ(write(fds[1], "xy", 2), 2);
  EXPECT_TRUE(loop.RunUntil([&] { return served == 1; }, 1000.));
  loop.RunOnce(10);
  EXPECT_EQ(served, 1);
  EXPECT_EQ(loop.NFds(), 0);
  close(fds[0]);
  close(fds[1]);
}

TEST(MainLoopTest, ACallbackMayRunTheLoopAgainAndAddWatches)
{
  // The loop keeps its poll list between wakes: a nested run that grows it must not pull it from
  // under the outer run.
  os::MainLoop loop;
  int a[2], b[2], c[2];
  ASSERT_EQ(pipe2(a, O_NONBLOCK), 0);
  ASSERT_EQ(pipe2(b, O_NONBLOCK), 0);
  ASSERT_EQ(pipe2(c, O_NONBLOCK), 0);
  int readB = 0, readC = 0, timers = 0;
  auto drain = [](int fd, int& count) {
    char ch;
    while (read(fd, &ch, 1) == 1)
      ++count;
  };
  int readA = 0;
  ASSERT_TRUE(loop.AddFd(a[0], POLLIN, [&](int fd, int) {
    drain(fd, readA);
    loop.RemoveFd(fd);
    loop.AddFd(c[0], POLLIN, [&](int cfd, int) { drain(cfd, readC); });
    loop.AddTimer(1, [&] { ++timers; });
    loop.RunOnce(0);
  }));
  ASSERT_TRUE(loop.AddFd(b[0], POLLIN, [&](int fd, int) { drain(fd, readB); }));
  for (int* p : {a, b, c})
    ASSERT_EQ(write(p[1], "x", 1), 1);
  loop.RunOnce(0);
  EXPECT_TRUE(loop.RunUntil([&] { return timers > 0; }, 1000.));
  EXPECT_EQ(readA, 1);
  EXPECT_EQ(readB, 1);
  EXPECT_EQ(readC, 1);
  for (int* p : {a, b, c})
  {
    close(p[0]);
    close(p[1]);
  }
}

TEST(MainLoopTest, StopEndsRun)
{
  os::MainLoop loop;
  loop.AddTimer(1, [&] { loop.Stop(); });
  loop.Run(); // returns instead of running forever
  SUCCEED();
}
} // namespace
