// The pool of shared objects: a published object is found by its contents and stays whole while
// anyone pins it, a holder that holds nothing always finds a slot to claim, every object is freed
// as its holders leave, and holders on many threads that claim, write, publish, find and let go at
// once only ever read whole objects (build with -DKORVEL_TSAN=ON to run it under
// ThreadSanitizer, or with the sanitizers to catch a use after free).
#include "framework/realtime/SharedSlots.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace
{

/// Every word holds the key it was written with; counts its own destruction.
struct StampedWords
{
  explicit StampedWords(std::atomic<int>* freedCount = nullptr)
    : freed(freedCount)
  {}
  ~StampedWords()
  {
    if (freed != nullptr)
      ++*freed;
  }
  StampedWords(const StampedWords&) = delete;
  StampedWords& operator=(const StampedWords&) = delete;

  void write(std::uint64_t key) { words.fill(key); }
  bool whole() const
  {
    for (std::uint64_t w : words)
      if (w != words[0])
        return false;
    return true;
  }

  std::array<std::uint64_t, 32> words{};
  std::atomic<int>* freed;
};

using Pool = SharedSlots<StampedWords>;

} // namespace

TEST(SharedSlots, APublishedObjectIsSharedAndReclaimedOnlyOnceNobodyPinsIt)
{
  std::atomic<int> freed{0};
  {
    Pool pool;
    // Three holders, each with the slot it added claimed.
    Pool::Slot* const s0 = &pool.join(std::make_unique<StampedWords>(&freed));
    Pool::Slot* const s1 = &pool.join(std::make_unique<StampedWords>(&freed));
    Pool::Slot* const s2 = &pool.join(std::make_unique<StampedWords>(&freed));
    Pool::Slot* a = s0;
    Pool::Slot* b = s1;
    Pool::Slot* c = s2;
    EXPECT_EQ(pool.claim(), nullptr) << "every slot is held";
    const auto keyed = [](std::uint64_t key) { return [key](const StampedWords& s) { return s.words[0] == key; }; };

    a->object().write(7);
    pool.publish(*a);
    EXPECT_EQ(pool.find(keyed(8)), nullptr);
    // b lets go of its own and reads a's; a lets go too, and finds the slot b gave up to claim.
    pool.release(*b);
    b = pool.find(keyed(7));
    ASSERT_EQ(b, s0);
    pool.release(*a);
    a = pool.claim();
    EXPECT_EQ(a, s1);
    EXPECT_EQ(pool.claim(), nullptr) << "the shared object is pinned, the other two slots claimed";
    EXPECT_EQ(b->object().words[5], 7U);

    // Once b lets go, the object stays to be found until its slot is claimed again.
    pool.release(*b);
    b = pool.find(keyed(7));
    ASSERT_EQ(b, s0);
    pool.release(*b);
    b = pool.claim();
    ASSERT_EQ(b, s0);
    EXPECT_EQ(pool.find(keyed(7)), nullptr);

    // A second pin, as a copy of a holder takes.
    b->object().write(9);
    pool.publish(*b);
    pool.pin(*b);
    pool.release(*b);
    EXPECT_EQ(pool.claim(), nullptr) << "still pinned once";
    pool.release(*b);

    // Each holder that leaves frees one object; a slot left empty takes the next joiner.
    pool.release(*a);
    pool.release(*c);
    pool.leave();
    EXPECT_EQ(freed.load(), 1);
    pool.leave();
    pool.leave();
    EXPECT_EQ(freed.load(), 3);
    Pool::Slot* d = &pool.join(std::make_unique<StampedWords>(&freed));
    EXPECT_TRUE(d == s0 || d == s1 || d == s2);
    pool.release(*d);
  }
  EXPECT_EQ(freed.load(), 4) << "what is still in the pool goes with it";
}

TEST(SharedSlots, HoldersOnManyThreadsReadOnlyWholeObjects)
{
  // More holders than a chunk of slots, on a few threads: each holds one slot at a time, switching
  // between a handful of keys: it finds the object of its key, or claims a slot, writes it and
  // publishes it.
  constexpr int kThreads = 4;
  constexpr int kHoldersPerThread = 20;
  constexpr int kRounds = 3000;
  std::atomic<int> freed{0};
  Pool pool;
  std::atomic<int> torn{0}, wrongKey{0}, unclaimed{0}, shared{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      std::vector<Pool::Slot*> held;
      for (int h = 0; h < kHoldersPerThread; ++h)
        held.push_back(&pool.join(std::make_unique<StampedWords>(&freed)));
      std::uint64_t state = 12345 + static_cast<std::uint64_t>(t);
      for (int round = 0; round < kRounds; ++round)
      {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        Pool::Slot*& slot = held[(state >> 33) % kHoldersPerThread];
        const std::uint64_t key = 1 + (state >> 40) % 6;
        if (slot != nullptr)
          pool.release(*slot);
        slot = pool.find([&](const StampedWords& s) { return s.words[0] == key; });
        if (slot != nullptr)
        {
          ++shared;
          torn += slot->object().whole() ? 0 : 1;
          wrongKey += slot->object().words[31] == key ? 0 : 1;
          continue;
        }
        slot = pool.claim();
        if (slot == nullptr)
        {
          ++unclaimed;
          continue;
        }
        slot->object().write(key);
        pool.publish(*slot);
      }
      for (Pool::Slot* slot : held)
        if (slot != nullptr)
          pool.release(*slot);
      for (int h = 0; h < kHoldersPerThread; ++h)
        pool.leave();
    });
  for (std::thread& t : threads)
    t.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(wrongKey.load(), 0);
  EXPECT_GT(shared.load(), kThreads * kRounds / 2) << "most holders find a published object";
  EXPECT_LT(unclaimed.load(), kThreads * kRounds / 100);
  EXPECT_EQ(freed.load(), kThreads * kHoldersPerThread) << "every holder that left freed one object";
}
