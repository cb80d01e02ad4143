// The preset manager's state-changing side: the edit history and loading presets. UI thread.
//
// Every step remembers which preset was current by identity, so a rescan or a dropped file cannot
// make undo label the sound with a neighbour. Loads that fail leave the sound, the list selection
// and the history as they were.
#include "presets/PresetManager.h"

#include "framework/os/AtomicFileWrite.h"
#include "framework/plugin/PluginBase.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace yarvo
{

IByteChunk PresetManager::snapshot() const
{
  IByteChunk chunk;
  plugin->SerializeState(chunk);
  return chunk;
}

IByteChunk PresetManager::captureMappings() const
{
  IByteChunk chunk;
  if (mappingWriter)
    mappingWriter(chunk);
  return chunk;
}

IByteChunk PresetManager::captureSession() const
{
  IByteChunk chunk;
  if (sessionWriter)
    sessionWriter(chunk);
  return chunk;
}

void PresetManager::runMappingReader(const IByteChunk& mappings) const
{
  if (mappingReader && mappings.Size() > 0)
    mappingReader(mappings);
}

void PresetManager::runSessionReader(const IByteChunk& kept) const
{
  if (sessionReader && kept.Size() > 0)
    sessionReader(kept);
}

void PresetManager::pushUndo(HistoryEntry entry)
{
  entry.serial = pushedSteps++;
  while (undoSteps.size() >= static_cast<size_t>(historyDepth))
  {
    const bool lowersFloor = undoFloor > 0;
    if (lowersFloor)
      --undoFloor;
    setAside.push_back({std::move(undoSteps.back()), entry.serial, lowersFloor});
    undoSteps.pop_back();
  }
  if (setAside.size() > static_cast<size_t>(historyDepth))
  {
    // The steps from below the floor wait for their period's fold; any other goes first.
    const auto other =
        std::find_if(setAside.begin(), setAside.end(), [](const SetAsideStep& s) { return !s.loweredFloor; });
    setAside.erase(other != setAside.end() ? other : setAside.begin());
  }
  undoSteps.push_front(std::move(entry));
  // Every step of the history is an edit of the saved state that the host should know of.
  plugin->InformHostOfStateChange(false);
}

void PresetManager::pushRedo(HistoryEntry entry)
{
  while (redoSteps.size() >= static_cast<size_t>(historyDepth))
    redoSteps.pop_back();
  redoSteps.push_front(std::move(entry));
}

PresetManager::HistoryEntry PresetManager::entryNow(StepKind kind) const
{
  HistoryEntry entry;
  entry.state = snapshot();
  if (pending)
    entry.baseline = baseline;
  entry.index = currentIndex;
  entry.identity = identityAt(currentIndex);
  entry.pending = pending;
  entry.modified = modified;
  entry.kind = kind;
  return entry;
}

void PresetManager::recordStepOfKind(StepKind kind)
{
  pushUndo(entryNow(kind));
  redoSteps.clear();
}

void PresetManager::recordStep() { recordStepOfKind(StepKind::Sound); }
void PresetManager::recordMappingStep() { recordStepOfKind(StepKind::Mapping); }

void PresetManager::commitPendingEdit()
{
  if (!pending)
    return;
  HistoryEntry entry;
  entry.state = baseline;
  entry.index = currentIndex;
  entry.identity = identityAt(currentIndex);
  entry.modified = modified;
  pushUndo(std::move(entry));
  redoSteps.clear();
  if (currentIndex >= 0)
    modified = true;
  pending = false;
  baseline = snapshot();
}

void PresetManager::resetBaseline()
{
  pending = false;
  baseline = snapshot();
}

void PresetManager::dropStepsSince(HistoryMark mark)
{
  // A full stack sets its oldest step aside at every push, so its size says nothing about what was
  // pushed since: the serials do.
  while (!undoSteps.empty() && undoSteps.front().serial >= mark.serial)
    undoSteps.pop_front();
  // The older steps those pushes set aside come back under the oldest, newest first, as far as the
  // depth allows; the rest of what they set aside is gone for good.
  while (!setAside.empty() && setAside.back().byPush >= mark.serial)
  {
    SetAsideStep& step = setAside.back();
    if (step.entry.serial < mark.serial && undoSteps.size() < static_cast<size_t>(historyDepth))
    {
      if (step.loweredFloor)
        ++undoFloor;
      undoSteps.push_back(std::move(step.entry));
    }
    setAside.pop_back();
  }
}

void PresetManager::clearHistory()
{
  undoSteps.clear();
  redoSteps.clear();
  setAside.clear();
  undoFloor = 0;
}

void PresetManager::putBackHistory(SavedHistory&& saved)
{
  undoSteps = std::move(saved.undoSteps);
  redoSteps = std::move(saved.redoSteps);
  setAside = std::move(saved.setAside);
  undoFloor = saved.undoFloor;
}

void PresetManager::recordEditSince(const IByteChunk& before, HistoryMark mark)
{
  dropStepsSince(mark);
  if (before.Size() > 0)
  {
    HistoryEntry entry;
    entry.state = before;
    entry.index = currentIndex;
    entry.identity = identityAt(currentIndex);
    pushUndo(std::move(entry));
  }
  redoSteps.clear();
  currentIndex = -1;
  modified = false;
  pending = false;
  baseline = snapshot();
  plugin->InformHostOfStateChange(false);
}

void PresetManager::restoreStep(const HistoryEntry& step, const IByteChunk& mappings, const IByteChunk& kept)
{
  plugin->UnserializeState(step.state, 0);
  plugin->OnRestoreState();
  // Undoing a sound edit keeps the current MIDI mapping; a mapping step brings its own back. The
  // oversampling and the morph state are never undone.
  if (step.kind == StepKind::Sound)
    runMappingReader(mappings);
  runSessionReader(kept);
  currentIndex = step.identity.kind == PatchIdentity::kNone ? -1 : indexOfIdentity(step.identity);
  modified = currentIndex >= 0 && step.modified;
  if (step.pending)
  {
    pending = true;
    baseline = step.baseline;
  }
  else
  {
    pending = false;
    baseline = snapshot();
  }
  plugin->InformHostOfStateChange(true);
}

void PresetManager::undo()
{
  BusyScope scope(busy);
  const IByteChunk mappings = captureMappings();
  const IByteChunk kept = captureSession();
  if (pending)
  {
    // Revert the uncommitted edit; redo brings it back as a pending edit on the same baseline.
    HistoryEntry edited = entryNow(StepKind::Sound);
    edited.baseline = baseline;
    pushRedo(std::move(edited));
    plugin->UnserializeState(baseline, 0);
    plugin->OnRestoreState();
    runMappingReader(mappings);
    runSessionReader(kept);
    pending = false;
    baseline = snapshot();
    return;
  }
  if (undoSteps.size() <= undoFloor)
    return;
  HistoryEntry step = std::move(undoSteps.front());
  undoSteps.pop_front();
  HistoryEntry now = entryNow(step.kind);
  pushRedo(std::move(now));
  restoreStep(step, mappings, kept);
}

void PresetManager::redo()
{
  if (redoSteps.empty())
    return;
  BusyScope scope(busy);
  const IByteChunk mappings = captureMappings();
  const IByteChunk kept = captureSession();
  HistoryEntry step = std::move(redoSteps.front());
  redoSteps.pop_front();
  // A redone pending edit undoes to its baseline, which is the state now (its undo put it there
  // and any later edit emptied the redo stack): a step of the current state would change nothing.
  if (!step.pending)
    pushUndo(entryNow(step.kind));
  restoreStep(step, mappings, kept);
}

// ---- loading ----

void PresetManager::dropUserEntry(int listIndex, const PatchIdentity& previous)
{
  userPresets.erase(userPresets.begin() + (listIndex - factoryCount()));
  ++userListGeneration;
  // The sound did not change, so the preset that was current stays current, found by identity.
  currentIndex = previous.kind == PatchIdentity::kNone ? -1 : indexOfIdentity(previous);
  if (currentIndex < 0)
    modified = false;
}

void PresetManager::refuseUserEntry(int listIndex, const PatchIdentity& previous)
{
  const std::string& path = userPresets[static_cast<size_t>(listIndex - factoryCount())].path;
  std::error_code ec;
  if (std::filesystem::is_regular_file(PathFromUtf8(path), ec))
    damagedFiles.insert(path);
  else
    dropUserEntry(listIndex, previous);
}

bool PresetManager::loadIndex(int listIndex)
{
  if (applyHandler)
  {
    const PresetApply answer = applyHandler({0, listIndex, ""});
    if (answer == Handled)
    {
      currentIndex = listIndex;
      modified = false;
      return true;
    }
    if (answer == Cancel)
      return false;
  }
  if (canLoadIndex && !canLoadIndex())
    return false;
  // The current preset without edits is loaded already; with edits, choosing it reloads it.
  if (listIndex == currentIndex && !pending && !modified)
    return true;
  if (listIndex < 0 || listIndex >= listSize())
    return false;
  if (isUserIndex(listIndex) && !userFileReadable(userPresets[static_cast<size_t>(listIndex - factoryCount())].path))
  {
    // Refused before the history changes: nothing else changes.
    refuseUserEntry(listIndex, identityAt(currentIndex));
    return false;
  }
  SavedHistory saved = saveHistory();
  recordStep();
  if (applyIndex(listIndex))
  {
    // A host that keeps a preset browser follows (it is told nothing of a load it asked for).
    if (isUserIndex(listIndex))
      plugin->InformHostOfPresetLoaded(userPresets[static_cast<size_t>(listIndex - factoryCount())].path.c_str(), "");
    else
      plugin->InformHostOfPresetLoaded("", identityAt(listIndex).name.c_str());
    return true;
  }
  putBackHistory(std::move(saved));
  return false;
}

bool PresetManager::applyIndex(int listIndex)
{
  BusyScope scope(busy);
  if (listIndex < 0 || listIndex >= listSize())
    return false;
  const PatchIdentity previous = identityAt(currentIndex);
  const int previousIndex = currentIndex;
  const bool previousModified = modified;
  const IByteChunk mappings = captureMappings();
  const IByteChunk kept = captureSession();

  bool loaded = false;
  if (listIndex < factoryCount())
  {
    const IByteChunk before = snapshot();
    loaded = plugin->RestorePreset(factorySlots[static_cast<size_t>(listIndex)]);
    if (!loaded)
      plugin->UnserializeState(before, 0); // never leave a half-read preset behind
  }
  else
  {
    const std::string path = userPresets[static_cast<size_t>(listIndex - factoryCount())].path;
    loaded = plugin->LoadPresetFromFXP(path.c_str());
    if (!loaded)
    {
      refuseUserEntry(listIndex, previousIndex == listIndex ? PatchIdentity{} : previous);
      if (currentIndex >= 0)
        modified = previousModified;
      return false;
    }
    damagedFiles.erase(path);
  }
  if (!loaded)
    return false;

  currentIndex = listIndex;
  modified = false;
  runMappingReader(mappings);
  runSessionReader(kept);
  pending = false;
  baseline = snapshot();
  return true;
}

bool PresetManager::loadFile(const std::string& path, FileFolder folder)
{
  if (applyHandler)
  {
    const PresetApply answer = applyHandler({1, -1, path});
    if (answer == Handled)
      return true;
    if (answer == Cancel)
      return false;
  }
  // A file that is not a program of this plug-in is refused before the history changes.
  if (!userFileReadable(path))
    return false;

  BusyScope scope(busy);
  SavedHistory saved = saveHistory();
  recordStep();
  const IByteChunk mappings = captureMappings();
  if (!plugin->LoadPresetFromFXP(path.c_str()))
  {
    // A damaged state inside a valid header: the framework put the old state back.
    putBackHistory(std::move(saved));
    return false;
  }
  // A file load keeps only the MIDI mapping; its oversampling and morph state take effect.
  runMappingReader(mappings);
  if (folder == FileFolder::MakeCurrent)
    setCurrentFolder(Utf8FromPath(PathFromUtf8(path).parent_path()));
  currentIndex = factoryCount() + findOrAddUserPreset(path);
  damagedFiles.erase(path);
  modified = false;
  pending = false;
  if (fileLoaded)
    fileLoaded();
  baseline = snapshot();
  plugin->InformHostOfPresetLoaded(path.c_str(), "");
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
  if (!plugin->SavePresetAsFXP(path.c_str()))
    return false;
  damagedFiles.erase(path);
  setCurrentFolder(Utf8FromPath(file.parent_path()));
  currentIndex = factoryCount() + findOrAddUserPreset(path);
  modified = false;
  resetBaseline();
  return true;
}

} // namespace yarvo
