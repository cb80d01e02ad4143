// The integer drag, toggle, fill slider and selector in their learnable form on an offscreen editor
// of a real Korvel, driven by injected events: where each kind carries its badge, that the bar
// overlay lies along the bottom of the whole control and shows only what a binding of its
// parameter can do, and that every event that is no CC gesture reaches the wrapped control.
#include "../graphics/PixelProbe.h"
#include "LearnableEditor.h"

#include "midi_cc/CCDisplayControl.h"
#include "ui/ParamControls.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace yarvo;
using namespace yarvo::midi_cc;
using yarvo::ui::FillSliderControl;
using yarvo::ui::IntDragControl;
using yarvo::ui::SelectControl;

namespace
{

// Six labels, so the selector's buttons run from 0 to 5. The badge test expects button 5 under the
// corner.
const std::vector<std::string> kPassTypes = {"LP", "HP", "AP", "BP", "BR", "P"};
// Red text lets the dot-colour test tell the slider apart from the display's green.
const IText kSliderText(12.f, COLOR_RED);

/// Makes the same control, plain or learnable, in the bounds given.
template <class C, class... Args>
std::function<IControl*(bool, const IRECT&)> maker(const CCMediator<Korvel>& m, int param, Args... args)
{
  // The mediator is captured by reference and must outlive the function. The arguments are copied,
  // so each call builds a fresh control from the same values.
  return [&m, param, args...](bool learnable, const IRECT& bounds) -> IControl* {
    return learnable ? m.template createLearnable<C>(bounds, param, args...) : new C(bounds, param, args...);
  };
}

class LearnableKinds : public LearnableEditor
{
protected:
  void SetUp() override
  {
    LearnableEditor::SetUp();
    const CCMediator<Korvel>& m = plugin.ccMediator();
    // The four controls get separate, non-overlapping rectangles, so clicks and pixel reads touch
    // one control only.
    intDrag = m.createLearnable<IntDragControl>(IRECT(10, 10, 70, 40), par_main_note_oct_shift, DEFAULT_STYLE);
    toggle = m.createLearnable<IVToggleControl>(IRECT(90, 10, 170, 70), par_main_midi_note_on, "", DEFAULT_STYLE, "off",
                                                "on");
    slider = m.createLearnable<FillSliderControl>(IRECT(10, 90, 250, 120), par_main_detune, COLOR_DARK_GRAY, COLOR_GRAY,
                                                  COLOR_LIGHT_GRAY, kSliderText, "");
    // The value text is shown so the depth-drag test has a bar text to compare.
    slider->setShowValue(true);
    IVStyle inset = DEFAULT_STYLE;
    // widgetFrac 0.8 shrinks the buttons inside the bounds, so the widget's corner and the
    // control's corner differ, as checked at the start of the badge test.
    inset.widgetFrac = 0.8f; // the buttons' corner is not the control's
    select = m.createLearnable<SelectControl>(IRECT(10, 140, 370, 180), par_main_pass_type, kPassTypes, "", inset);
    for (IControl* c : std::initializer_list<IControl*>{intDrag, toggle, slider, select})
      graphics->AttachControl(c);
    plugin.ccMediator().refreshUI();
    input->Frame();
  }

  /// The parameter back at its default, on every control.
  void resetParam(int param)
  {
    plugin.GetParam(param)->SetToDefault();
    // Pushes the parameter's value out to the attached controls.
    plugin.SendCurrentParamValuesFromDelegate();
  }
  /// The pixels of area, leaving out those in skip.
  std::vector<IColor> pixels(const IRECT& area, const IRECT& skip)
  {
    // Draws a frame first so the read reflects the latest state. Samples are taken at pixel
    // centres (+0.5).
    input->Frame();
    std::vector<IColor> out;
    for (float y = area.T + 0.5f; y < area.B; y += 1.f)
      for (float x = area.L + 0.5f; x < area.R; x += 1.f)
        if (!skip.Contains(x, y))
          out.push_back(graphics->GetPixel(x, y));
    return out;
  }
  /// Overlay ink (the default overlay colour is blue) at a point.
  bool overlayAt(float x, float y)
  {
    input->Frame();
    const IColor c = graphics->GetPixel(x, y);
    // Blue more than 60 above red counts as overlay; the greys of the slider's fills have red and
    // blue about equal.
    return c.B - c.R > 60;
  }

  IntDragControl* intDrag = nullptr;
  IVToggleControl* toggle = nullptr;
  FillSliderControl* slider = nullptr;
  SelectControl* select = nullptr;
};

} // namespace

TEST_F(LearnableKinds, BadgeSitsInTheCornerOfTheControlOrOfItsWidget)
{
  struct Case
  {
    IControl* control;
    LearnableState& cc;
    IRECT corner;
  };
  // With no widget laid out, the integer drag's badge corner is its own rectangle.
  ASSERT_TRUE(intDrag->GetWidgetBounds().Empty()) << "the integer drag lays out no widget";
  ASSERT_LT(select->GetWidgetBounds().B, select->GetRECT().B - 2.f) << "the buttons lie inside the selector";
  const Case cases[] = {
      {intDrag, state(intDrag), intDrag->GetRECT()},
      {toggle, state(toggle), toggle->GetWidgetBounds()},
      {slider, state(slider), slider->GetRECT()},
      {select, state(select), select->GetWidgetBounds()},
  };
  graphics->EnableMouseOver(true);
  for (const Case& c : cases)
  {
    // A binding makes the badge appear. The pointer then goes 6 px inside the corner (on the
    // badge) and 14 px inside (off it).
    learnable(c.control).setCC(5);
    input->MoveTo(c.corner.R - 6.f, c.corner.B - 6.f);
    EXPECT_TRUE(c.cc.badgeHovered) << c.control->GetParam()->GetName();
    EXPECT_FALSE(c.control->GetMouseIsOver()) << "the control drops its own hover look on the badge";
    input->MoveTo(c.corner.R - 14.f, c.corner.B - 14.f);
    EXPECT_FALSE(c.cc.badgeHovered);
    EXPECT_TRUE(c.control->GetMouseIsOver());
    // Moving far away clears the hover before the next case.
    input->MoveTo(500.f, 500.f);
  }
}

TEST_F(LearnableKinds, PressOnTheBadgeOfAnUnmodulatedKindActsOnTheControl)
{
  for (IControl* c : std::initializer_list<IControl*>{intDrag, toggle, select})
  {
    // None of these has a modulation row, so a press on the badge goes on to the control beneath
    // it.
    ASSERT_EQ(ccModRow(c->GetParamIdx()), -1);
    learnable(c).setCC(5);
  }
  const auto badgeOf = [](const IRECT& corner) { return std::pair{corner.R - 6.f, corner.B - 6.f}; };

  const double toggleBefore = plugin.GetParam(par_main_midi_note_on)->Value();
  auto [x, y] = badgeOf(toggle->GetWidgetBounds());
  input->Click(x, y);
  EXPECT_NE(plugin.GetParam(par_main_midi_note_on)->Value(), toggleBefore) << "the toggle switched";

  std::tie(x, y) = badgeOf(select->GetWidgetBounds());
  input->Click(x, y);
  // The badge corner lies over the last of the six buttons, index 5.
  EXPECT_EQ(plugin.GetParam(par_main_pass_type)->Int(), 5) << "the button under the badge";

  const double octBefore = plugin.GetParam(par_main_note_oct_shift)->Value();
  std::tie(x, y) = badgeOf(intDrag->GetRECT());
  input->Advance(1000.);
  // A 40 px drag up from the badge raises the octave shift. Mode stays 0, so the drag was not
  // taken as a CC gesture.
  input->Drag(x, y, x, y - 40.f);
  EXPECT_GT(plugin.GetParam(par_main_note_oct_shift)->Value(), octBefore) << "the integer followed the drag";
  EXPECT_EQ(plugin.ccState().ccMode(par_main_note_oct_shift), 0);

  // The selector's hovered button follows the badge rule.
  graphics->EnableMouseOver(true);
  const IRECT last = select->GetButtonRect(5);
  input->MoveTo(last.L + 3.f, last.MH());
  EXPECT_EQ(select->GetMouseOverButton(), 5);
  std::tie(x, y) = badgeOf(select->GetWidgetBounds());
  input->MoveTo(x, y);
  // Hovering the badge suppresses the button hover; moving back onto the button restores it.
  EXPECT_EQ(select->GetMouseOverButton(), -1) << "no button is hovered under the badge";
  EXPECT_TRUE(state(select).badgeHovered);
  input->MoveTo(last.L + 3.f, last.MH());
  EXPECT_EQ(select->GetMouseOverButton(), 5);
  input->MoveTo(500.f, 500.f);
  EXPECT_EQ(select->GetMouseOverButton(), -1);
}

TEST_F(LearnableKinds, SelectorBadgeOverNoButtonTakesNothing)
{
  auto* grid = plugin.ccMediator().createLearnable<SelectControl>(
      IRECT(400, 140, 560, 200), par_preFlt_A_pt, std::vector<std::string>{"a", "b", "c", "d", "e", "f"}, "",
      DEFAULT_STYLE);
  graphics->AttachControl(grid);
  // Four columns and two rows: the widget's bottom-right corner is on an empty cell. The badge is
  // neither hovered nor pressed, and the click leaves the value alone.
  grid->setGrid(4, 2); // six buttons in eight cells: the bottom-right cell is empty
  learnable(grid).setCC(5);
  const IRECT w = grid->GetWidgetBounds();
  const double before = grid->GetValue();
  graphics->EnableMouseOver(true);
  input->MoveTo(w.R - 6.f, w.B - 6.f);
  EXPECT_FALSE(state(grid).badgeHovered);
  input->Click(w.R - 6.f, w.B - 6.f);
  EXPECT_EQ(grid->GetValue(), before);
  EXPECT_FALSE(state(grid).badgePressed);
}

TEST_F(LearnableKinds, EventsThatAreNoCcGestureReachTheWrappedControl)
{
  const CCMediator<Korvel>& m = plugin.ccMediator();
  struct Kind
  {
    int param;
    float w, h;
    std::function<IControl*(bool, const IRECT&)> make;
    float fx, fy; // where the gestures start, as fractions of the control
  };
  const Kind kinds[] = {
      {par_main_note_semi_shift, 60, 30, maker<IntDragControl>(m, par_main_note_semi_shift, DEFAULT_STYLE), 0.5f, 0.5f},
      {par_preA_midi_note_on, 80, 60, maker<IVToggleControl>(m, par_preA_midi_note_on, "", DEFAULT_STYLE, "off", "on"),
       0.5f, 0.5f},
      {par_preFlt_A_detune, 200, 30,
       maker<FillSliderControl>(m, par_preFlt_A_detune, COLOR_DARK_GRAY, COLOR_GRAY, COLOR_LIGHT_GRAY, kSliderText,
                                std::string()),
       0.3f, 0.5f},
      {par_preFlt_B_pt, 300, 30,
       maker<SelectControl>(m, par_preFlt_B_pt, kPassTypes, "", DEFAULT_STYLE, EDirection::Horizontal), 0.4f, 0.5f},
  };
  const std::vector<std::pair<const char*, std::function<void(float, float)>>> gestures = {
      {"click", [&](float x, float y) { input->Click(x, y); }},
      {"drag", [&](float x, float y) { input->Drag(x, y, x + 20.f, y - 25.f); }},
      {"double click", [&](float x, float y) { input->DoubleClick(x, y); }},
      {"wheel", [&](float x, float y) { input->Wheel(x, y, 2.f); }},
  };
  for (const Kind& kind : kinds)
  {
    // The plain control sits at y 300 and the decorated one at y 400, with the same size. Every
    // gesture runs on both from the same starting value.
    IControl* plain = graphics->AttachControl(kind.make(false, IRECT(400, 300, 400 + kind.w, 300 + kind.h)));
    IControl* decorated = graphics->AttachControl(kind.make(true, IRECT(400, 400, 400 + kind.w, 400 + kind.h)));
    learnable(decorated).setCC(5);
    for (const auto& [name, gesture] : gestures)
    {
      // Slot 0 holds the plain control's result and slot 1 the decorated one's, indexed by the
      // bool c == decorated.
      double result[2];
      for (IControl* c : {plain, decorated})
      {
        // Each gesture starts from a value away from the default, so a reset to it shows.
        plugin.GetParam(kind.param)->SetNormalized(0.8);
        plugin.SendCurrentParamValuesFromDelegate();
        input->Advance(1000.);
        const IRECT& r = c->GetRECT();
        // The start points are fractions of the rectangle, such as 0.3 of the slider's width or
        // 0.4 of the selector's.
        gesture(r.L + kind.fx * r.W(), r.T + kind.fy * r.H());
        result[c == decorated] = plugin.GetParam(kind.param)->GetNormalized();
      }
      EXPECT_EQ(result[1], result[0]) << plugin.GetParam(kind.param)->GetName() << ": " << name;
    }
    // Both controls are removed, so the next kind reuses the same rectangles.
    graphics->RemoveControl(plain);
    graphics->RemoveControl(decorated);
  }
}

TEST_F(LearnableKinds, UnmodulatedKindsShowTheirBindingAsTheBadgeAlone)
{
  const std::pair<IControl*, IRECT> cases[] = {
      {intDrag, intDrag->GetRECT()}, {toggle, toggle->GetWidgetBounds()}, {select, select->GetWidgetBounds()}};
  for (const auto& [c, corner] : cases)
  {
    // The bottom 12 px strip is sampled, leaving out a 16 px square around the badge corner. After
    // the range is set the strip must be unchanged.
    const IRECT strip = c->GetRECT().GetFromBottom(12.f);
    const IRECT badge(corner.R - 14.f, corner.B - 14.f, corner.R + 2.f, corner.B + 2.f);
    const std::vector<IColor> before = pixels(strip, badge);
    learnable(c).setCC(5);
    learnable(c).setRange(0.2, 0.8);
    EXPECT_EQ(pixels(strip, badge), before) << c->GetParam()->GetName() << ": no range ticks, only the badge";
  }
}

TEST_F(LearnableKinds, FillSliderOverlayRunsAlongTheBottomEdge)
{
  ASSERT_GE(ccModRow(par_main_detune), 0);
  IControllable& cc = learnable(slider);
  cc.setCC(5);
  const IRECT r = slider->GetRECT();
  const auto tickX = [&](double u) { return r.L + 1.f + static_cast<float>(u) * (r.W() - 2.f); };
  const auto lineX = [&](double u) { return r.L + 2.f + static_cast<float>(u) * (r.W() - 4.f); };

  // The ends are also set inverted, and the same two tick positions must be inked.
  for (const auto& [lo, hi] : {std::pair{0.25, 0.75}, std::pair{0.75, 0.25}}) // inverted: the same ticks
  {
    cc.setRange(lo, hi);
    for (const double end : {0.25, 0.75})
    {
      // Each tick is inked at 5 and 8.5 px above the bottom and clear at 11. The midpoint 0.5
      // carries no tick.
      EXPECT_TRUE(overlayAt(tickX(end), r.B - 5.f)) << end;
      EXPECT_TRUE(overlayAt(tickX(end), r.B - 8.5f)) << "the tick rises 5 px";
      EXPECT_FALSE(overlayAt(tickX(end), r.B - 11.f));
    }
    EXPECT_FALSE(overlayAt(tickX(0.5), r.B - 6.f));
  }

  cc.setMode(1);
  cc.setDepth(0.3);
  slider->SetValue(0.6);
  // Marks the slider for redraw without firing its action, so the parameter is not written.
  slider->SetDirty(false);
  // Value 0.6 with depth 0.3 draws a line from 0.6 to 0.9, so 0.85 is inked and 0.45 is not.
  EXPECT_TRUE(overlayAt(lineX(0.85), r.B - 4.f));
  EXPECT_FALSE(overlayAt(lineX(0.45), r.B - 4.f));
  cc.setBipolar(true);
  // Bipolar spans 0.3 to 0.9: 0.35 is inked and 0.2 is not.
  EXPECT_TRUE(overlayAt(lineX(0.35), r.B - 4.f)) << "a bipolar depth swings both ways";
  EXPECT_FALSE(overlayAt(lineX(0.2), r.B - 4.f));
}

TEST_F(LearnableKinds, ModulatedValueDotTakesTheColourOfTheControlsText)
{
  auto* display = plugin.ccMediator().createLearnable<CCDisplayControl>(IRECT(300, 10, 420, 40), par_main_cutoff_hz,
                                                                        IText(14.f, COLOR_GREEN));
  graphics->AttachControl(display);
  const std::pair<IControl*, IColor> cases[] = {{slider, COLOR_RED}, {display, COLOR_GREEN}};
  for (const auto& [control, colour] : cases)
  {
    IControllable& cc = learnable(control);
    cc.setCC(5);
    cc.setMode(1);
    cc.setDepth(0.5);
    control->SetValue(0.1);
    cc.setModulatedValue(0.3);
    input->Frame();
    const IRECT& r = control->GetRECT();
    // The dot is read at 0.3 along the inset line, 4 px above the bottom. Its bright channels must
    // match the text colour's: red for the slider, green for the display.
    const IColor dot = graphics->GetPixel(r.L + 2.f + 0.3f * (r.W() - 4.f), r.B - 4.f);
    EXPECT_EQ(std::tuple(dot.R > 200, dot.G > 200, dot.B > 200),
              std::tuple(colour.R > 200, colour.G > 200, colour.B > 200))
        << control->GetParam()->GetName();
  }
}

TEST_F(LearnableKinds, FillSliderDepthDragPreviewsWithoutItsOwnDrag)
{
  learn(slider, 9);
  // Learn, Modulate and then Set Depth, all through the menu, arm a depth drag on the slider.
  choose(slider, kModulate);
  plugin.GetParam(par_main_detune)->SetNormalized(0.3);
  plugin.SendCurrentParamValuesFromDelegate();
  choose(slider, kSetDepth);
  const IRECT r = slider->GetRECT();
  const std::string before = slider->barText();
  input->Advance(1000.);
  input->Press(r.MW(), r.MH());
  // Mouse drag called directly: 30 px right and 40 px up, left button held.
  graphics->OnMouseDrag(r.MW() + 30.f, r.MH() - 40.f, 30.f, -40.f, IMouseMod(true));
  // 40 px up gives a 0.2 preview over the parameter's 0.3. The parameter itself stays at 0.3 until
  // release.
  EXPECT_DOUBLE_EQ(slider->GetValue(), 0.5) << "40 px up preview 0.2 more; the slider's own gearing plays no part";
  EXPECT_NE(slider->barText(), before) << "the value text follows the preview";
  EXPECT_NEAR(plugin.GetParam(par_main_detune)->GetNormalized(), 0.3, 1e-9);
  input->Release(r.MW() + 30.f, r.MH() - 40.f);
  // On release the preview becomes depth 0.2, and the slider returns to 0.3 with its former text.
  EXPECT_NEAR(plugin.ccState().modDepth(ccModRow(par_main_detune)), 0.2, 1e-6);
  EXPECT_DOUBLE_EQ(slider->GetValue(), 0.3);
  EXPECT_EQ(slider->barText(), before);
  EXPECT_FALSE(slider->IsMouseDown()) << "the slider never saw the press";
}

TEST_F(LearnableKinds, DisabledDragKindsOnlyCallTheHook)
{
  for (IControl* c : std::initializer_list<IControl*>{intDrag, slider})
  {
    std::vector<int> hooked;
    (c == slider ? state(slider) : state(intDrag)).clickHook = [&](int p) { hooked.push_back(p); };
    c->SetDisabled(true);
    const double before = c->GetValue();
    const IRECT& r = c->GetRECT();
    input->Advance(1000.);
    input->Drag(r.MW(), r.MH(), r.MW() + 20.f, r.MH() - 30.f);
    input->Advance(1000.);
    input->DoubleClick(r.MW(), r.MH());
    input->Wheel(r.MW(), r.MH(), 1.f);
    // While disabled, each press calls the hook with the parameter index, and the value stays
    // unchanged.
    EXPECT_EQ(hooked, std::vector<int>(4, c->GetParamIdx())) << "drag press, two presses of the double click, wheel";
    EXPECT_EQ(c->GetValue(), before);
    c->SetDisabled(false);
  }
}
