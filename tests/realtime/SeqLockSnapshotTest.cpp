// The single-writer sequence lock on a value that is not a whole number of 64-bit words: every
// accepted copy was written whole, a read during a write keeps the reader's copy, and a value read
// before any write is all zero (build with -DKORVEL_TSAN=ON to run it under ThreadSanitizer).
#include "framework/realtime/SeqLockSnapshot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

namespace
{

/// 20 bytes: three words, the last one half used.
struct Odd
{
  uint32_t parts[5];
};
static_assert(sizeof(Odd) % sizeof(uint64_t) != 0);

Odd oddOf(uint32_t v) { return {{v, v, v, v, v}}; }

bool uniform(const Odd& odd)
{
  for (uint32_t part : odd.parts)
    if (part != odd.parts[0])
      return false;
  return true;
}

} // namespace

struct SeqLockSnapshotTestAccess
{
  static void setSequence(SeqLockSnapshot<Odd>& s, uint32_t value) { s.mSequence.store(value); }
};

TEST(SeqLockSnapshot, ReadsZeroBeforeAWriteAndKeepsTheCopyDuringOne)
{
  SeqLockSnapshot<Odd> snapshot;
  Odd out = oddOf(7);
  ASSERT_TRUE(snapshot.tryRead(out));
  EXPECT_EQ(out.parts[4], 0u);

  snapshot.write(oddOf(3));
  EXPECT_EQ(snapshot.sequence(), 2u);
  SeqLockSnapshotTestAccess::setSequence(snapshot, 3); // a write under way
  out = oddOf(9);
  EXPECT_FALSE(snapshot.tryRead(out));
  EXPECT_EQ(out.parts[4], 9u);
  SeqLockSnapshotTestAccess::setSequence(snapshot, 4);
  ASSERT_TRUE(snapshot.tryRead(out));
  EXPECT_EQ(out.parts[4], 3u);
}

TEST(SeqLockSnapshot, EveryAcceptedCopyWasWrittenWholeAndInOrder)
{
  constexpr uint32_t kWrites = 200000;
  SeqLockSnapshot<Odd> snapshot;
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (uint32_t i = 1; i <= kWrites; ++i)
      snapshot.write(oddOf(i));
    done.store(true, std::memory_order_release);
  });

  Odd out = oddOf(0);
  uint32_t last = 0;
  long torn = 0, backwards = 0;
  while (!done.load(std::memory_order_acquire))
  {
    if (!snapshot.tryRead(out))
      continue;
    torn += !uniform(out);
    backwards += out.parts[0] < last;
    last = out.parts[0];
  }
  writer.join();
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(backwards, 0);
  ASSERT_TRUE(snapshot.tryRead(out));
  EXPECT_EQ(out.parts[4], kWrites);
  EXPECT_EQ(snapshot.sequence(), 2u * kWrites);
}
