// See IByteChunk.h.
#include "framework/plugin/IByteChunk.h"

#include <climits>

int IByteChunk::PutBytes(const void* data, int size)
{
  if (size > 0 && data)
  {
    // Grown geometrically by resize, then one copy: the many small appends of a state stay cheap.
    const size_t old = mBytes.size();
    mBytes.resize(old + static_cast<size_t>(size));
    std::memcpy(mBytes.data() + old, data, static_cast<size_t>(size));
  }
  return Size();
}

int IByteChunk::GetBytes(void* dest, int size, int startPos) const
{
  // The sum is taken in 64 bits so that startPos plus size cannot overflow int and pass the check.
  if (startPos < 0 || size < 0 || static_cast<int64_t>(startPos) + size > static_cast<int64_t>(mBytes.size()))
    return -1;
  if (size > 0)
    std::memcpy(dest, mBytes.data() + startPos, static_cast<size_t>(size));
  return startPos + size;
}

int IByteChunk::PutStr(const char* str)
{
  const size_t length = str ? std::strlen(str) : 0;
  // Counts above INT32_MAX - 4 are capped, and only that many bytes follow the count.
  const int32_t count = length > static_cast<size_t>(INT32_MAX - 4) ? INT32_MAX - 4 : static_cast<int32_t>(length);
  Put(&count);
  return PutBytes(str, count);
}

int IByteChunk::GetStr(WDL_String& str, int startPos) const
{
  int32_t count = 0;
  const int pos = Get(&count, startPos);
  // A negative count, or one that runs past the end, is refused before str is touched.
  if (pos < 0 || count < 0 || static_cast<int64_t>(pos) + count > static_cast<int64_t>(mBytes.size()))
    return -1;
  str.Set(reinterpret_cast<const char*>(mBytes.data() + pos), count);
  return pos + count;
}

int IByteChunk::PutChunk(const IByteChunk* other)
{
  if (other == this)
  {
    // Copying first keeps the inserted range valid while the vector reallocates.
    const std::vector<uint8_t> copy = mBytes; // a vector cannot insert a range of itself
    mBytes.insert(mBytes.end(), copy.begin(), copy.end());
  }
  else if (other)
    mBytes.insert(mBytes.end(), other->mBytes.begin(), other->mBytes.end());
  return Size();
}

int IByteChunk::Resize(int newSize)
{
  // A negative size empties the chunk.
  mBytes.resize(newSize > 0 ? static_cast<size_t>(newSize) : 0);
  return Size();
}
