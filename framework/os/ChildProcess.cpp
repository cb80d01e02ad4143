// See ChildProcess.h.
#include "framework/os/ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawn, so the child gets the host's environment.
extern char** environ;

namespace os
{
namespace
{
bool isExecutableFile(const std::string& path)
{
  struct stat st
  {};
  // stat follows links, so a link to an executable regular file counts. A directory fails even
  // though it carries an execute bit.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

/// Starts the program; outFd (or -1) becomes its standard output. Returns the pid or -1.
pid_t spawn(const std::vector<std::string>& argv, int outFd, int closeFd)
{
  if (argv.empty())
    return -1;
  // The name is resolved here, so posix_spawn (not posix_spawnp) gets a full path. An unknown
  // program fails before anything is set up.
  const std::string path = FindExecutable(argv[0]);
  if (path.empty())
    return -1;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv)
    args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0)
    return -1;
  // Standard input comes from /dev/null, so the child never reads the host's terminal.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // dup2 gives the child's standard output without the close-on-exec flag that pipe2 set, so the
  // write end survives the exec.
  if (outFd >= 0)
    posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  if (closeFd >= 0)
    posix_spawn_file_actions_addclose(&actions, closeFd);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  // The host's own descriptors (devices, sockets, our X connection) stay with the host.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif

  // The child starts with default signal handling whatever the host installed.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults, empty;
  sigemptyset(&empty);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGCHLD);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  // The listed signals go back to their default action, and the empty mask unblocks every signal
  // in the child.
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &empty);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  pid_t pid = -1;
  const int rc = posix_spawn(&pid, path.c_str(), &actions, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn reports failure by its return value, not errno; callers only see -1.
  return rc == 0 ? pid : -1;
}

std::mutex& detachedLock()
{
  static std::mutex lock;
  return lock;
}

std::vector<pid_t>& detachedPids()
{
  static std::vector<pid_t> pids;
  return pids;
}
} // namespace

std::string FindExecutable(std::string_view name)
{
  if (name.empty())
    return {};
  if (name.find('/') != std::string_view::npos)
    return isExecutableFile(std::string(name)) ? std::string(name) : std::string();
  const char* pathEnv = std::getenv("PATH");
  // When PATH is unset or empty, a fixed list of the usual folders is searched instead.
  const std::string_view path = pathEnv && *pathEnv ? pathEnv : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= path.size())
  {
    const size_t end = std::min(path.find(':', start), path.size());
    // An empty entry means the working folder. With PATH "/usr/bin:", the second pass has start 9
    // equal to the size, so end is 9 and "." is searched. The loop runs while start <= size so
    // that this trailing entry is visited.
    const std::string_view dir = end > start ? path.substr(start, end - start) : std::string_view(".");
    std::string candidate;
    candidate.reserve(dir.size() + 1 + name.size());
    candidate.append(dir.data(), dir.size()).append(1, '/').append(name.data(), name.size());
    if (isExecutableFile(candidate))
      return candidate;
    start = end + 1;
  }
  return {};
}

ChildProcess::~ChildProcess()
{
  // The destructor asks a running child to stop and then blocks until it is reaped.
  if (mPid > 0)
  {
    ::kill(mPid, SIGTERM);
    TryReap(true);
  }
  if (mFd >= 0)
    ::close(mFd);
}

bool ChildProcess::Start(const std::vector<std::string>& argv, bool captureOutput)
{
  // Only one child per object; a second Start while one runs is refused.
  if (mPid > 0)
    return false;
  mOutput.clear();
  mExitCode = -1;
  int fds[2] = {-1, -1};
  if (captureOutput && ::pipe2(fds, O_CLOEXEC) != 0)
    return false;
  mPid = spawn(argv, fds[1], fds[0]);
  // The parent drops its copy of the write end at once. Otherwise the read end would never see end
  // of file after the child exits.
  if (fds[1] >= 0)
    ::close(fds[1]);
  if (mPid <= 0)
  {
    mPid = -1;
    if (fds[0] >= 0)
      ::close(fds[0]);
    return false;
  }
  mFd = fds[0];
  if (mFd >= 0)
    ::fcntl(mFd, F_SETFL, ::fcntl(mFd, F_GETFL) | O_NONBLOCK);
  return true;
}

void ChildProcess::Drain()
{
  if (mFd < 0)
    return;
  char buffer[4096];
  for (;;)
  {
    const ssize_t n = ::read(mFd, buffer, sizeof(buffer));
    if (n > 0)
    {
      mOutput.append(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR)
      continue;
    if (n == 0) // end of output
    {
      ::close(mFd);
      mFd = -1;
    }
    // Any other read failure also keeps the descriptor open; only end of output closes it.
    return; // EAGAIN: nothing more for now
  }
}

bool ChildProcess::TryReap(bool block)
{
  int status = 0;
  pid_t r;
  do
    r = ::waitpid(mPid, &status, block ? 0 : WNOHANG);
  while (r < 0 && errno == EINTR);
  if (r == 0)
    return false;
  // r < 0: someone else reaped it (a host that ignores SIGCHLD); its status is lost.
  mExitCode = r > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  mPid = -1;
  return true;
}

bool ChildProcess::Poll()
{
  Drain();
  if (mPid <= 0)
    return true;
  // The child is reaped only after its output reached end of file, so Poll never loses output. It
  // returns true once the child is done.
  if (mFd >= 0)
    return false; // the program may still write
  return TryReap(false);
}

bool ChildProcess::Wait()
{
  if (mFd >= 0)
  {
    ::fcntl(mFd, F_SETFL, ::fcntl(mFd, F_GETFL) & ~O_NONBLOCK);
    Drain();
  }
  return mPid <= 0 || TryReap(true);
}

bool LaunchDetached(const std::vector<std::string>& argv)
{
  // Each launch first collects earlier detached children that ended, so they do not stay as
  // zombies.
  ReapDetached();
  const pid_t pid = spawn(argv, -1, -1);
  if (pid <= 0)
    return false;
  std::lock_guard<std::mutex> lock(detachedLock());
  detachedPids().push_back(pid);
  return true;
}

void ReapDetached()
{
  std::lock_guard<std::mutex> lock(detachedLock());
  auto& pids = detachedPids();
  pids.erase(std::remove_if(pids.begin(), pids.end(),
                            [](pid_t pid) {
                              int status = 0;
                              // waitpid returns the pid for an ended child and -1 for one that is
                              // not ours. Both are dropped; 0 (still running) keeps the pid.
                              return ::waitpid(pid, &status, WNOHANG) != 0; // ended, or not ours to wait for
                            }),
             pids.end());
}

bool OpenWithDesktop(const std::string& urlOrPath)
{
  if (urlOrPath.empty())
    return false;
  // "--" is not understood by xdg-open; a leading '-' is made harmless as a relative path instead.
  std::string arg;
  // For example, "-x" becomes "./-x", so xdg-open cannot take it for an option.
  if (urlOrPath[0] == '-')
    arg = "./";
  arg += urlOrPath;
  return LaunchDetached({"xdg-open", arg});
}

} // namespace os
