// See StateFile.h.
#include "StateFile.h"

#include <fmt/format.h>

#include <cstdint>
#include <fstream>
#include <iterator>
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
    error = fmt::format("the plug-in refused the state in {}", path);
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
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
  out.close();
  if (!out)
  {
    error = fmt::format("cannot write the state file {}", path);
    return false;
  }
  return true;
}
