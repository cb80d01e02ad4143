// The editor side of Korvel's idle tick over an offscreen editor whose layout attaches controls by
// tag: enabled states after host automation and state restores; the host-information text; the
// commit of edits made without a gesture on an injected clock; latency reports; the hover help for
// the control under the mouse; and the preferences written once after a change.
#include "tests/common/MorphLookPreferences.h"
#include "core/HoverHelp.h"
#include "core/Korvel.h"
#include "vocab/Params.h"
#include "files/Preferences.h"
#include "files/TextFileIo.h"
#include "framework/graphics/IEventInjector.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/ITextControl.h"
#include "framework/graphics/IVButtonControls.h"
#include "framework/graphics/IVKnobControl.h"
#include "morph/MorphController.h"
#include "presets/PresetManager.h"
#include "vocab/ControlTags.h"
#include "ui/EditorLook.h"
#include "ui/Readouts.h"
#include "ui/TooltipBubbleControl.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace yarvo;
using namespace korvel::ui;

class IdleSync : public ::testing::Test
{
protected:
  void SetUp() override
  {
    plugin.setClock([this] { return clockMs; });
    plugin.SetParameterValueFromHost(par_morph_active, 0.0, -1);
    plugin.RunIdleTick();
    // A small layout in place of the editor's controls: the controls the tick looks for, at
    // places of the test's choosing (the plug-in's own layout runs first for what it records).
    const auto base = plugin.mLayoutFunc;
    plugin.mLayoutFunc = [this, base](IGraphics* g) {
      base(g);
      g->RemoveAllControls();
      ASSERT_TRUE(loadEditorFonts(*g));
      g->EnableMouseOver(true);
      g->AttachControl(new IVButtonControl({10, 10, 40, 40}), kTagRandomize);
      g->AttachControl(new IVButtonControl({50, 10, 80, 40}), kTagMutate);
      g->AttachControl(new SectionLabelControl({90, 10, 200, 30}, "MAIN", kLightText16));
      g->AttachControl(new IVToggleControl({210, 10, 240, 40}, nullptr), kTagHoverHelp);
      g->AttachControl(new ITextControl({250, 10, 500, 30}, "no info"), kTagHostInfo);
      g->AttachControl(new IVKnobControl({10, 60, 110, 160}, par_main_drive));
      g->AttachControl(new IVKnobControl({120, 60, 220, 160}, par_main_resonance))->SetTooltip("own help");
      g->AttachControl(new IVButtonControl({230, 60, 330, 160})); // nothing to explain
      g->AttachBubbleControl(makeTooltipBubble());
      // As in the editor's own layout: a control the morph disables still explains itself.
      g->ForAllControls([](IControl& c) { c.SetMouseOverWhenDisabled(true); });
      plugin.initializeTooltips(g);
    };
    graphics.reset(plugin.mMakeGraphicsFunc());
    input = std::make_unique<IEventInjector>(*graphics);
    graphics->OpenEditor();
    plugin.OnUIOpen();
    tick();
  }
  void TearDown() override
  {
    graphics->CloseEditor();
    // The preferences are the whole program's: later instances start from the defaults again.
    plugin.editor().setHoverHelp(true);
    Preferences::instance().set(pref::kUiScale, "1");
    yarvo::test::forgetMorphLookPreferences();
  }

  void tick(double ms = 20.0)
  {
    clockMs += ms;
    input->Advance(ms);
    plugin.RunIdleTick();
  }
  IControl* tagged(int tag) const { return graphics->GetControlWithTag(tag); }
  bool randomizeDisabled() const { return tagged(kTagRandomize)->IsDisabled(); }
  bool labelDisabled()
  {
    bool disabled = false;
    graphics->ForMatchingControls<SectionLabelControl>([&](SectionLabelControl* c) { disabled = c->IsDisabled(); });
    return disabled;
  }
  std::string hostInfoText() const { return static_cast<ITextControl*>(tagged(kTagHostInfo))->GetStr(); }
  TooltipBubbleControl* bubble() const { return static_cast<TooltipBubbleControl*>(graphics->GetBubbleControl(0)); }
  std::string bubbleText() const { return bubble()->isRequested() ? bubble()->lines().front() : ""; }
  void hover(const IControl& c) { input->MoveTo(c.GetRECT().MW(), c.GetRECT().MH()); }
  IControl* knob(int param) const { return graphics->GetControlWithParamIdx(param); }
  morph::MorphController& morph() { return *plugin.morph(); }
  size_t undoDepth() const { return plugin.presetManager()->undoStepCount(); }

  /// One host block of nFrames at the rate the host set.
  void processBlock(int nFrames)
  {
    std::vector<double> left(static_cast<size_t>(nFrames)), right(left);
    std::vector<double> outL(left.size()), outR(left.size());
    std::array<double*, 2> in{left.data(), right.data()}, out{outL.data(), outR.data()};
    plugin.ProcessBlock(in.data(), out.data(), nFrames);
  }

  double clockMs = 100000.0;
  Korvel plugin{InstanceInfo{}};
  std::unique_ptr<IGraphics> graphics;
  std::unique_ptr<IEventInjector> input;
};

TEST_F(IdleSync, TaggedControlsFollowTheMorphAfterAutomationAndRestores)
{
  morph().setLockSound(true); // the morph plays locked sounds while it is on
  ASSERT_FALSE(randomizeDisabled());
  ASSERT_FALSE(labelDisabled());

  // Host automation: the audio thread only stores; the tick shows it, in a layout rebuilt for the
  // morph's size.
  plugin.SetParameterValueFromHost(par_morph_active, 1.0, -1);
  EXPECT_FALSE(randomizeDisabled());
  tick();
  EXPECT_EQ(graphics->Height(), 620);
  EXPECT_TRUE(randomizeDisabled());
  EXPECT_TRUE(tagged(kTagMutate)->IsDisabled());
  EXPECT_TRUE(labelDisabled()) << "the morph drives the sound";
  morph().setSettingsMode(true); // the settings row open: sounds may be edited again
  tick();
  EXPECT_FALSE(randomizeDisabled());
  morph().setSettingsMode(false);
  tick();

  // A state restore with the morph off, then the one with it on again.
  IByteChunk morphOn;
  ASSERT_TRUE(plugin.SerializeState(morphOn));
  plugin.SetParameterValueFromHost(par_morph_active, 0.0, -1);
  tick();
  EXPECT_EQ(graphics->Height(), 200);
  EXPECT_FALSE(randomizeDisabled());
  EXPECT_FALSE(labelDisabled());
  ASSERT_GT(plugin.RestoreStateChunk(morphOn, 0), 0);
  tick();
  EXPECT_EQ(graphics->Height(), 620);
  EXPECT_TRUE(randomizeDisabled());
  EXPECT_TRUE(labelDisabled());
}

TEST_F(IdleSync, HostInformationShowsWhenKnownAndSurvivesRebuilds)
{
  EXPECT_EQ(hostInfoText(), "no info") << "nothing processed yet";
  graphics->CloseEditor();
  plugin.SetSampleRateAndBlockSize(48000.0, 512);
  plugin.OnActivate(true);
  plugin.OnReset();
  processBlock(256);
  tick();
  graphics->OpenEditor();
  EXPECT_EQ(hostInfoText(), "no info") << "a closed editor waits";
  plugin.OnUIOpen();
  tick();
  EXPECT_EQ(hostInfoText(), "sr 48000 buf size 256");

  processBlock(128);
  tick();
  EXPECT_EQ(hostInfoText(), "sr 48000 buf size 128");

  // The editor is built again for the morph, and again at a new opening: the text is shown anew.
  plugin.SetParameterValueFromHost(par_morph_active, 1.0, -1);
  tick();
  ASSERT_EQ(graphics->Height(), 620);
  EXPECT_EQ(hostInfoText(), "sr 48000 buf size 128");
  graphics->CloseEditor();
  graphics.reset(plugin.mMakeGraphicsFunc());
  input = std::make_unique<IEventInjector>(*graphics);
  graphics->OpenEditor();
  plugin.OnUIOpen();
  tick();
  EXPECT_EQ(hostInfoText(), "sr 48000 buf size 128");
}

TEST(HostInfoBlock, FlagsRaiseOnChangeAndHostNumbersAreCountedSafely)
{
  yarvo::HostInfo info;
  EXPECT_TRUE(info.update(64, 44100.0, 2, 2, 0.0)) << "everything is new at first";
  yarvo::HostInfo::Reading r = info.take();
  EXPECT_EQ(r.changed, (std::array<bool, 4>{true, true, true, true}));
  EXPECT_FALSE(info.update(64, 44100.0, 2, 2, 0.0));
  EXPECT_TRUE(info.update(64, 44100.0, 1, 2, 0.0));
  r = info.take();
  EXPECT_EQ(r.changed, (std::array<bool, 4>{false, false, false, true}));
  EXPECT_EQ(r.inputs, 1u);
  EXPECT_EQ(info.take().changed, (std::array<bool, 4>{})) << "each change is taken once";

  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct
  {
    double position, rate;
    uint64_t countedPosition, countedRate;
  } cases[] = {
      {-1.0, -48000.0, 0, 0},
      {nan, nan, 0, 0},
      {inf, inf, UINT64_MAX, UINT64_MAX},
      {1e30, 1e30, UINT64_MAX, UINT64_MAX},
      // Past 2^24 samples a move of one sample is still a move.
      {16777217.0, 96000.0, 16777217u, 96000u},
  };
  info.update(64, 1.0, 2, 2, 16777216.0);
  for (const auto& c : cases)
  {
    info.take();
    info.update(-5, c.rate, -1, 2, c.position);
    r = info.take();
    EXPECT_TRUE(r.changed[yarvo::HostInfo::kTransport]) << c.position;
    EXPECT_EQ(r.samplePosition, c.countedPosition) << c.position;
    EXPECT_EQ(r.sampleRate, c.countedRate) << c.rate;
    EXPECT_EQ(r.blockSize, 0u);
    EXPECT_EQ(r.inputs, 0u);
  }
}

TEST_F(IdleSync, EditsWithoutAGestureAreCommittedTwoHundredMsAfterTheLast)
{
  const IRECT r = knob(par_main_drive)->GetRECT();
  const double before = plugin.GetParam(par_main_drive)->Value();
  const size_t depth = undoDepth();
  for (int i = 0; i < 3; ++i)
  {
    input->Wheel(r.MW(), r.MH(), 1.f);
    tick(50.0);
  }
  // The last turn was 50 ms ago; ticks every 20 ms up to 190 ms after it commit nothing.
  for (double since = 70.0; since < 200.0; since += 20.0)
  {
    tick();
    ASSERT_EQ(undoDepth(), depth) << since << " ms";
  }
  tick(10.0);
  EXPECT_EQ(undoDepth(), depth + 1) << "200 ms: the three turns are one step";
  tick(1000.0);
  EXPECT_EQ(undoDepth(), depth + 1);
  plugin.presetManager()->undo();
  tick();
  EXPECT_EQ(plugin.GetParam(par_main_drive)->Value(), before);
  EXPECT_DOUBLE_EQ(knob(par_main_drive)->GetValue(), plugin.GetParam(par_main_drive)->GetNormalized())
      << "the knob follows the undo";

  // A turn while another control is held waits for that gesture, however long it lasts.
  const IRECT held = knob(par_main_resonance)->GetRECT();
  input->Press(held.MW(), held.MH());
  input->Wheel(r.MW(), r.MH(), 1.f);
  tick(1000.0);
  EXPECT_EQ(undoDepth(), depth) << "no commit during a gesture";
  input->Release(held.MW(), held.MH());
  tick();
  EXPECT_EQ(undoDepth(), depth + 1);
}

TEST_F(IdleSync, ALatencyChangeReachesTheHostOnceAtTheNextTick)
{
  struct LatencyHost : IPluginHost
  {
    std::vector<int> latencies;
    void InformHostOfParamChange(int, double) override {}
    void BeginInformHostOfParamChange(int) override {}
    void EndInformHostOfParamChange(int) override {}
    void InformHostOfLatencyChange(int latency) override { latencies.push_back(latency); }
    void InformHostOfStateChange(bool) override {}
  } host;
  plugin.SetHost(&host);
  plugin.SetParameterValueFromHost(par_oversampling, 1.0, -1); // 2x
  EXPECT_TRUE(host.latencies.empty()) << "never from the audio thread";
  tick();
  tick();
  plugin.SetParameterValueFromHost(par_oversampling, 1.0, -1);
  tick();
  EXPECT_EQ(host.latencies, std::vector<int>{6});
  plugin.SetParameterValueFromHost(par_oversampling, 0.0, -1);
  tick();
  EXPECT_EQ(host.latencies, (std::vector<int>{6, 0}));
  plugin.SetHost(nullptr);
}

TEST_F(IdleSync, HoverHelpExplainsTheControlUnderTheMouse)
{
  IControl* own = knob(par_main_resonance);
  IControl* param = knob(par_main_drive);
  hover(*own);
  tick();
  EXPECT_EQ(bubbleText(), "own help") << "a control's own tooltip first";
  EXPECT_EQ(tagged(kTagHoverHelp)->GetValue(), 1.0);

  hover(*param);
  tick();
  EXPECT_EQ(bubbleText(), "main filter drive") << "else its parameter's entry";

  // During a drag the bubble keeps its text, even over another control.
  const IRECT from = param->GetRECT();
  input->Press(from.MW(), from.MH());
  input->MoveTo(own->GetRECT().MW(), own->GetRECT().MH());
  tick();
  EXPECT_EQ(bubbleText(), "main filter drive");
  input->Release(own->GetRECT().MW(), own->GetRECT().MH());
  tick();
  EXPECT_EQ(bubbleText(), "own help");

  input->MoveTo(280, 110); // a control with nothing to explain
  tick();
  EXPECT_FALSE(bubble()->isRequested());

  hover(*own);
  tick();
  ASSERT_TRUE(bubble()->isRequested());
  plugin.editor().setHoverHelp(false);
  tick();
  EXPECT_FALSE(bubble()->isRequested()) << "hover help off hides the bubble";
  EXPECT_EQ(tagged(kTagHoverHelp)->GetValue(), 0.0);
  EXPECT_EQ(Preferences::instance().getString(pref::kHoverHelp), "0");
}

TEST_F(IdleSync, TheHelpOfAKnobTheMorphLocksSaysWhatUnlocksIt)
{
  const std::string unlock = "pick a point or turn";
  EXPECT_NE(plugin.editor().paramTooltip(par_morph_active).find(unlock), std::string::npos)
      << "the switch's help says it";
  const auto shown = [this] {
    std::string all;
    if (bubble()->isRequested())
      for (const std::string& line : bubble()->lines())
        all += line + " ";
    return all;
  };
  plugin.SetParameterValueFromHost(par_morph_active, 1.0, -1);
  tick();
  hover(*knob(par_main_drive));
  tick();
  EXPECT_NE(shown().find("main filter drive"), std::string::npos) << shown();
  EXPECT_NE(shown().find(unlock), std::string::npos) << shown();

  plugin.morph()->selectPoint(1); // a chosen point: the knob edits it
  tick();
  input->MoveTo(280, 110);
  tick();
  hover(*knob(par_main_drive));
  tick();
  EXPECT_EQ(shown().find(unlock), std::string::npos) << shown();
}

TEST_F(IdleSync, PreferencesAreWrittenOnceAfterAChange)
{
  const std::filesystem::path file = Preferences::instance().path();
  const auto fileText = [&] { return readWholeFile(file.string()).value_or(""); };

  // The scale: saved once the user has let go of the window's corner.
  plugin.editor().editorScaleChanged(plugin.editor().state().uiScale);
  EXPECT_FALSE(plugin.editor().scaleSavePending()) << "the same scale is no change";
  graphics->Resize(940, 200, 1.5f);
  plugin.editor().editorScaleChanged(1.5f);
  graphics->SetUserResizing(true);
  std::filesystem::remove(file);
  tick();
  EXPECT_FALSE(std::filesystem::exists(file)) << "still resizing";
  graphics->SetUserResizing(false);
  tick();
  EXPECT_NE(fileText().find("ui_scale=1.500000"), std::string::npos);
  std::filesystem::remove(file);
  tick();
  tick();
  EXPECT_FALSE(std::filesystem::exists(file)) << "written once";

  // The morph look: saved once no control holds the mouse.
  const IRECT held = knob(par_main_drive)->GetRECT();
  input->Press(held.MW(), held.MH());
  plugin.morph()->setLook({0.25f, 9, 0.125f});
  plugin.editor().requestMorphLookSave();
  tick();
  EXPECT_FALSE(std::filesystem::exists(file)) << "a drag is still going on";
  input->Release(held.MW(), held.MH());
  tick();
  const std::string text = fileText();
  EXPECT_NE(text.find("morph_field_line_brightness=0.250000"), std::string::npos) << text;
  EXPECT_NE(text.find("iso_levels=9"), std::string::npos) << text;
  EXPECT_NE(text.find("grid_step=0.125000"), std::string::npos) << text;
  std::filesystem::remove(file);
  tick();
  EXPECT_FALSE(std::filesystem::exists(file)) << "written once";

  // With the editor closed a request waits for it.
  graphics->CloseEditor();
  plugin.editor().requestMorphLookSave();
  tick();
  EXPECT_FALSE(std::filesystem::exists(file));
  graphics->OpenEditor();
  tick();
  EXPECT_TRUE(std::filesystem::exists(file));
}

} // namespace
