// The plug-in's preset manager: one list of presets (the factory presets in the framework's slots,
// then user ".fxp" files found in preset folders), the current entry, loading by list index or from
// a file, and the edit history (an undo and a redo stack of whole states with a pending edit, a
// baseline and a floor). The plug-in installs hooks that carry the parts of its state that survive
// loads and undo steps.
//
// UI thread only (and the host's creating thread inside the plug-in constructor). No call lets a
// file-system error escape: paths that cannot be examined count as missing.
#pragma once

#include "framework/plugin/IByteChunk.h"
#include "presets/PatchIdentity.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class PluginBase;

namespace yarvo
{

/// Native form of a UTF-8 path: on Windows every forward slash becomes a backslash; elsewhere the
/// text is kept (a backslash is an ordinary character in POSIX names).
std::string toNativePath(std::string_view path);

class PresetManager
{
public:
  using PatchIdentity = yarvo::PatchIdentity;

  struct UserPreset
  {
    std::string path; ///< as the scan or the caller produced it; presets are matched by this text
    std::string name; ///< the file name without its extension
    std::string category;
  };

  struct Folder
  {
    std::string path;
    std::string label; ///< empty for the default folder, else the folder's own name
    bool checkPluginId; ///< added folders list only files with this plug-in's header and id
  };

  /// One row for the browser.
  struct ListEntry
  {
    int index;
    std::string category;
    std::string name;
    bool isFactory;
    bool damaged = false; ///< a user file that is there but failed to load
  };

  /// What the apply hook is asked to take: a list index or a file.
  struct PresetSource
  {
    int kind = 0; ///< 0 list index, 1 file
    int index = -1;
    std::string path;
  };

  enum PresetApply : int
  {
    Proceed = 0, ///< the manager loads the preset
    Handled = 1, ///< the hook took it (into selected morph points)
    Cancel = 2 ///< refused
  };

  enum class StepKind : uint8_t
  {
    Sound = 0,
    Mapping = 1
  };

  /// One undo or redo step.
  struct HistoryEntry
  {
    IByteChunk state; ///< a whole plug-in state
    IByteChunk baseline; ///< the manager's baseline, kept only when `pending` was set
    int index = -1; ///< the list index at the time (informational; see identity)
    PatchIdentity identity; ///< which preset was current, found again by identity after rescans
    bool pending = false;
    bool modified = false;
    StepKind kind = StepKind::Sound;
    uint64_t serial = 0; ///< the order of pushes onto the undo stack (see HistoryMark)
  };

  /// A place in the undo history: the steps pushed after it, whatever the stack held and set aside
  /// at its depth limit meanwhile.
  struct HistoryMark
  {
    uint64_t serial = 0;
  };

  /// plugin: the owning plug-in (not owned). presetFolder: the default preset folder, empty when
  /// there is none (then no default folder is scanned). historyDepth: at least 1.
  PresetManager(PluginBase& plugin, std::string_view presetFolder, int historyDepth);

  // ---- list ----
  int factoryCount() const { return static_cast<int>(factorySlots.size()); }
  int userCount() const { return static_cast<int>(userPresets.size()); }
  int listSize() const { return factoryCount() + userCount(); }
  /// Number of user presets the folder added (missing, unreadable and foreign files are skipped).
  int scanFolder(const Folder& folder);
  /// Adds a folder and scans it; 0 when the path is not an existing folder.
  int addFolder(const std::string& path);
  /// Rebuilds and sorts the user part of the list; the current user preset stays current.
  void rescan();
  /// The user index of the file (added unsorted when it is not listed yet).
  int findOrAddUserPreset(const std::string& path);
  /// The list index of an identity, or -1.
  int indexOfIdentity(const PatchIdentity& identity);
  PatchIdentity currentIdentity() const;
  PatchIdentity identityAt(int listIndex) const;
  static PatchIdentity identityForFile(const std::string& path);
  std::string currentName() const;
  std::string currentCategory() const;
  std::string displayName(const PatchIdentity& identity) const;
  std::vector<ListEntry> listEntries() const;
  /// Stores the folder (native form) and reports a change through folderChanged.
  void setCurrentFolder(std::string path);
  /// True for a user entry whose file is there but failed to load (it stays listed, marked).
  bool isDamaged(int listIndex) const;
  /// The text before the first "/" is the category, the rest the name.
  static std::pair<std::string, std::string> splitCategory(std::string_view text);

  // ---- history ----
  IByteChunk snapshot() const;
  IByteChunk captureMappings() const;
  IByteChunk captureSession() const;
  void pushUndo(HistoryEntry entry);
  void pushRedo(HistoryEntry entry);
  /// The current state becomes one undo step (before a change the caller is about to make).
  void recordStep();
  /// The same, of kind Mapping: undoing it brings the MIDI mapping of the step back.
  void recordMappingStep();
  /// Turns a pending edit into an undo step holding the baseline.
  void commitPendingEdit();
  void resetBaseline();
  /// The place in the history now, for recordEditSince and dropStepsSince.
  HistoryMark historyMark() const { return {pushedSteps}; }
  /// Removes the undo steps pushed after the mark.
  void dropStepsSince(HistoryMark mark);
  /// Records an edit that began at the mark as one step (the steps pushed since are removed);
  /// `before`, when not empty, is the state the step leads back to.
  void recordEditSince(const IByteChunk& before, HistoryMark mark);
  void undo();
  void redo();

  // ---- loading ----
  /// Loads a list entry as one undoable step; the current entry is loaded again only when it has
  /// edits (pending or committed). A user file that cannot be read is dropped from the list and
  /// nothing else changes. True when the entry is what plays now (or the apply hook took it).
  bool loadIndex(int listIndex);
  /// Loads a list entry without recording a step. False (and nothing changed but a dropped,
  /// unreadable user entry) when it could not be loaded.
  bool applyIndex(int listIndex);
  /// Where a loaded file's folder goes: the editor's current folder (the user chose the file in
  /// the editor) or nowhere (the host asked for it, and the editor's folder stays as it was).
  enum class FileFolder
  {
    MakeCurrent,
    KeepCurrent
  };
  /// Loads a ".fxp" file as one undoable step; false, with nothing changed, when it cannot be read.
  bool loadFile(const std::string& path, FileFolder folder = FileFolder::MakeCurrent);
  /// Saves the current sound as a ".fxp" file (creating its folder; ".fxp" is added to a name
  /// without it) and makes it the current, clean preset; a pending edit is committed first so it
  /// stays undoable. False when the file could not be written completely, or saveRefusal refuses
  /// the path.
  bool saveFile(const std::string& path);
  /// Why saveFile refuses a path before writing anything, or empty when it does not: a path with no
  /// file name ("folder/") or only the extension ("folder/.fxp") would save a hidden file that the
  /// preset list never shows.
  static std::string saveRefusal(const std::string& path);

  // ---- state (the strip, the browser and the plug-in read these; other parts set some) ----
  bool busy = false;
  PluginBase* plugin;
  std::string defaultFolder;
  std::string currentFolder;
  int currentIndex = -1;
  std::vector<int> factorySlots;
  std::vector<UserPreset> userPresets;
  /// Moves whenever the manager changes userPresets (a scan, a sort, an added or dropped file):
  /// with the current index, it tells a reader whether the current preset's name can have changed.
  uint64_t userListGeneration = 0;
  /// Paths of user files that are there but failed to load; they stay listed and marked until
  /// they load or are saved again.
  std::set<std::string> damagedFiles;
  std::vector<Folder> folders;
  std::deque<HistoryEntry> undoSteps;
  std::deque<HistoryEntry> redoSteps;
  /// Empties both stacks and the floor (a state from the host replaced the sound they belong to).
  void clearHistory();
  int historyDepth = 1;
  size_t undoFloor = 0;
  uint64_t pushedSteps = 0; ///< undo pushes so far: the serial of the next step
  bool pending = false;
  bool modified = false;
  IByteChunk baseline;

  // ---- hooks (empty ones are skipped) ----
  std::function<void(IByteChunk&)> mappingWriter;
  std::function<void(const IByteChunk&)> mappingReader;
  std::function<void(IByteChunk&)> sessionWriter;
  std::function<void(const IByteChunk&)> sessionReader;
  std::function<bool()> canLoadIndex;
  std::function<PresetApply(const PresetSource&)> applyHandler;
  std::function<bool()> navigationLocked;
  std::function<bool()> fileLoadLocked;
  std::function<void(const std::string&)> folderChanged;
  /// After a file load took effect (the whole patch of the file, not only its sound).
  std::function<void()> fileLoaded;

private:
  /// Sets busy for its lifetime and restores the previous value, also on an exception.
  class BusyScope
  {
  public:
    explicit BusyScope(bool& flag)
      : mFlag(flag),
        mOld(flag)
    {
      mFlag = true;
    }
    ~BusyScope() { mFlag = mOld; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

  private:
    bool& mFlag;
    bool mOld;
  };

  /// An oldest step that a push on the full undo stack set aside. A fold (dropStepsSince) that
  /// removes the pushes made since its mark puts back what those pushes set aside, so a period
  /// folded into one step costs the history one step, not one per push.
  struct SetAsideStep
  {
    HistoryEntry entry;
    uint64_t byPush = 0; ///< the serial of the push that set it aside
    bool loweredFloor = false; ///< the push lowered undoFloor for it
  };
  /// Newest last; never more than historyDepth.
  std::deque<SetAsideStep> setAside;

  /// Both stacks, the set-aside steps and the floor, to put back when a recorded load fails.
  struct SavedHistory
  {
    std::deque<HistoryEntry> undoSteps, redoSteps;
    std::deque<SetAsideStep> setAside;
    size_t undoFloor;
  };
  SavedHistory saveHistory() const { return {undoSteps, redoSteps, setAside, undoFloor}; }
  void putBackHistory(SavedHistory&& saved);

  void sortUserPresets();
  bool isDefaultFolder(const std::string& folder) const;
  bool isUserIndex(int listIndex) const { return listIndex >= factoryCount() && listIndex < listSize(); }
  /// True when the user file holds a program of this plug-in (header, id, sizes).
  bool userFileReadable(const std::string& path) const;
  /// Drops a user entry and keeps the previously current preset current by identity.
  void dropUserEntry(int listIndex, const PatchIdentity& previous);
  /// A user entry that failed to load: a file that is there is kept and marked damaged (nothing
  /// else changes); a missing one is dropped as dropUserEntry does.
  void refuseUserEntry(int listIndex, const PatchIdentity& previous);
  HistoryEntry entryNow(StepKind kind) const;
  /// Restores a history step's state, the kept parts and the flags it carries.
  void restoreStep(const HistoryEntry& step, const IByteChunk& mappings, const IByteChunk& kept);
  void recordStepOfKind(StepKind kind);
  void runMappingReader(const IByteChunk& mappings) const;
  void runSessionReader(const IByteChunk& kept) const;
};

} // namespace yarvo
