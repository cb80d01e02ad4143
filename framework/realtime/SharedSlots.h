// Objects that many holders on many threads share once they are written (for example the tables
// of several audio engines whose settings are equal): each holder adds a slot with an object of
// its own when it is made (join), takes one slot back out when it goes (leave), and holds at most
// one slot at a time. A holder claims a slot to write its object alone, then publishes it: from
// then on the object is immutable, and any holder may find it by a test of its contents and pin
// it. A published object stays for later finders until its slot is claimed again, which happens
// only once no one pins it. As every holder added a slot and holds at most one, a holder that
// holds none always finds one to claim.
//
// Each slot has one atomic word: its state, the number of pins and a generation that every claim
// advances, so that a compare-and-swap from a stale reading fails. Whoever moves a slot to
// Claimed (by a compare-and-swap) owns its object alone; publishing stores the word with release
// order and pinning reads it with acquire order, so a pinner sees the object as written. Slots are
// never freed (only their objects), so a reader may look at any slot's word at any time.
// Threads: join and leave allocate and free (the holder's making thread); claim, publish, find,
// pin, release and object never lock, wait or allocate, on any thread.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

template <class T>
class SharedSlots
{
public:
  class Slot
  {
  public:
    /// The slot's object: the claimer's to write while it holds the claim, immutable once
    /// published.
    T& object() const noexcept { return *mObject; }

  private:
    friend class SharedSlots;
    std::atomic<std::uint64_t> mWord{0};
    T* mObject = nullptr;
  };

  SharedSlots() = default;
  ~SharedSlots()
  {
    for (Chunk* c = &mFirst; c != nullptr; c = c->next.load(std::memory_order_acquire))
      for (Slot& s : c->slots)
        delete s.mObject;
    for (Chunk* c = mFirst.next.load(std::memory_order_acquire); c != nullptr;)
    {
      Chunk* next = c->next.load(std::memory_order_acquire);
      delete c;
      c = next;
    }
  }
  SharedSlots(const SharedSlots&) = delete;
  SharedSlots& operator=(const SharedSlots&) = delete;

  /// Adds a slot holding object, claimed by the caller (who now holds it). Allocates.
  Slot& join(std::unique_ptr<T> object)
  {
    for (Chunk* c = &mFirst;; c = c->next.load(std::memory_order_acquire))
    {
      for (Slot& s : c->slots)
      {
        std::uint64_t word = s.mWord.load(std::memory_order_relaxed);
        if (state(word) == kEmpty && s.mWord.compare_exchange_strong(word, next(word, kClaimed, 0)))
        {
          s.mObject = object.release();
          return s;
        }
      }
      // Every slot taken: a new chunk (holders that join at once may each add one).
      if (c->next.load(std::memory_order_acquire) == nullptr)
      {
        auto fresh = std::make_unique<Chunk>();
        Chunk* expected = nullptr;
        if (c->next.compare_exchange_strong(expected, fresh.get()))
          fresh.release();
      }
    }
  }

  /// Takes one slot that no one holds out of the pool and frees its object; the caller holds no
  /// slot any more. Spins while others' claims and pins pass by.
  void leave()
  {
    for (;;)
      if (Slot* s = claim())
      {
        delete s->mObject;
        s->mObject = nullptr;
        s->mWord.store(next(s->mWord.load(std::memory_order_relaxed), kEmpty, 0), std::memory_order_release);
        return;
      }
  }

  /// A slot that no one holds (never published, or published and pinned by no one), now claimed
  /// by the caller, who must hold no slot. Others that pin a slot only to test it, or trade the
  /// slot they hold for another, hold two for a moment; a sweep that finds every slot held is
  /// tried again, and null comes only when that happens in every one of many sweeps.
  Slot* claim() noexcept
  {
    for (int sweep = 0; sweep < 64; ++sweep)
      for (Chunk* c = &mFirst; c != nullptr; c = c->next.load(std::memory_order_acquire))
        for (Slot& s : c->slots)
        {
          std::uint64_t word = s.mWord.load(std::memory_order_relaxed);
          const bool free = state(word) == kOpen || (state(word) == kPublished && pins(word) == 0);
          if (free && s.mWord.compare_exchange_strong(word, next(word, kClaimed, 0), std::memory_order_acquire))
            return &s;
        }
    return nullptr;
  }

  /// The claimed slot s becomes published, its object immutable, pinned once by the caller.
  void publish(Slot& s) noexcept { s.mWord.store(with(s.mWord.load(std::memory_order_relaxed), kPublished, 1)); }

  /// A published slot whose object accepts (called with the object pinned), pinned for the caller;
  /// null when there is none.
  template <class Accepts>
  Slot* find(Accepts accepts) noexcept
  {
    for (Chunk* c = &mFirst; c != nullptr; c = c->next.load(std::memory_order_acquire))
      for (Slot& s : c->slots)
      {
        std::uint64_t word = s.mWord.load(std::memory_order_relaxed);
        while (state(word) == kPublished)
          if (s.mWord.compare_exchange_weak(word, word + kPin, std::memory_order_acquire))
          {
            if (accepts(std::as_const(*s.mObject)))
              return &s;
            release(s);
            break;
          }
      }
    return nullptr;
  }

  /// Pins the published slot s once more, for a caller that sees it pinned by another (so it
  /// cannot be claimed meanwhile).
  void pin(Slot& s) noexcept { s.mWord.fetch_add(kPin, std::memory_order_acquire); }

  /// Lets go of s: one pin of a published slot, or the claim of a slot never published (its
  /// object is left to the next claimer).
  void release(Slot& s) noexcept
  {
    const std::uint64_t word = s.mWord.load(std::memory_order_relaxed);
    if (state(word) == kClaimed)
      s.mWord.store(with(word, kOpen, 0), std::memory_order_release);
    else
      s.mWord.fetch_sub(kPin, std::memory_order_release);
  }

private:
  // The word: state in bits 0-1, pins in bits 2-31, generation in bits 32-63.
  static constexpr std::uint64_t kEmpty = 0, kOpen = 1, kClaimed = 2, kPublished = 3;
  static constexpr std::uint64_t kPin = 4;
  static std::uint64_t state(std::uint64_t word) noexcept { return word & 3; }
  static std::uint64_t pins(std::uint64_t word) noexcept { return (word >> 2) & 0x3FFFFFFF; }
  static std::uint64_t with(std::uint64_t word, std::uint64_t state, std::uint64_t pins) noexcept
  {
    return (word & ~std::uint64_t{0xFFFFFFFF}) | (pins << 2) | state;
  }
  // A new generation.
  static std::uint64_t next(std::uint64_t word, std::uint64_t state, std::uint64_t pins) noexcept
  {
    return with(word + (std::uint64_t{1} << 32), state, pins);
  }

  struct Chunk
  {
    std::array<Slot, 64> slots{};
    std::atomic<Chunk*> next{nullptr};
  };
  Chunk mFirst;
};
