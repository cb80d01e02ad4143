// The pointer handed from one writer to one reader: a retired object lives on while the reader
// holds it and is freed once it lets go, and a reader racing a writer only ever sees whole objects
// published in order (build with -DKORVEL_TSAN=ON to run it under ThreadSanitizer, or with the
// sanitizers to catch a use after free).
#include "framework/realtime/HazardPointer.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

namespace
{

/// Counts its own destruction.
struct Counted
{
  Counted(int v, int& freedCount)
    : value(v),
      freed(freedCount)
  {}
  ~Counted() { ++freed; }
  int value;
  int& freed;
};

/// Every word holds the number it was published with.
struct Stamped
{
  explicit Stamped(uint64_t n) { words.fill(n); }
  std::array<uint64_t, 16> words;
};

} // namespace

TEST(HazardPointer, ARetiredObjectLivesWhileTheReaderHoldsIt)
{
  int freed = 0;
  {
    HazardPointer<Counted> pointer;
    EXPECT_EQ(pointer.current(), nullptr);
    pointer.publish(std::make_unique<const Counted>(1, freed));

    const Counted* held = pointer.acquire();
    ASSERT_EQ(held, pointer.current());
    pointer.publish(std::make_unique<const Counted>(2, freed));
    pointer.publish(std::make_unique<const Counted>(3, freed));
    EXPECT_EQ(freed, 1) << "2 was never held: it goes with the next publish";
    EXPECT_EQ(pointer.retiredCount(), 1u);
    EXPECT_EQ(held->value, 1) << "the held object is still whole";

    pointer.release();
    EXPECT_EQ(freed, 1) << "only the writer frees";
    pointer.freeRetired();
    EXPECT_EQ(freed, 2);
    EXPECT_EQ(pointer.retiredCount(), 0u);

    EXPECT_EQ(pointer.acquire()->value, 3);
    pointer.release();
    pointer.publish(std::make_unique<const Counted>(4, freed));
    EXPECT_EQ(freed, 3) << "a released object is freed when it is retired";
    EXPECT_EQ(pointer.current()->value, 4);
  }
  EXPECT_EQ(freed, 4) << "the last one goes with the pointer";
}

TEST(HazardPointer, AReaderSeesWholeObjectsInTheOrderTheyWerePublished)
{
  constexpr uint64_t kPublishes = 20000;
  HazardPointer<Stamped> pointer;
  pointer.publish(std::make_unique<const Stamped>(0));
  std::atomic<bool> done{false};
  uint64_t torn = 0, backwards = 0;
  std::atomic<uint64_t> reads{0};
  std::thread reader([&] {
    uint64_t last = 0;
    while (!done.load(std::memory_order_acquire))
    {
      const Stamped* s = pointer.acquire();
      for (uint64_t word : s->words)
        torn += word != s->words[0];
      backwards += s->words[0] < last;
      last = s->words[0];
      pointer.release();
      reads.fetch_add(1, std::memory_order_release);
    }
  });
  for (uint64_t n = 1; n <= kPublishes; ++n)
  {
    // Now and then the writer lets the reader get a few reads in, so that the two really overlap.
    if (n % 100 == 1)
      for (const uint64_t seen = reads.load(std::memory_order_acquire);
           reads.load(std::memory_order_acquire) < seen + 4;)
        std::this_thread::yield();
    pointer.publish(std::make_unique<const Stamped>(n));
  }
  done.store(true, std::memory_order_release);
  reader.join();
  pointer.freeRetired();

  EXPECT_EQ(torn, 0u);
  EXPECT_EQ(backwards, 0u);
  EXPECT_EQ(pointer.retiredCount(), 0u) << "nothing is held once the reader is gone";
  EXPECT_EQ(pointer.current()->words[0], kPublishes);
}
