// See PatchIdentity.h. UI thread.
#include "presets/PatchIdentity.h"

#include "framework/plugin/IByteChunk.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace yarvo
{

bool writePatchIdentity(IByteChunk& chunk, const PatchIdentity& identity)
{
  // The leading 3 is the int count; a reader accepts up to 256 ints and keeps only the first
  // three, so the count tells it where the name length starts.
  const int32_t ints[] = {3, identity.kind, identity.index, identity.modified ? 1 : 0};
  const int before = chunk.Size();
  for (const int32_t value : ints)
    chunk.Put(&value);
  const int32_t length = static_cast<int32_t>(identity.name.size());
  chunk.Put(&length);
  chunk.PutBytes(identity.name.data(), length);
  // Success is judged by growth alone: five 4-byte ints plus the name bytes, so a 10-byte name
  // must grow the chunk by exactly 30 bytes.
  return chunk.Size() == before + 5 * 4 + length;
}

int readPatchIdentity(const IByteChunk& chunk, int startPos, PatchIdentity& out)
{
  if (startPos < 0)
    return startPos;
  int32_t count = 0;
  int pos = chunk.Get(&count, startPos);
  if (pos < 0 || count < 0 || count > kMaxIdentityInts)
    return startPos;
  // Defaults for ints the record omits: with count 1 only the kind is read, leaving index -1 and
  // not modified.
  int32_t ints[3] = {PatchIdentity::kNone, -1, 0};
  for (int32_t i = 0; i < count; ++i)
  {
    int32_t value = 0;
    pos = chunk.Get(&value, pos);
    if (pos < 0)
      return startPos;
    // Ints past the third are read and dropped so pos still ends after the whole run.
    if (i < 3)
      ints[i] = value;
  }
  int32_t length = 0;
  pos = chunk.Get(&length, pos);
  // A negative length would move the reader backwards; a huge one cannot be ours.
  if (pos < 0 || length < 0 || length > kMaxIdentityNameBytes || length > chunk.Size() - pos)
    return startPos;
  if (ints[0] < PatchIdentity::kNone || ints[0] > PatchIdentity::kUserFile)
    return startPos;
  std::string name(static_cast<size_t>(length), '\0');
  if (length > 0)
    pos = chunk.GetBytes(name.data(), length, pos);
  if (pos < 0)
    return startPos;
  // The name is cut at its first zero byte, so "ab\0cd" yields "ab".
  if (const size_t zero = name.find('\0'); zero != std::string::npos)
    name.resize(zero);
  // `out` is assigned only here, so every refusal above leaves it as it was.
  out = {ints[0], std::move(name), ints[1], ints[2] != 0};
  return pos;
}

bool patchIdentityCutShort(const IByteChunk& chunk, int startPos)
{
  if (startPos < 0)
    return false;
  int32_t count = 0;
  int pos = chunk.Get(&count, startPos);
  if (pos < 0)
    return true;
  if (count < 0 || count > kMaxIdentityInts)
    return false;
  // The ints are skipped by arithmetic rather than read; count 3 needs 12 bytes after the count
  // field.
  if (chunk.Size() - pos < 4 * count)
    return true;
  int32_t length = 0;
  pos = chunk.Get(&length, pos + 4 * count);
  if (pos < 0)
    return true;
  // Only an in-range length that exceeds the remaining bytes counts as cut short; the kind is
  // never checked here.
  return length >= 0 && length <= kMaxIdentityNameBytes && length > chunk.Size() - pos;
}

} // namespace yarvo
