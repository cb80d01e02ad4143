// See StateFile.h.
#include "StateFile.h"

#include "framework/os/AtomicFileWrite.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

namespace
{
/// Larger files are no state of this plug-in.
constexpr std::streamoff kMaxStateFileBytes = 64 * 1024 * 1024;
} // namespace

bool loadStateFile(const ClapHostedPlugin& plugin, const std::string& path, std::string& error)
{
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in)
  {
    error = fmt::format("cannot read the state file {}", path);
    return false;
  }
  const std::streamoff size = in.tellg();
  if (size < 0 || size > kMaxStateFileBytes)
  {
    error = fmt::format("{} is no state file (size)", path);
    return false;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size))
  {
    error = fmt::format("cannot read the state file {}", path);
    return false;
  }
  if (!plugin.LoadState(bytes))
  {
    error =
        fmt::format("the plug-in refused the state in {}: it is cut short, damaged or no state of this plug-in", path);
    return false;
  }
  return true;
}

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
  errno = 0;
  if (!WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())))
  {
    const int failure = errno;
    error = fmt::format("cannot write the state file {}{}{}", path, failure ? ": " : "",
                        failure ? std::strerror(failure) : "");
    return false;
  }
  return true;
}
