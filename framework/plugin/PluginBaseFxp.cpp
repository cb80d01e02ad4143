// PluginBase's ".fxp" program files. UI thread.
#include "framework/os/AtomicFileWrite.h"
#include "framework/plugin/FxpProgram.h"
#include "framework/plugin/PluginBase.h"

#include <optional>
#include <string>

// The program is named after the file's stem. If converting the path throws, it is still written,
// with an empty name.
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
  const std::optional<IByteChunk> state = ReadFxpProgramFile(path, GetUniqueID());
  if (!state)
    return false;
  // The current state is captured first, so a refused read can be undone by reading the snapshot
  // back.
  IByteChunk before;
  SerializeState(before);
  if (UnserializeState(*state, 0) < 0)
  {
    UnserializeState(before, 0); // a damaged state must not stay half applied
    return false;
  }
  // OnRestoreState runs only after a complete read.
  OnRestoreState();
  return true;
}
