// Korvel's factory presets, its preset manager with the hooks that keep parts of the state across
// loads and undo steps, the presets it offers hosts, the gesture overrides and the idle commit.
// Everything here runs on the UI thread (the constructor on the host's creating thread).
#include "core/Korvel.h"

#include "files/AppDataFolder.h"
#include "files/Preferences.h"
#include "framework/plugin/FxpProgram.h"
#include "morph/PointSounds.h"
#include "presets/PresetManager.h"

#include <random>
#include <string>
#include <string_view>

using yarvo::PresetManager;

namespace
{

constexpr int kHistoryDepth = 100;
constexpr double kIdleCommitMs = 200.0;

bool isMorphPosition(int paramIdx) { return paramIdx == yarvo::par_morph_x || paramIdx == yarvo::par_morph_y; }

} // namespace

// ---- factory presets ----

void Korvel::initializePresets()
{
  for (const yarvo::FactoryPresetDefinition& definition : yarvo::factoryPresetDefinitions())
  {
    if (definition.startCandidate)
    {
      addSeedPreset(definition.name, definition.entries);
    }
    else
    {
      addFactoryPreset(definition.name, definition.entries);
      ++mFactoryPresetCount;
    }
  }
}

bool Korvel::addFactoryPreset(std::string_view name, std::span<const PresetValue> entries)
{
  std::vector<double> saved(static_cast<size_t>(NParams()));
  for (int i = 0; i < NParams(); ++i)
    saved[static_cast<size_t>(i)] = GetParam(i)->Value();
  // Plain stores: no parameter-change handling, the DSP settings, editor and host hear nothing.
  for (const PresetValue& entry : entries)
    if (IParam* param = GetParam(entry.param))
      param->Set(entry.value);

  IByteChunk chunk;
  const bool written = SerializeState(chunk);
  for (int slot = 0; slot < NPresets(); ++slot)
  {
    IPreset* preset = GetPreset(slot);
    if (!preset->mInitialized)
    {
      preset->mInitialized = true;
      preset->mName = std::string(name);
      preset->mChunk.PutChunk(&chunk);
      break;
    }
  }

  for (int i = 0; i < NParams(); ++i)
    GetParam(i)->Set(saved[static_cast<size_t>(i)]);
  return written;
}

void Korvel::addSeedPreset(std::string_view name, std::span<const PresetValue> entries)
{
  seedPresetIndices.push_back(mFactoryPresetCount);
  std::map<int, double> values;
  for (const PresetValue& entry : entries)
    values.emplace(entry.param, entry.value);
  seedPresetValues.push_back(std::move(values));
  addFactoryPreset(name, entries);
  ++mFactoryPresetCount;
}

// ---- preset manager ----

void Korvel::createPresetManager()
{
  // With no data folder on this system there is no default preset folder: nothing is scanned and
  // nothing is written there.
  mPresetManager = std::make_unique<PresetManager>(*this, yarvo::appDataPath("Presets"), kHistoryDepth);
  PresetManager& manager = *mPresetManager;
  // Only an existing folder is taken as the start folder of the file prompts (before the hooks:
  // it is no change of folder to store).
  if (std::string folder = yarvo::Preferences::instance().presetDir(); !folder.empty())
    manager.setCurrentFolder(folder);
  PresetManager::Hooks hooks;
  hooks.mappingWriter = [this](IByteChunk& chunk) { mStateCodec.writeMappingPart(chunk); };
  hooks.mappingReader = [this](const IByteChunk& chunk) { mStateCodec.readMappingPart(chunk); };
  hooks.sessionWriter = [this](IByteChunk& chunk) { mStateCodec.writeMorphChunk(chunk); };
  hooks.sessionReader = [this](const IByteChunk& chunk) { readSessionPart(chunk); };
  // While the morph is on a preset goes into the selected points or is refused.
  hooks.applyHandler = [this](const PresetManager::PresetSource& source) {
    if (yarvo::morph::MorphFileRouter(*this, *mMorphController).routePresetToPoints(source))
      return PresetManager::Handled;
    return morphSwitchedOn() ? PresetManager::Cancel : PresetManager::Proceed;
  };
  // Locked only while the morph cannot take a preset into points (none chosen, or sounds locked).
  hooks.navigationLocked = [this] { return morphSwitchedOn() && !mMorphController->acceptsPoints(); };
  hooks.fileLoadLocked = hooks.navigationLocked;
  hooks.folderChanged = [](const std::string& folder) { yarvo::Preferences::instance().storePresetDir(folder); };
  hooks.fileLoaded = [this] { mEditor.applyStateUserLayout(); };
  manager.setHooks(std::move(hooks));
}

void Korvel::loadStartPreset()
{
  if (seedPresetIndices.empty() || !mPresetManager)
    return;
  std::mt19937 rng(yarvo::randomDeviceSeed());
  std::uniform_int_distribution<size_t> draw(0, seedPresetIndices.size() - 1);
  const int index = seedPresetIndices[draw(rng)];
  // The morph is on by default, so the apply hook refuses this: a new instance starts with the
  // morph blend of its seeded points and no current preset.
  if (index >= 0 && index < mPresetManager->listSize())
    mPresetManager->loadIndex(index);
}

void Korvel::readSessionPart(const IByteChunk& chunk)
{
  mStateCodec.readMorphChunk(chunk);
  // The restored state had handed its own oversampling to the DSP settings and the editor; the
  // kept value replaces it in both, so the sound, the switch and the host agree.
  OnParamChange(yarvo::par_oversampling, kPresetRecall, -1);
  SendParameterValueFromDelegate(yarvo::par_oversampling, GetParam(yarvo::par_oversampling)->Value(), false);
}

std::vector<PluginBase::HostPreset> Korvel::PresetsForHost()
{
  std::vector<HostPreset> presets;
  if (!mPresetManager)
    return presets;
  mPresetManager->rescan();
  for (const PresetManager::ListEntry& row : mPresetManager->listEntries())
  {
    if (row.isFactory)
      presets.push_back({mPresetManager->identityAt(row.index).name, {}});
    else
      presets.push_back({row.category.empty() ? row.name : row.category + "/" + row.name,
                         mPresetManager->identityAt(row.index).name});
  }
  return presets;
}

bool Korvel::LoadPresetForHost(const char* path, const char* name, std::string* refusal)
{
  const auto refuse = [refusal](std::string_view why) {
    if (refusal)
      *refusal = why;
    return false;
  };
  if (!mPresetManager)
    return refuse("the plug-in has no presets yet");
  const bool isFile = path && *path;
  int index = -1;
  if (!isFile)
  {
    if (!name)
      return refuse("no preset name was given");
    index = mPresetManager->indexOfIdentity({yarvo::PatchIdentity::kFactory, name, -1, false});
    if (index < 0)
      return refuse("no preset of that name");
  }
  // The host's load leaves the editor's preset folder (kept in the user's preferences) alone.
  if (isFile ? mPresetManager->loadFile(path, PresetManager::FileFolder::KeepCurrent)
             : mPresetManager->loadIndex(index))
    return true;
  // A file that holds no program of this plug-in is refused for that, whatever the morph does.
  if (isFile && !ReadFxpProgramFile(path, GetUniqueID()))
    return refuse(kPresetFileRefusal);
  // While the morph plays, a preset goes into the chosen points or nowhere.
  if (const std::string_view hint = mMorphController->lockedHint(); !hint.empty())
    return refuse("the morph is on: " + std::string(hint));
  return refuse(isFile ? kPresetFileRefusal : "the preset could not be read");
}

// ---- restore and gestures ----

bool Korvel::morphSwitchedOn() const { return morphActive(); }

bool Korvel::morphDrivesParam(int paramIdx) const
{
  // The morph drives its parameters while it is on and either the sound is locked outside the
  // settings mode or no point is selected.
  return mMorphController && mMorphController->drivesParam(paramIdx);
}

void Korvel::BeginInformHostOfParamChangeFromUI(int paramIdx)
{
  if (isMorphPosition(paramIdx))
    return;
  if (morphApplyingParams())
  {
    // The morph's own pushes: the host sees a gesture; no edit is captured or committed.
    PluginBase::BeginInformHostOfParamChangeFromUI(paramIdx);
    return;
  }
  if (morphDrivesParam(paramIdx))
    return;
  commitWaitingEdit();
  mMorphController->beginParamGesture(paramIdx);
  mInGesture = true;
  PluginBase::BeginInformHostOfParamChangeFromUI(paramIdx);
}

void Korvel::EndInformHostOfParamChangeFromUI(int paramIdx)
{
  if (isMorphPosition(paramIdx))
    return;
  if (morphApplyingParams())
  {
    PluginBase::EndInformHostOfParamChangeFromUI(paramIdx);
    return;
  }
  if (morphDrivesParam(paramIdx) && !mMorphController->inParamGesture())
    return;
  mInGesture = false;
  PluginBase::EndInformHostOfParamChangeFromUI(paramIdx);
  if (mMorphController->inParamGesture())
  {
    // A gesture that edited morph points: one undo step for it.
    mMorphController->endParamGesture(paramIdx);
    return;
  }
  if (mPresetManager && !mApplyingPatch && !morphSwitchedOn() && paramIdx != yarvo::par_morph_active)
    mPresetManager->commitPendingEdit();
}

bool Korvel::presetManagerExists() const { return mPresetManager != nullptr; }

void Korvel::markPresetManagerEditPending() { mPresetManager->markEditPending(); }

void Korvel::idleCommitPendingEdit(double now)
{
  if (!mInGesture && !(now - mLastEditMs < kIdleCommitMs))
    commitWaitingEdit();
}

void Korvel::commitWaitingEdit()
{
  if (!mEditPending)
    return;
  mEditPending = false;
  if (mPresetManager)
    mPresetManager->commitPendingEdit();
}
