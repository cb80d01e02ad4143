// A stand-in for a file system that cannot hold unnamed files (FUSE, NFS, SMB): preloaded into a
// program (LD_PRELOAD), it fails every open with O_TMPFILE as such file systems do (EOPNOTSUPP)
// and passes every other open on.
#undef _FORTIFY_SOURCE // the shim defines open itself, not the checked inline wrapper
#include <cerrno>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>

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
} // namespace

extern "C" int open(const char* name, int flags, ...)
{
  KORVEL_OPEN_MODE(flags)
  static auto* const real = next<int(const char*, int, ...)>("open");
  return refused(flags) ? -1 : real(name, flags, mode);
}

extern "C" int open64(const char* name, int flags, ...)
{
  KORVEL_OPEN_MODE(flags)
  static auto* const real = next<int(const char*, int, ...)>("open64");
  return refused(flags) ? -1 : real(name, flags, mode);
}

extern "C" int openat(int folder, const char* name, int flags, ...)
{
  KORVEL_OPEN_MODE(flags)
  static auto* const real = next<int(int, const char*, int, ...)>("openat");
  return refused(flags) ? -1 : real(folder, name, flags, mode);
}

extern "C" int openat64(int folder, const char* name, int flags, ...)
{
  KORVEL_OPEN_MODE(flags)
  static auto* const real = next<int(int, const char*, int, ...)>("openat64");
  return refused(flags) ? -1 : real(folder, name, flags, mode);
}
