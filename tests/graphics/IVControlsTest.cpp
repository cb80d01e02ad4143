// The vector controls and their bases driven as a user would: knob drag with gearing and the
// fine factor, wheel, double-click default, switch stepping, tab switch buttons and hover, toggle
// texts, slider track, editable value text.
#include "EditorFixture.h"

#include "framework/graphics/IControlBases.h"
#include "framework/graphics/ITextEntryControl.h"
#include "framework/graphics/IVButtonControls.h"
#include "framework/graphics/IVKnobControl.h"

namespace
{
// A concrete slider with an empty Draw, so the mouse handling of ISliderControlBase can be driven
// without any painting.
class TestSlider : public ISliderControlBase
{
public:
  using ISliderControlBase::ISliderControlBase;
  void Draw(IGraphics&) override {}
};
} // namespace

TEST_F(EditorTest, KnobDragFollowsGearingAndTheFineFactor)
{
  // Vertical, gearing 1.0. A 10 px drag over the 100 px tall bounds should therefore move the
  // value by 10 / 100 = 0.1.
  auto* knob = new IVKnobControl({0, 0, 100, 100}, FakeDelegate::kGain, "", DEFAULT_STYLE, false, false, -135.f, 135.f,
                                 -135.f, EDirection::Vertical, 1.0);
  G().AttachControl(knob);
  const double start = knob->GetValue();
  G().OnMouseDown(50, 50, IMouseMod(true));
  G().OnMouseDrag(50, 40, 0, -10, IMouseMod(true));
  EXPECT_NEAR(knob->GetValue() - start, 10. / 100., 1e-9);
  G().OnMouseDrag(50, 30, 0, -10, IMouseMod(true, false, true)); // shift: 20 times finer
  EXPECT_NEAR(knob->GetValue() - start, 0.1 + 0.1 / 20., 1e-9);
  // With a fine factor of 100, the next fine 10 px drag adds 0.1 / 100 = 0.001 on top of the
  // earlier 0.1 + 0.005.
  knob->SetFineFactor(100.);
  G().OnMouseDrag(50, 20, 0, -10, IMouseMod(true, false, false, true)); // control too
  EXPECT_NEAR(knob->GetValue() - start, 0.1 + 0.005 + 0.001, 1e-9);
  // A 2000 px drag upward overshoots the range, and the value must clamp at 1 rather than pass it.
  G().OnMouseDrag(50, -2000, 0, -2000, IMouseMod(true));
  EXPECT_DOUBLE_EQ(knob->GetValue(), 1.);
  // The cursor stays hidden for the whole drag and only reappears on mouse up.
  EXPECT_TRUE(G().GetPlatform().IsMouseCursorHidden());
  G().OnMouseUp(50, -2000, IMouseMod(true));
  EXPECT_FALSE(G().GetPlatform().IsMouseCursorHidden());
  // Normalized 1 maps to 100 on the gain parameter, shown as "100.0 %". The log shows one
  // begin/end gesture pair for parameter 0.
  EXPECT_DOUBLE_EQ(mDelegate.GetParam(FakeDelegate::kGain)->Value(), 100.);
  EXPECT_EQ(mDelegate.mLog.front(), "begin 0");
  EXPECT_EQ(mDelegate.mLog.back(), "end 0");
  EXPECT_STREQ(knob->GetValueStr(), "100.0 %");
}

TEST_F(EditorTest, KnobWheelStepsAndDoubleClickRestoresTheDefault)
{
  auto* knob = new IVKnobControl({0, 0, 100, 100}, FakeDelegate::kGain);
  G().AttachControl(knob);
  // From the default 0.5, one wheel notch adds 0.01. A shift notch down then removes 0.001, giving
  // 0.51 - 0.001 = 0.509.
  G().OnMouseWheel(50, 50, IMouseMod(), 1.f);
  EXPECT_NEAR(knob->GetValue(), 0.51, 1e-9);
  G().OnMouseWheel(50, 50, IMouseMod(false, false, true), -1.f);
  EXPECT_NEAR(knob->GetValue(), 0.509, 1e-9);

  // A click followed by a second press 100 ms later counts as a double click, which resets the
  // knob to its default 0.5 (gain 50).
  Click(50, 50);
  Advance(100.);
  G().OnMouseDown(50, 50, IMouseMod(true));
  G().OnMouseUp(50, 50, IMouseMod(true));
  EXPECT_DOUBLE_EQ(knob->GetValue(), 0.5);
  EXPECT_DOUBLE_EQ(mDelegate.GetParam(FakeDelegate::kGain)->Value(), 50.);
}

TEST_F(EditorTest, EditableKnobValueTakesTypedText)
{
  // The fifth argument makes the value text editable, so a click inside GetValueBounds opens text
  // entry with the current display string.
  auto* knob = new IVKnobControl({0, 0, 100, 100}, FakeDelegate::kGain, "", DEFAULT_STYLE, true);
  G().AttachControl(knob);
  const IRECT value = knob->GetValueBounds();
  Click(value.MW(), value.MH());
  ASSERT_TRUE(G().IsTextEntryOpen());
  EXPECT_EQ(G().GetTextEntryControl()->GetText(), "50.0 %");
  // The backspace removes the stray "x", so return commits "25", which becomes gain 25.
  Input().Type("25x");
  Input().Key(kVK_BACK);
  Input().Key(kVK_RETURN);
  EXPECT_FALSE(G().IsTextEntryOpen());
  EXPECT_DOUBLE_EQ(mDelegate.GetParam(FakeDelegate::kGain)->Value(), 25.);

  Click(value.MW(), value.MH());
  G().OnKeyDown(0, 0, IKeyPress("9", '9'));
  G().OnKeyDown(0, 0, IKeyPress("", kVK_ESCAPE));
  EXPECT_DOUBLE_EQ(mDelegate.GetParam(FakeDelegate::kGain)->Value(), 25.) << "Esc cancels";
}

TEST_F(EditorTest, SwitchStepsThroughTheStatesAndWraps)
{
  auto* sw = new IVSwitchControl({0, 0, 100, 40}, FakeDelegate::kMode);
  G().AttachControl(sw);
  EXPECT_EQ(sw->GetNumStates(), 3);
  EXPECT_STREQ(sw->GetValueStr(), "lo");
  // With 3 states the normalized step is 0.5. Starting at 0, each click advances one state, and
  // the third click wraps back to 0.
  const std::vector<double> expected{0.5, 1.0, 0.0};
  for (double v : expected)
  {
    Click(50, 20);
    EXPECT_DOUBLE_EQ(sw->GetValue(), v);
  }
  // A fourth click lands on state 1 again: normalized 0.5, shown as "mid", with the parameter's
  // own value 1.
  Click(50, 20);
  EXPECT_STREQ(sw->GetValueStr(), "mid");
  EXPECT_DOUBLE_EQ(mDelegate.GetParam(FakeDelegate::kMode)->Value(), 1.);
  G().OnMouseWheel(50, 20, IMouseMod(), 1.f);
  EXPECT_DOUBLE_EQ(sw->GetValue(), 0.5) << "the wheel does nothing";
}

TEST_F(EditorTest, ToggleShowsItsOwnTexts)
{
  auto* t = new IVToggleControl({0, 0, 100, 40}, FakeDelegate::kSwitch, "", DEFAULT_STYLE, "off!", "on!");
  G().AttachControl(t);
  EXPECT_STREQ(t->GetValueStr(), "off!");
  Click(50, 20);
  EXPECT_STREQ(t->GetValueStr(), "on!");
  EXPECT_TRUE(mDelegate.GetParam(FakeDelegate::kSwitch)->Bool());
}

TEST_F(EditorTest, TabSwitchPressSetsTheButtonsValueAndTracksHover)
{
  int actions = 0;
  // Three buttons share 300 px, so each is 100 px wide.
  auto* tabs = new IVTabSwitchControl(
      {0, 0, 300, 30}, [&](IControl*) { ++actions; }, {"ALL ", "FREQS ", "USER "}, "",
      DEFAULT_STYLE.WithShowLabel(false));
  G().AttachControl(tabs);
  G().EnableMouseOver(true);
  ASSERT_EQ(tabs->NButtons(), 3);
  EXPECT_EQ(tabs->GetButtonRect(1), IRECT(100, 0, 200, 30));

  // x 250 falls in button 2, whose normalized value is 2 / (3 - 1) = 1.0. The press also runs the
  // action once.
  Click(250, 15);
  EXPECT_DOUBLE_EQ(tabs->GetValue(), 1.);
  EXPECT_EQ(actions, 1);
  G().OnMouseOver(150, 15, IMouseMod());
  EXPECT_EQ(tabs->GetMouseOverButton(), 1);
  // x 350 is past the control's right edge, so no button is hovered.
  G().OnMouseOver(350, 15, IMouseMod());
  EXPECT_EQ(tabs->GetMouseOverButton(), -1);

  tabs->SetValue(8.0); // out of range from outside input: drawing must not pick a missing button
  tabs->SetDirty(false);
  G().OnFrame();
}

TEST_F(EditorTest, SliderJumpsToThePressAndDragsAlongItsTrack)
{
  auto* s = new TestSlider(IRECT{0, 0, 200, 20}, FakeDelegate::kGain, EDirection::Horizontal, 1.0);
  G().AttachControl(s);
  // A press at x 50 on the 200 px track jumps straight to 50 / 200 = 0.25. A 20 px drag then adds
  // 20 / 200 = 0.1.
  G().OnMouseDown(50, 10, IMouseMod(true));
  EXPECT_DOUBLE_EQ(s->GetValue(), 0.25);
  G().OnMouseDrag(70, 10, 20, 0, IMouseMod(true));
  EXPECT_DOUBLE_EQ(s->GetValue(), 0.35);
  G().OnMouseUp(70, 10, IMouseMod(true));
  // The pause keeps the next press from counting as a double click.
  Advance(1000.);
  G().OnMouseDown(150, 10, IMouseMod(true, false, true)); // shift: keeps the value
  EXPECT_DOUBLE_EQ(s->GetValue(), 0.35);
  G().OnMouseUp(150, 10, IMouseMod(true));
}

TEST_F(EditorTest, QuickSecondPressesOnButtonsAndTabsAreNotSwallowed)
{
  int presses = 0;
  auto* b = new IVButtonControl({0, 0, 100, 40}, [&](IControl*) { ++presses; });
  auto* tabs = new IVTabSwitchControl({0, 100, 300, 130}, kNoParameter, {"a", "b", "c"});
  G().AttachControl(b);
  G().AttachControl(tabs);
  // Each press waits out the click splash and a frame, so the second press must still fire the
  // action.
  for (int i = 0; i < 2; ++i)
  {
    G().OnMouseDown(50, 20, IMouseMod(true));
    G().OnMouseUp(50, 20, IMouseMod(true));
    Advance(kClickSplashMs + 1.);
    G().OnFrame();
  }
  EXPECT_EQ(presses, 2);

  // The pause separates these presses from the button presses above. The second tab press comes
  // only 50 ms later, yet must still select button 2 (value 1).
  Advance(1000.);
  G().OnMouseDown(250, 115, IMouseMod(true));
  G().OnMouseUp(250, 115, IMouseMod(true));
  Advance(50.);
  G().OnMouseDown(250, 115, IMouseMod(true));
  G().OnMouseUp(250, 115, IMouseMod(true));
  EXPECT_DOUBLE_EQ(tabs->GetValue(), 1.);
}
