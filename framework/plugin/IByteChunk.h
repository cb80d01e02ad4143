// A growable little-endian byte buffer: the framework's container for plug-in state, presets and
// undo steps. Writers append with Put*; readers take a start position and return the position after
// what they read, or -1 when the bytes are not there (the destination is then left untouched).
// Plain value type, used on the UI thread.
#pragma once

#include "framework/plugin/WDL_String.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

class IByteChunk
{
public:
  IByteChunk() = default;

  /// Appends one number in little-endian byte order; returns the new size.
  template <class T>
  int Put(const T* value)
  {
    static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>);
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, value, sizeof(T));
    ToLittleEndian(bytes, sizeof(T));
    return PutBytes(bytes, static_cast<int>(sizeof(T)));
  }

  /// Reads one little-endian number at startPos; returns startPos + sizeof(T), or -1 when the chunk
  /// does not hold that many bytes there (value unchanged).
  template <class T>
  int Get(T* value, int startPos) const
  {
    static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>);
    unsigned char bytes[sizeof(T)];
    const int pos = GetBytes(bytes, static_cast<int>(sizeof(T)), startPos);
    if (pos < 0)
      return -1;
    ToLittleEndian(bytes, sizeof(T));
    std::memcpy(value, bytes, sizeof(T));
    return pos;
  }

  /// Appends size raw bytes; returns the new size (unchanged when size <= 0).
  int PutBytes(const void* data, int size);
  /// Copies size raw bytes from startPos; returns startPos + size, or -1 when they are not there.
  int GetBytes(void* dest, int size, int startPos) const;

  /// Appends a string as an int32 byte count followed by the bytes (no terminator).
  int PutStr(const char* str);
  /// Reads a string written by PutStr; -1 when the count is negative or the bytes are not there.
  int GetStr(WDL_String& str, int startPos) const;

  /// Appends the whole content of another chunk; returns the new size.
  int PutChunk(const IByteChunk* other);

  void Clear() { mBytes.clear(); }
  int Size() const { return static_cast<int>(mBytes.size()); }
  /// Grows (with zero bytes) or shrinks to newSize; returns the new size.
  int Resize(int newSize);
  uint8_t* GetData() { return mBytes.data(); }
  const uint8_t* GetData() const { return mBytes.data(); }

  bool IsEqual(const IByteChunk& other) const { return mBytes == other.mBytes; }
  bool operator==(const IByteChunk& other) const = default;

private:
  static void ToLittleEndian(unsigned char* bytes, size_t n)
  {
    if constexpr (std::endian::native == std::endian::big)
    {
      for (size_t i = 0; i < n / 2; ++i)
        std::swap(bytes[i], bytes[n - 1 - i]);
    }
    (void)bytes;
    (void)n;
  }

  std::vector<uint8_t> mBytes;
};
