// PluginBase's ".fxp" program files. UI thread.
#include "framework/os/AtomicFileWrite.h"
#include "framework/plugin/FxpProgram.h"
#include "framework/plugin/PluginBase.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

namespace
{

std::optional<std::string> readSmallFile(const std::filesystem::path& path)
{
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec))
    return std::nullopt;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size > static_cast<uintmax_t>(kMaxFxpFileBytes))
    return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return std::nullopt;
  std::string bytes(static_cast<size_t>(size), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (in.gcount() != static_cast<std::streamsize>(bytes.size()))
    return std::nullopt;
  return bytes;
}

} // namespace

bool PluginBase::SavePresetAsFXP(const char* path) const
{
  if (!path || !*path)
    return false;
  IByteChunk state;
  if (!SerializeState(state))
    return false;
  std::string name;
  try
  {
    const std::u8string stem = PathFromUtf8(path).stem().u8string();
    name.assign(stem.begin(), stem.end());
  }
  catch (const std::exception&)
  {
    name.clear();
  }
  return WriteFileAtomically(path, MakeFxpProgram(GetUniqueID(), GetPluginVersion(), name, state));
}

bool PluginBase::LoadPresetFromFXP(const char* path)
{
  if (!path || !*path)
    return false;
  const std::optional<std::string> bytes = readSmallFile(PathFromUtf8(path));
  if (!bytes)
    return false;
  const std::optional<IByteChunk> state = ParseFxpProgram(*bytes, GetUniqueID());
  if (!state)
    return false;
  IByteChunk before;
  SerializeState(before);
  if (UnserializeState(*state, 0) < 0)
  {
    UnserializeState(before, 0); // a damaged state must not stay half applied
    return false;
  }
  OnRestoreState();
  return true;
}
