// See WavOutput.h.
#include "WavOutput.h"

#include "framework/os/AtomicFileWrite.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// libsndfile writes through the five callbacks below, with this object as the user data, so the
// whole file builds up in mBytes. When opening fails, mFile stays null and ok() reports false.
WavOutput::WavOutput(int sampleRate, int channels)
{
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  // The table holds only function pointers that are the same for every instance, so one static
  // table serves them all.
  static SF_VIRTUAL_IO io = {&WavOutput::length, &WavOutput::seek, &WavOutput::read, &WavOutput::writeBytes,
                             &WavOutput::tell};
  mFile = sf_open_virtual(&io, SFM_WRITE, &info, this);
}

WavOutput::~WavOutput()
{
  if (mFile)
    sf_close(mFile);
}

bool WavOutput::write(const float* interleaved, sf_count_t frames)
{
  return mFile && sf_writef_float(mFile, interleaved, frames) == frames;
}

bool WavOutput::commit(const std::string& path)
{
  if (!mFile)
    return false;
  const bool closed = sf_close(mFile) == 0; // writes the final header sizes
  // mFile is nulled so that the destructor does not close the file a second time.
  mFile = nullptr;
  // The bytes reach disk only here, and only when the close succeeded.
  return closed && WriteFileAtomically(path, mBytes);
}

sf_count_t WavOutput::length(void* self) { return static_cast<sf_count_t>(static_cast<WavOutput*>(self)->mBytes.size()); }

sf_count_t WavOutput::seek(sf_count_t offset, int whence, void* self)
{
  WavOutput& out = *static_cast<WavOutput*>(self);
  // Any whence other than SEEK_CUR or SEEK_END counts from 0. For example, SEEK_END with offset -4
  // on 200 bytes gives 196.
  const sf_count_t base = whence == SEEK_CUR ? out.mPosition : whence == SEEK_END ? length(self) : 0;
  // Seeking past the end is allowed; the next write fills the gap with zeros.
  if (base + offset < 0)
    return -1;
  out.mPosition = base + offset;
  return out.mPosition;
}

sf_count_t WavOutput::read(void* to, sf_count_t count, void* self)
{
  WavOutput& out = *static_cast<WavOutput*>(self);
  // The clamp makes a read at or past the end return 0 without copying.
  const sf_count_t available = std::clamp<sf_count_t>(length(self) - out.mPosition, 0, count);
  if (available > 0)
    std::memcpy(to, out.mBytes.data() + out.mPosition, static_cast<size_t>(available));
  out.mPosition += available;
  return available;
}

sf_count_t WavOutput::writeBytes(const void* from, sf_count_t count, void* self)
{
  WavOutput& out = *static_cast<WavOutput*>(self);
  // A write may land inside the buffer, as when the header is rewritten on close, or extend past
  // its end.
  const auto end = static_cast<size_t>(out.mPosition + count);
  if (end > out.mBytes.size())
    out.mBytes.resize(end, '\0');
  std::memcpy(out.mBytes.data() + out.mPosition, from, static_cast<size_t>(count));
  out.mPosition += count;
  return count;
}

sf_count_t WavOutput::tell(void* self) { return static_cast<WavOutput*>(self)->mPosition; }
