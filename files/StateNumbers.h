// Small helpers of the state chunk's writers and readers: an appender that remembers whether the
// chunk grew at every step, and the checked conversions of stored doubles (untrusted input) into
// integers and ranges. Pure functions; any thread.
#pragma once

#include "framework/plugin/IByteChunk.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace yarvo
{

/// Appends numbers to a chunk; ok() is true while every append made the chunk grow.
class ChunkWriter
{
public:
  explicit ChunkWriter(IByteChunk& chunk)
    : mChunk(chunk),
      mSize(chunk.Size())
  {}

  void i32(int32_t value) { step(mChunk.Put(&value)); }
  void u32(uint32_t value) { step(mChunk.Put(&value)); }
  void u64(uint64_t value) { step(mChunk.Put(&value)); }
  void f64(double value) { step(mChunk.Put(&value)); }
  /// Records the result of a piece written by another function (true when it grew the chunk).
  void piece(bool grew)
  {
    mOk = mOk && grew && mChunk.Size() > mSize;
    mSize = mChunk.Size();
  }
  bool ok() const { return mOk; }

private:
  void step(int newSize)
  {
    mOk = mOk && newSize > mSize;
    mSize = newSize;
  }

  IByteChunk& mChunk;
  int mSize;
  bool mOk = true;
};

/// value truncated to an integer when it is finite and the result lies in [lo, hi]; else fallback.
inline int truncatedInt(double value, int lo, int hi, int fallback)
{
  if (!std::isfinite(value))
    return fallback;
  const double t = std::trunc(value);
  return t >= lo && t <= hi ? static_cast<int>(t) : fallback;
}

/// value rounded half away from zero when it is finite and the result lies in [lo, hi]; else
/// fallback.
inline int roundedInt(double value, int lo, int hi, int fallback)
{
  if (!std::isfinite(value))
    return fallback;
  const double r = std::round(value);
  return r >= lo && r <= hi ? static_cast<int>(r) : fallback;
}

/// value rounded half away from zero and clamped to [lo, hi]; not-a-number gives fallback.
inline int roundedClampedInt(double value, int lo, int hi, int fallback)
{
  if (std::isnan(value))
    return fallback;
  return static_cast<int>(std::round(std::clamp(value, static_cast<double>(lo), static_cast<double>(hi))));
}

/// value clamped to [lo, hi]; not-a-number gives fallback (std::clamp would pass it through).
inline double clampedOr(double value, double lo, double hi, double fallback)
{
  return std::isnan(value) ? fallback : std::clamp(value, lo, hi);
}

/// The two's-complement bits of value truncated to an integer; 0 when it is not finite or does
/// not fit 64 bits.
inline uint64_t truncatedBits(double value)
{
  if (!std::isfinite(value))
    return 0;
  const double t = std::trunc(value);
  constexpr double kLimit = 9223372036854775808.0; // 2^63
  if (t >= kLimit || t < -kLimit)
    return 0;
  return static_cast<uint64_t>(static_cast<int64_t>(t));
}

} // namespace yarvo
