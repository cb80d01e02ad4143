// PluginBase's ".fxp" program files and the presets it offers hosts. UI thread.
#include "framework/os/AtomicFileWrite.h"
#include "framework/plugin/FxpProgram.h"
#include "framework/plugin/PluginBase.h"

#include <optional>
#include <string>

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
  IByteChunk before;
  SerializeState(before);
  if (UnserializeState(*state, 0) < 0)
  {
    // A damaged state must not stay half applied; a reader that refused before applying anything
    // is left alone (reading the old state back would not be a no-op for everything).
    if (LastStateReadApplied())
      UnserializeState(before, 0);
    return false;
  }
  OnRestoreState();
  InformHostOfStateChange(true);
  return true;
}

std::vector<PluginBase::HostPreset> PluginBase::PresetsForHost()
{
  std::vector<HostPreset> presets;
  for (const IPreset& preset : mPresets)
    if (preset.mInitialized)
      presets.push_back({preset.mName, {}});
  return presets;
}

bool PluginBase::LoadPresetForHost(const char* path, const char* name, std::string* refusal)
{
  const auto refuse = [refusal](const char* why) {
    if (refusal)
      *refusal = why;
    return false;
  };
  if (path && *path)
    return LoadPresetFromFXP(path) || refuse(kPresetFileRefusal);
  if (!name)
    return refuse("no preset name was given");
  for (int i = 0; i < NPresets(); ++i)
    if (mPresets[static_cast<size_t>(i)].mInitialized && mPresets[static_cast<size_t>(i)].mName == name)
      return RestorePreset(i) || refuse("the preset could not be read");
  return refuse("no preset of that name");
}

bool PluginBase::ControllerActs(int, int) const { return false; }
