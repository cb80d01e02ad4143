// Korvel's factory presets, its preset manager with the hooks that keep parts of the state across
// loads and undo steps, the restore handler, the gesture overrides and the edit-history clock.
// Everything here runs on the UI thread (the constructor on the host's creating thread).
#include "core/Korvel.h"

#include "files/AppDataFolder.h"
#include "files/Preferences.h"
#include "presets/PresetManager.h"

#include <random>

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
      ++factoryPresetCount;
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
  seedPresetIndices.push_back(factoryPresetCount);
  std::map<int, double> values;
  for (const PresetValue& entry : entries)
    values.emplace(entry.param, entry.value);
  seedPresetValues.push_back(std::move(values));
  addFactoryPreset(name, entries);
  ++factoryPresetCount;
}

// ---- preset manager ----

void Korvel::createPresetManager()
{
  // With no data folder on this system there is no default preset folder: nothing is scanned and
  // nothing is written there.
  mPresetManager = std::make_unique<PresetManager>(*this, yarvo::appDataPath("Presets"), kHistoryDepth);
  PresetManager& manager = *mPresetManager;
  // The CC mapping hooks join with the CC map.
  manager.sessionWriter = [this](IByteChunk& chunk) { writeSessionChunk(chunk); };
  manager.sessionReader = [this](const IByteChunk& chunk) { readSessionChunk(chunk); };
  // Until the morph can take presets into selected points, the morph refuses them while it is on.
  manager.applyHandler = [this](const PresetManager::PresetSource&) {
    return GetParam(yarvo::par_morph_active)->Value() > 0.5 ? PresetManager::Cancel : PresetManager::Proceed;
  };
  manager.navigationLocked = [this] { return GetParam(yarvo::par_morph_active)->Value() > 0.5; };
  manager.fileLoadLocked = manager.navigationLocked;
  // Only an existing folder is taken as the start folder of the file prompts.
  if (std::string folder = yarvo::Preferences::instance().presetDir(); !folder.empty())
    manager.currentFolder = yarvo::toNativePath(folder);
  manager.folderChanged = [](const std::string& folder) { yarvo::Preferences::instance().storePresetDir(folder); };
}

void Korvel::loadStartPreset()
{
  if (seedPresetIndices.empty() || !mPresetManager)
    return;
  std::mt19937 rng(yarvo::randomDeviceSeed());
  std::uniform_int_distribution<size_t> draw(0, seedPresetIndices.size() - 1);
  const int index = seedPresetIndices[draw(rng)];
  // With the morph on (the default) the apply hook refuses this: a new instance starts with the
  // morph blend of its seeded points and no current preset.
  if (index >= 0 && index < mPresetManager->listSize())
    mPresetManager->loadIndex(index);
}

// The session chunk: f64 oversampling, then f64 morph on, X and Y. The morph's points and extras
// join when the morph keeps them.
void Korvel::writeSessionChunk(IByteChunk& chunk) const
{
  for (int param : {yarvo::par_oversampling, yarvo::par_morph_active, yarvo::par_morph_x, yarvo::par_morph_y})
  {
    const double value = GetParam(param)->Value();
    chunk.Put(&value);
  }
}

void Korvel::readSessionChunk(const IByteChunk& chunk)
{
  // A kept value goes through the parameter handler and to the editor, so that the DSP settings,
  // the controls and the parameter agree (the restored state had set its own value before).
  const auto restore = [this](int param, double value) {
    GetParam(param)->Set(value);
    OnParamChange(param, kPresetRecall, -1);
    SendParameterValueFromDelegate(param, GetParam(param)->Value(), false);
  };
  double values[4] = {};
  int pos = chunk.Get(&values[0], 0);
  if (pos < 0)
    return;
  restore(yarvo::par_oversampling, values[0]);
  for (int i = 1; i < 4 && pos >= 0; ++i)
    pos = chunk.Get(&values[i], pos);
  if (pos < 0 || values[1] > 0.5)
    return; // with the morph on, its blend keeps the sound
  restore(yarvo::par_morph_active, values[1]);
  restore(yarvo::par_morph_x, values[2]);
  restore(yarvo::par_morph_y, values[3]);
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

bool Korvel::LoadPresetForHost(const char* path, const char* name)
{
  if (!mPresetManager)
    return false;
  if (path && *path)
    return mPresetManager->loadFile(path);
  if (!name)
    return false;
  const int index = mPresetManager->indexOfIdentity({yarvo::PatchIdentity::kFactory, name, -1, false});
  if (index < 0)
    return false;
  mPresetManager->loadIndex(index);
  return mPresetManager->currentIndex == index;
}

// ---- restore and gestures ----

void Korvel::OnRestoreState()
{
  PluginBase::OnRestoreState();
  if (mPresetManager && !mPresetManager->busy)
  {
    // A state from the host: the history belongs to the sound that was replaced.
    mPresetManager->undoSteps.clear();
    mPresetManager->redoSteps.clear();
    mPresetManager->undoFloor = 0;
    mPresetManager->pending = false;
    mPresetManager->baseline = mPresetManager->snapshot();
  }
}

bool Korvel::morphDrivesParam(int paramIdx) const
{
  // The morph drives its parameters while it is on and no point is selected for editing; the
  // morph controller narrows this once points can be selected.
  return GetParam(yarvo::par_morph_active)->Value() > 0.5 && yarvo::morphRowOf(paramIdx) >= 0;
}

void Korvel::BeginInformHostOfParamChangeFromUI(int paramIdx)
{
  if (isMorphPosition(paramIdx) || morphDrivesParam(paramIdx))
    return;
  if (mEditPending)
  {
    mEditPending = false;
    if (mPresetManager)
      mPresetManager->commitPendingEdit();
  }
  mInGesture = true;
  PluginBase::BeginInformHostOfParamChangeFromUI(paramIdx);
}

void Korvel::EndInformHostOfParamChangeFromUI(int paramIdx)
{
  if (isMorphPosition(paramIdx) || morphDrivesParam(paramIdx))
    return;
  mInGesture = false;
  PluginBase::EndInformHostOfParamChangeFromUI(paramIdx);
  if (mPresetManager && !mApplyingPatch && GetParam(yarvo::par_morph_active)->Value() <= 0.5 &&
      paramIdx != yarvo::par_morph_active)
    mPresetManager->commitPendingEdit();
}

void Korvel::noteEditForHistory(int paramIdx, EParamSource source, double nowMs)
{
  if (source != kUI || !mPresetManager || (paramIdx >= yarvo::par_morph_active && paramIdx <= yarvo::par_morph_y))
    return;
  mPresetManager->pending = true;
  if (!mPresetManager->busy)
    mPresetManager->redoSteps.clear();
  if (!mInGesture && !mApplyingPatch)
  {
    mEditPending = true;
    mLastEditMs = nowMs;
  }
}

void Korvel::idleCommitPendingEdit(double nowMs)
{
  if (!mEditPending || mInGesture || nowMs - mLastEditMs < kIdleCommitMs)
    return;
  mEditPending = false;
  if (mPresetManager)
    mPresetManager->commitPendingEdit();
}
