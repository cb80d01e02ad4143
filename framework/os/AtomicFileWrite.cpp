// Crash-safe whole-file writes: the bytes go to a temporary file beside the target, which is
// flushed to the disk and then renamed over it. Any thread but the audio thread; nothing throws.
//
// On Linux every writer goes through AtomicFileWriter: the temporary file has no name while it is
// written (O_TMPFILE), so a writer killed part way leaves nothing on the disk. It is linked in under
// a temporary name only when complete, just before the rename. Where the folder cannot hold
// unnamed files, the temporary file is named from the start. Either way a writer holds a lock on
// its temporary file for as long as it lives, and every writer first removes the temporary files
// of its prefix that writers that are gone left (killed with a named file, or between the link
// and the rename): their process no longer exists and nobody holds the lock.
#include "framework/os/AtomicFileWrite.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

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

/// The number in the next temporary name of this process ("PREFIX" "PID-N.tmp").
std::atomic<unsigned> gNextTemporary{0};

/// A temporary name in the folder of `path` that no other writer in this or another process
/// picks. Its length does not depend on the target's name, so any name the file system accepts
/// for the target can be written.
std::string temporaryNameFor(const std::string& path, std::string_view prefix)
{
#ifdef _WIN32
  const unsigned long pid = GetCurrentProcessId();
#else
  const unsigned long pid = static_cast<unsigned long>(getpid());
#endif
  return folderOf(path) + std::string(prefix) + std::to_string(pid) + "-" +
      std::to_string(gNextTemporary.fetch_add(1)) + ".tmp";
}

constexpr std::string_view kWritePrefix = ".write-";

/// How many temporary names a writer tries before it gives up.
constexpr int kNameTries = 16;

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

/// The writer of a temporary name "PREFIX" "PID-N.tmp": its process id and number.
struct TemporaryWriter
{
  pid_t pid;
  unsigned long long number;
};

/// The writer of a temporary name, or nothing for any other name.
std::optional<TemporaryWriter> writerOf(const char* name, std::string_view prefix)
{
  static constexpr std::string_view kSuffix = ".tmp";
  const std::string_view text(name);
  if (text.size() <= prefix.size() + kSuffix.size() || text.substr(0, prefix.size()) != prefix ||
      text.substr(text.size() - kSuffix.size()) != kSuffix)
    return std::nullopt;
  const std::string_view middle = text.substr(prefix.size(), text.size() - prefix.size() - kSuffix.size());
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
  return TemporaryWriter{static_cast<pid_t>(pid),
                         std::strtoull(std::string(middle.substr(dash + 1)).c_str(), nullptr, 10)};
}

/// True when a temporary name may belong to a writer that still lives: one of another process
/// that exists, or one this process has named (a process with this id before it, such as the
/// first process of an earlier container, named the others).
bool mayBeLive(const TemporaryWriter& writer)
{
  if (writer.pid == getpid())
    return writer.number < gNextTemporary.load();
  return ::kill(writer.pid, 0) == 0 || errno != ESRCH;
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
  return true;
}

#endif

} // namespace

#ifndef _WIN32

void RemoveStaleTemporaries(const std::string& folder, std::string_view prefix)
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
    const std::optional<TemporaryWriter> writer = writerOf(entry->d_name, prefix);
    if (!writer || mayBeLive(*writer))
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

AtomicFileWriter::AtomicFileWriter(std::string prefix)
  : mPrefix(std::move(prefix))
{}

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

bool AtomicFileWriter::Open(const std::string& path, bool named)
{
  Discard();
  mLinkFailed = false;
  if (path.empty())
  {
    errno = ENOENT;
    return false;
  }
  const std::string folder = folderOf(path);
  RemoveStaleTemporaries(folder, mPrefix);
  mPath = path;
  // A file replaced keeps its permissions and, where this process may give it, its owner. A
  // write-protected file is not replaced: by its mode bits, as the superuser may write anything.
  struct stat old = {};
  mKeepMode = ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  if (mKeepMode && ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0))
  {
    errno = EACCES;
    return false;
  }
  mMode = old.st_mode & 07777;
  mOwner = old.st_uid;
  mGroup = old.st_gid;
  mTemporary = temporaryNameFor(path, mPrefix);
  mFd = named ? -1 : ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  // A name that a live writer of another process namespace took is passed over for the next one.
  for (int tries = 0; mFd < 0 && tries < kNameTries; ++tries)
  {
    if (tries > 0)
      mTemporary = temporaryNameFor(path, mPrefix);
    mFd = ::open(mTemporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    mHasName = mFd >= 0;
    if (mFd < 0 && errno != EEXIST)
      break;
  }
  // Locked before the file has a name, or at once: no other writer's sweep takes it for a stale one.
  if (mFd >= 0 && ::flock(mFd, LOCK_EX) == 0)
    return true;
  Discard();
  return false;
}

bool AtomicFileWriter::Commit()
{
  const auto fail = [this] {
    Discard();
    return false;
  };
  if (mFd < 0)
  {
    errno = EBADF;
    return false;
  }
  // The owner first, as a change of owner clears the set-user-id bits of the mode. Only the
  // superuser may give a file away: anyone else's new file stays theirs.
  if (mKeepMode && (mOwner != ::geteuid() || mGroup != ::getegid()))
  {
    // A group of the writer's own still holds where the owner cannot be given.
    [[maybe_unused]] const bool kept =
        ::fchown(mFd, mOwner, mGroup) == 0 || ::fchown(mFd, static_cast<uid_t>(-1), mGroup) == 0;
  }
  if ((mKeepMode && ::fchmod(mFd, mMode) != 0) || ::fsync(mFd) != 0)
    return fail();
  for (int tries = 0; !mHasName; ++tries)
  {
    const std::string self = "/proc/self/fd/" + std::to_string(mFd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, mTemporary.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
        (errno != EEXIST && ::linkat(mFd, "", AT_FDCWD, mTemporary.c_str(), AT_EMPTY_PATH) == 0))
      mHasName = true;
    else if (errno == EEXIST && tries + 1 < kNameTries)
      mTemporary = temporaryNameFor(mPath, mPrefix);
    else
    {
      mLinkFailed = errno != EEXIST;
      return fail();
    }
  }
  if (::rename(mTemporary.c_str(), mPath.c_str()) != 0)
    return fail();
  mHasName = false; // the name is the target's now
  // Make the rename itself durable; a failure here does not undo a completed replace.
  const std::string folder = folderOf(mPath);
  const int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0)
  {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  Discard();
  return true;
}

void AtomicFileWriter::Discard()
{
  const int failure = errno; // a caller may still report the reason of what failed before
  // Removed while still locked, so that no sweep sees it unlocked under its name.
  if (mHasName)
    ::unlink(mTemporary.c_str());
  mHasName = false;
  if (mFd >= 0)
    ::close(mFd);
  mFd = -1;
  mTemporary.clear();
  errno = failure;
}

#endif

bool WriteFileAtomically(const std::string& path, std::string_view bytes)
{
  if (path.empty())
    return false;
#ifdef _WIN32
  const std::string tmp = temporaryNameFor(path, kWritePrefix);
  if (writeAndFlush(tmp, bytes) && replaceWith(tmp, path))
    return true;
  std::error_code ec;
  fs::remove(PathFromUtf8(tmp), ec);
  return false;
#else
  AtomicFileWriter writer{std::string(kWritePrefix)};
  for (const bool named : {false, true})
  {
    if (writer.Open(path, named) && writeAll(writer.Fd(), bytes) && writer.Commit())
      return true;
    if (!writer.LinkFailed())
      return false;
  }
  return false;
#endif
}
