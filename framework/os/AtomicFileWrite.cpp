// Crash-safe whole-file writes: the bytes go to a temporary file beside the target, which is
// flushed to the disk and then renamed over it. Any thread but the audio thread; nothing throws.
//
// On Linux the temporary file has no name while it is written (O_TMPFILE): a writer killed part way
// leaves nothing on the disk. It is linked in under a temporary name only when complete, just
// before the rename. Where the folder cannot hold unnamed files, the temporary file is named from
// the start. Either way a writer holds a lock on its named temporary file for as long as it lives,
// and every write first removes the temporary files of writers that are gone: their process no
// longer exists and nobody holds the lock.
#include "framework/os/AtomicFileWrite.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>
#include <system_error>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

fs::path PathFromUtf8(const std::string& utf8)
{
  try
  {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
  }
  catch (const std::exception&)
  {
    return {}; // not valid UTF-8 where the platform converts: names no file
  }
}

std::string Utf8FromPath(const fs::path& path)
{
  try
  {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
  }
  catch (const std::exception&)
  {
    return {};
  }
}

namespace
{

/// The folder part of path with its trailing separator, or empty for a bare name.
std::string folderOf(const std::string& path)
{
#ifdef _WIN32
  const std::size_t slash = path.find_last_of("/\\");
#else
  const std::size_t slash = path.rfind('/');
#endif
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

/// A temporary name in the folder of `path` that no other writer in this or another process
/// picks. Its length does not depend on the target's name, so any name the file system accepts
/// for the target can be written.
std::string temporaryNameFor(const std::string& path)
{
  static std::atomic<unsigned> counter{0};
#ifdef _WIN32
  const unsigned long pid = GetCurrentProcessId();
#else
  const unsigned long pid = static_cast<unsigned long>(getpid());
#endif
  return folderOf(path) + ".write-" + std::to_string(pid) + "-" + std::to_string(counter.fetch_add(1)) + ".tmp";
}

#ifdef _WIN32

std::wstring wide(const std::string& utf8) { return PathFromUtf8(utf8).wstring(); }

bool writeAndFlush(const std::string& tmp, std::string_view data)
{
  HANDLE h = CreateFileW(wide(tmp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return false;
  bool ok = true;
  std::size_t done = 0;
  while (ok && done < data.size())
  {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size() - done, 1u << 30));
    ok = WriteFile(h, data.data() + done, chunk, &written, nullptr) != 0 && written > 0;
    done += written;
  }
  ok = ok && FlushFileBuffers(h) != 0;
  ok = (CloseHandle(h) != 0) && ok;
  return ok;
}

bool replaceWith(const std::string& tmp, const std::string& path)
{
  return MoveFileExW(wide(tmp).c_str(), wide(path).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

#else

/// The process id in a temporary name of ours (".write-PID-N.tmp"), or nothing for any other name.
std::optional<pid_t> writerOf(const char* name)
{
  static constexpr std::string_view kPrefix = ".write-";
  static constexpr std::string_view kSuffix = ".tmp";
  const std::string_view text(name);
  if (text.size() <= kPrefix.size() + kSuffix.size() || text.substr(0, kPrefix.size()) != kPrefix ||
      text.substr(text.size() - kSuffix.size()) != kSuffix)
    return std::nullopt;
  const std::string_view middle = text.substr(kPrefix.size(), text.size() - kPrefix.size() - kSuffix.size());
  const std::size_t dash = middle.find('-');
  const auto digits = [](std::string_view part) {
    return !part.empty() && part.size() <= 12 &&
        std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (dash == std::string_view::npos || !digits(middle.substr(0, dash)) || !digits(middle.substr(dash + 1)))
    return std::nullopt;
  const long long pid = std::atoll(std::string(middle.substr(0, dash)).c_str());
  if (pid <= 0 || pid > 0x7FFFFFFF)
    return std::nullopt;
  return static_cast<pid_t>(pid);
}

/// Removes the temporary files that writers killed part way left in folder (with its trailing
/// slash, or empty for the working folder). One is removed only when its process is gone and
/// nobody holds its lock: a writer of another process namespace, whose process id means nothing
/// here, still holds the lock on its own.
void removeStaleTemporaries(const std::string& folder)
{
  const int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0)
    return;
  DIR* dir = ::fdopendir(dirFd);
  if (!dir)
  {
    ::close(dirFd);
    return;
  }
  while (const dirent* entry = ::readdir(dir))
  {
    const std::optional<pid_t> pid = writerOf(entry->d_name);
    if (!pid || *pid == getpid() || ::kill(*pid, 0) == 0 || errno != ESRCH)
      continue;
    const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
      continue;
    struct stat held = {}, named = {};
    // The name must still be the file whose lock was taken when it goes.
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino)
      ::unlinkat(dirFd, entry->d_name, 0);
    ::close(fd);
  }
  ::closedir(dir);
}

bool writeAll(int fd, std::string_view text)
{
  std::size_t done = 0;
  while (done < text.size())
  {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    done += static_cast<std::size_t>(n);
  }
  return ::fsync(fd) == 0;
}

bool replaceWith(const std::string& tmp, const std::string& path)
{
  if (::rename(tmp.c_str(), path.c_str()) != 0)
    return false;
  // Make the rename itself durable; a failure here does not undo a completed replace.
  const fs::path folder = fs::path(path).parent_path();
  const int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0)
  {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

/// Writes the bytes into a temporary file named from the start and renames it over path. The file is
/// locked from its creation until it is renamed or removed (by the process ending at the latest),
/// so that no other writer takes it for a stale one.
bool writeNamed(const std::string& path, std::string_view text)
{
  const std::string tmp = temporaryNameFor(path);
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0)
    return false;
  const bool ok = ::flock(fd, LOCK_EX) == 0 && writeAll(fd, text) && replaceWith(tmp, path);
  if (!ok)
    ::unlink(tmp.c_str());
  ::close(fd); // the bytes are already on the disk
  return ok;
}

/// Writes the bytes into an unnamed file in the folder of path, then links it in under a temporary
/// name and renames that over path. Nothing when the folder cannot hold an unnamed file or it
/// cannot be linked in (the caller then writes a named temporary file); else whether it succeeded.
std::optional<bool> writeUnnamed(const std::string& path, std::string_view text)
{
  const std::string folder = folderOf(path);
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0)
    return std::nullopt;
  std::optional<bool> result = false;
  // The lock is taken before the file has a name, so the name is never seen unlocked while we live.
  if (::flock(fd, LOCK_EX) == 0 && writeAll(fd, text))
  {
    const std::string tmp = temporaryNameFor(path);
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, tmp.c_str(), AT_SYMLINK_FOLLOW) != 0)
      result = std::nullopt;
    else if (replaceWith(tmp, path))
      result = true;
    else
      ::unlink(tmp.c_str());
  }
  ::close(fd);
  return result;
}

#endif

} // namespace

bool WriteFileAtomically(const std::string& path, std::string_view bytes)
{
  if (path.empty())
    return false;
#ifdef _WIN32
  const std::string tmp = temporaryNameFor(path);
  if (writeAndFlush(tmp, bytes) && replaceWith(tmp, path))
    return true;
  std::error_code ec;
  fs::remove(PathFromUtf8(tmp), ec);
  return false;
#else
  removeStaleTemporaries(folderOf(path));
  if (const std::optional<bool> written = writeUnnamed(path, bytes))
    return *written;
  return writeNamed(path, bytes);
#endif
}
