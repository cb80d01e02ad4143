// Builds state chunks piece by piece for the state tests: well-formed pieces from the plug-in's own
// writers, and hand-made ones where a test needs an older, damaged or unusual piece.
#pragma once

#include "core/Korvel.h"
#include "tests/common/NaN.h"
#include "vocab/Params.h"
#include "presets/StatePieces.h"

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace yarvo::test
{

class Bytes
{
public:
  Bytes& i32(int32_t v) { return put(v); }
  Bytes& u32(uint32_t v) { return put(v); }
  Bytes& u64(uint64_t v) { return put(v); }
  Bytes& f64(double v) { return put(v); }
  Bytes& byte(uint8_t v) { return put(v); }
  Bytes& chunk(const IByteChunk& other)
  {
    mChunk.PutChunk(&other);
    return *this;
  }
  const IByteChunk& get() const { return mChunk; }
  int size() const { return mChunk.Size(); }

private:
  template <class T>
  Bytes& put(T v)
  {
    mChunk.Put(&v);
    return *this;
  }
  IByteChunk mChunk;
};

/// A column slot as stored: kind 0 with a stable id, kind 1 with a control id.
using StoredSlot = std::pair<int32_t, int32_t>;

/// The extras piece with the given values and columns.
inline IByteChunk extrasPiece(const std::vector<double>& values,
                              const std::vector<std::vector<StoredSlot>>& columns = {})
{
  Bytes b;
  b.i32(static_cast<int32_t>(values.size()));
  for (double v : values)
    b.f64(v);
  b.i32(static_cast<int32_t>(columns.size()));
  for (const auto& column : columns)
  {
    b.i32(static_cast<int32_t>(column.size()));
    for (const auto& [kind, id] : column)
      b.i32(kind).i32(id);
  }
  return b.get();
}

/// The twelve extras values a fresh instance writes.
inline std::vector<double> defaultExtras()
{
  return {1.0, 2.0, 0.0, static_cast<double>(0.42f), 6.0, static_cast<double>(1.0f / 11.0f), 0, 0, 0, -1.0, 1.0, 0.0};
}

/// A parameter piece without its count: id/value pairs.
inline IByteChunk paramPairs(const std::vector<std::pair<int, double>>& pairs)
{
  Bytes b;
  for (const auto& [param, value] : pairs)
    b.u32(yarvo::kParamIds[static_cast<size_t>(param)]).f64(value);
  return b.get();
}

/// The pairs of every parameter at its default, leaving out the given ones.
inline std::vector<std::pair<int, double>> defaultPairs(const Korvel& plugin, std::initializer_list<int> leaveOut = {})
{
  std::vector<std::pair<int, double>> pairs;
  for (int i = 0; i < yarvo::kNumParams; ++i)
    if (std::find(leaveOut.begin(), leaveOut.end(), i) == leaveOut.end())
      pairs.emplace_back(i, plugin.GetParam(i)->GetDefault());
  return pairs;
}

/// The morph block a fresh instance writes.
inline IByteChunk freshMorphBlock(const Korvel& plugin)
{
  IByteChunk chunk;
  plugin.morph()->serializeMorph(chunk);
  return chunk;
}

struct StateParts
{
  int32_t version = state::kStateVersion;
  IByteChunk ccMap = Bytes().u64(0).get();
  IByteChunk ccMod = Bytes().i32(0).get();
  double paramCount = -2.0; ///< below -1: the number of pairs
  std::vector<std::pair<int, double>> pairs;
  IByteChunk extras = extrasPiece(defaultExtras());
  IByteChunk morph;
  IByteChunk tail = Bytes().i32(1).i32(3).i32(0).i32(-1).i32(0).i32(0).get(); ///< marker and identity
};

inline IByteChunk buildState(const StateParts& parts)
{
  Bytes b;
  b.i32(parts.version).chunk(parts.ccMap).chunk(parts.ccMod);
  b.f64(parts.paramCount < -1.0 ? static_cast<double>(parts.pairs.size()) : parts.paramCount);
  b.chunk(paramPairs(parts.pairs)).chunk(parts.extras).chunk(parts.morph).chunk(parts.tail);
  return b.get();
}

} // namespace yarvo::test
