#include "core/Korvel.h"
#include "presets/PresetManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace yarvo;

namespace
{

struct GestureHost : IPluginHost
{
  std::vector<std::string> calls;
  void InformHostOfParamChange(int idx, double) override { calls.push_back("set " + std::to_string(idx)); }
  void BeginInformHostOfParamChange(int idx) override { calls.push_back("begin " + std::to_string(idx)); }
  void EndInformHostOfParamChange(int idx) override { calls.push_back("end " + std::to_string(idx)); }
  void InformHostOfLatencyChange(int) override {}
  void InformHostOfStateChange(bool) override {}
};

class KorvelHistory : public ::testing::Test
{
protected:
  Korvel korvel{InstanceInfo{}};
  GestureHost host;
  PresetManager& manager() { return *korvel.presetManager(); }
  double value(int param) { return korvel.GetParam(param)->Value(); }

  void SetUp() override
  {
    korvel.SetHost(&host);
    korvel.SetParameterValueFromHost(par_morph_active, 0, -1);
  }

  /// An editor edit at a chosen time on the idle clock.
  void uiEdit(int param, double plain, double atMs)
  {
    const IParam* p = korvel.GetParam(param);
    korvel.setClock([atMs] { return atMs; });
    korvel.SendParameterValueFromUI(param, p->ToNormalized(plain));
  }
  void gesture(int param, double plain, double nowMs)
  {
    korvel.BeginInformHostOfParamChangeFromUI(param);
    uiEdit(param, plain, nowMs);
    korvel.EndInformHostOfParamChangeFromUI(param);
  }
};

} // namespace

TEST_F(KorvelHistory, EditsWithoutAGestureBecomeOneStepTwoHundredMsAfterTheLast)
{
  uiEdit(par_main_drive, 0.1, 1000);
  uiEdit(par_main_drive, 0.2, 1050);
  uiEdit(par_main_drive, 0.3, 1100);
  korvel.idleCommitPendingEdit(1299);
  EXPECT_TRUE(manager().undoStepCount() == 0);
  EXPECT_TRUE(manager().hasPendingEdit());
  korvel.idleCommitPendingEdit(1300);
  EXPECT_EQ(manager().undoStepCount(), 1u);
  EXPECT_FALSE(manager().hasPendingEdit());
  manager().undo();
  EXPECT_EQ(value(par_main_drive), 0.0);
}

TEST_F(KorvelHistory, AGestureCommitsTheEditBeforeItAndItselfAtItsEnd)
{
  uiEdit(par_main_drive, 0.4, 0); // waiting for the idle commit
  gesture(par_main_resonance, 0.9, 10);
  EXPECT_EQ(manager().undoStepCount(), 2u); // the waiting edit, then the gesture
  EXPECT_FALSE(korvel.editPending());
  EXPECT_EQ(host.calls.front(), "set " + std::to_string(par_main_drive));
  EXPECT_EQ(host.calls[1], "begin " + std::to_string(par_main_resonance));
  EXPECT_EQ(host.calls.back(), "end " + std::to_string(par_main_resonance));

  // An edit during a gesture waits for the gesture's end, not for the idle clock.
  korvel.BeginInformHostOfParamChangeFromUI(par_main_drive);
  uiEdit(par_main_drive, 0.6, 20);
  korvel.idleCommitPendingEdit(1000);
  EXPECT_EQ(manager().undoStepCount(), 2u);
  korvel.EndInformHostOfParamChangeFromUI(par_main_drive);
  EXPECT_EQ(manager().undoStepCount(), 3u);
}

TEST_F(KorvelHistory, GesturesWhileTheMorphIsOn)
{
  korvel.SetParameterValueFromHost(par_morph_active, 1, -1);
  // Morph position: neither the host nor the history hears about it.
  korvel.BeginInformHostOfParamChangeFromUI(par_morph_x);
  korvel.EndInformHostOfParamChangeFromUI(par_morph_x);
  // A morphable parameter driven by the morph (no point selected): nothing at all.
  korvel.BeginInformHostOfParamChangeFromUI(par_main_cutoff_hz);
  korvel.EndInformHostOfParamChangeFromUI(par_main_cutoff_hz);
  EXPECT_TRUE(host.calls.empty());
  // Outside the morph's parameters: the host hears the gesture; nothing is recorded at its end.
  gesture(par_oversampling, 1, 0);
  EXPECT_EQ(host.calls.front(), "begin " + std::to_string(par_oversampling));
  EXPECT_EQ(host.calls.back(), "end " + std::to_string(par_oversampling));
  EXPECT_TRUE(manager().undoStepCount() == 0);
  // "morph active" informs the host but commits nothing at its end.
  host.calls.clear();
  gesture(par_morph_active, 0, 0);
  EXPECT_EQ(host.calls.front(), "begin " + std::to_string(par_morph_active));
  EXPECT_TRUE(manager().undoStepCount() == 0);
}

TEST_F(KorvelHistory, RandomizeAndMutateAreUndoableSteps)
{
  manager().loadIndex(1); // "SLAG"
  ASSERT_EQ(manager().currentIndex(), 1);
  const double slagCutoff = value(par_main_cutoff_hz);
  const size_t steps = manager().undoStepCount();

  korvel.mutate();
  EXPECT_EQ(manager().undoStepCount(), steps + 1);
  EXPECT_EQ(manager().currentIndex(), 1); // still SLAG, marked modified
  EXPECT_TRUE(manager().isModified());
  EXPECT_FALSE(manager().hasPendingEdit());
  EXPECT_EQ(korvel.mutationHistory().steps.size(), 2u);

  korvel.randomize();
  EXPECT_EQ(manager().currentIndex(), -1); // a random sound belongs to no preset
  EXPECT_EQ(manager().undoStepCount(), steps + 2);
  EXPECT_EQ(korvel.mutationHistory().steps.size(), 1u);
  EXPECT_FALSE(korvel.applyingPatch());
  for (int param : kRandomParams)
    EXPECT_EQ(korvel.mutationHistory().base.at(param), value(param));

  manager().undo();
  manager().undo();
  EXPECT_EQ(value(par_main_cutoff_hz), slagCutoff);
  EXPECT_EQ(manager().currentIndex(), 1);
  EXPECT_FALSE(manager().isModified());
}

TEST_F(KorvelHistory, RandomizeWithTheMorphOnChangesThePointsNotTheSound)
{
  korvel.SetParameterValueFromHost(par_morph_active, 1, -1);
  const double cutoff = value(par_main_cutoff_hz);
  const yarvo::morph::MorphRig before = korvel.morph()->state().rig;
  korvel.randomize();
  korvel.mutate();
  EXPECT_EQ(value(par_main_cutoff_hz), cutoff);
  EXPECT_NE(korvel.morph()->state().rig.points[1].values, before.points[1].values);
  EXPECT_EQ(manager().undoStepCount(), 2u) << "each is one step of the points";
  EXPECT_TRUE(host.calls.empty());
}

TEST_F(KorvelHistory, TheHostLoadingTheEditedCurrentPresetReloadsIt)
{
  const int index = 3;
  const std::string name = manager().identityAt(index).name;
  ASSERT_TRUE(korvel.LoadPresetForHost(nullptr, name.c_str()));
  ASSERT_EQ(manager().currentIndex(), index);
  const double stored = value(par_main_drive);
  uiEdit(par_main_drive, stored > 0.5 ? 0.1 : 0.9, 1000);
  ASSERT_TRUE(manager().hasPendingEdit());

  EXPECT_TRUE(korvel.LoadPresetForHost(nullptr, name.c_str()));
  EXPECT_EQ(value(par_main_drive), stored) << "success means the preset plays";
  EXPECT_FALSE(manager().hasPendingEdit());
  EXPECT_FALSE(manager().isModified());

  // While the morph is on a preset load is refused, and so reported.
  uiEdit(par_main_drive, stored > 0.5 ? 0.1 : 0.9, 2000);
  korvel.SetParameterValueFromHost(par_morph_active, 1, -1);
  korvel.OnIdle();
  EXPECT_FALSE(korvel.LoadPresetForHost(nullptr, name.c_str()));
}

// A bound controller's set is an edit of its own, as the host's automation is: the strip shows
// the preset modified, and the host asking for the preset again loads it again.
TEST_F(KorvelHistory, AControllersEditMarksThePresetModifiedAsTheHostsDoes)
{
  midi_cc::CCBindings bindings;
  bindings[20].push_back({par_main_resonance, 20, 0.0, 1.0, 0});
  korvel.ccMediator().map().replace(std::move(bindings));
  const int index = 3;
  const std::string name = manager().identityAt(index).name;
  const struct
  {
    const char* how;
    void (*edit)(Korvel&);
  } edits[] = {
      {"host", [](Korvel& k) { k.SetParameterValueFromHost(par_main_resonance, 0.77, 0); }},
      // as the audio thread hands a controller message to the mediator
      {"controller", [](Korvel& k) { k.ccMediator().applyMidiCC(IMidiMsg(0, 0xB0, 20, 97)); }},
  };
  for (const auto& [how, edit] : edits)
  {
    ASSERT_TRUE(korvel.LoadPresetForHost(nullptr, name.c_str())) << how;
    const double stored = value(par_main_resonance);
    ASSERT_FALSE(manager().isModified()) << how;
    edit(korvel);
    ASSERT_NE(value(par_main_resonance), stored) << how;
    EXPECT_TRUE(manager().isModified()) << how;
    EXPECT_TRUE(korvel.LoadPresetForHost(nullptr, name.c_str())) << how;
    EXPECT_EQ(value(par_main_resonance), stored) << how;
    EXPECT_FALSE(manager().isModified()) << how;
  }
}
