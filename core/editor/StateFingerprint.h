// A 64-bit fingerprint of plain values, added one after another: two fingerprints of the same
// values in the same order are equal, and any change of a value changes the fingerprint (but for
// a chance of 2^-64). The idle routine uses one to tell whether anything that the editor's sync
// passes read has changed since they last ran. Plain values; used on the UI thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace yarvo
{

class StateFingerprint
{
public:
  template <class T>
  requires std::is_trivially_copyable_v<T>
  void add(const T& value) { addBytes(&value, sizeof(T)); }

  /// Raw bytes, eight at a time (padding inside a struct counts as value).
  void addBytes(const void* data, size_t size)
  {
    const auto* p = static_cast<const unsigned char*>(data);
    for (; size >= 8; size -= 8, p += 8)
    {
      uint64_t word;
      std::memcpy(&word, p, 8);
      mix(word);
    }
    uint64_t tail = size;
    std::memcpy(&tail, p, size);
    mix(tail ^ (static_cast<uint64_t>(size) << 56));
  }

  uint64_t value() const { return mHash; }

private:
  void mix(uint64_t word)
  {
    mHash = (mHash ^ word) * 0x9E3779B97F4A7C15ull;
    mHash ^= mHash >> 29;
  }

  uint64_t mHash = 0xCBF29CE484222325ull;
};

} // namespace yarvo
