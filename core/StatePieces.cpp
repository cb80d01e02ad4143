// See StatePieces.h.
#include "core/StatePieces.h"

#include <vector>

namespace korvel::state
{

// Appends a count of 3, then kind, index and the modified flag as 32-bit ints, then the name's
// length and its bytes; true only if every Put grew the chunk.
bool writePatchIdentity(IByteChunk& chunk, const PatchIdentityRecord& identity)
{
  const int32_t count = 3;
  const int32_t modified = identity.modified ? 1 : 0;
  const int32_t length = static_cast<int32_t>(identity.name.size());
  int size = chunk.Size();
  bool grew = true;
  const auto step = [&](int newSize) {
    grew = grew && newSize > size;
    size = newSize;
  };
  step(chunk.Put(&count));
  step(chunk.Put(&identity.kind));
  step(chunk.Put(&identity.index));
  step(chunk.Put(&modified));
  step(chunk.Put(&length));
  if (length > 0)
    step(chunk.PutBytes(identity.name.data(), length));
  return grew;
}

int readPatchIdentity(const IByteChunk& chunk, int startPos, PatchIdentityRecord& out)
{
  if (startPos < 0)
    return startPos;
  int32_t count = 0;
  int pos = chunk.Get(&count, startPos);
  // The count is unsigned in meaning: a negative one is as much out of range as 257.
  if (pos < 0 || count < 0 || count > 256)
    return startPos;
  // Defaults for fields a shorter record leaves out: kind 0, index -1, not modified. Ints past the
  // third are read and dropped, so a record with more fields still reads.
  int32_t ints[3] = {0, -1, 0};
  for (int32_t i = 0; i < count; ++i)
  {
    int32_t value = 0;
    pos = chunk.Get(&value, pos);
    if (pos < 0)
      return startPos;
    if (i < 3)
      ints[i] = value;
  }
  int32_t length = 0;
  pos = chunk.Get(&length, pos);
  // On any failure startPos comes back unchanged and out is left untouched.
  if (pos < 0 || length < 0 || length > bytesLeft(chunk, pos))
    return startPos;
  if (ints[0] < 0 || ints[0] > 2)
    return startPos;
  const char* bytes = reinterpret_cast<const char*>(chunk.GetData()) + pos;
  size_t nameLength = 0;
  // The name stops at its first zero byte, but the position still moves past all length bytes.
  while (nameLength < static_cast<size_t>(length) && bytes[nameLength] != '\0')
    ++nameLength;
  out.kind = ints[0];
  out.index = ints[1];
  out.modified = ints[2] != 0;
  out.name.assign(bytes, nameLength);
  return pos + length;
}

bool writeEmptyCcMap(IByteChunk& chunk)
{
  const uint64_t count = 0;
  const int before = chunk.Size();
  return chunk.Put(&count) > before;
}

int skipCcMap(const IByteChunk& chunk, int pos, int stateVersion)
{
  if (pos < 0)
    return pos;
  // A binding takes 28 bytes from kChannelFieldVersion on, 24 before.
  const int64_t bindingBytes = stateVersion >= kChannelFieldVersion ? 28 : 24;
  uint64_t ccCount = 0;
  pos = chunk.Get(&ccCount, pos);
  // Each controller entry needs at least 12 bytes (a 32-bit number and a 64-bit count), so a
  // larger count is refused before the loop; failure gives -1.
  if (pos < 0 || ccCount > static_cast<uint64_t>(bytesLeft(chunk, pos) / 12))
    return -1;
  for (uint64_t i = 0; i < ccCount; ++i)
  {
    int32_t cc = 0;
    uint64_t bindingCount = 0;
    pos = chunk.Get(&cc, pos);
    pos = chunk.Get(&bindingCount, pos);
    // Bounding the count by the bytes left keeps the jump below inside the chunk: 56 bytes left at
    // 28 per binding allows 2.
    if (pos < 0 || bindingCount > static_cast<uint64_t>(bytesLeft(chunk, pos) / bindingBytes))
      return -1;
    pos += static_cast<int>(bindingCount * static_cast<uint64_t>(bindingBytes));
  }
  return pos;
}

bool writeEmptyCcModTable(IByteChunk& chunk)
{
  const int32_t count = 0;
  const int before = chunk.Size();
  return chunk.Put(&count) > before;
}

int skipCcModTable(const IByteChunk& chunk, int pos)
{
  if (pos < 0)
    return pos;
  constexpr int64_t kEntryBytes = 15;
  int32_t count = 0;
  pos = chunk.Get(&count, pos);
  // Each entry is 15 bytes: a count of 3 needs 45 bytes left and returns pos + 45.
  if (pos < 0 || count < 0 || count > bytesLeft(chunk, pos) / kEntryBytes)
    return -1;
  return pos + static_cast<int>(count * kEntryBytes);
}

} // namespace korvel::state
