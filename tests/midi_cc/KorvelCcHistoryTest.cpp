// CC learn, clear and clear-all are undoable Mapping steps, and the bindings outlive preset loads
// and the undo of sound edits.
#include "KorvelCcFixture.h"

#include "framework/plugin/FxpProgram.h"
#include "presets/PresetManager.h"
#include "tests/common/TempFolder.h"

using namespace yarvo;
using namespace yarvo::midi_cc;

namespace
{
class KorvelCcHistory : public KorvelCc
{
protected:
  void SetUp() override { plugin->SetParameterValueFromHost(par_morph_active, 0.0, -1); }
  PresetManager& manager() { return *plugin->presetManager(); }
  int ccOf(int param) { return map().ccForParam(param); }
  void learn(int param, int controller)
  {
    action(kCCLearn, param);
    cc(controller, 64);
    plugin->OnIdle(); // the learnt binding joins the map on the UI thread
  }
};
} // namespace

TEST_F(KorvelCcHistory, LearnAndClearUndoAndRedo)
{
  learn(par_main_drive, 5);
  ASSERT_EQ(ccOf(par_main_drive), 5);
  learn(par_main_resonance, 6);
  ASSERT_EQ(ccOf(par_main_resonance), 6);
  action(kCCClear, par_main_drive);
  ASSERT_EQ(ccOf(par_main_drive), -1);

  struct Step
  {
    bool undo;
    int driveCc, resonanceCc;
  };
  const Step steps[] = {
      {true, 5, 6}, // the clear is undone
      {true, 5, -1}, // the second learn is undone
      {true, -1, -1}, // the first learn is undone
      {false, 5, -1}, // redo the first learn
      {false, 5, 6}, // redo the second
      {false, -1, 6}, // redo the clear
  };
  for (const Step& step : steps)
  {
    step.undo ? manager().undo() : manager().redo();
    EXPECT_EQ(ccOf(par_main_drive), step.driveCc);
    EXPECT_EQ(ccOf(par_main_resonance), step.resonanceCc);
  }
}

TEST_F(KorvelCcHistory, ClearAllIsOneStep)
{
  learn(par_main_drive, 5);
  learn(par_main_resonance, 6);
  plugin->clearCcMap();
  EXPECT_TRUE(map().bindings().empty());
  manager().undo();
  EXPECT_EQ(ccOf(par_main_drive), 5);
  EXPECT_EQ(ccOf(par_main_resonance), 6);
}

TEST_F(KorvelCcHistory, BindingsSurvivePresetLoadsAndSoundUndo)
{
  learn(par_main_drive, 5);
  manager().loadIndex(3);
  EXPECT_EQ(ccOf(par_main_drive), 5);
  manager().loadIndex(10);
  EXPECT_EQ(ccOf(par_main_drive), 5);
  manager().undo(); // back to preset 3: a sound step keeps the current mapping
  EXPECT_EQ(ccOf(par_main_drive), 5);
  action(kCCClear, par_main_drive);
  manager().undo(); // the mapping step brings the binding back
  EXPECT_EQ(ccOf(par_main_drive), 5);
}

TEST_F(KorvelCcHistory, ARefusedPresetFileLeavesTheMappingAndAnArmedLearnAlone)
{
  learn(par_main_drive, 5);
  // A state of another instance with its own mapping, cut inside the morph block: its CC pieces
  // are sound, the state as a whole is not.
  Korvel other{InstanceInfo{}};
  CCBindings theirs;
  theirs[9].push_back(CCBinding{par_main_resonance, 9, 0.0, 1.0, 0});
  other.ccMediator().map().replace(std::move(theirs));
  IByteChunk damaged;
  other.SerializeState(damaged);
  damaged.Resize(damaged.Size() - 30);
  yarvo::test::TempFolder folder;
  const std::string path = folder.file("damaged.fxp");
  yarvo::test::writeBytes(path, MakeFxpProgram(plugin->GetUniqueID(), plugin->GetPluginVersion(), "damaged", damaged));

  action(kCCLearn, par_main_drive); // armed: the drive's binding is kept aside until the learn ends
  IByteChunk before;
  plugin->SerializeState(before);
  EXPECT_FALSE(plugin->LoadPresetFromFXP(path.c_str()));
  EXPECT_FALSE(manager().loadFile(path));
  IByteChunk after;
  plugin->SerializeState(after);
  EXPECT_TRUE(after == before);
  EXPECT_EQ(ccOf(par_main_resonance), -1);
  ASSERT_TRUE(map().cancelLearn());
  EXPECT_EQ(ccOf(par_main_drive), 5); // the learn's cancel still puts the binding back
}
