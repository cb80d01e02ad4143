// A stand-in for a file system that cannot hold unnamed files (FUSE, NFS, SMB): preloaded into a
// program (LD_PRELOAD), it fails every open with O_TMPFILE as such file systems do (EOPNOTSUPP)
// and passes every other open on. With KORVEL_STALL_TEMPORARY=N in the environment, the first
// write to the Nth ".tmp" file the program creates (O_CREAT | O_EXCL) waits for a signal for ever:
// a test can signal a writer in the middle of writing that file.
#undef _FORTIFY_SOURCE // the shim defines open itself, not the checked inline wrapper
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace
{
/// The mode argument of an open that creates a file, else 0.
#define KORVEL_OPEN_MODE(flags)                                                                                        \
  mode_t mode = 0;                                                                                                     \
  if ((flags) & (O_CREAT | O_TMPFILE))                                                                                 \
  {                                                                                                                    \
    va_list args;                                                                                                      \
    va_start(args, flags);                                                                                             \
    mode = static_cast<mode_t>(va_arg(args, int));                                                                     \
    va_end(args);                                                                                                      \
  }

/// True, with errno set as such a file system sets it, for an open that asks for an unnamed file.
bool refused(int flags)
{
  if ((flags & O_TMPFILE) != O_TMPFILE)
    return false;
  errno = EOPNOTSUPP;
  return true;
}

template <class Function>
Function* next(const char* symbol)
{
  return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, symbol));
}

std::atomic<int> gTemporariesMade{0};
std::atomic<int> gStalledFd{-1};

/// Passes fd, the result of opening name, on; notes it when it is the temporary file to stall.
int noted(int fd, const char* name, int flags)
{
  const size_t length = name ? std::strlen(name) : 0;
  const char* stall = std::getenv("KORVEL_STALL_TEMPORARY");
  if (fd >= 0 && stall && (flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL) && length > 4 &&
      std::strcmp(name + length - 4, ".tmp") == 0 && ++gTemporariesMade == std::atoi(stall))
    gStalledFd = fd;
  return fd;
}
} // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size)
{
  static auto* const real = next<ssize_t(int, const void*, size_t)>("write");
  if (fd >= 0 && fd == gStalledFd.load())
    for (;;)
      ::pause();
  return real(fd, data, size);
}

extern "C" int open(const char* name, int flags, ...)
{
  KORVEL_OPEN_MODE(flags)
  static auto* const real = next<int(const char*, int, ...)>("open");
  return refused(flags) ? -1 : noted(real(name, flags, mode), name, flags);
}

extern "C" int open64(const char* name, int flags, ...)
{
  KORVEL_OPEN_MODE(flags)
  static auto* const real = next<int(const char*, int, ...)>("open64");
  return refused(flags) ? -1 : noted(real(name, flags, mode), name, flags);
}

extern "C" int openat(int folder, const char* name, int flags, ...)
{
  KORVEL_OPEN_MODE(flags)
  static auto* const real = next<int(int, const char*, int, ...)>("openat");
  return refused(flags) ? -1 : noted(real(folder, name, flags, mode), name, flags);
}

extern "C" int openat64(int folder, const char* name, int flags, ...)
{
  KORVEL_OPEN_MODE(flags)
  static auto* const real = next<int(int, const char*, int, ...)>("openat64");
  return refused(flags) ? -1 : noted(real(folder, name, flags, mode), name, flags);
}
