// The preset manager's state-changing side: the edit history and loading presets. UI thread.
//
// Every step remembers which preset was current by identity, so a rescan or a dropped file cannot
// make undo label the sound with a neighbour. Loads that fail leave the sound, the list selection
// and the history as they were. The host's edits mark the current preset modified (noteHostEdit
// sets its bit of the one mark word; every operation that settles the mark replaces the word).
#include "presets/PresetManager.h"

#include "framework/os/AtomicFileWrite.h"
#include "framework/plugin/PluginBase.h"
#include "framework/plugin/ScopedFlag.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace yarvo
{

IByteChunk PresetManager::snapshot() const
{
  IByteChunk chunk;
  mPlugin->SerializeState(chunk);
  return chunk;
}

IByteChunk PresetManager::captureMappings() const
{
  IByteChunk chunk;
  if (mHooks.mappingWriter)
    mHooks.mappingWriter(chunk);
  return chunk;
}

IByteChunk PresetManager::captureSession() const
{
  IByteChunk chunk;
  if (mHooks.sessionWriter)
    mHooks.sessionWriter(chunk);
  return chunk;
}

void PresetManager::runMappingReader(const IByteChunk& mappings) const
{
  if (mHooks.mappingReader && mappings.Size() > 0)
    mHooks.mappingReader(mappings);
}

void PresetManager::runSessionReader(const IByteChunk& kept) const
{
  if (mHooks.sessionReader && kept.Size() > 0)
    mHooks.sessionReader(kept);
}

void PresetManager::pushUndo(HistoryEntry entry)
{
  entry.serial = mPushedSteps++;
  while (mUndoSteps.size() >= static_cast<size_t>(mHistoryDepth))
  {
    const bool lowersFloor = mUndoFloor > 0;
    if (lowersFloor)
      --mUndoFloor;
    setAside.push_back({std::move(mUndoSteps.back()), entry.serial, lowersFloor});
    mUndoSteps.pop_back();
  }
  if (setAside.size() > static_cast<size_t>(mHistoryDepth))
  {
    // The steps from below the floor wait for their period's fold; any other goes first.
    const auto other =
        std::find_if(setAside.begin(), setAside.end(), [](const SetAsideStep& s) { return !s.loweredFloor; });
    setAside.erase(other != setAside.end() ? other : setAside.begin());
  }
  mUndoSteps.push_front(std::move(entry));
  // Every step of the history is an edit of the saved state that the host should know of.
  mPlugin->InformHostOfStateChange(false);
}

void PresetManager::pushRedo(HistoryEntry entry)
{
  while (mRedoSteps.size() >= static_cast<size_t>(mHistoryDepth))
    mRedoSteps.pop_back();
  mRedoSteps.push_front(std::move(entry));
}

PresetManager::HistoryEntry PresetManager::entryNow(StepKind kind) const
{
  HistoryEntry entry;
  entry.state = snapshot();
  if (mPending)
    entry.baseline = mBaseline;
  entry.index = mCurrentIndex;
  entry.identity = identityAt(mCurrentIndex);
  entry.pending = mPending;
  entry.modified = isModified();
  entry.kind = kind;
  return entry;
}

void PresetManager::recordStepOfKind(StepKind kind)
{
  pushUndo(entryNow(kind));
  mRedoSteps.clear();
}

void PresetManager::recordStep() { recordStepOfKind(StepKind::Sound); }
void PresetManager::recordMappingStep() { recordStepOfKind(StepKind::Mapping); }

void PresetManager::markEditPending()
{
  mPending = true;
  if (!mBusy)
    mRedoSteps.clear();
}

void PresetManager::recordSoundChange(const std::function<void()>& change, AfterChange after)
{
  PatchIdentity identity = currentIdentity();
  recordStep();
  change();
  mCurrentIndex = -1;
  resetBaseline();
  if (after == AfterChange::NoPreset)
    return;
  identity.modified = true;
  mCurrentIndex = indexOfIdentity(identity);
  setModified(mCurrentIndex >= 0);
}

void PresetManager::commitPendingEdit()
{
  if (!mPending)
    return;
  HistoryEntry entry;
  entry.state = mBaseline;
  entry.index = mCurrentIndex;
  entry.identity = identityAt(mCurrentIndex);
  entry.modified = isModified();
  pushUndo(std::move(entry));
  mRedoSteps.clear();
  if (mCurrentIndex >= 0)
    setModified(true);
  mPending = false;
  mBaseline = snapshot();
}

void PresetManager::resetBaseline()
{
  mPending = false;
  mBaseline = snapshot();
}

void PresetManager::resetBaselineModified()
{
  resetBaseline();
  setModified(true);
}

void PresetManager::followIdentity(const PatchIdentity& identity)
{
  mCurrentIndex = indexOfIdentity(identity);
  setModified(mCurrentIndex >= 0 && identity.modified);
}

void PresetManager::stateReplaced()
{
  clearHistory();
  resetBaseline();
}

void PresetManager::dropStepsSince(HistoryMark mark)
{
  // A full stack sets its oldest step aside at every push, so its size says nothing about what was
  // pushed since: the serials do.
  while (!mUndoSteps.empty() && mUndoSteps.front().serial >= mark.serial)
    mUndoSteps.pop_front();
  // The older steps those pushes set aside come back under the oldest, newest first, as far as the
  // depth allows; the rest of what they set aside is gone for good.
  while (!setAside.empty() && setAside.back().byPush >= mark.serial)
  {
    SetAsideStep& step = setAside.back();
    if (step.entry.serial < mark.serial && mUndoSteps.size() < static_cast<size_t>(mHistoryDepth))
    {
      if (step.loweredFloor)
        ++mUndoFloor;
      mUndoSteps.push_back(std::move(step.entry));
    }
    setAside.pop_back();
  }
}

void PresetManager::clearHistory()
{
  mUndoSteps.clear();
  mRedoSteps.clear();
  setAside.clear();
  mUndoFloor = 0;
}

void PresetManager::recordEditSince(const IByteChunk& before, HistoryMark mark)
{
  dropStepsSince(mark);
  if (before.Size() > 0)
  {
    HistoryEntry entry;
    entry.state = before;
    entry.index = mCurrentIndex;
    entry.identity = identityAt(mCurrentIndex);
    pushUndo(std::move(entry));
  }
  mRedoSteps.clear();
  mCurrentIndex = -1;
  setModified(false);
  mPending = false;
  mBaseline = snapshot();
  mPlugin->InformHostOfStateChange(false);
}

void PresetManager::restoreStep(const HistoryEntry& step, const IByteChunk& mappings, const IByteChunk& kept)
{
  mPlugin->UnserializeState(step.state, 0);
  mPlugin->OnRestoreState();
  // Undoing a sound edit keeps the current MIDI mapping; a mapping step brings its own back. The
  // oversampling and the morph state are never undone.
  if (step.kind == StepKind::Sound)
    runMappingReader(mappings);
  runSessionReader(kept);
  mCurrentIndex = step.identity.kind == PatchIdentity::kNone ? -1 : indexOfIdentity(step.identity);
  setModified(mCurrentIndex >= 0 && step.modified);
  if (step.pending)
  {
    mPending = true;
    mBaseline = step.baseline;
  }
  else
  {
    mPending = false;
    mBaseline = snapshot();
  }
  mPlugin->InformHostOfStateChange(true);
}

void PresetManager::undo()
{
  const ScopedFlag scope(mBusy);
  const ScopedFlag keeping(mKeepingMorph);
  const IByteChunk mappings = captureMappings();
  const IByteChunk kept = captureSession();
  if (mPending)
  {
    // Revert the uncommitted edit; redo brings it back as a pending edit on the same baseline.
    HistoryEntry edited = entryNow(StepKind::Sound);
    edited.baseline = mBaseline;
    pushRedo(std::move(edited));
    mPlugin->UnserializeState(mBaseline, 0);
    mPlugin->OnRestoreState();
    runMappingReader(mappings);
    runSessionReader(kept);
    mPending = false;
    mBaseline = snapshot();
    return;
  }
  if (mUndoSteps.size() <= mUndoFloor)
    return;
  HistoryEntry step = std::move(mUndoSteps.front());
  mUndoSteps.pop_front();
  HistoryEntry now = entryNow(step.kind);
  pushRedo(std::move(now));
  restoreStep(step, mappings, kept);
}

void PresetManager::redo()
{
  if (mRedoSteps.empty())
    return;
  const ScopedFlag scope(mBusy);
  const ScopedFlag keeping(mKeepingMorph);
  const IByteChunk mappings = captureMappings();
  const IByteChunk kept = captureSession();
  HistoryEntry step = std::move(mRedoSteps.front());
  mRedoSteps.pop_front();
  // A redone pending edit undoes to its baseline, which is the state now (its undo put it there
  // and any later edit emptied the redo stack): a step of the current state would change nothing.
  if (!step.pending)
    pushUndo(entryNow(step.kind));
  restoreStep(step, mappings, kept);
}

// ---- loading ----

void PresetManager::dropUserEntry(int listIndex, const PatchIdentity& previous)
{
  mUserPresets.erase(mUserPresets.begin() + (listIndex - factoryCount()));
  ++mUserListGeneration;
  // The sound did not change, so the preset that was current stays current, found by identity.
  mCurrentIndex = previous.kind == PatchIdentity::kNone ? -1 : indexOfIdentity(previous);
  if (mCurrentIndex < 0)
    setModified(false);
}

void PresetManager::refuseUserEntry(int listIndex, const PatchIdentity& previous)
{
  const std::string& path = mUserPresets[static_cast<size_t>(listIndex - factoryCount())].path;
  std::error_code ec;
  if (std::filesystem::is_regular_file(PathFromUtf8(path), ec))
    mDamagedFiles.insert(path);
  else
    dropUserEntry(listIndex, previous);
}

bool PresetManager::loadIndex(int listIndex)
{
  if (mHooks.applyHandler)
  {
    const PresetApply answer = mHooks.applyHandler({0, listIndex, ""});
    if (answer == Handled)
    {
      mCurrentIndex = listIndex;
      setModified(false);
      return true;
    }
    if (answer == Cancel)
      return false;
  }
  if (mHooks.canLoadIndex && !mHooks.canLoadIndex())
    return false;
  // The current preset without edits is loaded already; with edits, choosing it reloads it.
  if (listIndex == mCurrentIndex && !mPending && !isModified())
    return true;
  if (listIndex < 0 || listIndex >= listSize())
    return false;
  if (isUserIndex(listIndex) && !userFileReadable(mUserPresets[static_cast<size_t>(listIndex - factoryCount())].path))
  {
    // Refused before the history changes: nothing else changes.
    refuseUserEntry(listIndex, identityAt(mCurrentIndex));
    return false;
  }
  // The step goes in once the load took effect: a refused load leaves the history as it was and
  // the host hears of no change.
  HistoryEntry before = entryNow(StepKind::Sound);
  if (applyIndex(listIndex))
  {
    pushUndo(std::move(before));
    mRedoSteps.clear();
    // A host that keeps a preset browser follows (it is told nothing of a load it asked for).
    if (isUserIndex(listIndex))
      mPlugin->InformHostOfPresetLoaded(mUserPresets[static_cast<size_t>(listIndex - factoryCount())].path.c_str(), "");
    else
      mPlugin->InformHostOfPresetLoaded("", identityAt(listIndex).name.c_str());
    return true;
  }
  return false;
}

bool PresetManager::applyIndex(int listIndex)
{
  const ScopedFlag scope(mBusy);
  const ScopedFlag keeping(mKeepingMorph);
  if (listIndex < 0 || listIndex >= listSize())
    return false;
  const PatchIdentity previous = identityAt(mCurrentIndex);
  const int previousIndex = mCurrentIndex;
  const unsigned previousMark = mModified.load(std::memory_order_relaxed);
  const IByteChunk mappings = captureMappings();
  const IByteChunk kept = captureSession();

  bool loaded = false;
  if (listIndex < factoryCount())
  {
    const IByteChunk before = snapshot();
    loaded = mPlugin->RestorePreset(mFactorySlots[static_cast<size_t>(listIndex)]);
    if (!loaded)
      mPlugin->UnserializeState(before, 0); // never leave a half-read preset behind
  }
  else
  {
    const std::string path = mUserPresets[static_cast<size_t>(listIndex - factoryCount())].path;
    loaded = mPlugin->LoadPresetFromFXP(path.c_str());
    if (!loaded)
    {
      refuseUserEntry(listIndex, previousIndex == listIndex ? PatchIdentity{} : previous);
      if (mCurrentIndex >= 0)
        mModified.store(previousMark, std::memory_order_relaxed);
      return false;
    }
    mDamagedFiles.erase(path);
  }
  if (!loaded)
    return false;

  mCurrentIndex = listIndex;
  setModified(false);
  runMappingReader(mappings);
  runSessionReader(kept);
  mPending = false;
  mBaseline = snapshot();
  return true;
}

bool PresetManager::loadFile(const std::string& path, FileFolder folder)
{
  if (mHooks.applyHandler)
  {
    const PresetApply answer = mHooks.applyHandler({1, -1, path});
    if (answer == Handled)
      return true;
    if (answer == Cancel)
      return false;
  }
  // A file that is not a program of this plug-in is refused before the history changes.
  if (!userFileReadable(path))
    return false;

  const ScopedFlag scope(mBusy);
  HistoryEntry before = entryNow(StepKind::Sound);
  const IByteChunk mappings = captureMappings();
  // A damaged state inside a valid header: the framework put the old state back, and the history
  // and what the host hears stay as they were.
  if (!mPlugin->LoadPresetFromFXP(path.c_str()))
    return false;
  pushUndo(std::move(before));
  mRedoSteps.clear();
  // A file load keeps only the MIDI mapping; its oversampling and morph state take effect.
  runMappingReader(mappings);
  if (folder == FileFolder::MakeCurrent)
    setCurrentFolder(Utf8FromPath(PathFromUtf8(path).parent_path()));
  mCurrentIndex = factoryCount() + findOrAddUserPreset(path);
  mDamagedFiles.erase(path);
  setModified(false);
  mPending = false;
  if (mHooks.fileLoaded)
    mHooks.fileLoaded();
  mBaseline = snapshot();
  mPlugin->InformHostOfPresetLoaded(path.c_str(), "");
  return true;
}

namespace
{
/// Only ".fxp" files are listed, so a name without the extension gets it.
std::string withPresetExtension(const std::string& chosenPath)
{
  const bool hasExtension = chosenPath.size() > 4 && chosenPath.compare(chosenPath.size() - 4, 4, ".fxp") == 0;
  return hasExtension ? chosenPath : chosenPath + ".fxp";
}
} // namespace

std::string PresetManager::saveRefusal(const std::string& chosenPath)
{
  if (chosenPath.empty() || chosenPath.back() == '/' ||
      PathFromUtf8(withPresetExtension(chosenPath)).filename() == ".fxp")
    return "the preset needs a name";
  return {};
}

bool PresetManager::saveFile(const std::string& chosenPath)
{
  if (!saveRefusal(chosenPath).empty())
    return false;
  const std::string path = withPresetExtension(chosenPath);
  commitPendingEdit(); // the edit being saved stays undoable
  const std::filesystem::path file = PathFromUtf8(path);
  std::error_code ec;
  if (file.has_parent_path())
    std::filesystem::create_directories(file.parent_path(), ec);
  if (!mPlugin->SavePresetAsFXP(path.c_str()))
    return false;
  mDamagedFiles.erase(path);
  setCurrentFolder(Utf8FromPath(file.parent_path()));
  mCurrentIndex = factoryCount() + findOrAddUserPreset(path);
  setModified(false);
  resetBaseline();
  return true;
}

} // namespace yarvo
