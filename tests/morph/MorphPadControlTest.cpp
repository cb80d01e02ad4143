// The morph pad over a real Korvel editor, driven by injected events: construction while the morph
// is on, point selection and drags (one undo step each), the morph-position drag, the toolbar
// actions reaching the controller and the file prompts, and the X/Y learn menu on the CC map.
#include "tests/common/RecordEdits.h"
#include "tests/morph/MorphTestSupport.h"
#include "core/Korvel.h"
#include "vocab/Params.h"
#include "files/Preferences.h"
#include "framework/graphics/IEventInjector.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/IPopupMenu.h"
#include "midi_cc/CCMap.h"
#include "morph/MorphController.h"
#include "morph/pad/MorphPadControl.h"
#include "morph/pad/MorphPadWiring.h"
#include "presets/PresetManager.h"
#include "tests/common/MorphLookPreferences.h"
#include "tests/morph/AnsweringPlatform.h"
#include "vocab/ControlTags.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace yarvo;
using namespace yarvo::morph;
using yarvo::test::PadModelStandIn;

namespace
{

// Fixture that builds a Korvel plugin with the morph switched on, opens its editor under an event
// injector and an answering platform, and attaches a morph pad under its tag. Every test below
// starts from this editor with nothing selected.
class MorphPad : public testing::Test
{
protected:
  void SetUp() override
  {
    plugin = std::make_unique<Korvel>(InstanceInfo{});
    // The morph is switched on through its host parameter. The idle tick runs before the assert,
    // which checks that the controller reports itself active before any pad is built.
    plugin->SetParameterValueFromHost(par_morph_active, 1.0, -1);
    plugin->OnIdle();
    ASSERT_TRUE(controller().isActive());
    graphics.reset(plugin->mMakeGraphicsFunc());
    // The injector wraps the graphics, so it can only be made once the graphics exist.
    input = std::make_unique<IEventInjector>(*graphics);
    graphics->OpenEditor();
    // With this platform set, file prompts are answered and recorded in platform.asked, which the
    // toolbar test compares against.
    graphics->SetPlatform(&platform);
    graphics->EnableMouseOver(true);
    const float w = static_cast<float>(graphics->Width()), h = static_cast<float>(graphics->Height());
    // The pad is inset 16 px at the left, right and bottom and starts 200 px down. The 908 x 404
    // divisors and the 16 and 200 offsets in later position checks come from this rect; for
    // example, a morph x of (x - 16) / 908.
    pad = makeMorphPad(*plugin, {16.f, 200.f, w - 16.f, h - 16.f});
    graphics->AttachControl(pad, korvel::ui::kTagMorphPad, "MORPH");
    // A first frame runs before any test injects an event.
    input->Frame();
  }
  void TearDown() override
  {
    // The platform is a member destroyed before the graphics, so the graphics' pointer to it is
    // cleared first.
    graphics->SetPlatform(nullptr);
    graphics->CloseEditor();
  }

  MorphController& controller() { return *plugin->morph(); }
  const MorphState& state() { return controller().state(); }
  PresetManager& manager() { return *plugin->presetManager(); }
  PadPos pointPos(int i) const { return pad->geometry().pointScreenPos(i); }
  // Normalized host value: the unit in which pad values and rig field coordinates are compared.
  double param(int p) const { return plugin->GetParam(p)->GetNormalized(); }

  /// A click that selects once the double-click window has passed.
  void clickPoint(int i, bool shift = false)
  {
    const PadPos c = pointPos(i);
    input->Click(c.x, c.y, IMouseMod(true, false, shift));
    // Waiting 200 ms lets the double-click window pass, so the single click's selection reaches
    // the state. With shift held the click toggles the point in the selection, as the shift-clicks
    // on point 4 below show.
    input->RunFor(200.);
  }
  void pressButton(const IRECT& r)
  {
    input->Click(r.MW(), r.MH());
    // Clicks at the rect's centre, then runs a frame so the press is processed before the test
    // reads state.
    input->Frame();
  }
  // The settings button toggles settings mode, where the toolbar and look sliders are used by the
  // tests below.
  void enterSettings() { pressButton(pad->zones().settingsButtonRect()); }
  std::vector<std::string> menuTexts(std::vector<bool>* enabled = nullptr)
  {
    // A fresh menu is built on each call, so its texts follow the current learn state and CC
    // bindings.
    IPopupMenu menu;
    pad->CreateContextMenu(menu);
    std::vector<std::string> texts;
    for (int i = 0; i < menu.NItems(); ++i)
    {
      texts.emplace_back(menu.GetItemText(i));
      // Enabled flags are appended in item order, and only when a vector is passed.
      if (enabled)
        enabled->push_back(menu.GetItem(i)->GetEnabled());
    }
    return texts;
  }

  // Declared first, the plugin is destroyed last, after the input and graphics that depend on it.
  std::unique_ptr<Korvel> plugin;
  std::unique_ptr<IGraphics> graphics;
  std::unique_ptr<IEventInjector> input;
  yarvo::test::AnsweringPlatform platform;
  // Non-owning pointer to the pad attached in SetUp.
  MorphPadControl* pad = nullptr;
};

} // namespace

TEST_F(MorphPad, IsBuiltOverTheControllerWithTheEditorsWiring)
{
  // The pad reads the controller's own state object, not a copy of it.
  EXPECT_EQ(pad->morphState(), &state());
  EXPECT_EQ(graphics->GetControlWithTag(korvel::ui::kTagMorphPad), pad);
  // The rig's aspect and snap radii fit the drawn discs of this pad.
  EXPECT_NEAR(state().rig.aspect, 908.0 / 404.0, 1e-6);
  EXPECT_NEAR(state().rig.snapRadius, 18.0 / 404.0, 1e-7);
  // The pad shows the morph position the parameters hold.
  EXPECT_EQ(pad->GetValue(0), param(par_morph_x));
  EXPECT_EQ(pad->GetValue(1), param(par_morph_y));
  // Actions that only need the editor's callbacks are on; those that need a selection are off.
  for (int action : {SaveBlend, ImportRig, ExportRig, CopyRig})
    EXPECT_TRUE(pad->isActionEnabled(action)) << action;
  for (int action : {CopySound, PasteSound, LoadSound, SavePoint, Bake, PasteRig})
    EXPECT_FALSE(pad->isActionEnabled(action)) << action;
  // The prompt shown while nothing is selected.
  EXPECT_EQ(pad->statusLines()[0], "click a point to edit its sound,");
  // The controller's look reaches the pad through the listener.
  ASSERT_NE(pad->renderer().lineBrightness, 0.9f);
  controller().showLook({0.9f, 3, 0.01f});
  EXPECT_FLOAT_EQ(pad->renderer().lineBrightness, 0.9f);
  EXPECT_EQ(pad->renderer().isoLevels(), 3);
  // showLook passed 0.01 but the renderer holds 0.02, the lower bound also seen when the grid
  // preference is set to 0.001.
  EXPECT_FLOAT_EQ(pad->renderer().gridStep, 0.02f);
}

TEST_F(MorphPad, AClickSelectsAPointAfterTheDoubleClickWindowAndAClickOnItAloneDeselects)
{
  const PadPos c = pointPos(2);
  input->Click(c.x, c.y);
  // Straight after the click only the displayed selection has the point; the state waits for the
  // double-click window.
  EXPECT_EQ(state().selection, 0u) << "the click waits out the double-click window";
  EXPECT_EQ(pad->displayedSelection(), 1u << 2);
  input->RunFor(200.);
  EXPECT_EQ(state().selection, 1u << 2);
  // With exactly one point selected, that point becomes the edit point.
  EXPECT_EQ(state().rig.editPoint, 2);
  EXPECT_EQ(pad->statusLines()[0], "editing morph point #2");
  // The selected point's sound is what the parameters hold now.
  EXPECT_EQ(param(kMorphParams[0].param), state().rig.points[2].values[0]);

  clickPoint(4, true);
  EXPECT_EQ(state().selection, (1u << 2) | (1u << 4));
  // A second shift-click removes point 4, and a plain click on point 2, now the only selected
  // point, clears the selection.
  clickPoint(4, true);
  clickPoint(2);
  EXPECT_EQ(state().selection, 0u);
}

TEST_F(MorphPad, DraggingAPointMovesItInTheRigAsOneUndoStep)
{
  const MorphPoint before = state().rig.points[3];
  const size_t steps = manager().undoStepCount();
  const PadPos c = pointPos(3);
  // The drag moves 40 px left and 30 px up in 6 steps.
  input->Drag(c.x, c.y, c.x - 40.f, c.y - 30.f, 6);
  input->Frame();
  const MorphPoint& after = state().rig.points[3];
  EXPECT_NEAR(after.x, before.x - 40.0 / 908.0, 1e-5);
  // Field y points up, so 30 px up adds 30 / 404 to y, while 40 px left subtracts 40 / 908 from x.
  EXPECT_NEAR(after.y, before.y + 30.0 / 404.0, 1e-5);
  EXPECT_EQ(state().selection, 0u) << "a drag is no click";
  // All the drag's moves form a single undo step, and the edit gesture is closed on release.
  EXPECT_EQ(manager().undoStepCount(), steps + 1);
  EXPECT_FALSE(controller().inEditGesture());

  // The undo puts back the exact coordinates, not near ones.
  manager().undo();
  EXPECT_EQ(state().rig.points[3].x, before.x);
  EXPECT_EQ(state().rig.points[3].y, before.y);
}

TEST_F(MorphPad, APointDragDrawsTheLighterFieldAndTheReleaseTheFullOne)
{
  // Both rig models get the reduced sampling while dragging and the full sampling after release.
  for (int model : {1, 4})
  {
    test::changeRig(controller(), [&](MorphRig& r) { r.model = model; });
    const PadPos c = pointPos(3);
    input->Press(c.x, c.y);
    for (int step = 1; step <= 3; ++step)
      graphics->OnMouseDrag(c.x + 10.f * step, c.y, 10.f, 0.f, IMouseMod(true));
    input->Frame();
    EXPECT_TRUE(pad->renderer().dragging) << model;
    EXPECT_EQ(pad->renderer().sampleSpacing, MorphFieldRenderer::dragSampleSpacing(model)) << model;
    input->Release(c.x + 30.f, c.y);
    input->Frame();
    EXPECT_FALSE(pad->renderer().dragging) << model;
    EXPECT_EQ(pad->renderer().sampleSpacing, MorphPadControl::kSampleSpacing) << model;
  }
}

TEST_F(MorphPad, APressMovingLessThanFourPixelsIsAClick)
{
  const PadPos c = pointPos(5);
  const double x = state().rig.points[5].x;
  // A 3 px move stays under the 4 px threshold, so the point keeps its x and is selected once the
  // window passes.
  input->Drag(c.x, c.y, c.x + 3.f, c.y, 3);
  input->RunFor(200.);
  EXPECT_EQ(state().rig.points[5].x, x);
  EXPECT_EQ(state().selection, 1u << 5);
}

TEST_F(MorphPad, WithPositionsLockedAPointDragMovesTheMorphInstead)
{
  // Lock button 0 locks point positions.
  pressButton(pad->zones().lockButtonRect(0));
  ASSERT_TRUE(state().lockPosition);
  const double x = state().rig.points[1].x;
  const PadPos c = pointPos(1);
  input->Drag(c.x, c.y, c.x + 60.f, c.y, 4);
  EXPECT_EQ(state().rig.points[1].x, x);
  // The drag ends 60 px right of the point, and morph x follows the mouse: (c.x + 60 - 16) / 908.
  EXPECT_NEAR(param(par_morph_x), (c.x + 60.f - 16.f) / 908.0, 1e-5);
  EXPECT_EQ(pad->pulseKind(), MorphPadControl::kPulsePositionLock) << "the lock that stopped the drag pulses";
}

TEST_F(MorphPad, AClickOnAParameterTheMorphDrivesPulsesThePointsUntilThePulseEnds)
{
  // Pulsing for the cutoff parameter lights the points.
  plugin->pulseMorphPadForParam(par_main_cutoff_hz);
  EXPECT_EQ(pad->pulseKind(), MorphPadControl::kPulsePoints);
  input->RunFor(100.);
  EXPECT_GT(pad->pulseLevel(), 0.f);
  // By 1000 ms in all, the pulse has ended and its kind and level are back to zero.
  input->RunFor(900.);
  EXPECT_EQ(pad->pulseKind(), 0);
  EXPECT_EQ(pad->pulseLevel(), 0.f);
}

TEST_F(MorphPad, DraggingTheMarkerMovesTheMorphPositionAndIgnoresTheHostMeanwhile)
{
  // The marker is drawn from the pad's two values, x at index 0 and y at index 1.
  const PadPos m = pad->geometry().markerScreenPos(pad->GetValue(0), pad->GetValue(1));
  const size_t steps = manager().undoStepCount();
  const float x1 = m.x + 100.f, y1 = m.y - 80.f;
  input->Press(m.x, m.y);
  graphics->OnMouseDrag(m.x + 50.f, m.y - 40.f, 50.f, -40.f, IMouseMod(true));
  EXPECT_TRUE(pad->isDraggingMorph());
  const double during = pad->GetValue(0);
  // A host value arriving mid-drag is dropped, and the drag's value stays.
  pad->SetValueFromDelegate(0.05, 0);
  EXPECT_EQ(pad->GetValue(0), during) << "the user's drag wins over host values";
  graphics->OnMouseDrag(x1, y1, 50.f, -40.f, IMouseMod(true));
  input->Release(x1, y1);
  input->Frame();

  EXPECT_FALSE(pad->isDraggingMorph());
  EXPECT_NEAR(param(par_morph_x), (x1 - 16.f) / 908.0, 1e-5);
  // Screen y grows downward, so morph y is 1 - (y1 - 200) / 404.
  EXPECT_NEAR(param(par_morph_y), 1.0 - (y1 - 200.f) / 404.0, 1e-5);
  EXPECT_EQ(manager().undoStepCount(), steps + 1) << "one morph drag, one undo step";
  // Without a drag host values move the marker.
  pad->SetValueFromDelegate(0.25, 0);
  EXPECT_EQ(pad->GetValue(0), 0.25);
}

TEST_F(MorphPad, ToolbarActionsReachTheControllerAndTheFilePrompts)
{
  // Settings mode shows the toolbar. Point 1 is then selected, so the actions that need a single
  // edit point are enabled.
  enterSettings();
  ASSERT_TRUE(state().settingsMode);
  clickPoint(1);
  ASSERT_EQ(state().rig.editPoint, 1);

  struct Case
  {
    int action;
    // Empty means no prompt was asked.
    const char* asked; ///< what the file prompt was asked ("" none)
  };
  const Case cases[] = {
      {LoadSound, "|open|fxp"},
      {SavePoint, "|save|fxp"},
      {SaveBlend, "|save|fxp"},
      {ImportRig, "|open|yarvo"},
      {ExportRig, "morph.yarvo|save|yarvo"},
  };
  for (const Case& c : cases)
  {
    // Cleared before each press, so each case sees only its own prompt.
    platform.asked.clear();
    pressButton(pad->zones().toolbarButtonRect(c.action));
    EXPECT_EQ(platform.asked, c.asked) << c.action;
  }

  // Copy point 1's sound, paste it into point 2: one undo step, identity of the copied sound.
  test::changeRig(controller(), [&](MorphRig& r) { r.points[1].values[7] = 0.123; });
  pressButton(pad->zones().toolbarButtonRect(CopySound));
  EXPECT_TRUE(pad->hasSoundClipboard());
  clickPoint(2);
  ASSERT_EQ(state().selection, 1u << 2);
  const Values before = state().rig.points[2].values;
  const size_t steps = manager().undoStepCount();
  pressButton(pad->zones().toolbarButtonRect(PasteSound));
  EXPECT_EQ(state().rig.points[2].values, state().rig.points[1].values);
  EXPECT_EQ(manager().undoStepCount(), steps + 1);

  // Bake with one point selected: that point is what is heard, so it keeps its sound.
  const Values pasted = state().rig.points[2].values;
  pressButton(pad->zones().toolbarButtonRect(Bake));
  for (size_t r = 0; r < pasted.size(); ++r)
    EXPECT_NEAR(state().rig.points[2].values[r], pasted[r], 1e-9) << r;
  EXPECT_EQ(manager().undoStepCount(), steps + 2);

  // Undo and redo through the toolbar: the bake, then the paste.
  ASSERT_TRUE(pad->isActionEnabled(Undo));
  pressButton(pad->zones().toolbarButtonRect(Undo));
  // Two undos take back the bake and then the paste, so point 2 holds its sound from before the
  // paste.
  pressButton(pad->zones().toolbarButtonRect(Undo));
  EXPECT_EQ(state().rig.points[2].values, before);
  ASSERT_TRUE(pad->isActionEnabled(Redo));
  // One redo re-applies the paste only, leaving point 2 equal to point 1 again.
  pressButton(pad->zones().toolbarButtonRect(Redo));
  EXPECT_EQ(state().rig.points[2].values, state().rig.points[1].values);
}

TEST_F(MorphPad, BakingSeveralPointsWritesTheSoundHeardWithItsFilterShape)
{
  // Low-pass and peak points side by side: their plain blend reads as a band-pass or all-pass,
  // which nobody hears.
  const IParam* passType = plugin->GetParam(par_main_pass_type);
  // Row of the pass type inside each point's values.
  const size_t typeRow = static_cast<size_t>(morphRowOf(par_main_pass_type));
  test::changeRig(controller(), [&](MorphRig& r) {
    for (int i = 0; i < kNumPoints; ++i)
      r.points[static_cast<size_t>(i)].values[typeRow] = passType->ToNormalized(i % 2 == 0 ? 0.0 : 5.0);
  });
  controller().publish();
  enterSettings(); // the toolbar shows
  clickPoint(2);
  clickPoint(4, true);
  ASSERT_EQ(state().selection, (1u << 2) | (1u << 4));
  // With two points selected there is no single edit point, so editPoint is -1.
  ASSERT_EQ(state().rig.editPoint, -1);

  Values blend{};
  // The plain blend at the current morph position, which the bake is checked against.
  state().rig.blendAt(param(par_morph_x), param(par_morph_y), blend);
  const MainFilterShape heard = controller().blendMainFilterShape(0.001);
  const double plainType = passType->Constrain(passType->FromNormalized(blend[typeRow]));
  // Guards the fixture: the heard shape must differ from the plain blended type, or the test would
  // prove nothing.
  ASSERT_TRUE(heard.userBlend || heard.passType != static_cast<int>(plainType)) << "the fixture shows no difference";

  pressButton(pad->zones().toolbarButtonRect(Bake));
  for (int point : {2, 4})
  {
    const Values& v = state().rig.points[static_cast<size_t>(point)].values;
    const auto plain = [&](int p) {
      return plugin->GetParam(p)->FromNormalized(v[static_cast<size_t>(morphRowOf(p))]);
    };
    // After the bake, each baked point's user-blend switch matches the heard shape. Its stages
    // match when the switch is on, and its pass type when it is off.
    EXPECT_EQ(plain(par_main_ub_on) > 0.5, heard.userBlend) << point;
    if (heard.userBlend)
      for (size_t k = 0; k < heard.stage.size(); ++k)
        EXPECT_NEAR(plain(par_main_ub_u + static_cast<int>(k)), heard.stage[k], 1e-6) << point << " stage " << k;
    else
      EXPECT_EQ(plain(par_main_pass_type), heard.passType) << point;
    const size_t cutoffRow = static_cast<size_t>(morphRowOf(par_main_cutoff_hz));
    // Rows outside the filter shape, such as cutoff, take the plain blend.
    EXPECT_NEAR(v[cutoffRow], blend[cutoffRow], 1e-9) << point << ": the rest is the blend";
  }
}

TEST_F(MorphPad, TheHiddenPasteButtonNeverReadsTheClipboard)
{
  int asked = 0;
  MorphPadControl::Callbacks callbacks = pad->callbacks();
  // Counts calls, so the test sees whether the pad ever asks about the clipboard.
  callbacks.canPasteRig = [&asked] {
    ++asked;
    return true;
  };
  pad->setCallbacks(std::move(callbacks));
  enterSettings();
  // Sixty frames in settings mode, with the pad marked dirty before each one, must not call
  // canPasteRig.
  for (int i = 0; i < 60; ++i)
  {
    pad->SetDirty(false);
    input->Frame();
  }
  EXPECT_EQ(asked, 0);
}

TEST_F(MorphPad, TheLearnMenuArmsClearsAndSwapsTheXYBindings)
{
  std::vector<bool> enabled;
  EXPECT_EQ(menuTexts(&enabled), (std::vector<std::string>{"Learn X", "Learn Y", "Swap X/Y", "Clear X/Y CC"}));
  // With no bindings, only the two learn items are enabled; swap and clear are not.
  EXPECT_EQ(enabled, (std::vector<bool>{true, true, false, false}));

  midi_cc::CCMap& map = plugin->ccMediator().map();
  // Item 0 arms learn for X with learn mode 1, and its text turns into a cancel item.
  pad->OnContextSelection(0);
  EXPECT_TRUE(map.isLearnArmed());
  EXPECT_EQ(map.learnParam(), par_morph_x);
  EXPECT_EQ(map.learnMode(), 1);
  EXPECT_EQ(menuTexts()[0], "Cancel learn X");
  // Choosing the same item again disarms the learn, and the controller's X/Y learn is off.
  pad->OnContextSelection(0);
  EXPECT_FALSE(map.isLearnArmed());
  EXPECT_EQ(controller().xyLearn(), yarvo::morph::XyLearn::off);

  // X on CC 20 and on CC 21, Y unbound.
  midi_cc::CCBindings bindings;
  bindings[20].push_back({par_morph_x, 20, 0.0, 1.0, 0});
  bindings[21].push_back({par_morph_x, 21, 0.0, 1.0, 0});
  map.replace(std::move(bindings));
  enabled.clear();
  EXPECT_EQ(menuTexts(&enabled),
            (std::vector<std::string>{"Learn X (CC 20)", "Learn Y", "Swap X/Y", "Clear X/Y CC (20/-)"}));
  EXPECT_EQ(enabled, (std::vector<bool>{true, true, true, true}));

  // The swap moves X's bindings to Y, so Y answers 20 and X has none left; the second swap
  // restores them.
  pad->OnContextSelection(2);
  EXPECT_EQ(map.ccForParam(par_morph_y), 20);
  EXPECT_EQ(map.ccForParam(par_morph_x), -1);
  pad->OnContextSelection(2);

  // Clearing leaves neither axis with any controller, however many were bound.
  const size_t steps = manager().undoStepCount();
  // One clear removes every binding on both axes as one undo step, and its item drops the CC list.
  pad->OnContextSelection(3);
  EXPECT_EQ(map.ccForParam(par_morph_x), -1);
  EXPECT_EQ(map.ccForParam(par_morph_y), -1);
  EXPECT_EQ(menuTexts()[3], "Clear X/Y CC");
  EXPECT_EQ(manager().undoStepCount(), steps + 1);
  manager().undo();
  // Undoing the clear brings back X's binding to CC 20.
  EXPECT_EQ(map.ccForParam(par_morph_x), 20) << "the bindings come back with their undo step";
}

TEST_F(MorphPad, TheLookSlidersSetTheControllersLookSavedAtTheNextIdleTick)
{
  enterSettings();
  const IRECT brightness = pad->zones().lookSliderRect(0);
  // A click at 75% of the brightness slider's width sets 0.75.
  input->Click(brightness.L + 0.75f * brightness.W(), brightness.MH());
  EXPECT_NEAR(controller().look().lineBrightness, 0.75f, 1e-6);
  EXPECT_EQ(pad->renderer().lineBrightness, controller().look().lineBrightness);
  // The idle tick writes the look to the preferences.
  plugin->OnIdle();
  EXPECT_NEAR(Preferences::instance().morphView().lineBrightness, 0.75f, 1e-5);

  // While the slider is held the preferences are left alone; they are saved once it is let go.
  input->Advance(1000.); // not a double click
  input->Press(brightness.L + 0.75f * brightness.W(), brightness.MH());
  graphics->OnMouseDrag(brightness.L + 0.5f * brightness.W(), brightness.MH(), -0.25f * brightness.W(), 0.f,
                        IMouseMod(true));
  EXPECT_NEAR(controller().look().lineBrightness, 0.5f, 1e-6);
  plugin->OnIdle();
  // While the slider is held, the idle tick leaves the saved 0.75 alone; the release lets the next
  // tick save 0.5.
  EXPECT_NEAR(Preferences::instance().morphView().lineBrightness, 0.75f, 1e-5) << "a drag is still going on";
  input->Release(brightness.L + 0.5f * brightness.W(), brightness.MH());
  plugin->OnIdle();
  EXPECT_NEAR(Preferences::instance().morphView().lineBrightness, 0.5f, 1e-5);

  // A double click puts the default back, saved at the next tick as well.
  input->DoubleClick(brightness.L + 10.f, brightness.MH());
  // The double click restores the default brightness of 0.42.
  EXPECT_FLOAT_EQ(controller().look().lineBrightness, 0.42f);
  plugin->OnIdle();
  EXPECT_FLOAT_EQ(Preferences::instance().morphView().lineBrightness, 0.42f);
  // Preferences is a shared instance, so the look written here is forgotten before other tests
  // run.
  yarvo::test::forgetMorphLookPreferences();
}

TEST_F(MorphPad, TheLookSlidersStayWithinTheStoredRanges)
{
  enterSettings();
  // The far left of the iso slider and of the grid slider (one grid cell) would leave the ranges
  // that the state and the preferences keep, so a reload would change them.
  const IRECT iso = pad->zones().lookSliderRect(1);
  // Half a pixel in from the iso slider's left edge gives the minimum level count.
  input->Click(iso.L + 0.5f, iso.MH());
  EXPECT_EQ(controller().look().isoLevels, MorphViewPrefs::kMinIsoLevels);
  EXPECT_EQ(pad->renderer().isoLevels(), MorphViewPrefs::kMinIsoLevels);
  // Waits out the double-click window, so the next click sets a value instead of restoring a
  // default.
  input->RunFor(500.);
  const IRECT grid = pad->zones().lookSliderRect(2);
  input->Click(grid.L + 0.5f, grid.MH());
  // The grid slider's far left is the largest step; its far right stays at or above the smallest.
  EXPECT_EQ(controller().look().gridStep, MorphViewPrefs::kMaxGridStep);
  input->RunFor(500.);
  input->Click(grid.R - 0.5f, grid.MH());
  EXPECT_GE(controller().look().gridStep, MorphViewPrefs::kMinGridStep);
  // A step of 1 is clamped to kMaxGridStep in the renderer.
  pad->setGridStep(1.f);
  EXPECT_EQ(pad->renderer().gridStep, MorphViewPrefs::kMaxGridStep);

  // What the user set survives the state.
  const float step = controller().look().gridStep;
  IByteChunk chunk;
  ASSERT_TRUE(plugin->SerializeState(chunk));
  Korvel other{InstanceInfo{}};
  // A fresh instance restored from the chunk keeps the user's iso count and grid step.
  ASSERT_GT(other.UnserializeState(chunk, 0), 0);
  EXPECT_EQ(other.morph()->look().isoLevels, MorphViewPrefs::kMinIsoLevels);
  EXPECT_EQ(other.morph()->look().gridStep, step);
  yarvo::test::forgetMorphLookPreferences();
}

TEST(MorphLookPreferences, ANewInstanceStartsWithTheStoredLookClamped)
{
  // Each case sets three preference strings, then expects the clamped look of a new instance.
  const struct
  {
    const char *brightness, *iso, *grid;
    float wantBrightness;
    int wantIso;
    float wantGrid;
  } cases[] = {
      {"0.75", "9", "0.25", 0.75f, 9, 0.25f},
      {"-1", "99", "0.9", 0.f, 14, 0.5f},
      {"x", "0", "0.001", 0.42f, 1, 0.02f},
  };
  Preferences& prefs = Preferences::instance();
  for (const auto& c : cases)
  {
    prefs.set(pref::kMorphFieldLineBrightness, c.brightness);
    prefs.set(pref::kIsoLevels, c.iso);
    prefs.set(pref::kGridStep, c.grid);
    // The look is read when the instance is constructed, so each case builds a new plugin after
    // setting the strings.
    const Korvel plugin{InstanceInfo{}};
    EXPECT_EQ(plugin.morph()->look().lineBrightness, c.wantBrightness) << c.brightness;
    EXPECT_EQ(plugin.morph()->look().isoLevels, c.wantIso) << c.iso;
    EXPECT_EQ(plugin.morph()->look().gridStep, c.wantGrid) << c.grid;
  }
  yarvo::test::forgetMorphLookPreferences();
}

TEST_F(MorphPad, ADoubleClickTogglesTheClickedGroupButNeverTheLastActivePoint)
{
  clickPoint(1);
  clickPoint(2, true);
  // 0b110 is points 1 and 2.
  ASSERT_EQ(state().selection, 0b110u);
  const PadPos c = pointPos(1);
  // Double-clicking a selected point toggles the whole selected group off and keeps the group
  // selected.
  input->DoubleClick(c.x, c.y);
  input->RunFor(200.);
  EXPECT_FALSE(state().rig.points[1].active);
  EXPECT_FALSE(state().rig.points[2].active);
  EXPECT_TRUE(state().rig.points[3].active);
  EXPECT_EQ(state().selection, 0b110u) << "the group stays selected";

  // Switch off 3, 4 and 5 one by one: the last one stays on.
  for (int i : {3, 4, 5})
  {
    const PadPos p = pointPos(i);
    input->DoubleClick(p.x, p.y);
    input->RunFor(200.);
  }
  // After points 3 and 4 go off, point 5 refuses, being the last active point.
  EXPECT_FALSE(state().rig.points[3].active);
  EXPECT_FALSE(state().rig.points[4].active);
  EXPECT_TRUE(state().rig.points[5].active) << "the last active point cannot be switched off";
}

TEST_F(MorphPad, ShiftAPicksTheActiveUserPointsAndEscapeClears)
{
  // Keys go to the control under the mouse, so the mouse is moved onto the field first.
  input->MoveTo(800.f, 300.f); // keys go to the control under the mouse
  EXPECT_TRUE(input->Key(kVK_A, "A", true));
  // 0b111110 is user points 1 to 5.
  EXPECT_EQ(state().selection, 0b111110u);
  EXPECT_EQ(pad->statusLines()[0], "editing 5 morph points");
  EXPECT_TRUE(input->Key(kVK_A, "A", true)) << "all of them selected: the same keys clear";
  EXPECT_EQ(state().selection, 0u);
  // With nothing to clear, Escape reports the key as unhandled.
  EXPECT_FALSE(input->Key(kVK_ESCAPE)) << "nothing to clear";
  EXPECT_TRUE(input->Key(0, "\u0424"));
  // Here Escape is handled, unlike above, and the selection ends empty.
  EXPECT_TRUE(input->Key(kVK_ESCAPE));
  EXPECT_EQ(state().selection, 0u);

  // Both locks on: a performance surface where keys and clicks leave the selection alone and a click
  // on a point jumps the morph there.
  pressButton(pad->zones().lockButtonRect(0));
  pressButton(pad->zones().lockButtonRect(1));
  // With both locks on, Shift-A is not handled, and a click on point 4 moves morph x to the
  // point's screen x instead of selecting.
  EXPECT_FALSE(input->Key(kVK_A, "A", true));
  const PadPos c = pointPos(4);
  input->Click(c.x, c.y);
  input->RunFor(200.);
  EXPECT_EQ(state().selection, 0u);
  EXPECT_NEAR(param(par_morph_x), (c.x - 16.f) / 908.0, 1e-5);
  EXPECT_EQ(pad->statusLines()[0], "click anywhere to move the morph");
}

TEST_F(MorphPad, HoverHelpNamesThePartUnderTheMouse)
{
  // Moves the mouse to the rect's centre and returns the pad's tooltip there.
  const auto hover = [this](const IRECT& r) {
    input->MoveTo(r.MW(), r.MH());
    return std::string(pad->tooltipText());
  };
  // Moving over the field repaints nothing: the field is costly to draw.
  input->MoveTo(700.f, 300.f);
  input->Frame();
  input->MoveTo(720.f, 310.f);
  // Moving over the field leaves the pad clean, while moving onto a button marks it dirty for the
  // hover fill.
  EXPECT_FALSE(pad->IsDirty());
  EXPECT_EQ(hover(pad->zones().settingsButtonRect()), "enter morph settings");
  EXPECT_TRUE(pad->IsDirty()) << "the button's hover fill";
  EXPECT_EQ(pad->tooltipRect(), pad->zones().settingsButtonRect());
  EXPECT_EQ(hover(pad->zones().lockButtonRect(1)), "lock points sound");
  enterSettings();
  clickPoint(1);
  EXPECT_EQ(hover(pad->zones().settingsButtonRect()), "exit morph settings");
  EXPECT_EQ(hover(pad->zones().lookSliderRect(2)), "does not affect the sound");
  EXPECT_EQ(hover(pad->zones().toolbarButtonRect(Undo)), "undo");
  EXPECT_EQ(pad->hoveredButton(), Undo);
  // Only the first 14 characters are compared; the copy tooltip differs between one selected point
  // and several.
  EXPECT_EQ(hover(pad->zones().toolbarButtonRect(CopySound)).substr(0, 14), "copy this poin");
  clickPoint(2, true);
  EXPECT_EQ(hover(pad->zones().toolbarButtonRect(CopySound)).substr(0, 14), "copy a point's");
  // Mouse-out clears the tooltip and the hovered button, which reads -1.
  graphics->OnMouseOut();
  EXPECT_STREQ(pad->tooltipText(), "");
  EXPECT_EQ(pad->hoveredButton(), -1);
}

TEST(MorphPadAlone, WorksWithoutAnyCallback)
{
  PadModelStandIn model;
  MorphState& state = model.record;
  // Only points 1 to 3 are active, and points 1 and 2 get distinct sounds, so a blend mixes them.
  for (int i = 1; i <= 3; ++i)
    state.rig.points[static_cast<size_t>(i)].active = true;
  state.rig.points[1].values.fill(0.2);
  state.rig.points[2].values.fill(0.8);
  MorphPadControl pad({0.f, 0.f, 400.f, 300.f}, {par_morph_x, par_morph_y}, model, IVStyle());

  IPopupMenu menu;
  pad.CreateContextMenu(menu);
  // Without callbacks the context menu has no items.
  EXPECT_EQ(menu.NItems(), 0);
  EXPECT_TRUE(pad.OnKeyDown(0.f, 0.f, IKeyPress("A", kVK_A, true)));
  // Shift-A picks active user points 1 to 3, 0b1110, written through the model.
  EXPECT_EQ(state.selection, 0b1110u) << "the selection is written through the model alone";
  for (int action = 0; action < kNumToolbarActions; ++action)
    EXPECT_EQ(pad.isActionEnabled(action), action == Bake) << action;

  state.selection = 1u << 3;
  // The selection was written directly, so the edit point is refreshed by hand.
  state.updateEditPoint();
  pad.SetValue(0.5, 0);
  pad.SetValue(0.5, 1);
  Values blend{};
  state.rig.blendAt(0.5, 0.5, blend);
  // Starting Bake's flash also bakes: selected point 3 takes the blend at (0.5, 0.5), and the
  // selection stays.
  pad.startFlashAnimation(Bake);
  EXPECT_EQ(state.rig.points[3].values, blend);
  EXPECT_EQ(state.selection, 1u << 3);
  EXPECT_EQ(pad.flashAction(), Bake);
}
