// The plug-in's preset manager: one list of presets (the factory presets in the framework's slots,
// then user ".fxp" files found in preset folders), the current entry, loading by list index or from
// a file, and the edit history (an undo and a redo stack of whole states with a pending edit, a
// baseline and a floor). The plug-in installs hooks that carry the parts of its state that survive
// loads and undo steps.
//
// UI thread only (and the host's creating thread inside the plug-in constructor), but for
// noteHostEdit, which any thread may call. No call lets a
// file-system error escape: paths that cannot be examined count as missing.
#pragma once

#include "framework/plugin/IByteChunk.h"
#include "presets/PatchIdentity.h"

#include <atomic>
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
  int factoryCount() const { return static_cast<int>(mFactorySlots.size()); }
  int userCount() const { return static_cast<int>(mUserPresets.size()); }
  int listSize() const { return factoryCount() + userCount(); }
  /// The user preset of a user index (0 to userCount() - 1).
  const UserPreset& userPreset(int userIndex) const { return mUserPresets.at(static_cast<size_t>(userIndex)); }
  /// The framework's preset slot of a factory list index (0 to factoryCount() - 1).
  int factorySlot(int listIndex) const { return mFactorySlots.at(static_cast<size_t>(listIndex)); }
  /// The list index of a factory slot, or -1: the list leaves out empty slots, so slots and list
  /// positions differ.
  int listIndexOfFactorySlot(int slot) const;
  /// The number of folders scanned for user presets (the default folder and the added ones).
  int folderCount() const { return static_cast<int>(mFolders.size()); }
  /// The current list index, -1 when no preset is current.
  int currentIndex() const { return mCurrentIndex; }
  /// An edit of the current sound waits for its undo step.
  bool hasPendingEdit() const { return mPending; }
  /// The current preset has edits: the editor's, with undo steps of their own, or the host's.
  bool isModified() const
  {
    const unsigned mark = mModified.load(std::memory_order_relaxed);
    return (mark & kEditedMark) != 0 || (mCurrentIndex >= 0 && (mark & kHostEditedMark) != 0);
  }
  /// The host changed a parameter (its automation or its own edit). Any thread, the audio thread
  /// too: a flag, no lock and no allocation. The current preset is modified from then on, as after
  /// an editor edit (without an undo step: the host's edits are its own to undo), until an
  /// operation settles the mark anew (a load clears it).
  void noteHostEdit() { mModified.fetch_or(kHostEditedMark, std::memory_order_relaxed); }
  /// Moves whenever the user part of the list changes (a scan, a sort, an added or dropped file):
  /// with the current index, it tells a reader whether the current preset's name can have changed.
  uint64_t userListGeneration() const { return mUserListGeneration; }
  /// The folder the preset prompts start in, empty until one was chosen.
  const std::string& currentFolder() const { return mCurrentFolder; }
  /// The default preset folder, empty when there is none.
  const std::string& defaultFolder() const { return mDefaultFolder; }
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
  /// The plug-in's whole state now.
  IByteChunk snapshot() const;
  /// The current state becomes one undo step (before a change the caller is about to make).
  void recordStep();
  /// The same, of kind Mapping: undoing it brings the MIDI mapping of the step back.
  void recordMappingStep();
  /// Turns a pending edit into an undo step holding the baseline.
  void commitPendingEdit();
  /// An edit of the sound began: it waits as pending for its undo step, and a new edit clears the
  /// redo steps (unless the manager itself is loading or restoring).
  void markEditPending();
  /// What a change recordSoundChange records leaves current.
  enum class AfterChange
  {
    NoPreset, ///< the sound is no preset's
    PresetModified ///< the preset current before, marked modified, when the list still holds it
  };
  /// Runs change (a random or mutated patch, written morph points) as one undo step: afterwards no
  /// edit waits, the sound now is the baseline, and `after` says which preset is current.
  void recordSoundChange(const std::function<void()>& change, AfterChange after);
  /// No edit waits: the sound now is the baseline.
  void resetBaseline();
  /// The same, and the current preset is marked modified (the sound moved away from it without an
  /// undo step of its own).
  void resetBaselineModified();
  /// The preset of identity becomes current (none when the list does not hold it), marked modified
  /// as the identity says: a state or a step names the preset its sound came from.
  void followIdentity(const PatchIdentity& identity);
  /// A state from the host replaced the sound: the history belonged to the sound replaced, no edit
  /// waits and the sound now is the baseline.
  void stateReplaced();
  /// The place in the history now, for recordEditSince and dropStepsSince.
  HistoryMark historyMark() const { return {mPushedSteps}; }
  /// Removes the undo steps pushed after the mark.
  void dropStepsSince(HistoryMark mark);
  /// Records an edit that began at the mark as one step (the steps pushed since are removed);
  /// `before`, when not empty, is the state the step leads back to.
  void recordEditSince(const IByteChunk& before, HistoryMark mark);
  void undo();
  void redo();
  /// Undo has something to take back: a pending edit or a step above the floor.
  bool canUndo() const { return mPending || mUndoSteps.size() > mUndoFloor; }
  bool canRedo() const { return !mRedoSteps.empty(); }
  size_t undoStepCount() const { return mUndoSteps.size(); }
  size_t redoStepCount() const { return mRedoSteps.size(); }
  /// The most steps each stack keeps.
  int historyDepth() const { return mHistoryDepth; }
  /// The steps recorded so far cannot be undone (while the morph plays) until releaseHistoryFloor.
  void holdHistoryFloor() { mUndoFloor = mUndoSteps.size(); }
  void releaseHistoryFloor() { mUndoFloor = 0; }
  /// The number of oldest undo steps the floor holds back.
  size_t historyFloor() const { return mUndoFloor; }
  /// True while the manager loads a preset or restores a step (the state it applies is its own).
  bool busy() const { return mBusy; }
  /// True while a load or step is applied that puts the morph state from before it back afterwards
  /// (a list entry, undo, redo): the morph switch the applied state holds does not last.
  bool keepingMorph() const { return mKeepingMorph; }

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

  // ---- hooks ----
  /// What the plug-in has the manager call; empty ones are skipped.
  struct Hooks
  {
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
  };
  /// Installs the hooks, all of them at once.
  void setHooks(Hooks hooks) { mHooks = std::move(hooks); }
  /// A copy of the hooks installed.
  Hooks hooks() const { return mHooks; }
  /// The plug-in locks stepping through the list (and the strip shows it).
  bool navigationLocked() const { return mHooks.navigationLocked && mHooks.navigationLocked(); }
  /// The plug-in refuses a preset file now.
  bool fileLoadLocked() const { return mHooks.fileLoadLocked && mHooks.fileLoadLocked(); }

private:
  /// Test fixtures set up states the operations above do not reach directly.
  friend struct PresetManagerProbe;

  Hooks mHooks;
  bool mBusy = false;
  bool mKeepingMorph = false;
  PluginBase* mPlugin;
  std::string mDefaultFolder;
  std::string mCurrentFolder;
  int mCurrentIndex = -1;
  std::vector<int> mFactorySlots;
  std::vector<UserPreset> mUserPresets;
  uint64_t mUserListGeneration = 0;
  /// Paths of user files that are there but failed to load; they stay listed and marked until
  /// they load or are saved again.
  std::set<std::string> mDamagedFiles;
  std::vector<Folder> mFolders;
  std::deque<HistoryEntry> mUndoSteps;
  std::deque<HistoryEntry> mRedoSteps;
  int mHistoryDepth = 1;
  size_t mUndoFloor = 0;
  uint64_t mPushedSteps = 0; ///< undo pushes so far: the serial of the next step
  bool mPending = false;
  /// The "modified" mark in one word: kEditedMark for edits the manager committed (UI thread),
  /// kHostEditedMark for the host's (noteHostEdit, any thread). Every operation that settles the
  /// mark replaces the whole word (setModified), so no host edit outlives a load.
  static constexpr unsigned kEditedMark = 1;
  static constexpr unsigned kHostEditedMark = 2;
  std::atomic<unsigned> mModified{0};
  void setModified(bool modified) { mModified.store(modified ? kEditedMark : 0, std::memory_order_relaxed); }
  IByteChunk mBaseline;

  /// An oldest step that a push on the full undo stack set aside. A fold (dropStepsSince) that
  /// removes the pushes made since its mark puts back what those pushes set aside, so a period
  /// folded into one step costs the history one step, not one per push.
  struct SetAsideStep
  {
    HistoryEntry entry;
    uint64_t byPush = 0; ///< the serial of the push that set it aside
    bool loweredFloor = false; ///< the push lowered mUndoFloor for it
  };
  /// Newest last; never more than mHistoryDepth.
  std::deque<SetAsideStep> setAside;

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
  IByteChunk captureMappings() const;
  IByteChunk captureSession() const;
  void pushUndo(HistoryEntry entry);
  void pushRedo(HistoryEntry entry);
  /// Empties both stacks and the floor.
  void clearHistory();
  HistoryEntry entryNow(StepKind kind) const;
  /// Restores a history step's state, the kept parts and the flags it carries.
  void restoreStep(const HistoryEntry& step, const IByteChunk& mappings, const IByteChunk& kept);
  void recordStepOfKind(StepKind kind);
  void runMappingReader(const IByteChunk& mappings) const;
  void runSessionReader(const IByteChunk& kept) const;
};

} // namespace yarvo
