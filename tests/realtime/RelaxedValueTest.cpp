// The relaxed-atomic value: it copies and assigns as the value it holds, and a reader on another
// thread never sees a value older than one it has already seen (build with -DKORVEL_TSAN=ON to run
// it under ThreadSanitizer).
#include "framework/realtime/RelaxedValue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

TEST(RelaxedValue, CopiesAndAssignsTheValueItHolds)
{
  RelaxedValue<double> a = 1.5;
  RelaxedValue<double> b = a;
  EXPECT_EQ(b.load(), 1.5);
  a = 2.5;
  EXPECT_EQ(b.load(), 1.5); // a copy is its own value
  b = a;
  EXPECT_EQ(static_cast<double>(b), 2.5);
  b.store(-1.0);
  EXPECT_EQ(a.load(), 2.5);
  EXPECT_EQ(RelaxedValue<int>().load(), 0);
}

TEST(RelaxedValue, AReaderNeverGoesBackInTime)
{
  constexpr int64_t kStores = 300000;
  RelaxedValue<int64_t> value;
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int64_t i = 1; i <= kStores; ++i)
      value = i;
    done.store(true, std::memory_order_release);
  });

  int64_t last = 0, backwards = 0;
  while (!done.load(std::memory_order_acquire))
  {
    const int64_t seen = value;
    backwards += seen < last;
    last = seen;
  }
  writer.join();
  EXPECT_EQ(backwards, 0);
  EXPECT_EQ(value.load(), kStores);
}
