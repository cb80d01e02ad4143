// See AudioFileOutput.h.
#include "AudioFileOutput.h"

#include "AudioHeader.h"
#include "OutputFile.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <vector>

namespace
{
struct Extension
{
  const char* name;
  int format;
};
constexpr Extension kExtensions[] = {
    {"wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT},   {"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
    {"aif", SF_FORMAT_AIFF | SF_FORMAT_FLOAT},  {"aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT},
    {"aifc", SF_FORMAT_AIFF | SF_FORMAT_FLOAT}, {"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
    {"oga", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
};

std::string systemReason(int error) { return std::strerror(error); }

/// CRC-32 of an Ogg page (polynomial 0x04C11DB7, not reflected, starting at 0).
uint32_t oggCrc(const unsigned char* data, size_t size)
{
  uint32_t crc = 0;
  for (size_t i = 0; i < size; ++i)
  {
    crc ^= static_cast<uint32_t>(data[i]) << 24;
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  return crc;
}

/// Gives every page of the Ogg file in fd one fixed stream serial number (libsndfile picks it at
/// random from the clock) and its checksum again, so that equal samples give equal files. False
/// when the file is not a sequence of whole Ogg pages or cannot be rewritten.
bool fixOggSerial(int fd)
{
  std::vector<unsigned char> page(27 + 255 + 255 * 255);
  off_t at = 0;
  for (;;)
  {
    const ssize_t head = ::pread(fd, page.data(), 27, at);
    if (head == 0)
      return true;
    if (head != 27 || std::memcmp(page.data(), "OggS", 4) != 0)
      return false;
    const size_t segments = page[26];
    if (::pread(fd, page.data() + 27, segments, at + 27) != static_cast<ssize_t>(segments))
      return false;
    size_t size = 27 + segments;
    for (size_t i = 0; i < segments; ++i)
      size += page[27 + i];
    if (::pread(fd, page.data(), size, at) != static_cast<ssize_t>(size))
      return false;
    const unsigned char serial[4] = {'K', 'r', 'v', 'l'};
    std::memcpy(page.data() + 14, serial, 4);
    std::memset(page.data() + 22, 0, 4);
    const uint32_t crc = oggCrc(page.data(), size);
    for (int i = 0; i < 4; ++i)
      page[22 + static_cast<size_t>(i)] = static_cast<unsigned char>(crc >> (8 * i));
    if (::pwrite(fd, page.data() + 14, 12, at + 14) != 12)
      return false;
    at += static_cast<off_t>(size);
  }
}

/// The frames that libsndfile reads from the audio file in fd; -1 when it cannot read it.
sf_count_t framesInFile(int fd)
{
  SF_INFO info{};
  SNDFILE* file = openFromStart(fd, info);
  if (!file)
    return -1;
  sf_close(file);
  return info.frames;
}

} // namespace

int AudioFileOutput::FormatForName(const std::string& path, std::string& error)
{
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  std::string extension =
      dot == std::string::npos || (slash != std::string::npos && dot < slash) ? "" : path.substr(dot + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  for (const Extension& e : kExtensions)
    if (extension == e.name)
      return e.format;
  error = fmt::format("cannot write {}: korvel-host writes .wav, .flac, .aiff and .ogg files", path);
  return 0;
}

bool AudioFileOutput::CheckWritable(const std::string& path, std::string& error)
{
  std::string target;
  return outputTarget(path, target, error);
}

bool AudioFileOutput::CheckLength(const std::string& path, int& format, int64_t frames, int channels,
                                  std::string& error)
{
  // The sizes in a RIFF or AIFF header have 32 bits: past them the file would read back cut short.
  const double bytes = static_cast<double>(frames) * channels * 4.0;
  if (bytes <= static_cast<double>(kMax32BitDataBytes))
    return true;
  const int container = format & SF_FORMAT_TYPEMASK;
  if (container == SF_FORMAT_WAV)
  {
    format = SF_FORMAT_RF64 | (format & SF_FORMAT_SUBMASK); // the WAV form without that limit
    return true;
  }
  if (container != SF_FORMAT_AIFF)
    return true;
  error = fmt::format("cannot write {}: {} frames make {:.2f} GiB of samples, more than the 4 GiB an AIFF file holds; "
                      "name a .wav file (written as RF64), .flac or .ogg file instead",
                      path, frames, bytes / (1024.0 * 1024.0 * 1024.0));
  return false;
}

std::unique_ptr<AudioFileOutput> AudioFileOutput::Create(const std::string& path, int sampleRate, int channels,
                                                         int64_t frames, std::string& error)
{
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = FormatForName(path, error);
  std::string target;
  if (info.format == 0 || !CheckLength(path, info.format, frames, channels, error) ||
      !outputTarget(path, target, error))
    return nullptr;
  if (!sf_format_check(&info))
  {
    error = fmt::format("cannot write {}: its format takes no {} channel(s) at {} Hz", path, channels, sampleRate);
    return nullptr;
  }
  std::unique_ptr<AudioFileOutput> out(new AudioFileOutput);
  out->mPath = path;
  out->mFormat = info.format;
  out->mSampleRate = sampleRate;
  out->mChannels = channels;
  if (!openRemovedOnSignal(out->mWriter, target))
  {
    error = fmt::format("cannot write {}: {}", path, systemReason(errno));
    return nullptr;
  }
  out->mFile = sf_open_fd(out->mWriter.Fd(), SFM_WRITE, &info, SF_FALSE);
  if (!out->mFile)
  {
    error = fmt::format("cannot write {}: {}", path, sf_strerror(nullptr));
    return nullptr;
  }
  // No PEAK chunk (it carries the time of writing); integer formats clip instead of wrapping.
  sf_command(out->mFile, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
  sf_command(out->mFile, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  return out;
}

AudioFileOutput::~AudioFileOutput() { Discard(); }

void AudioFileOutput::Discard()
{
  if (mFile)
    sf_close(mFile);
  mFile = nullptr;
  mWriter.Discard();
  disarmRemoveOnSignal();
}

bool AudioFileOutput::Write(const float* interleaved, sf_count_t frames, std::string& error)
{
  errno = 0;
  if (mFile && sf_writef_float(mFile, interleaved, frames) == frames)
  {
    mWritten += frames;
    return true;
  }
  // The system's reason, else libsndfile's: some encoders refuse a rate only at the first write.
  const int failure = errno;
  error = failure != 0 ? fmt::format("cannot write {}: {}", mPath, systemReason(failure))
                       : fmt::format("cannot write {} at {} Hz with {} channel(s): {}", mPath, mSampleRate, mChannels,
                                     sf_strerror(mFile));
  return false;
}

bool AudioFileOutput::Commit(std::string& error)
{
  const auto fail = [&](int failure) {
    error = fmt::format("cannot write {}: {}", mPath, systemReason(failure));
    Discard();
    return false;
  };
  if (!mFile)
    return fail(EBADF);
  errno = 0;
  const int closed = sf_close(mFile); // writes the final header sizes
  mFile = nullptr;
  if (closed != 0)
    return fail(errno != 0 ? errno : EIO);
  if ((mFormat & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG && !fixOggSerial(mWriter.Fd()))
    return fail(errno != 0 ? errno : EIO);
  // Only a file that reads back whole replaces the target.
  const sf_count_t readBack = framesInFile(mWriter.Fd());
  if (readBack != mWritten)
  {
    error = fmt::format("cannot write {}: it reads back as {} of the {} frames written; nothing was replaced", mPath,
                        readBack, mWritten);
    Discard();
    return false;
  }
  if (!mWriter.Commit())
    return fail(errno);
  Discard();
  return true;
}
