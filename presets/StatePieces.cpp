// See StatePieces.h.
#include "presets/StatePieces.h"

#include <vector>

namespace yarvo::state
{

int skipCcMap(const IByteChunk& chunk, int pos, int stateVersion)
{
  if (pos < 0)
    return pos;
  // Bindings from kChannelFieldVersion on carry a 4-byte channel field, so they take 28 bytes each
  // against 24 before.
  const int64_t bindingBytes = stateVersion >= kChannelFieldVersion ? 28 : 24;
  uint64_t ccCount = 0;
  pos = chunk.Get(&ccCount, pos);
  // Each CC entry needs at least 12 bytes (its int32 number and its uint64 binding count), so a
  // larger count cannot fit: 100 bytes left allow at most 8 entries.
  if (pos < 0 || ccCount > static_cast<uint64_t>(bytesLeft(chunk, pos) / 12))
    return -1;
  for (uint64_t i = 0; i < ccCount; ++i)
  {
    int32_t cc = 0;
    uint64_t bindingCount = 0;
    pos = chunk.Get(&cc, pos);
    pos = chunk.Get(&bindingCount, pos);
    if (pos < 0 || bindingCount > static_cast<uint64_t>(bytesLeft(chunk, pos) / bindingBytes))
      return -1;
    // The check above keeps this product within the bytes left, so the cast cannot overflow.
    pos += static_cast<int>(bindingCount * static_cast<uint64_t>(bindingBytes));
  }
  return pos;
}

int skipCcModTable(const IByteChunk& chunk, int pos)
{
  if (pos < 0)
    return pos;
  constexpr int64_t kEntryBytes = 15;
  int32_t count = 0;
  pos = chunk.Get(&count, pos);
  if (pos < 0 || count < 0 || count > bytesLeft(chunk, pos) / kEntryBytes)
    return -1;
  return pos + static_cast<int>(count * kEntryBytes);
}

} // namespace yarvo::state
