// Learnable controls on an offscreen editor of a real Korvel, driven by injected mouse events: the
// "MIDI CC" submenu and what its entries do to the CC map and the modulation rows, the badge click,
// the depth drag, the learn blink and presses on a disabled control.
#include "../graphics/PixelProbe.h"
#include "LearnableEditor.h"

#include "presets/PresetManager.h"
#include "ui/KnobControls.h"
#include "ui/ParamControls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

using namespace yarvo;
using namespace yarvo::midi_cc;
using korvel::ui::ControlValueKnobControl;
using korvel::ui::FreqKnobControl;

namespace
{

// Fixture with three learnable controls attached to the editor: a switch for oversampling, which
// has no modulation row; a knob for resonance, which has one; and a frequency knob for the cutoff,
// which also takes the note-anchored parameter.
class LearnableControls : public LearnableEditor
{
protected:
  void SetUp() override
  {
    LearnableEditor::SetUp();
    // createLearnable is called through a const reference; the controls it returns are handed to
    // the graphics when attached below.
    const CCMediator<Korvel>& mediator = plugin.ccMediator();
    oversampling =
        mediator.createLearnable<IVSwitchControl>(IRECT(10, 10, 90, 60), par_oversampling, "", DEFAULT_STYLE);
    resonance = mediator.createLearnable<ControlValueKnobControl>(IRECT(100, 10, 180, 110), par_main_resonance, "res",
                                                                  DEFAULT_STYLE);
    cutoff = mediator.createLearnable<FreqKnobControl>(IRECT(200, 10, 280, 110), par_main_cutoff_hz,
                                                       par_main_cutoff_note_anchored, "cutoff", DEFAULT_STYLE);
    for (IControl* c :
         {static_cast<IControl*>(oversampling), static_cast<IControl*>(resonance), static_cast<IControl*>(cutoff)})
      graphics->AttachControl(c);
    // Pushes the map and row state into the new controls, so state() holds current values before
    // any test acts.
    plugin.ccMediator().refreshUI();
  }

  // Bounds of the drawn widget, where presses and the badge are placed; the control must derive
  // from IVectorBase.
  static IRECT widget(IControl* c) { return dynamic_cast<IVectorBase*>(c)->GetWidgetBounds(); }
  // Null when the parameter has no binding.
  const CCBinding* binding(int param) { return plugin.ccMediator().map().findEntry(param); }
  // Undo steps recorded so far, used to check which menu actions record a step.
  size_t undoDepth() const { return plugin.presetManager()->undoStepCount(); }
  int row(int param) const { return ccModRow(param); }
  template <class C>
  void clickBadge(C* c)
  {
    const BadgePoint b = badgeCentre(state(c), widget(c));
    // The editor clock is moved a second ahead first, so this click stands apart from any earlier
    // press.
    input->Advance(1000.);
    input->Click(b.x, b.y);
  }

  IVSwitchControl* oversampling = nullptr;
  ControlValueKnobControl* resonance = nullptr;
  FreqKnobControl* cutoff = nullptr;
};

} // namespace

TEST_F(LearnableControls, SubmenuFollowsTheCcState)
{
  // The menu has three items: the parameter's name as a title at 0, and the CC submenu at 2.
  auto menu = contextMenu(oversampling);
  ASSERT_EQ(menu->NItems(), 3);
  EXPECT_TRUE(menu->GetItem(0)->GetIsTitle());
  EXPECT_STREQ(menu->GetItem(0)->GetText(), plugin.GetParam(par_oversampling)->GetName());
  const IPopupMenu* sub = menu->GetItem(2)->GetSubmenu();
  ASSERT_NE(sub, nullptr);
  // texts() marks each item carrying the given flag with a leading asterisk, as the expected
  // strings show; an unbound control greys everything but Learn.
  EXPECT_EQ(texts(*sub, IPopupMenu::Item::kDisabled),
            (std::vector<std::string>{"Learn", "*Clear (learn a CC first)", "-", "*Invert (learn a CC first)",
                                      "*Set Min (learn a CC first)", "*Set Max (learn a CC first)"}))
      << "a greyed item says why";

  learn(oversampling, 7);
  learn(resonance, 9);
  ASSERT_EQ(binding(par_oversampling)->cc, 7);
  sub = (menu = contextMenu(oversampling))->GetItem(2)->GetSubmenu();
  // Set Min and Set Max show the parameter's text at the binding's range ends, 0 and 1 by default.
  const std::string lo = paramDisplay(*plugin.GetParam(par_oversampling), 0.0, true);
  const std::string hi = paramDisplay(*plugin.GetParam(par_oversampling), 1.0, true);
  EXPECT_EQ(
      texts(*sub, IPopupMenu::Item::kDisabled),
      (std::vector<std::string>{"Learn", "Clear (7)", "-", "Invert", "Set Min (" + lo + ")", "Set Max (" + hi + ")"}))
      << "a parameter without a modulation row offers no depth or mode";

  sub = (menu = contextMenu(resonance))->GetItem(2)->GetSubmenu();
  // Resonance has a modulation row, so its submenu adds Set Depth, Bipolar, a separator and the
  // Absolute/Modulate pair, 11 items in all.
  EXPECT_EQ(texts(*sub, IPopupMenu::Item::kDisabled).size(), 11u);
  EXPECT_EQ(texts(*sub, IPopupMenu::Item::kChecked)[kAbsolute], "*Absolute");
  // Greyed for a reason they give, as every other item of the menu.
  EXPECT_EQ(texts(*sub, IPopupMenu::Item::kDisabled)[kSetDepth], "*Set Depth (Modulate mode only)");
  EXPECT_EQ(texts(*sub, IPopupMenu::Item::kDisabled)[kBipolar], "*Bipolar (Modulate mode only)");

  choose(resonance, kModulate);
  // The mode change reaches the control through the plug-in's idle refresh, and the menu is built
  // from the control's state.
  plugin.OnIdle();
  sub = (menu = contextMenu(resonance))->GetItem(2)->GetSubmenu();
  // In Modulate the range items are greyed and show their current text, while depth and bipolar
  // become available.
  EXPECT_EQ(texts(*sub, IPopupMenu::Item::kDisabled),
            (std::vector<std::string>{"Learn", "Clear (9)", "-", "Invert",
                                      "*Set Min (" + state(resonance).rangeMinText + "; Absolute mode only)",
                                      "*Set Max (" + state(resonance).rangeMaxText + "; Absolute mode only)",
                                      "Set Depth", "Bipolar", "-", "Absolute", "Modulate"}));
  EXPECT_EQ(texts(*sub, IPopupMenu::Item::kChecked)[kModulate], "*Modulate");

  // A tracked cutoff holds its mode: "Absolute" is disabled.
  learn(cutoff, 11);
  // Cutoff goes to Modulate so that Set Depth would be enabled if the control were not disabled.
  choose(cutoff, kModulate);
  plugin.OnIdle();
  // A disabled control says why through its hook and offers its menu, without the depth drag it
  // could not take.
  std::vector<int> hooked;
  // The hook records the parameter a disabled control was pressed on.
  state(cutoff).clickHook = [&](int p) { hooked.push_back(p); };
  cutoff->SetDisabled(true);
  menu = contextMenu(cutoff);
  // Opening the menu on a disabled control fires the hook once and still shows the full menu.
  EXPECT_EQ(hooked, std::vector<int>{par_main_cutoff_hz});
  ASSERT_EQ(menu->NItems(), 3);
  sub = menu->GetItem(2)->GetSubmenu();
  EXPECT_EQ(texts(*sub, IPopupMenu::Item::kDisabled)[kLearn], "Learn");
  // Only the depth drag is refused while disabled; Learn and Bipolar stay enabled.
  EXPECT_EQ(texts(*sub, IPopupMenu::Item::kDisabled)[kSetDepth], "*Set Depth (control locked)");
  EXPECT_EQ(texts(*sub, IPopupMenu::Item::kDisabled)[kBipolar], "Bipolar");
  cutoff->SetDisabled(false);
  EXPECT_EQ(texts(*contextMenu(cutoff)->GetItem(2)->GetSubmenu(), IPopupMenu::Item::kDisabled)[kSetDepth], "Set Depth");
  // Locking the mode greys Absolute with the note-tracking reason.
  dynamic_cast<IControllable*>(cutoff)->setModeLocked(true);
  sub = (menu = contextMenu(cutoff))->GetItem(2)->GetSubmenu();
  EXPECT_EQ(texts(*sub, IPopupMenu::Item::kDisabled)[kAbsolute], "*Absolute (note tracking on)");
}

TEST_F(LearnableControls, SubmenuEntriesReachTheCcMapWithUndoForLearnAndClear)
{
  const size_t start = undoDepth();
  // Learn arms the map for this parameter and records one undo step.
  choose(resonance, kLearn);
  EXPECT_TRUE(plugin.ccMediator().map().isLearnArmed());
  EXPECT_EQ(plugin.ccMediator().map().learnParam(), par_main_resonance);
  EXPECT_EQ(undoDepth(), start + 1);
  EXPECT_TRUE(state(resonance).learning) << "the plug-in's refresh reaches the control";

  choose(resonance, kLearn); // "Learning" cancels
  EXPECT_FALSE(plugin.ccMediator().map().isLearnArmed());
  EXPECT_FALSE(state(resonance).learning);

  learn(resonance, 21);
  ASSERT_NE(binding(par_main_resonance), nullptr);
  EXPECT_EQ(binding(par_main_resonance)->cc, 21);
  EXPECT_EQ(state(resonance).cc, 21);
  EXPECT_FALSE(state(resonance).learning);
  const size_t learnt = undoDepth();

  // Set Max and Set Min take the parameter's current normalised value as the range end.
  plugin.GetParam(par_main_resonance)->SetNormalized(0.7);
  choose(resonance, kSetMax);
  plugin.GetParam(par_main_resonance)->SetNormalized(0.2);
  choose(resonance, kSetMin);
  EXPECT_NEAR(binding(par_main_resonance)->min, 0.2, 1e-9);
  EXPECT_NEAR(binding(par_main_resonance)->max, 0.7, 1e-9);
  EXPECT_EQ(state(resonance).rangeMaxText, paramDisplay(*plugin.GetParam(par_main_resonance), 0.7, true));
  // In Absolute mode Invert swaps the range ends, so 0.2..0.7 becomes 0.7..0.2, and the control's
  // copy updates at once.
  choose(resonance, kInvert);
  EXPECT_NEAR(binding(par_main_resonance)->min, 0.7, 1e-9);
  EXPECT_NEAR(binding(par_main_resonance)->max, 0.2, 1e-9);
  EXPECT_NEAR(state(resonance).rangeMin, 0.7, 1e-9) << "the control's copy follows at once";

  const int r = row(par_main_resonance);
  choose(resonance, kModulate);
  EXPECT_EQ(plugin.ccState().ccMode(par_main_resonance), 1);
  choose(resonance, kBipolar);
  EXPECT_TRUE(plugin.ccState().modBipolar(r));
  choose(resonance, kBipolar);
  EXPECT_FALSE(plugin.ccState().modBipolar(r));
  plugin.ccState().setModDepth(r, 0.25);
  choose(resonance, kInvert); // in modulate use: the depth's sign
  EXPECT_DOUBLE_EQ(plugin.ccState().modDepth(r), -0.25);
  EXPECT_NEAR(binding(par_main_resonance)->min, 0.7, 1e-9) << "the range stays";
  choose(resonance, kAbsolute);
  EXPECT_EQ(plugin.ccState().ccMode(par_main_resonance), 0);
  EXPECT_EQ(undoDepth(), learnt) << "range, invert, mode and bipolar record no undo step";

  // Clear removes the binding, sets the control's cc to -1 and records one undo step, which undo
  // then reverses back to CC 21.
  choose(resonance, kClear);
  EXPECT_EQ(binding(par_main_resonance), nullptr);
  EXPECT_EQ(state(resonance).cc, -1);
  EXPECT_EQ(undoDepth(), learnt + 1);
  plugin.presetManager()->undo();
  ASSERT_NE(binding(par_main_resonance), nullptr) << "the clear is undone";
  EXPECT_EQ(binding(par_main_resonance)->cc, 21);
}

TEST_F(LearnableControls, BadgeClickSwitchesModeUnlessLocked)
{
  learn(oversampling, 7);
  learn(resonance, 9);
  EXPECT_EQ(plugin.ccState().ccMode(par_main_resonance), 0);
  const double value = plugin.GetParam(par_main_resonance)->Value();
  // A click on the badge toggles the mode between Absolute (0) and Modulate (1) in both the row
  // and the control's copy.
  clickBadge(resonance);
  EXPECT_EQ(plugin.ccState().ccMode(par_main_resonance), 1);
  EXPECT_EQ(state(resonance).mode, 1);
  clickBadge(resonance);
  EXPECT_EQ(plugin.ccState().ccMode(par_main_resonance), 0);
  EXPECT_EQ(plugin.GetParam(par_main_resonance)->Value(), value) << "the knob under the badge did not move";

  // Hover: on the badge the knob drops its own hover look.
  const IRECT w = widget(resonance);
  const BadgePoint b = badgeCentre(state(resonance), w);
  // The hover checks need mouse-over tracking turned on for the graphics.
  graphics->EnableMouseOver(true);
  input->MoveTo(w.MW(), w.MH());
  EXPECT_TRUE(resonance->GetMouseIsOver());
  // Over the badge, the badge takes the hover and the knob reports none; moving back gives the
  // knob its hover again.
  input->MoveTo(b.x, b.y);
  EXPECT_TRUE(state(resonance).badgeHovered);
  EXPECT_FALSE(resonance->GetMouseIsOver());
  input->MoveTo(w.MW(), w.MH());
  EXPECT_FALSE(state(resonance).badgeHovered);
  EXPECT_TRUE(resonance->GetMouseIsOver());

  // While locked, a badge click leaves the mode at 0.
  dynamic_cast<IControllable*>(resonance)->setModeLocked(true);
  clickBadge(resonance);
  EXPECT_EQ(plugin.ccState().ccMode(par_main_resonance), 0);

  // Without a modulation row the press goes to the switch.
  const double before = oversampling->GetValue();
  // Oversampling has no row, so the press under its badge toggles the switch.
  clickBadge(oversampling);
  EXPECT_NE(oversampling->GetValue(), before);
}

TEST_F(LearnableControls, DepthDragPreviewsThenSendsTheDepth)
{
  learn(resonance, 9);
  choose(resonance, kModulate);
  plugin.OnIdle();
  // The parameter is set to 0.4 normalised and sent to the controls, so the knob shows it before
  // each drag.
  plugin.GetParam(par_main_resonance)->SetNormalized(0.4);
  plugin.SendCurrentParamValuesFromDelegate();
  const size_t depth = undoDepth();
  const int r = row(par_main_resonance);

  struct Case
  {
    float up;
    bool shift;
    double expected;
  };
  // Depth is drag distance over 200 px of full range, a tenth of that with shift, and limited so
  // the preview stays at or below 1: 300 px would give 1.5, but 0.4 + 0.6 reaches 1, so 0.6 is
  // stored.
  const Case cases[] = {
      {40.f, false, 0.2}, // 200 px cover the whole range
      {40.f, true, 0.02}, // ten times finer with shift
      {300.f, false, 0.6}, // the preview stops at 1
      {-20.f, false, -0.1}, // down lowers it
  };
  for (const Case& c : cases)
  {
    choose(resonance, kSetDepth);
    EXPECT_TRUE(state(resonance).depthEditArmed);
    const IRECT w = widget(resonance);
    input->Advance(1000.);
    const IMouseMod mod(true, false, c.shift);
    // A left press on the knob's centre, with shift held when the case asks for it.
    input->Press(w.MW(), w.MH(), mod);
    // The drag comes in two halves: the first puts the control into its depth drag, and the second
    // checks the preview at the full distance.
    graphics->OnMouseDrag(w.MW(), w.MH() - c.up / 2.f, 0.f, -c.up / 2.f, mod);
    EXPECT_TRUE(dynamic_cast<IControllable*>(resonance)->isDepthDragging());
    graphics->OnMouseDrag(w.MW(), w.MH() - c.up, 0.f, -c.up / 2.f, mod);
    // During the drag the knob shows value + depth clamped to 0..1, while the parameter itself
    // stays at 0.4.
    EXPECT_NEAR(resonance->GetValue(), std::clamp(0.4 + c.expected, 0.0, 1.0), 1e-6) << "the knob previews";
    EXPECT_NEAR(plugin.GetParam(par_main_resonance)->GetNormalized(), 0.4, 1e-9) << "the parameter stays";
    // Release stores the depth on the row, leaves bipolar off, returns the knob to the parameter's
    // value and disarms Set Depth.
    input->Release(w.MW(), w.MH() - c.up, mod);
    EXPECT_NEAR(plugin.ccState().modDepth(r), c.expected, 1e-6) << c.up;
    EXPECT_FALSE(plugin.ccState().modBipolar(r));
    EXPECT_NEAR(resonance->GetValue(), 0.4, 1e-9) << "back at the parameter's value";
    EXPECT_FALSE(state(resonance).depthEditArmed);
  }
  EXPECT_EQ(undoDepth(), depth) << "a depth drag records no undo step";

  // Armed, a press on the badge disarms it and sets nothing.
  choose(resonance, kSetDepth);
  // While armed, a click on the badge disarms without storing a depth, which stays at -0.1 from
  // the last case.
  clickBadge(resonance);
  EXPECT_FALSE(state(resonance).depthEditArmed);
  EXPECT_NEAR(plugin.ccState().modDepth(r), -0.1, 1e-6);

  // A control disabled during the drag ends it without a depth and with its value back.
  choose(resonance, kSetDepth);
  const IRECT w = widget(resonance);
  input->Advance(1000.);
  input->Press(w.MW(), w.MH());
  // A 40 px drag, which would give a depth of 0.2, followed by disabling the control before
  // release.
  graphics->OnMouseDrag(w.MW(), w.MH() - 40.f, 0.f, -40.f, IMouseMod(true));
  resonance->SetDisabled(true);
  input->Release(w.MW(), w.MH() - 40.f);
  // Disabling mid-drag ends it without storing: the knob returns to 0.4 and the depth keeps -0.1.
  EXPECT_FALSE(dynamic_cast<IControllable*>(resonance)->isDepthDragging());
  EXPECT_NEAR(resonance->GetValue(), 0.4, 1e-9);
  EXPECT_NEAR(plugin.ccState().modDepth(r), -0.1, 1e-6);
}

TEST_F(LearnableControls, FrequencyDepthDragShowsOctavesTheCutoffWillGet)
{
  learn(cutoff, 11);
  choose(cutoff, kModulate);
  // Cutoff is set to 1000 Hz; on a frequency row the drag's depth is in octaves, not a share of
  // the knob's range.
  plugin.GetParam(par_main_cutoff_hz)->Set(1000.0);
  plugin.SendCurrentParamValuesFromDelegate();
  choose(cutoff, kSetDepth);
  const IRECT w = widget(cutoff);
  input->Advance(1000.);
  input->Press(w.MW(), w.MH());
  graphics->OnMouseDrag(w.MW(), w.MH() - 30.f, 0.f, -30.f, IMouseMod(true));
  const IBubbleControl& bubble = *graphics->GetBubbleControl();
  // The bubble text is read before release, while it still shows the drag's depth.
  const std::string shown = bubble.GetStr();
  input->Release(w.MW(), w.MH() - 30.f);
  const double octaves = plugin.ccState().modDepth(row(par_main_cutoff_hz));
  // A 30 px drag on the cutoff gives more than half an octave.
  EXPECT_GT(octaves, 0.5);
  EXPECT_EQ(shown, formatOctaves(octaves)) << "the bubble shows the depth the plug-in stores";
}

TEST_F(LearnableControls, FormatOctaves)
{
  // Octaves split into whole octaves, semitones and cents, leading zero parts are dropped, and
  // only the first part carries the sign. For example, 0.01 oct is 12 cents; 0.0004 oct is 0.48
  // cents, which rounds to 0 and prints as a bare 0; and -1/1200 oct is exactly -1 cent.
  const std::pair<double, const char*> cases[] = {
      {1.0, "+1oct 0st 0ct"}, {-0.5, "-6st 0ct"}, {0.01, "+12ct"},         {2.5, "+2oct 6st 0ct"},
      {0.0004, "0"},          {-0.0004, "0"},     {-1.0 / 1200.0, "-1ct"},
  };
  for (const auto& [octaves, text] : cases)
    EXPECT_EQ(formatOctaves(octaves), text) << octaves;
}

TEST_F(LearnableControls, LearnBlinksUntilTheCcArrives)
{
  // Arming Learn starts the badge blink and relabels the Learn item.
  choose(resonance, kLearn);
  ASSERT_TRUE(state(resonance).blinkOn);
  EXPECT_STREQ(contextMenu(resonance)->GetItem(2)->GetSubmenu()->GetItem(kLearn)->GetText(),
               "Learning (choose to cancel)");
  const BadgePoint b = badgeCentre(state(resonance), widget(resonance));
  const IRECT badge(b.x - 4.f, b.y - 4.f, b.x + 4.f, b.y + 4.f);
  // The blink runs on the editor's clock: shown for the first half of each 500 ms, hidden after.
  const double begun = input->NowMs() - resonance->GetAnimationProgress() * kBlinkPeriodMs;
  // Moves the editor clock to sinceStart after the blink began, draws a frame, and reports whether
  // the 8×8 box around the badge has any ink.
  const auto at = [&](double sinceStart) {
    input->Advance(begun + sinceStart - input->NowMs());
    input->Frame();
    return !InkBounds(*graphics, badge, 120).Empty();
  };
  EXPECT_TRUE(at(100.));
  EXPECT_FALSE(at(300.));
  EXPECT_TRUE(at(1100.)) << "still blinking after the first period";
  EXPECT_FALSE(at(1400.));

  // A CC arriving while learning binds it; after the idle refresh the blink stops, its animation
  // function is cleared and the badge is drawn steadily.
  plugin.ccMediator().applyMidiCCWhileLearning(IMidiMsg(0, 0xB0, 30, 64));
  plugin.OnIdle();
  EXPECT_FALSE(state(resonance).blinkOn);
  EXPECT_EQ(resonance->GetAnimationFunction(), nullptr);
  EXPECT_TRUE(at(1700.)) << "a bound badge stays";
}

TEST_F(LearnableControls, DisabledControlOnlyCallsItsHook)
{
  std::vector<int> hooked;
  state(resonance).clickHook = [&](int p) { hooked.push_back(p); };
  resonance->SetDisabled(true);
  const double before = resonance->GetValue();
  const IRECT w = widget(resonance);
  // A drag, a double click and a wheel step on a disabled control each reach only the hook.
  input->Drag(w.MW(), w.MH(), w.MW(), w.MH() - 40.f);
  input->Advance(1000.);
  input->DoubleClick(w.MW(), w.MH());
  input->Wheel(w.MW(), w.MH(), 1.f);
  EXPECT_EQ(hooked.size(), 4u); // drag press, double click (two presses), wheel
  EXPECT_EQ(resonance->GetValue(), before);
  for (int p : hooked)
    EXPECT_EQ(p, par_main_resonance);
}

TEST_F(LearnableControls, CreateLearnableSetsUpForTheParameterAndTheEditorColours)
{
  // createLearnable reads from the parameter whether it has a modulation row and whether that row
  // is a frequency.
  EXPECT_TRUE(state(cutoff).modulatable && state(cutoff).frequencyRow);
  EXPECT_TRUE(state(resonance).modulatable && !state(resonance).frequencyRow);
  EXPECT_FALSE(state(oversampling).modulatable);
  EXPECT_TRUE(state(oversampling).badgeEnabled);
  // The switch still receives mouse events while disabled, which is how its click hook can fire.
  EXPECT_TRUE(oversampling->GetMouseEventsWhenDisabled());
  // Before the editor colours are set, the overlay and the pressed badge use the defaults shown.
  EXPECT_EQ(state(resonance).overlayColour, IColor(220, 110, 170, 230)) << "no editor colours yet";
  EXPECT_EQ(state(resonance).badgePressedColour, IColor(255, 95, 55, 200));

  const IColor accent(255, 1, 2, 3), modulation(255, 4, 5, 6);
  // Colours set on the mediator apply to the controls created below.
  plugin.ccMediator().accentColour = accent;
  plugin.ccMediator().modulationColour = modulation;
  const CCMediator<Korvel>& mediator = plugin.ccMediator();
  // These controls are never attached, so the unique_ptr owns and frees them.
  std::unique_ptr<IVSwitchControl> sw(
      mediator.createLearnable<IVSwitchControl>(IRECT(0, 0, 50, 50), par_oversampling, "", DEFAULT_STYLE));
  std::unique_ptr<ControlValueKnobControl> knob(
      mediator.createLearnable<ControlValueKnobControl>(IRECT(0, 0, 50, 50), par_main_drive, "", DEFAULT_STYLE));
  EXPECT_EQ(state(sw.get()).badgePressedColour, accent);
  EXPECT_EQ(state(sw.get()).overlayColour, IColor(220, 110, 170, 230)) << "no modulation row";
  EXPECT_EQ(state(knob.get()).badgePressedColour, accent);
  EXPECT_EQ(state(knob.get()).overlayColour, modulation);
}

namespace
{
/// Overlay ink (the default overlay colour is blue) at angle degrees and radius from the knob's centre.
bool overlayAt(const IGraphics& g, const IRECT& widget, float degrees, float radius)
{
  // Angles run clockwise from twelve o'clock: x = centre + r·sin a, y = centre − r·cos a.
  const float a = degrees * std::numbers::pi_v<float> / 180.f;
  const IColor c = g.GetPixel(widget.MW() + radius * std::sin(a), widget.MH() - radius * std::cos(a));
  // Blue exceeding red by more than 60 counts as overlay ink.
  return c.B - c.R > 60;
}
} // namespace

TEST_F(LearnableControls, KnobOverlayDrawsOnTheSweepOnly)
{
  // This wrap knob sweeps -180 to 180 degrees, against the ordinary knob's -135 to 135, as the
  // loop's angles below assume.
  auto* wrap = plugin.ccMediator().createLearnable<yarvo::ui::WrapKnobControl>(
      IRECT(300, 20, 380, 100), par_main_drive, "", DEFAULT_STYLE, std::vector<std::string>{});
  graphics->AttachControl(wrap);

  struct Case
  {
    bool wrapKnob;
    int mode;
    double value, depth;
    bool bipolar;
    double rangeMin, rangeMax;
    std::vector<std::pair<double, bool>> inkAt; // normalised position on the modulation radius
  };
  // Each case samples the sweep at normalised positions. Value 0.5 with depth 0.3 fills 0.5 to
  // 0.8, so 0.65 is inked and 0.35 is not. A negative depth runs downwards, bipolar covers both
  // sides of the value, and depth 0 draws nothing. On the wrap knob, 0.95 + 0.1 stops at the end
  // rather than appearing again at 0.02.
  const Case cases[] = {
      {false, 1, 0.5, 0.3, false, 0, 1, {{0.65, true}, {0.35, false}}},
      {false, 1, 0.5, -0.2, false, 0, 1, {{0.4, true}, {0.6, false}}},
      {false, 1, 0.5, -0.2, true, 0, 1, {{0.35, true}, {0.65, true}}},
      {false, 1, 0.5, 0.0, false, 0, 1, {{0.6, false}}},
      {true, 1, 0.95, 0.1, false, 0, 1, {{0.98, true}, {0.02, false}}}, // stops at the wrap point
  };
  for (const Case& c : cases)
  {
    IVKnobControl* knob = c.wrapKnob ? static_cast<IVKnobControl*>(wrap) : resonance;
    auto& learnable = *dynamic_cast<IControllable*>(knob);
    // The overlay state is set straight on the control, not through the map; a CC of 5 makes it
    // draw as bound.
    learnable.setCC(5);
    learnable.setMode(c.mode);
    learnable.setDepth(c.depth);
    learnable.setBipolar(c.bipolar);
    learnable.setRange(c.rangeMin, c.rangeMax);
    knob->SetValue(c.value);
    // Marks the control for redraw without triggering its action, so the parameter is left alone.
    knob->SetDirty(false);
    input->Frame();
    const IRECT w = knob->GetWidgetBounds();
    // Radius of the modulation ring: 80% of the knob's half-size less one pixel.
    const float rm = 0.8f * (std::min(w.W(), w.H()) / 2.f - 1.f);
    const float a1 = c.wrapKnob ? -180.f : -135.f, a2 = -a1;
    for (const auto& [at, ink] : c.inkAt)
      EXPECT_EQ(overlayAt(*graphics, w, a1 + static_cast<float>(at) * (a2 - a1), rm), ink)
          << "value " << c.value << " depth " << c.depth << " at " << at;
  }
}

TEST_F(LearnableControls, BarOverlayMarksTheRangeAndTheDepthAlongTheBottom)
{
  // A switch of a modulatable parameter draws the bar form along its bottom edge.
  auto* bar =
      plugin.ccMediator().createLearnable<IVSwitchControl>(IRECT(20, 150, 220, 190), par_main_drive, "", DEFAULT_STYLE);
  graphics->AttachControl(bar);
  auto& learnable = *dynamic_cast<IControllable*>(bar);
  learnable.setCC(5);
  const IRECT r = bar->GetRECT();
  // Reports overlay ink at x, given as a fraction of the width, at a height of 4 px above the
  // bottom edge plus above.
  const auto inkAt = [&](double x, float above) {
    input->Frame();
    const IColor c = graphics->GetPixel(r.L + static_cast<float>(x) * r.W(), r.B - 4.f - above);
    return c.B - c.R > 60;
  };

  learnable.setRange(0.25, 0.75);
  // Tick position for a range end at 0.25: one pixel of inset plus a quarter of the width less two
  // pixels, as a fraction of the full width.
  const double tick = (1.0 + 0.25 * (r.W() - 2.f)) / r.W(); // a tick's x as a fraction of the width
  EXPECT_TRUE(inkAt(tick, 3.f));
  EXPECT_FALSE(inkAt(0.5, 3.f));
  // Range ends this close to 0 and 1 count as the full range, so no ticks are drawn.
  learnable.setRange(0.00005, 0.99995);
  EXPECT_FALSE(inkAt(tick, 3.f)) << "a full range shows no ticks";

  learnable.setMode(1);
  learnable.setDepth(0.3);
  // Value 0.2 with depth 0.3 runs the line from 0.2 to 0.5, so 0.4 is inked and 0.1, below the
  // value, is not.
  bar->SetValue(0.2);
  bar->SetDirty(false);
  EXPECT_TRUE(inkAt(0.4, 0.f));
  EXPECT_FALSE(inkAt(0.1, 0.f)) << "a unipolar depth runs one way";
  learnable.setDepth(0.0);
  EXPECT_FALSE(inkAt(0.4, 0.f));
}

TEST_F(LearnableControls, EveryKindOffersTheLearnMenu)
{
  const CCMediator<Korvel>& m = plugin.ccMediator();
  const IText text;
  const std::vector<IControl*> kinds = {
      m.createLearnable<korvel::ui::ControlValueSwitchControl>(IRECT(400, 10, 460, 50), par_main_pass_type, "",
                                                               DEFAULT_STYLE),
      m.createLearnable<IVToggleControl>(IRECT(470, 10, 530, 50), par_main_midi_note_on, "", DEFAULT_STYLE, "off",
                                         "on"),
      m.createLearnable<yarvo::ui::IntDragControl>(IRECT(540, 10, 600, 50), par_main_note_oct_shift, DEFAULT_STYLE),
      m.createLearnable<yarvo::ui::FillSliderControl>(IRECT(610, 10, 700, 50), par_main_drive, COLOR_GRAY, COLOR_BLUE,
                                                      COLOR_LIGHT_GRAY, text, ""),
      m.createLearnable<yarvo::ui::SelectControl>(IRECT(400, 60, 600, 100), par_main_pass_type,
                                                  std::vector<std::string>{"a", "b", "c", "d", "e"}, "", DEFAULT_STYLE),
      m.createLearnable<IVKnobControl>(IRECT(610, 60, 670, 130), par_main_glide_ms, "", DEFAULT_STYLE),
      m.createLearnable<yarvo::ui::WrapKnobControl>(IRECT(700, 60, 760, 120), par_main_pt_variation, "", DEFAULT_STYLE,
                                                    std::vector<std::string>{"a", "b"}, 10.f, -60.f, 300.f),
  };
  for (IControl* c : kinds)
    graphics->AttachControl(c);
  for (IControl* c : kinds)
  {
    // Each choose arms learning for that control's parameter, taking over from the previous one.
    choose(c, kLearn);
    EXPECT_EQ(plugin.ccMediator().map().learnParam(), c->GetParamIdx()) << plugin.GetParam(c->GetParamIdx())->GetName();
    EXPECT_TRUE(plugin.ccMediator().map().isLearnArmed());
    input->Frame(); // every kind draws with its badge
  }
}
