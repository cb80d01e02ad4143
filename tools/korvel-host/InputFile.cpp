// See InputFile.h.
#include "InputFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

InputFile::~InputFile()
{
  if (mFd >= 0)
    ::close(mFd);
}

// On success the new descriptor replaces any held one, which is closed. On failure the held one
// stays and the new one is closed. O_NONBLOCK is cleared once the file is known to be regular, so
// reads block as usual.
bool InputFile::Open(const std::string& path, std::string& reason)
{
  // O_NONBLOCK: opening a FIFO with no writer returns at once instead of waiting for one.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat st
  {};
  // The reason is errno from whichever of open or fstat failed.
  if (fd < 0 || ::fstat(fd, &st) != 0)
    reason = std::strerror(errno);
  else if (S_ISDIR(st.st_mode))
    reason = std::strerror(EISDIR);
  else if (!S_ISREG(st.st_mode))
    reason = "not a regular file (a device, FIFO or socket)";
  else
  {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (mFd >= 0)
      ::close(mFd);
    mFd = fd;
    mSize = st.st_size;
    return true;
  }
  if (fd >= 0)
    ::close(fd);
  return false;
}

// Afterwards the destructor closes nothing.
int InputFile::Release()
{
  const int fd = mFd;
  mFd = -1;
  return fd;
}
