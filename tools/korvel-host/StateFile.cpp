// See StateFile.h.
#include "StateFile.h"

#include "InputFile.h"
#include "OutputFile.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace
{
/// Larger files are no state of this plug-in.
constexpr int64_t kMaxStateFileBytes = 64 * 1024 * 1024;
} // namespace

// Reads the whole file into memory and then hands it to the plug-in in one call. A non-empty error
// is how the steps below signal failure to each other, so error must be empty on entry.
bool loadStateFile(const ClapHostedPlugin& plugin, const std::string& path, std::string& error)
{
  InputFile file;
  std::string reason;
  std::vector<uint8_t> bytes;
  if (!file.Open(path, reason))
    error = fmt::format("cannot read the state file {}: {}", path, reason);
  else if (file.Size() > kMaxStateFileBytes)
    error = fmt::format("{} is no state file: it is larger than {} MiB", path, kMaxStateFileBytes >> 20);
  else
  {
    // The buffer is sized from the file's size when it was opened, and the loop reads exactly that
    // many bytes, so anything appended later is not read.
    bytes.resize(static_cast<size_t>(file.Size()));
    size_t done = 0;
    while (done < bytes.size())
    {
      // A read may return fewer bytes than asked, so each pass continues at done.
      const ssize_t n = ::read(file.Fd(), bytes.data() + done, bytes.size() - done);
      // EINTR means a signal interrupted the read before any data arrived, so it is retried.
      if (n < 0 && errno == EINTR)
        continue;
      // A zero return means end of file before the expected size, so the file shrank after it was
      // opened.
      if (n <= 0)
      {
        error = fmt::format("cannot read the state file {}: {}", path,
                            n < 0 ? std::strerror(errno) : "it became shorter while it was read");
        break;
      }
      done += static_cast<size_t>(n);
    }
  }
  if (!error.empty())
    return false;
  // An empty file reaches this call as an empty vector, and the plug-in decides whether to accept
  // it.
  if (!plugin.LoadState(bytes))
  {
    error =
        fmt::format("the plug-in refused the state in {}: it is cut short, damaged or no state of this plug-in", path);
    return false;
  }
  return true;
}

// The state is fetched first, so nothing on disk is touched when the plug-in cannot save it.
bool saveStateFile(const ClapHostedPlugin& plugin, const std::string& path, std::string& error)
{
  const auto bytes = plugin.SaveState();
  if (!bytes)
  {
    error = "the plug-in did not save its state";
    return false;
  }
  // A temporary file beside the target, renamed over it once complete: a failed or stopped
  // save leaves the old state file whole.
  std::string target;
  if (!outputTarget(path, target, error))
    return false;
  // errno is cleared so that a write failure which sets no errno gives a message without a reason,
  // rather than a stale one.
  errno = 0;
  if (!writeWholeFile(target, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())))
  {
    // errno is copied before fmt and strerror run and could change it.
    const int failure = errno;
    error = fmt::format("cannot write the state file {}{}{}", path, failure ? ": " : "",
                        failure ? std::strerror(failure) : "");
    return false;
  }
  return true;
}
