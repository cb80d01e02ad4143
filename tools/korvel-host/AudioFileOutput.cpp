// See AudioFileOutput.h.
#include "AudioFileOutput.h"

#include <fmt/format.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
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

std::string folderOf(const std::string& path)
{
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string systemReason(int error) { return std::strerror(error); }

/// True when the last part of path is longer than its folder's file system takes.
bool nameTooLong(const std::string& path)
{
  const size_t slash = path.rfind('/');
  const size_t length = slash == std::string::npos ? path.size() : path.size() - slash - 1;
  const long most = ::pathconf(folderOf(path).c_str(), _PC_NAME_MAX);
  return most > 0 && length > static_cast<size_t>(most);
}

/// A file in folder for writing that has no name yet; -1 (errno set) where the file system has none.
int openUnnamed(const std::string& folder) { return ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666); }

bool unnamedUnsupported(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

/// The temporary file of the output being written, for the signal handler: its name (formatted
/// before the handler may need it) and whether it may exist now.
char gTemporaryName[PATH_MAX];
volatile std::sig_atomic_t gTemporaryArmed = 0;

/// SIGINT and SIGTERM during a write: the temporary file goes, then the signal ends the process as
/// it would have (the handler is reset before it runs). Only async-signal-safe calls.
void removeTemporaryAndEnd(int signal)
{
  if (gTemporaryArmed)
    ::unlink(gTemporaryName);
  ::raise(signal);
}

/// Has the handler remove name when the process is interrupted or terminated, until disarmed.
void removeOnSignal(const std::string& name)
{
  if (name.size() >= sizeof(gTemporaryName))
    return; // never longer than PATH_MAX in a path the system took
  gTemporaryArmed = 0;
  std::memcpy(gTemporaryName, name.c_str(), name.size() + 1);
  struct sigaction action
  {};
  action.sa_handler = removeTemporaryAndEnd;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM})
  {
    struct sigaction old
    {};
    // A signal the caller ignores (nohup, a background job) stays ignored.
    if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler != SIG_IGN)
      ::sigaction(signal, &action, nullptr);
  }
  gTemporaryArmed = 1;
}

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
  struct stat st
  {};
  int failure = 0;
  if (path.empty() || path.back() == '/')
    failure = EISDIR;
  else if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    failure = EISDIR;
  else if (nameTooLong(path))
    failure = ENAMETOOLONG; // found now: the file would take its name only after the whole render
  else
  {
    const std::string folder = folderOf(path);
    const int fd = openUnnamed(folder);
    if (fd >= 0)
      ::close(fd);
    else if (!unnamedUnsupported(errno) || ::access(folder.c_str(), W_OK | X_OK) != 0)
      failure = errno;
  }
  if (failure == 0)
    return true;
  error = fmt::format("cannot write {}: {}", path, systemReason(failure));
  return false;
}

std::unique_ptr<AudioFileOutput> AudioFileOutput::Create(const std::string& path, int sampleRate, int channels,
                                                         std::string& error)
{
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = FormatForName(path, error);
  if (info.format == 0 || !CheckWritable(path, error))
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
  if (!out->mWriter.Open(path))
  {
    error = fmt::format("cannot write {}: {}", path, systemReason(errno));
    return nullptr;
  }
  removeOnSignal(out->mWriter.TemporaryName());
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
  gTemporaryArmed = 0;
}

bool AudioFileOutput::Write(const float* interleaved, sf_count_t frames, std::string& error)
{
  errno = 0;
  if (mFile && sf_writef_float(mFile, interleaved, frames) == frames)
    return true;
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
  if (!mWriter.Commit())
    return fail(errno);
  Discard();
  return true;
}
