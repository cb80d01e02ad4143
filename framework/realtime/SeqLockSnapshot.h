// A single-writer sequence lock around one trivially copyable value: the writer makes the counter
// odd, copies the value in, and makes it even again; a reader accepts a copy only between two
// equal even readings and gives up after kMaxReadTries tries without waiting. The value is kept as
// 64-bit words copied with relaxed atomic operations, so a copy racing a write is never undefined
// behaviour, only refused.
// Threads: write from one thread only (exactly one writer, for example the UI thread); tryRead and
// sequence from any other thread (for example the audio thread). Neither side locks, allocates or
// waits.
#pragma once

#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

template <class T>
class alignas(64) SeqLockSnapshot
{
public:
  static constexpr int kMaxReadTries = 8;

  /// Publishes value (the one writing thread only). A value equal to the one written last is in
  /// place already: it is neither copied nor published again, so readers see no new sequence.
  void write(const T& value)
  {
    const uint32_t start = mSequence.load(std::memory_order_relaxed);
    if (mWrittenOnce && sameAsWritten(value))
      return;
    WordBuffer words{};
    std::memcpy(words, &value, sizeof(T));
    mWritten = value;
    mWrittenOnce = true;
    mSequence.store(start + 1, std::memory_order_relaxed); // odd: a write is under way
    std::atomic_thread_fence(std::memory_order_release); // ...and is seen before any word changes
    for (size_t i = 0; i < kWords; ++i)
      mWords[i].store(words[i], std::memory_order_relaxed);
    mSequence.store(start + 2, std::memory_order_release); // even: every word is in place
  }

  /// Reads a value that was never half-written into out; false (out unchanged) when every one of
  /// kMaxReadTries tries met a write. Before the first write the value reads as all zero bytes.
  bool tryRead(T& out) const
  {
    WordBuffer words;
    for (int attempt = 0; attempt < kMaxReadTries; ++attempt)
    {
      const uint32_t before = mSequence.load(std::memory_order_acquire);
      if (before & 1u)
        continue; // a write is under way: this try fails, without waiting
      for (size_t i = 0; i < kWords; ++i)
        words[i] = mWords[i].load(std::memory_order_relaxed);
      std::atomic_thread_fence(std::memory_order_acquire); // the words are read before the check
      if (mSequence.load(std::memory_order_relaxed) == before)
      {
        std::memcpy(&out, words, sizeof(T));
        return true;
      }
    }
    return false;
  }

  /// The counter: even while stable, odd while written; it grows by 2 with every write.
  uint32_t sequence() const { return mSequence.load(std::memory_order_acquire); }

private:
  static_assert(std::is_trivially_copyable_v<T>);

  // Equal to the value written last: by T's own comparison where it has one (a byte compare would
  // also compare padding, which copies need not keep), else byte by byte.
  bool sameAsWritten(const T& value) const
  {
    if constexpr (std::equality_comparable<T>)
      return value == mWritten;
    else
      return std::memcmp(&value, &mWritten, sizeof(T)) == 0;
  }

  static constexpr size_t kWords = (sizeof(T) + sizeof(uint64_t) - 1) / sizeof(uint64_t);
  using WordBuffer = uint64_t[kWords];

  std::atomic<uint32_t> mSequence{0};
  std::atomic<uint64_t> mWords[kWords] = {};
  // The writer's own copy of what it wrote last (the writer alone reads it).
  T mWritten{};
  bool mWrittenOnce = false;

  friend struct SeqLockSnapshotTestAccess;
};
