// A plain value shared between the UI and audio threads without ordering: one writer at a time
// stores it, the other side reads whatever was last stored. Loads and stores are relaxed atomics,
// so a record of such values may mix old and new fields but no single field ever tears.
// Threads: any thread may load; stores come from one thread at a time (the value is exact, but two
// racing writers leave either one's value). Copying a RelaxedValue loads the source and stores the
// copy, so copying a whole record is a store into every field. Never locks or allocates when
// std::atomic<T> is lock-free, which holds for the scalars it is used with.
#pragma once

#include <atomic>

template <class T>
class RelaxedValue
{
public:
  constexpr RelaxedValue(T value = T{}) noexcept
    : mValue(value)
  {}
  RelaxedValue(const RelaxedValue& other) noexcept
    : mValue(other.load())
  {}
  RelaxedValue& operator=(const RelaxedValue& other) noexcept
  {
    store(other.load());
    return *this;
  }
  RelaxedValue& operator=(T value) noexcept
  {
    store(value);
    return *this;
  }
  operator T() const noexcept { return load(); }
  T load() const noexcept { return mValue.load(std::memory_order_relaxed); }
  void store(T value) noexcept { mValue.store(value, std::memory_order_relaxed); }

private:
  std::atomic<T> mValue;
};
