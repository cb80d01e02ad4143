// See OutputFile.h.
#include "OutputFile.h"

#include <fmt/format.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
/// The folder part of path with its trailing slash, empty for a bare name.
std::string folderWithSlash(const std::string& path)
{
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

/// The temporary file of the output being written, for the signal handler: its name (copied
/// before the handler may need it) and whether it may exist now.
char gTemporaryName[PATH_MAX];
volatile std::sig_atomic_t gTemporaryArmed = 0;

/// The signals that remove the temporary file: an interrupt, a kill and a closed terminal.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

/// The temporary file goes, then the signal ends the process as it would have (the handler is
/// reset before it runs). Only async-signal-safe calls.
void removeTemporaryAndEnd(int signal)
{
  if (gTemporaryArmed)
    ::unlink(gTemporaryName);
  ::raise(signal);
}
} // namespace

bool outputTarget(const std::string& path, std::string& target, std::string& error)
{
  const auto refuse = [&](const std::string& reason) {
    error = fmt::format("cannot write {}: {}", path, reason);
    return false;
  };
  if (path.empty() || path.back() == '/')
    return refuse(std::strerror(EISDIR));
  target = path;
  struct stat st
  {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
  {
    char* named = ::realpath(path.c_str(), nullptr);
    if (!named)
      return refuse(errno == ENOENT ? "it is a symbolic link to no file; name the file itself" : std::strerror(errno));
    target = named;
    std::free(named);
  }
  if (::stat(target.c_str(), &st) == 0)
  {
    if (S_ISDIR(st.st_mode))
      return refuse(std::strerror(EISDIR));
    if (!S_ISREG(st.st_mode))
      return refuse("not a regular file (a device, FIFO or socket); name a file");
    // Write bits, not only access(): the superuser may write anything.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(target.c_str(), W_OK) != 0)
      return refuse("the file is write-protected; make it writable (chmod u+w) or name another file");
  }
  else if (errno != ENOENT)
    return refuse(std::strerror(errno));
  // The folder must take a new file: the temporary one that replaces the target.
  const std::string folder = folderWithSlash(target);
  const char* folderName = folder.empty() ? "." : folder.c_str();
  const int fd = ::open(folderName, O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (fd >= 0)
    ::close(fd);
  else if ((errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) || ::access(folderName, W_OK | X_OK) != 0)
    return refuse(std::strerror(errno));
  return true;
}

bool openRemovedOnSignal(AtomicFileWriter& writer, const std::string& target, bool named)
{
  // What korvel-host's writers and the framework's that are gone left there.
  const std::string folder = folderWithSlash(target);
  RemoveStaleTemporaries(folder, kHostTemporaryPrefix);
  RemoveStaleTemporaries(folder, ".write-");
  sigset_t held, before;
  sigemptyset(&held);
  for (const int signal : kEndingSignals)
    sigaddset(&held, signal);
  ::sigprocmask(SIG_BLOCK, &held, &before);
  const bool opened = writer.Open(target, named);
  const int failure = errno;
  gTemporaryArmed = 0;
  const std::string& name = writer.TemporaryName();
  if (opened && name.size() < sizeof(gTemporaryName)) // never longer than PATH_MAX in a path the system took
  {
    std::memcpy(gTemporaryName, name.c_str(), name.size() + 1);
    struct sigaction action
    {};
    action.sa_handler = removeTemporaryAndEnd;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const int signal : kEndingSignals)
    {
      struct sigaction old
      {};
      // A signal the caller ignores (nohup, a background job) stays ignored.
      if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler != SIG_IGN)
        ::sigaction(signal, &action, nullptr);
    }
    gTemporaryArmed = 1;
  }
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  errno = failure;
  return opened;
}

void disarmRemoveOnSignal() { gTemporaryArmed = 0; }

bool writeWholeFile(const std::string& target, std::string_view bytes)
{
  AtomicFileWriter writer{kHostTemporaryPrefix};
  // Unnamed first; named from the start where an unnamed file cannot be linked in.
  for (const bool named : {false, true})
  {
    bool ok = openRemovedOnSignal(writer, target, named);
    for (size_t done = 0; ok && done < bytes.size();)
    {
      const ssize_t n = ::write(writer.Fd(), bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR)
        continue;
      ok = n > 0;
      if (n == 0)
        errno = EIO;
      done += ok ? static_cast<size_t>(n) : 0;
    }
    ok = ok && writer.Commit();
    const int failure = errno;
    writer.Discard();
    disarmRemoveOnSignal();
    errno = failure;
    if (ok || !writer.LinkFailed())
      return ok;
  }
  return false;
}
