// The host-side main loop: timers keep their periods, descriptors are served when readable, and
// callbacks may remove watches while the loop runs.
#include "framework/os/MainLoop.h"

#include <gtest/gtest.h>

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

TEST(MainLoopTest, StopEndsRun)
{
  os::MainLoop loop;
  loop.AddTimer(1, [&] { loop.Stop(); });
  loop.Run(); // returns instead of running forever
  SUCCEED();
}
} // namespace
