// See AudioHeader.h.
#include "AudioHeader.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace
{
/// At most this many chunks are looked at before the sound chunk.
constexpr int kMaxChunks = 4096;

struct Bytes
{
  unsigned char b[28] = {};
  bool read(int fd, int64_t at, size_t n)
  {
    return n <= sizeof(b) && ::pread(fd, b, n, static_cast<off_t>(at)) == static_cast<ssize_t>(n);
  }
  bool is(size_t at, std::string_view id) const { return std::memcmp(b + at, id.data(), id.size()) == 0; }
  uint64_t little(size_t at, int n) const
  {
    uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i)
      v = (v << 8) | b[at + static_cast<size_t>(i)];
    return v;
  }
  uint64_t big(size_t at, int n) const
  {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i)
      v = (v << 8) | b[at + static_cast<size_t>(i)];
    return v;
  }
};

/// Calls onChunk(header, size, at) for each chunk from `at` on (its size little- or big-endian)
/// until it answers true or the file ends; the position after the last chunk walked, -1 when a
/// chunk header cannot be read.
template <typename OnChunk>
int64_t walkChunks(int fd, int64_t at, int64_t size, bool bigEndian, OnChunk onChunk)
{
  for (int i = 0; i < kMaxChunks && at + 8 <= size; ++i)
  {
    Bytes h;
    if (!h.read(fd, at, 8))
      return -1;
    const uint64_t chunk = bigEndian ? h.big(4, 4) : h.little(4, 4);
    if (onChunk(h, chunk, at))
      return at;
    at += 8 + static_cast<int64_t>(chunk) + static_cast<int64_t>(chunk & 1);
  }
  return at;
}

/// Whether the bytes from `at` to the end are whole chunks with names of printable characters.
bool wholeChunksFrom(int fd, int64_t at, int64_t size)
{
  bool named = true;
  const int64_t end = walkChunks(fd, at, size, false, [&](const Bytes& h, uint64_t, int64_t) {
    for (size_t c = 0; c < 4; ++c)
      named = named && h.b[c] >= 0x20 && h.b[c] <= 0x7E;
    return !named;
  });
  return named && end >= size && end <= size + 1;
}

HeaderLength wav(int fd, int64_t size, bool rf64)
{
  HeaderLength length;
  uint64_t ds64Data = 0;
  unsigned format = 0, blockAlign = 0;
  walkChunks(fd, 12, size, false, [&](const Bytes& h, uint64_t chunk, int64_t at) {
    Bytes body;
    if (h.is(0, "ds64") && chunk >= 28 && body.read(fd, at + 8, 28))
      ds64Data = body.little(8, 8);
    else if (h.is(0, "fmt ") && chunk >= 16 && body.read(fd, at + 8, 16))
    {
      format = static_cast<unsigned>(body.little(0, 2));
      blockAlign = static_cast<unsigned>(body.little(12, 2));
    }
    if (!h.is(0, "data"))
      return false;
    // Only samples of a fixed size are counted by the bytes: 1 PCM, 3 float, 6 and 7 the 8-bit
    // A-law and mu-law, 0xFFFE the extended form of these.
    const bool fixed = format == 1 || format == 3 || format == 6 || format == 7 || format == 0xFFFE;
    if (!fixed || blockAlign == 0)
      return true;
    if (rf64 && chunk == 0xFFFFFFFFu)
      length.frames = static_cast<int64_t>(std::min<uint64_t>(ds64Data, INT64_MAX) / blockAlign);
    else if (chunk != 0xFFFFFFFFu) // a streaming writer's "to the end of the file" counts nothing
      length.frames = static_cast<int64_t>(chunk / blockAlign);
    if (chunk == 0 && at + 8 < size && !wholeChunksFrom(fd, at + 8, size))
      length.uncountedBytes = size - (at + 8);
    return true;
  });
  return length;
}

HeaderLength aiff(int fd, int64_t size)
{
  HeaderLength length;
  walkChunks(fd, 12, size, true, [&](const Bytes& h, uint64_t chunk, int64_t at) {
    Bytes comm;
    if (!h.is(0, "COMM") || chunk < 10 || !comm.read(fd, at, 14))
      return false;
    length.frames = static_cast<int64_t>(comm.big(10, 4));
    return true;
  });
  return length;
}

HeaderLength flac(int fd)
{
  // The first metadata block is the stream's information: 36 bits of total frames, 0 for unknown.
  HeaderLength length;
  Bytes h;
  if (!h.read(fd, 4, 22) || (h.b[0] & 0x7F) != 0)
    return length;
  const uint64_t total = (static_cast<uint64_t>(h.b[17] & 0x0F) << 32) | h.big(18, 4);
  if (total != 0)
    length.frames = static_cast<int64_t>(total);
  return length;
}
} // namespace

SNDFILE* openFromStart(int fd, SF_INFO& info)
{
  const int reader = ::dup(fd);
  if (reader < 0 || ::lseek(reader, 0, SEEK_SET) != 0)
  {
    if (reader >= 0)
      ::close(reader);
    return nullptr;
  }
  info = SF_INFO{};
  return sf_open_fd(reader, SFM_READ, &info, SF_TRUE);
}

HeaderLength readHeaderLength(int fd, int64_t size)
{
  Bytes h;
  if (size < 12 || !h.read(fd, 0, 12))
    return {};
  if (h.is(0, "RIFF") && h.is(8, "WAVE"))
    return wav(fd, size, false);
  if ((h.is(0, "RF64") || h.is(0, "BW64")) && h.is(8, "WAVE"))
    return wav(fd, size, true);
  if (h.is(0, "FORM") && (h.is(8, "AIFF") || h.is(8, "AIFC")))
    return aiff(fd, size);
  if (h.is(0, "fLaC"))
    return flac(fd);
  return {};
}
