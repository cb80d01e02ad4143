// A plain value shared between the UI and audio threads without ordering: one writer at a time
// stores it, the other side reads whatever was last stored. Loads and stores are relaxed atomics,
// so a record of such values may mix old and new fields but no single field ever tears.
#pragma once

#include <atomic>

template <class T>
class RelaxedValue
{
public:
  constexpr RelaxedValue(T value = T{}) noexcept : mValue(value) {}
  RelaxedValue(const RelaxedValue& other) noexcept : mValue(other.load()) {}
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
