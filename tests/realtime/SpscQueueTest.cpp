// The single-producer queue: order, wrap-around, full and empty on one thread, and a producer and a
// consumer on two threads (build with -DKORVEL_TSAN=ON to run it under ThreadSanitizer).
#include "framework/realtime/SpscQueue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

namespace
{

/// An item whose two halves must always agree: a copy torn by a race shows as a mismatch.
struct Item
{
  uint64_t serial = 0;
  uint64_t check = 0;
};

Item itemFor(uint64_t serial) { return {serial, ~serial * 0x9E3779B97F4A7C15ull}; }

} // namespace

TEST(SpscQueue, KeepsOrderAcrossTheWrapAndRefusesWhenFullOrEmpty)
{
  SpscQueue<int> queue(3);
  EXPECT_EQ(queue.Capacity(), 3u);
  int out = -1;
  EXPECT_FALSE(queue.Pop(out));
  EXPECT_EQ(out, -1); // an empty queue leaves the output alone

  // Top up and drain by differing amounts so that the read and write positions pass the end of the
  // storage at every offset.
  int next = 0, expected = 0, held = 0;
  for (int round = 0; round < 12; ++round)
  {
    while (queue.Push(next))
    {
      ++next;
      ++held;
    }
    EXPECT_EQ(held, 3); // full exactly at its capacity
    EXPECT_FALSE(queue.Push(-2));
    for (int i = 0; i < 1 + round % 3; ++i, --held)
    {
      ASSERT_TRUE(queue.Pop(out));
      EXPECT_EQ(out, expected++);
    }
  }
  while (queue.Pop(out))
    EXPECT_EQ(out, expected++);
  EXPECT_EQ(expected, next); // every item taken came out once; no refused one did
  EXPECT_FALSE(queue.Pop(out));
}

TEST(SpscQueue, TwoThreadsPassEveryItemWholeAndInOrder)
{
  constexpr uint64_t kItems = 300000;
  SpscQueue<Item> queue(64);
  std::thread producer([&] {
    for (uint64_t serial = 1; serial <= kItems;)
      if (queue.Push(itemFor(serial)))
        ++serial;
      else
        std::this_thread::yield();
  });

  uint64_t expected = 1, wrong = 0;
  Item item;
  while (expected <= kItems)
  {
    if (!queue.Pop(item))
    {
      std::this_thread::yield();
      continue;
    }
    const Item want = itemFor(expected++);
    wrong += item.serial != want.serial || item.check != want.check;
  }
  producer.join();
  EXPECT_EQ(wrong, 0u);
  EXPECT_FALSE(queue.Pop(item));
}
