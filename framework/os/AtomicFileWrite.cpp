// Crash-safe whole-file writes: the bytes go to a temporary file beside the target, which is
// flushed to the disk and then renamed over it. Any thread but the audio thread; nothing throws.
#include "framework/os/AtomicFileWrite.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <system_error>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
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

/// A temporary name in the folder of `path` that no other writer in this or another process
/// picks. Its length does not depend on the target's name, so any name the file system accepts
/// for the target can be written.
std::string temporaryNameFor(const std::string& path)
{
  static std::atomic<unsigned> counter{0};
#ifdef _WIN32
  const unsigned long pid = GetCurrentProcessId();
  const std::size_t slash = path.find_last_of("/\\");
#else
  const unsigned long pid = static_cast<unsigned long>(getpid());
  const std::size_t slash = path.rfind('/');
#endif
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  return folder + ".write-" + std::to_string(pid) + "-" + std::to_string(counter.fetch_add(1)) + ".tmp";
}

#ifdef _WIN32

std::wstring wide(const std::string& utf8)
{
  return PathFromUtf8(utf8).wstring();
}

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

bool writeAndFlush(const std::string& tmp, std::string_view text)
{
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0)
    return false;
  bool ok = true;
  std::size_t done = 0;
  while (ok && done < text.size())
  {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    ok = n > 0;
    if (ok)
      done += static_cast<std::size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  return ok;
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

#endif

} // namespace

bool WriteFileAtomically(const std::string& path, std::string_view bytes)
{
  if (path.empty())
    return false;
  const std::string tmp = temporaryNameFor(path);
  if (writeAndFlush(tmp, bytes) && replaceWith(tmp, path))
    return true;
  std::error_code ec;
  fs::remove(PathFromUtf8(tmp), ec);
  return false;
}

