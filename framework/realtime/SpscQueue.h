// A bounded lock-free queue for one producer thread and one consumer thread (for example the audio
// thread handing parameter changes to the UI thread). Storage is allocated once in the constructor;
// Push and Pop never allocate, lock or wait.
// Threads: construct and destroy while neither side runs; Push from the producer thread only, Pop
// from the consumer thread only (which thread plays each part may change between runs, never while
// both run); Capacity from any thread. Items come out in the order they went in; T is copied in and
// out, so it should be cheap to copy and copying must not allocate on the audio side.
#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

template <class T>
class SpscQueue
{
public:
  explicit SpscQueue(size_t capacity)
    : mSlots(capacity + 1)
  {}

  /// Producer side. False when the queue is full (the item is dropped).
  bool Push(const T& item)
  {
    const size_t write = mWrite.load(std::memory_order_relaxed);
    const size_t next = Next(write);
    if (next == mRead.load(std::memory_order_acquire))
      return false;
    mSlots[write] = item;
    mWrite.store(next, std::memory_order_release);
    return true;
  }

  /// Consumer side. False when the queue is empty.
  bool Pop(T& item)
  {
    const size_t read = mRead.load(std::memory_order_relaxed);
    if (read == mWrite.load(std::memory_order_acquire))
      return false;
    item = mSlots[read];
    mRead.store(Next(read), std::memory_order_release);
    return true;
  }

  /// Consumer side: f(item) for every item Pop would return now, in order, leaving them queued.
  template <class F>
  void ForEachQueued(F&& f) const
  {
    const size_t write = mWrite.load(std::memory_order_acquire);
    for (size_t read = mRead.load(std::memory_order_relaxed); read != write; read = Next(read))
      f(mSlots[read]);
  }

  size_t Capacity() const { return mSlots.size() - 1; }

private:
  size_t Next(size_t index) const { return index + 1 == mSlots.size() ? 0 : index + 1; }

  std::vector<T> mSlots;
  alignas(64) std::atomic<size_t> mWrite{0};
  alignas(64) std::atomic<size_t> mRead{0};
};
