#include "framework/plugin/FxpProgram.h"
#include "presets/PresetManager.h"
#include "tests/common/TempFolder.h"
#include "tests/presets/PresetTestPlugin.h"
#include "tests/common/PresetManagerProbe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

using namespace yarvo::test;
using yarvo::PresetManager;

namespace fs = std::filesystem;

namespace
{

class PresetHistory : public ::testing::Test
{
protected:
  TempFolder presets;
  PresetTestPlugin plugin;
  std::unique_ptr<PresetManager> manager;

  void SetUp() override { makeManager(100); }

  void makeManager(int depth)
  {
    manager = std::make_unique<PresetManager>(plugin, presets.path().string(), depth);
    plugin.manager = manager.get();
    installKeptPartHooks(*manager, plugin);
  }

  /// Runs a sequence: "eV" edit to V, "hV" the host's edit to V, "c" commit the pending edit, "u" undo, "r" redo, "lI" load
  /// list index I, "fN" set the undo floor to N, "m" a mapping step before the mapping changes to 7.
  void run(const std::string& ops)
  {
    std::istringstream in(ops);
    std::string op;
    while (in >> op)
    {
      const std::string arg = op.substr(1);
      switch (op[0])
      {
        case 'e': plugin.edit(std::stod(arg)); break;
        case 'h': // the host moves the cutoff (its automation, on its own thread)
          plugin.GetParam(0)->Set(std::stod(arg));
          manager->noteHostEdit();
          break;
        case 'c': manager->commitPendingEdit(); break;
        case 'u': manager->undo(); break;
        case 'r': manager->redo(); break;
        case 'l': manager->loadIndex(std::stoi(arg)); break;
        case 'f': yarvo::PresetManagerProbe::setHistoryFloor(*manager, std::stoul(arg)); break;
        case 'm':
          manager->recordMappingStep();
          plugin.mapping = 7;
          break;
        default: FAIL() << op;
      }
    }
  }

  std::string savePreset(const std::string& name, double cutoff)
  {
    const double old = plugin.cutoff();
    plugin.GetParam(0)->Set(cutoff);
    const std::string path = (presets.path() / (name + ".fxp")).string();
    EXPECT_TRUE(plugin.SavePresetAsFXP(path.c_str()));
    plugin.GetParam(0)->Set(old);
    return path;
  }
};

struct Expect
{
  double cutoff;
  int index;
  bool pending;
  bool modified;
  size_t undo;
  size_t redo;
};

} // namespace

TEST_F(PresetHistory, UndoRedoSequences)
{
  // Factory list: 0 ONE (10), 1 TWO (20), 2 Cat/THREE (30); the start sound is 0 with no preset.
  const struct
  {
    const char* ops;
    Expect expect;
  } cases[] = {
      {"e50", {50, -1, true, false, 0, 0}},
      {"e50 c", {50, -1, false, false, 1, 0}},
      {"e50 c u", {0, -1, false, false, 0, 1}},
      {"e50 c u r", {50, -1, false, false, 1, 0}},
      {"e50 c u e70", {70, -1, true, false, 0, 0}}, // a new edit drops the redo steps
      {"e50 u", {0, -1, false, false, 0, 1}}, // undo reverts the pending edit
      {"e50 u r", {50, -1, true, false, 0, 0}}, // and redo makes it pending again
      {"e50 u r u", {0, -1, false, false, 0, 1}}, // whose undo is the last step: none is dead
      {"e50 c e60 u r u u", {0, -1, false, false, 0, 2}},
      {"e50 e60 e70 c u", {0, -1, false, false, 0, 1}}, // edits before one commit are one step
      {"l0", {10, 0, false, false, 1, 0}},
      {"l0 l0", {10, 0, false, false, 1, 0}}, // loading the current preset again does nothing
      {"l0 e50 l0", {10, 0, false, false, 2, 0}}, // unless it has edits: they become one step
      {"l0 e50 l0 u", {50, 0, true, false, 1, 1}},
      {"l0 e50 c l0", {10, 0, false, false, 3, 0}},
      {"l0 e50 c l0 u", {50, 0, false, true, 2, 1}},
      {"l0 e50 c", {50, 0, false, true, 2, 0}},
      {"l0 e50 c u", {10, 0, false, false, 1, 1}},
      {"l0 e50 c u r", {50, 0, false, true, 2, 0}},
      {"l0 e50 l1", {20, 1, false, false, 2, 0}},
      {"l0 e50 l1 u", {50, 0, true, false, 1, 1}}, // the step before the load keeps the pending edit
      {"l0 e50 l1 u u", {10, 0, false, false, 1, 2}},
      {"l0 l1 u u", {0, -1, false, false, 0, 2}},
      {"l0 l1 u u r r", {20, 1, false, false, 2, 0}},
      {"e50 c e60 c f1 u u", {50, -1, false, false, 1, 1}}, // the floor stops undo, not redo
      {"e50 c e60 c f1 u r", {60, -1, false, false, 2, 0}},
      {"u r", {0, -1, false, false, 0, 0}}, // nothing to undo or redo
      // A host edit marks the current preset modified at once and never outlives a load.
      {"l0 h80", {80, 0, false, true, 1, 0}},
      {"l0 h80 l0", {10, 0, false, false, 2, 0}},
      {"l0 h80 l1", {20, 1, false, false, 2, 0}},
      {"h80 l0", {10, 0, false, false, 1, 0}},
      {"h80", {80, -1, false, false, 0, 0}},
      {"l0 h80 l1 u", {80, 0, false, true, 1, 1}}, // the step before the load holds the mark
      {"l0 h80 l1 u r", {20, 1, false, false, 2, 0}},
  };
  for (const auto& c : cases)
  {
    plugin.GetParam(0)->Set(0);
    plugin.mapping = 0;
    makeManager(100);
    run(c.ops);
    EXPECT_EQ(plugin.cutoff(), c.expect.cutoff) << c.ops;
    EXPECT_EQ(manager->currentIndex(), c.expect.index) << c.ops;
    EXPECT_EQ(manager->hasPendingEdit(), c.expect.pending) << c.ops;
    EXPECT_EQ(manager->isModified(), c.expect.modified) << c.ops;
    EXPECT_EQ(manager->undoStepCount(), c.expect.undo) << c.ops;
    EXPECT_EQ(manager->redoStepCount(), c.expect.redo) << c.ops;
  }
}

TEST_F(PresetHistory, DepthLimitDropsTheOldestStepAndLowersTheFloor)
{
  makeManager(3);
  run("e1 c e2 c e3 c e4 c");
  EXPECT_EQ(manager->undoStepCount(), 3u);
  run("u u u u");
  EXPECT_EQ(plugin.cutoff(), 1); // the step holding 0 was dropped

  makeManager(1);
  run("e5 c f1 e6 c");
  EXPECT_EQ(manager->undoStepCount(), 1u);
  EXPECT_EQ(manager->historyFloor(), 0u);
}

TEST_F(PresetHistory, LoadsAndUndoKeepTheMappingAndTheSession)
{
  plugin.mapping = 5;
  plugin.GetParam(1)->Set(2); // "oversampling"
  run("l1");
  EXPECT_EQ(plugin.cutoff(), 20);
  EXPECT_EQ(plugin.mapping, 5);
  EXPECT_EQ(plugin.GetParam(1)->Value(), 2);

  plugin.GetParam(1)->Set(3);
  run("e40 c u");
  EXPECT_EQ(plugin.cutoff(), 20);
  EXPECT_EQ(plugin.GetParam(1)->Value(), 3); // the session is never undone

  // A sound step keeps the current mapping; a mapping step brings its own back.
  run("m");
  EXPECT_EQ(plugin.mapping, 7);
  run("u");
  EXPECT_EQ(plugin.mapping, 5);
  run("r");
  EXPECT_EQ(plugin.mapping, 7);
  run("e60 c u");
  EXPECT_EQ(plugin.mapping, 7);
}

TEST_F(PresetHistory, FileLoadKeepsOnlyTheMapping)
{
  plugin.GetParam(1)->Set(1);
  const std::string path = savePreset("lead", 77); // holds session 1, mapping 0
  plugin.GetParam(1)->Set(3);
  plugin.mapping = 4;
  std::vector<std::string> folders;
  PresetManager::Hooks hooks = manager->hooks();
  hooks.folderChanged = [&](const std::string& f) { folders.push_back(f); };
  manager->setHooks(hooks);

  ASSERT_TRUE(manager->loadFile(path));
  EXPECT_EQ(plugin.cutoff(), 77);
  EXPECT_EQ(plugin.mapping, 4);
  EXPECT_EQ(plugin.GetParam(1)->Value(), 1);
  EXPECT_EQ(manager->currentName(), "lead");
  EXPECT_EQ(manager->undoStepCount(), 1u);
  EXPECT_EQ(folders, std::vector<std::string>{presets.path().string()});
  EXPECT_FALSE(manager->busy());
}

TEST_F(PresetHistory, FailedFileLoadsChangeNothing)
{
  makeManager(2);
  run("e1 c e2 c e3 c u"); // a full undo stack and one redo step
  const auto undoBefore = manager->undoStepCount();
  const double cutoffBefore = plugin.cutoff();

  const std::string missing = (presets.path() / "missing.fxp").string();
  EXPECT_FALSE(manager->loadFile(missing));

  // A file with a valid header around a state the plug-in refuses after applying part of it.
  const int mapping = plugin.mapping;
  plugin.mapping = -99;
  IByteChunk damaged;
  plugin.SerializeState(damaged);
  plugin.mapping = mapping;
  const std::string damagedPath = (presets.path() / "damaged.fxp").string();
  writeBytes(damagedPath, MakeFxpProgram(kTestPluginId, 1, "damaged", damaged));
  EXPECT_FALSE(manager->loadFile(damagedPath));

  EXPECT_EQ(manager->undoStepCount(), undoBefore);
  EXPECT_EQ(manager->redoStepCount(), 1u);
  EXPECT_EQ(plugin.cutoff(), cutoffBefore);
  EXPECT_EQ(plugin.mapping, mapping);
  EXPECT_EQ(manager->currentIndex(), -1);
}

TEST_F(PresetHistory, DeletedUserPresetIsDroppedAndTheOldPresetStaysCurrent)
{
  savePreset("a", 41);
  savePreset("b", 42);
  makeManager(100);
  run("l0 e50");
  ASSERT_EQ(manager->listSize(), 5);
  fs::remove(presets.path() / "a.fxp");

  manager->loadIndex(3); // "a"
  EXPECT_EQ(manager->listSize(), 4);
  EXPECT_EQ(manager->currentIndex(), 0);
  EXPECT_TRUE(manager->hasPendingEdit());
  EXPECT_EQ(plugin.cutoff(), 50);
  EXPECT_EQ(manager->undoStepCount(), 1u);

  // The same through applyIndex, which records no step itself; a file that is there but damaged
  // stays listed, marked, until it loads again.
  writeBytes((presets.path() / "b.fxp").string(), "damaged");
  EXPECT_FALSE(manager->applyIndex(3)); // "b"
  EXPECT_EQ(manager->listSize(), 4);
  EXPECT_TRUE(manager->isDamaged(3));
  EXPECT_TRUE(manager->listEntries()[3].damaged);
  EXPECT_EQ(manager->currentIndex(), 0);
  EXPECT_EQ(plugin.cutoff(), 50);
  savePreset("b", 42);
  EXPECT_TRUE(manager->applyIndex(3));
  EXPECT_FALSE(manager->isDamaged(3));
  fs::remove(presets.path() / "b.fxp");
  EXPECT_FALSE(manager->applyIndex(3));
  EXPECT_EQ(manager->listSize(), 3) << "a missing file leaves the list";
}

TEST_F(PresetHistory, StepsFindTheirPresetByIdentityAfterARescan)
{
  savePreset("c", 43);
  makeManager(100);
  run("l3"); // "c"
  ASSERT_EQ(manager->currentName(), "c");
  run("l0");
  savePreset("a", 41);
  manager->rescan(); // "a" now sorts before "c"
  run("u");
  EXPECT_EQ(plugin.cutoff(), 43);
  EXPECT_EQ(manager->currentIndex(), 4);
  EXPECT_EQ(manager->currentName(), "c");

  // A step whose preset is gone restores its sound with no current preset.
  run("r");
  fs::remove(presets.path() / "c.fxp");
  manager->rescan();
  run("u");
  EXPECT_EQ(plugin.cutoff(), 43);
  EXPECT_EQ(manager->currentIndex(), -1);
}

TEST_F(PresetHistory, ApplyHandlerAndGuards)
{
  int calls = 0;
  PresetManager::Hooks hooks = manager->hooks();
  hooks.applyHandler = [&](const PresetManager::PresetSource& source) {
    ++calls;
    return source.index == 1 ? PresetManager::Handled : PresetManager::Cancel;
  };
  manager->setHooks(hooks);
  run("e50 l1");
  EXPECT_EQ(manager->currentIndex(), 1); // handled: current without a load or a step
  EXPECT_EQ(plugin.cutoff(), 50);
  EXPECT_TRUE(manager->hasPendingEdit());
  EXPECT_TRUE(manager->undoStepCount() == 0);
  run("l2");
  EXPECT_EQ(manager->currentIndex(), 1); // cancelled
  EXPECT_FALSE(manager->loadFile((presets.path() / "x.fxp").string()));
  EXPECT_EQ(calls, 3);

  hooks.applyHandler = nullptr;
  hooks.canLoadIndex = [] { return false; };
  manager->setHooks(hooks);
  run("l2");
  EXPECT_EQ(manager->currentIndex(), 1);
  hooks.canLoadIndex = nullptr;
  manager->setHooks(hooks);
  run("l9"); // outside the list: nothing at all
  EXPECT_EQ(manager->currentIndex(), 1);
  EXPECT_TRUE(manager->undoStepCount() == 0);
}

TEST_F(PresetHistory, RecordEditSinceGroupsAnEditIntoOneStep)
{
  run("l0");
  const IByteChunk before = manager->snapshot();
  const size_t depth = manager->undoStepCount();
  const PresetManager::HistoryMark mark = manager->historyMark();
  run("e1 c e2 c");
  manager->recordEditSince(before, mark);
  EXPECT_EQ(manager->undoStepCount(), depth + 1);
  EXPECT_EQ(manager->currentIndex(), -1);
  run("u");
  EXPECT_EQ(plugin.cutoff(), 10);
  EXPECT_EQ(manager->currentIndex(), 0);
}

TEST_F(PresetHistory, AnEditPeriodIsOneStepWhenTheStackIsFull)
{
  // The stack holds as many steps as it may, so every push of the period sets an old step aside;
  // the fold puts back all but the one its own step needs.
  const auto valueOf = [](int i) { return 0.5 * i; };
  const struct
  {
    int depth, steps, undoneInside, floor;
  } cases[] = {{100, 5, 0, 100}, {100, 3, 1, 0}, {4, 2, 0, 0}, {4, 6, 2, 4}};
  for (const auto& c : cases)
  {
    plugin.GetParam(0)->Set(0);
    makeManager(c.depth);
    for (int i = 1; i <= c.depth + 12; ++i)
    {
      plugin.edit(valueOf(i));
      manager->commitPendingEdit();
    }
    ASSERT_EQ(manager->undoStepCount(), static_cast<size_t>(c.depth));
    yarvo::PresetManagerProbe::setHistoryFloor(*manager, static_cast<size_t>(c.floor));
    const IByteChunk before = manager->snapshot();
    const PresetManager::HistoryMark mark = manager->historyMark();
    for (int step = 0; step < c.steps; ++step)
    {
      plugin.edit(90 + step);
      manager->commitPendingEdit();
    }
    for (int u = 0; u < c.undoneInside; ++u)
      run("u");
    ASSERT_EQ(manager->undoStepCount(), static_cast<size_t>(c.depth - c.undoneInside));
    manager->recordEditSince(before, mark);
    manager->releaseHistoryFloor();
    EXPECT_EQ(manager->undoStepCount(), static_cast<size_t>(c.depth)) << c.depth << " " << c.steps;
    run("u");
    EXPECT_EQ(plugin.cutoff(), valueOf(c.depth + 12)) << c.depth;
    run("u");
    EXPECT_EQ(plugin.cutoff(), valueOf(c.depth + 11)) << c.depth << ": the step before the period, not one inside it";
    // Every step the fold left is the one before the next: the oldest is the newest the depth keeps.
    for (int u = 2; u < c.depth; ++u)
      run("u");
    EXPECT_EQ(plugin.cutoff(), valueOf(13)) << c.depth << " " << c.steps;
    run("u");
    EXPECT_EQ(plugin.cutoff(), valueOf(13)) << c.depth << ": nothing older";
  }
}

TEST_F(PresetHistory, SaveMakesTheFileCurrentAndKeepsTheEditUndoable)
{
  run("l0 e50");
  const std::string path = (presets.path() / "new" / "deeper" / "mine.fxp").string();
  ASSERT_TRUE(manager->saveFile(path)); // the folders are created first
  EXPECT_EQ(manager->currentName(), "mine");
  EXPECT_FALSE(manager->hasPendingEdit());
  EXPECT_FALSE(manager->isModified());
  run("u");
  EXPECT_EQ(plugin.cutoff(), 10);
  EXPECT_TRUE(fs::is_regular_file(path));

  ASSERT_TRUE(manager->saveFile((presets.path() / "plain").string()));
  EXPECT_TRUE(fs::is_regular_file(presets.path() / "plain.fxp"));
  manager->rescan();
  EXPECT_EQ(manager->currentName(), "plain");
}

// A path with no file name would save a hidden "folder/.fxp" that the list never shows: it is
// refused with its reason before anything is written or made current.
TEST_F(PresetHistory, ASaveWithoutAFileNameIsRefusedBeforeWriting)
{
  run("l0 e50");
  const std::string folder = (presets.path() / "new").string();
  for (const std::string& path : {std::string(), folder + "/", folder + "/.fxp", folder + "//"})
  {
    EXPECT_EQ(PresetManager::saveRefusal(path), "the preset needs a name") << path;
    EXPECT_FALSE(manager->saveFile(path)) << path;
  }
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_EQ(manager->currentIndex(), 0);
  EXPECT_TRUE(manager->hasPendingEdit());

  for (const std::string& path : {folder + "/a", folder + "/a.fxp", folder + "/.a.fxp", folder + "/..fxp"})
    EXPECT_EQ(PresetManager::saveRefusal(path), "") << path;
}

TEST_F(PresetHistory, ANameOfTwoHundredAndFortyFourBytesSaves)
{
  std::string name(240, 'k');
  name += ".fxp";
  ASSERT_TRUE(manager->saveFile((presets.path() / name).string()));
  EXPECT_TRUE(fs::is_regular_file(presets.path() / name));
  EXPECT_EQ(manager->currentName(), std::string(240, 'k'));
}
