// The product's parameter controls driven through the editor's event injection over a small
// delegate: drags, wheel, double clicks and typed values, the gestures around them, disabled
// controls, the frequency knob's note anchoring, wrap-knob detents, the value texts and the
// readouts, and what the controls paint where it matters.
#include "tests/graphics/EditorFixture.h"
#include "tests/graphics/PixelProbe.h"
#include "ui/KnobControls.h"
#include "ui/ParamControls.h"
#include "ui/Readouts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using korvel::ui::ControlValueKnobControl;
using korvel::ui::ControlValueSwitchControl;
using korvel::ui::FreqKnobControl;
using korvel::ui::noteNameFromHz;
using korvel::ui::StageCoeffsReadout;
using yarvo::ui::FillSliderControl;
using yarvo::ui::FreqModDepthReadout;
using yarvo::ui::IntDragControl;
using yarvo::ui::SelectControl;
using yarvo::ui::WrapKnobControl;

namespace
{

// Indices of the fake delegate's parameters. The tests treat kGain as 0 to 100 (shown as a
// percentage), kMode as three states with "lo" at 0 and "hi" at 2, kSwitch as the anchor flag and
// kFreq as a frequency in Hz.
constexpr int kGain = FakeDelegate::kGain;
constexpr int kMode = FakeDelegate::kMode;
constexpr int kSwitch = FakeDelegate::kSwitch;
constexpr int kFreq = FakeDelegate::kFreq;

// The fill's green channel is 200 and the hover's is 255, while the background's is 40. The pixel
// probes below can therefore tell fill from background with a green threshold of 150.
const IColor kSliderBackground{255, 40, 40, 40};
const IColor kSliderFill{255, 0, 200, 0};
const IColor kSliderHover{255, 0, 255, 0};

// Attaches the controls under test to the editor that EditorTest opens over a fake delegate. The
// delegate logs every "begin", "value" and "end" it receives as "kind index" strings, and the
// helpers here read that log.
class ParamControls : public EditorTest
{
public:
  // Attaches the control and hands back its own type, so a test can go on configuring it.
  template <typename T>
  T* attach(T* control)
  {
    G().AttachControl(control);
    return control;
  }

  // Each factory places its control at fixed bounds that overlap none of the others, so an
  // injected event at a control's centre reaches only that control.
  ControlValueKnobControl* knob()
  {
    return attach(new ControlValueKnobControl({10, 10, 110, 130}, kGain, "Gain", DEFAULT_STYLE, true));
  }
  // The anchor argument names the parameter that records note anchoring. Passing -1 gives a knob
  // with no anchor parameter, which never anchors.
  FreqKnobControl* freqKnob(int anchor = kSwitch)
  {
    return attach(new FreqKnobControl({120, 10, 220, 130}, kFreq, anchor, "Freq", DEFAULT_STYLE, true));
  }
  IntDragControl* intDrag() { return attach(new IntDragControl({230, 10, 280, 40}, kMode)); }
  FillSliderControl* slider(int param = kGain)
  {
    return attach(
        new FillSliderControl({10, 150, 210, 180}, param, kSliderBackground, kSliderFill, kSliderHover, IText(14.f)));
  }
  WrapKnobControl* wrapKnob(std::vector<std::string> labels = {"a", "b", "c", "d"}, bool wrap = true)
  {
    auto* c = attach(new WrapKnobControl({310, 40, 370, 100}, kGain, "", DEFAULT_STYLE, std::move(labels), 10.f));
    c->setWrap(wrap);
    return c;
  }

  // Both helpers read the delegate's parameter directly, not the control. norm(p) is 0 at the
  // minimum and 1 at the maximum.
  double norm(int param) const { return mDelegate.mParams[static_cast<size_t>(param)]->GetNormalized(); }
  double plain(int param) const { return mDelegate.mParams[static_cast<size_t>(param)]->Value(); }
  /// A value set by the plug-in (the host, a preset), as the editor hears of it.
  void setFromPlugin(int param, double plainValue)
  {
    // The parameter is set first so reads see the new value, then the controls are told, the way a
    // host or preset change reaches the editor.
    mDelegate.mParams[static_cast<size_t>(param)]->Set(plainValue);
    G().SetControlValuesFromDelegate(param, plainValue, false);
  }
  /// The log entries of one kind ("begin", "value", "end") for a parameter.
  long count(const std::string& kind, int param) const
  {
    // For example, kind "begin" and param 0 give "begin 0". The helper counts exact matches only.
    const std::string entry = kind + " " + std::to_string(param);
    return std::count(mDelegate.mLog.begin(), mDelegate.mLog.end(), entry);
  }
  /// The log holds whole gestures of `param` only: each begin closed by its end before the next.
  void expectGesturesOnly(int param)
  {
    // Walks the whole log once, tracking whether a gesture of `param` is open. Entries for other
    // parameters are ignored, and each value of `param` must fall inside an open gesture.
    const std::string begin = "begin " + std::to_string(param), end = "end " + std::to_string(param);
    bool open = false;
    for (const std::string& e : mDelegate.mLog)
    {
      if (e == begin)
      {
        EXPECT_FALSE(open) << "a gesture began inside another";
        open = true;
      }
      else if (e == end)
      {
        EXPECT_TRUE(open) << "a gesture ended that had not begun";
        open = false;
      }
      else if (e == "value " + std::to_string(param))
      {
        EXPECT_TRUE(open) << "a value was sent outside a gesture";
      }
    }
    // A gesture still open at the end of the log counts as a failure as well.
    EXPECT_FALSE(open);
  }
  static IRECT hitCentre(const IControl& c) { return c.GetTargetRECT(); }
};

/// Each editing control: how to make it, and the parameter it edits.
struct Editable
{
  // Used as the test instance's name, so it must be a valid gtest name with no spaces.
  const char* name;
  std::function<IControl*(ParamControls&)> make;
  // The parameter whose log entries and value the shared tests check.
  int param;
};

} // namespace

class ParamControlsEach : public ParamControls, public ::testing::WithParamInterface<Editable>
{};

namespace
{
// The wrap knob here is given no labels, unlike the four-label default, and edits the gain like
// the plain knob and the slider.
const Editable kEditables[] = {
    {"ControlValueKnob", [](ParamControls& f) -> IControl* { return f.knob(); }, kGain},
    {"FreqKnob", [](ParamControls& f) -> IControl* { return f.freqKnob(); }, kFreq},
    {"IntDrag", [](ParamControls& f) -> IControl* { return f.intDrag(); }, kMode},
    {"FillSlider", [](ParamControls& f) -> IControl* { return f.slider(); }, kGain},
    {"WrapKnob", [](ParamControls& f) -> IControl* { return f.wrapKnob({}); }, kGain},
};
} // namespace

// Starting from the minimum, a 60 px drag up must raise the value. The drag opens exactly one
// gesture, closes it once and sends at least one value inside it.
TEST_P(ParamControlsEach, DragRaisesTheValueInsideOneGesture)
{
  IControl* c = GetParam().make(*this);
  const int p = GetParam().param;
  setFromPlugin(p, mDelegate.mParams[static_cast<size_t>(p)]->GetMin());
  const IRECT r = c->GetTargetRECT();
  Input().Drag(r.MW(), r.MH(), r.MW(), r.MH() - 60.f);
  EXPECT_GT(norm(p), 0.0);
  EXPECT_EQ(count("begin", p), 1);
  EXPECT_EQ(count("end", p), 1);
  EXPECT_GE(count("value", p), 1);
  expectGesturesOnly(p);
}

// Starts from the maximum, so the double click has to move the value back to the parameter's
// default. The change must arrive as whole gestures only.
TEST_P(ParamControlsEach, DoubleClickSetsTheDefaultInsideOneGesture)
{
  IControl* c = GetParam().make(*this);
  const int p = GetParam().param;
  const IParam& param = *mDelegate.mParams[static_cast<size_t>(p)];
  setFromPlugin(p, param.GetMax());
  const IRECT r = c->GetTargetRECT();
  Input().DoubleClick(r.MW(), r.MH());
  EXPECT_DOUBLE_EQ(plain(p), param.GetDefault());
  expectGesturesOnly(p);
}

// Thirty notches up from the minimum must leave the value above 0, and thirty down must bring it
// below where it got to.
TEST_P(ParamControlsEach, WheelTurnsTheValue)
{
  IControl* c = GetParam().make(*this);
  const int p = GetParam().param;
  setFromPlugin(p, mDelegate.mParams[static_cast<size_t>(p)]->GetMin());
  const IRECT r = c->GetTargetRECT();
  for (int i = 0; i < 30; ++i)
    Input().Wheel(r.MW(), r.MH(), 1.f);
  EXPECT_GT(norm(p), 0.0);
  const double up = norm(p);
  for (int i = 0; i < 30; ++i)
    Input().Wheel(r.MW(), r.MH(), -1.f);
  EXPECT_LT(norm(p), up);
}

// Drag, wheel and double click on a disabled control must leave the value at its minimum
// (normalised 0). They must also send nothing at all, not even an empty gesture.
TEST_P(ParamControlsEach, DisabledControlEditsNothing)
{
  IControl* c = GetParam().make(*this);
  const int p = GetParam().param;
  setFromPlugin(p, mDelegate.mParams[static_cast<size_t>(p)]->GetMin());
  c->SetDisabled(true);
  const IRECT r = c->GetTargetRECT();
  Input().Drag(r.MW(), r.MH(), r.MW(), r.MH() - 24.f);
  Input().Wheel(r.MW(), r.MH(), 1.f);
  Input().DoubleClick(r.MW(), r.MH());
  EXPECT_EQ(norm(p), 0.0);
  EXPECT_TRUE(mDelegate.mLog.empty());
}

// Names each instance after its Editable's name, such as
// ParamControlsEach.DragRaisesTheValueInsideOneGesture/FillSlider.
INSTANTIATE_TEST_SUITE_P(, ParamControlsEach, ::testing::ValuesIn(kEditables),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- fine drags ----

TEST_F(ParamControls, ShiftOrControlDragsFinerByEachControlsFactor)
{
  struct Case
  {
    const char* name;
    std::function<IControl*()> make;
    int param;
    // The expected ratio of a plain drag's change to a shift drag's change over the same 20 px.
    double factor;
  };
  const Case cases[] = {
      {"knob", [&] { return knob(); }, kGain, 20.0},
      {"frequency knob", [&] { return freqKnob(-1); }, kFreq, 40.0},
      {"slider", [&] { return slider(); }, kGain, 10.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    IControl* control = c.make();
    const IRECT r = control->GetTargetRECT();
    double moved[2];
    // Pass 0 drags plainly and pass 1 with shift held (the third IMouseMod flag). Each pass
    // restarts from the minimum, and the clock moves on a second so the two drags stay separate.
    for (int fine = 0; fine < 2; ++fine)
    {
      setFromPlugin(c.param, mDelegate.mParams[static_cast<size_t>(c.param)]->GetMin());
      const double before = norm(c.param);
      Input().Advance(1000.);
      Input().Drag(r.MW(), r.MH(), r.MW(), r.MH() - 20.f, 4, IMouseMod(true, false, fine == 1));
      moved[fine] = norm(c.param) - before;
    }
    ASSERT_GT(moved[1], 0.0);
    // Allows 2 % of the factor either way. For the knob, a plain move of 0.2 must be matched by a
    // shift move of about 0.01 (0.2 / 20).
    EXPECT_NEAR(moved[0] / moved[1], c.factor, c.factor * 0.02);
    // Removes the case's control before the next case attaches its own.
    G().RemoveControl(control);
  }
}

TEST_F(ParamControls, SliderReanchorsWhenTheModifierChangesMidDrag)
{
  FillSliderControl* s = slider();
  setFromPlugin(kGain, 0.0);
  const IRECT r = s->GetRECT();
  const float y = r.MH();
  // The press only anchors the drag. The value stays at 0 rather than jumping to the point under
  // the pointer, 50 px in.
  Input().Press(r.L + 50.f, y); // the press anchors the drag; the value does not jump to the point
  EXPECT_EQ(norm(kGain), 0.0);
  G().OnMouseDrag(r.L + 90.f, y, 40.f, 0.f, IMouseMod(true));
  const double coarse = norm(kGain);
  // A plain 40 px drag on the 200 px wide slider moves 40 × 0.75 / 200 / 4 = 0.0375 in normalised
  // terms.
  EXPECT_NEAR(coarse, 40.0 * 0.75 / r.W() / 4.0, 1e-6);
  // Pressing shift with no movement must change nothing. The drag re-anchors at the current value
  // instead of rescaling the distance already dragged.
  G().OnMouseDrag(r.L + 90.f, y, 0.f, 0.f, IMouseMod(true, false, true));
  EXPECT_NEAR(norm(kGain), coarse, 1e-9) << "pressing shift must not make the value jump";
  G().OnMouseDrag(r.L + 130.f, y, 40.f, 0.f, IMouseMod(true, false, true));
  // The next 40 px with shift move 40 × 0.75 / 200 / 40 = 0.00375, a tenth of the plain move. That
  // matches the slider's factor of 10 in the test above.
  EXPECT_NEAR(norm(kGain) - coarse, 40.0 * 0.75 / r.W() / 40.0, 1e-6);
  Input().Release(r.L + 130.f, y);
  expectGesturesOnly(kGain);
}

// ---- typed values ----

TEST_F(ParamControls, TypedValueIsReadByTheParameterAndSentAsOneGesture)
{
  ControlValueKnobControl* k = knob();
  Input().Click(k->GetValueBounds().MW(), k->GetValueBounds().MH());
  ASSERT_TRUE(G().IsTextEntryOpen());
  // Clears the log after the entry opens, so the check below sees only what the committed text
  // sends.
  mDelegate.mLog.clear();
  Input().Type("75");
  Input().Key(kVK_RETURN);
  EXPECT_FALSE(G().IsTextEntryOpen());
  EXPECT_DOUBLE_EQ(plain(kGain), 75.0);
  // The typed value arrives as exactly one value inside one gesture.
  EXPECT_EQ(mDelegate.mLog, (std::vector<std::string>{"begin 0", "value 0", "end 0"}));
  EXPECT_STREQ(k->GetValueStr(), "75.0 %");
}

TEST_F(ParamControls, TextThatNamesNoValueChangesNothing)
{
  ControlValueKnobControl* k = knob();
  FreqKnobControl* f = freqKnob();
  setFromPlugin(kSwitch, 1.0); // the frequency knob is anchored to a note
  // Covers letters, empty text, whitespace, the texts for NaN and infinities, a number that
  // overflows a double, and a lone "--". The frequency knob is anchored so a refused text can be
  // seen not to unanchor it.
  for (const char* text : {"abc", "", " ", "nan", "inf", "-inf", "1e999", "--"})
  {
    SCOPED_TRACE(text);
    for (IVKnobControl* c : {static_cast<IVKnobControl*>(k), static_cast<IVKnobControl*>(f)})
    {
      const double gain = plain(kGain), freq = plain(kFreq);
      Input().Advance(1000.);
      Input().Click(c->GetValueBounds().MW(), c->GetValueBounds().MH());
      ASSERT_TRUE(G().IsTextEntryOpen());
      mDelegate.mLog.clear();
      Input().Key(kVK_BACK);
      Input().Type(text);
      Input().Key(kVK_RETURN);
      EXPECT_EQ(plain(kGain), gain);
      EXPECT_EQ(plain(kFreq), freq);
      // gtest builds this message, which calls front(), only when the check fails. That happens
      // only when the log is not empty.
      EXPECT_TRUE(mDelegate.mLog.empty()) << mDelegate.mLog.front();
    }
  }
  // The refused texts must not reach the anchor parameter either.
  EXPECT_EQ(plain(kSwitch), 1.0) << "a refused text leaves the anchoring alone";
}

TEST_F(ParamControls, TypedFrequencyUnanchorsAndADisabledKnobRefusesItsEntry)
{
  FreqKnobControl* f = freqKnob();
  setFromPlugin(kSwitch, 1.0);
  Input().Click(f->GetValueBounds().MW(), f->GetValueBounds().MH());
  Input().Type("440");
  Input().Key(kVK_RETURN);
  EXPECT_DOUBLE_EQ(plain(kFreq), 440.0);
  // A typed frequency clears the anchor along with setting the value.
  EXPECT_EQ(plain(kSwitch), 0.0);

  Input().Advance(1000.);
  Input().Click(f->GetValueBounds().MW(), f->GetValueBounds().MH());
  ASSERT_TRUE(G().IsTextEntryOpen());
  // The disable happens after the entry opened, so the commit itself must check whether the knob
  // is still enabled. Here the 880 is dropped and 440 stays.
  f->SetDisabled(true); // the plug-in disables it while the entry is open
  Input().Type("880");
  Input().Key(kVK_RETURN);
  EXPECT_DOUBLE_EQ(plain(kFreq), 440.0);
}

// ---- value texts follow the plug-in ----

TEST_F(ParamControls, ValueTextsFollowValuesFromThePlugin)
{
  ControlValueKnobControl* k = knob();
  IntDragControl* d = intDrag();
  FillSliderControl* s = slider();
  s->setShowValue(true);
  s->setSuffix("%");
  auto* sw = attach(new ControlValueSwitchControl({300, 200, 380, 230}, kMode));
  setFromPlugin(kGain, 25.0);
  setFromPlugin(kMode, 2.0);
  // Each control formats the same plug-in values in its own way. The knob shows "25.0 %", the
  // slider bar "25 %" with its suffix, and the mode controls show the state names "hi" and then
  // "lo".
  EXPECT_STREQ(k->GetValueStr(), "25.0 %");
  EXPECT_EQ(d->valueText(), "hi");
  EXPECT_EQ(s->barText(), "25 %");
  EXPECT_STREQ(sw->GetValueStr(), "hi");
  setFromPlugin(kMode, 0.0);
  EXPECT_EQ(d->valueText(), "lo");
  EXPECT_STREQ(sw->GetValueStr(), "lo");
}

TEST_F(ParamControls, SliderTextFollowsItsSettings)
{
  FillSliderControl* s = slider();
  struct Case
  {
    const char* label;
    bool showValue;
    int decimals;
    const char* suffix;
    double gain;
    const char* expected;
  };
  // The text is the label, then the value at the given decimals, then the suffix, each separated
  // by a space. With 0 decimals 2.5 rounds to "3", and with the value hidden only the label
  // remains.
  const Case cases[] = {
      {"", true, 2, "", 0.5, "0.50"},         {"", true, 1, "dB", 12.0, "12.0 dB"}, {"", true, 0, "", 2.5, "3"},
      {"Gain", true, 0, "", 40.0, "Gain 40"}, {"Gain", false, 0, "", 40.0, "Gain"},
  };
  for (const Case& c : cases)
  {
    s->label = c.label;
    s->setShowValue(c.showValue);
    s->setDecimals(c.decimals);
    s->setSuffix(c.suffix);
    setFromPlugin(kGain, c.gain);
    EXPECT_EQ(s->barText(), c.expected) << c.label << " " << c.gain;
  }
  s->setShowDisplayText(true);
  // With display text on, the bar shows the parameter's own display text for the last value, 40,
  // instead of the label and decimals.
  EXPECT_EQ(s->barText(), "40.0");
}

// ---- the frequency knob's note anchoring ----

TEST_F(ParamControls, AltSnapsToANoteAndAnchorsAndPlainEditsUnanchor)
{
  FreqKnobControl* f = freqKnob();
  setFromPlugin(kFreq, 1000.0);
  // Before the snap the text shows a frequency, not the note name.
  EXPECT_EQ(std::string(f->GetValueStr()).find("B5"), std::string::npos);
  const IRECT w = f->GetWidgetBounds();
  // Alt click snaps 1000 Hz to the nearest note, B5 at 987.77 Hz, sets the anchor and makes the
  // value text the bare note name.
  Input().Click(w.MW(), w.MH(), IMouseMod(true, false, false, false, true));
  EXPECT_NEAR(plain(kFreq), 987.77, 0.01);
  EXPECT_EQ(plain(kSwitch), 1.0);
  EXPECT_STREQ(f->GetValueStr(), "B5");

  struct Edit
  {
    const char* name;
    std::function<void()> act;
  };
  const Edit edits[] = {
      {"drag", [&] { Input().Drag(w.MW(), w.MH(), w.MW(), w.MH() - 10.f); }},
      {"wheel", [&] { Input().Wheel(w.MW(), w.MH(), 1.f); }},
      {"double click", [&] { Input().DoubleClick(w.MW(), w.MH()); }},
  };
  for (const Edit& e : edits)
  {
    SCOPED_TRACE(e.name);
    // Re-anchors through the plug-in before each edit, so that every kind of edit is shown to
    // clear the anchor on its own.
    setFromPlugin(kSwitch, 1.0);
    Input().Advance(1000.);
    e.act();
    EXPECT_EQ(plain(kSwitch), 0.0);
    // Once unanchored, the text must contain no note letter at all.
    EXPECT_EQ(std::string(f->GetValueStr()).find_first_of("ABCDEFG"), std::string::npos) << f->GetValueStr();
  }
}

TEST_F(ParamControls, FreqKnobWithoutAnchorNeverAnchorsAndCustomTextWins)
{
  FreqKnobControl* f = freqKnob(-1);
  setFromPlugin(kFreq, 1000.0);
  const IRECT w = f->GetWidgetBounds();
  // With no anchor parameter the Alt click still snaps to B5, but nothing can record the anchor,
  // so kSwitch stays 0.
  Input().Click(w.MW(), w.MH(), IMouseMod(true, false, false, false, true));
  EXPECT_NEAR(plain(kFreq), 987.77, 0.01) << "alt still snaps";
  EXPECT_EQ(plain(kSwitch), 0.0);
  // Custom text replaces the value text and stays after the value changes.
  f->setDisplayMode(FreqKnobControl::kCustomText, "tracking");
  EXPECT_STREQ(f->GetValueStr(), "tracking");
  setFromPlugin(kFreq, 500.0);
  EXPECT_STREQ(f->GetValueStr(), "tracking");
}

TEST(NoteNames, NearestNoteWithCentsMark)
{
  struct Case
  {
    double hz, tolerance;
    const char* name;
  };
  // The second field is a tolerance in cents, and a '+' or '-' shows how the frequency lies
  // against the nearest note once it is off by more than that. For example, 20 Hz is about 48.7
  // cents above D#0 (19.45 Hz), so a tolerance of 1 gives "D#0+" and 50 gives "D#0". Zero,
  // negative and NaN frequencies give an empty name.
  const Case cases[] = {{440.0, 1, "A4"},  {261.63, 1, "C4"}, {8.1758, 1, "C-1"}, {20.0, 1, "D#0+"},
                        {20.0, 50, "D#0"}, {19.0, 1, "D#0-"}, {450.0, 1, "A4+"},  {430.0, 1, "A4-"},
                        {0.0, 1, ""},      {-5.0, 1, ""},     {NAN, 1, ""}};
  for (const Case& c : cases)
    EXPECT_EQ(noteNameFromHz(c.hz, c.tolerance), c.name) << c.hz;
}

// ---- wrap knob ----

TEST_F(ParamControls, WrapKnobRestsOnDetentsAndWrapsRound)
{
  // Four labels give four positions 0.25 apart that wrap round. In the drags below, 4 widget
  // heights of travel span the whole range.
  WrapKnobControl* k = wrapKnob();
  setFromPlugin(kGain, 0.0);
  const IRECT w = k->GetWidgetBounds();
  const float h = w.H();
  // Within the snap zone the value stays on the position.
  Input().Drag(w.MW(), w.MH(), w.MW(), w.MH() - h * 4.f * 0.02f);
  // A drag of 2 % of the range stays inside the detent's snap zone, so the value does not leave
  // position 0.
  EXPECT_DOUBLE_EQ(norm(kGain), 0.0);
  // Half a step is half-way between positions 0 and 1.
  Input().Advance(1000.);
  Input().Drag(w.MW(), w.MH(), w.MW(), w.MH() - h * 4.f * 0.125f);
  EXPECT_NEAR(norm(kGain), 0.125, 1e-6);
  // Down past the bottom wraps to the top of the range.
  setFromPlugin(kGain, 0.0);
  Input().Advance(1000.);
  // Dragging down from 0 wraps: half the range down lands on 0.5, and a quarter down lands on
  // 0.75.
  Input().Drag(w.MW(), w.MH(), w.MW(), w.MH() + h * 4.f * 0.5f);
  EXPECT_NEAR(norm(kGain), 0.5, 1e-6);
  setFromPlugin(kGain, 0.0);
  Input().Advance(1000.);
  Input().Drag(w.MW(), w.MH(), w.MW(), w.MH() + h * 4.f * 0.25f);
  EXPECT_NEAR(norm(kGain), 0.75, 1e-6);
}

TEST_F(ParamControls, WrapKnobWheelStepsThroughPositions)
{
  WrapKnobControl* k = wrapKnob();
  setFromPlugin(kGain, 0.0);
  const IRECT w = k->GetWidgetBounds();
  // Each notch steps one position (0.25), and the step after 0.75 wraps back to 0.
  std::vector<double> seen;
  for (int i = 0; i < 4; ++i)
  {
    Input().Wheel(w.MW(), w.MH(), 1.f);
    seen.push_back(norm(kGain));
  }
  EXPECT_EQ(seen, (std::vector<double>{0.25, 0.5, 0.75, 0.0}));

  G().RemoveControl(k);
  // Eleven labels give 10 steps. With wrapping off, wheel steps stop at the ends: 90 (0.9) goes up
  // three steps only as far as 1.0, and 10 goes down to 0.
  WrapKnobControl* stepped = wrapKnob({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, false);
  EXPECT_EQ(stepped->steps(), 10);
  setFromPlugin(kGain, 90.0);
  // The new knob has the removed knob's bounds, so the old widget rectangle w still aims at it.
  for (int i = 0; i < 3; ++i)
    Input().Wheel(w.MW(), w.MH(), 1.f);
  EXPECT_DOUBLE_EQ(norm(kGain), 1.0);
  setFromPlugin(kGain, 10.0);
  for (int i = 0; i < 3; ++i)
    Input().Wheel(w.MW(), w.MH(), -1.f);
  EXPECT_DOUBLE_EQ(norm(kGain), 0.0);
}

TEST(WrapKnob, BoundsMakeRoomForTheLongestLabel)
{
  const IVStyle style = DEFAULT_STYLE.WithLabelText(IText(10.f));
  const IRECT r = WrapKnobControl::boundsWithLabels({100, 100, 140, 140}, style, {"ab", "long", "é"});
  // The longest label, "long", has 4 characters. Each side gains 10 × 0.62 × 4 + 4.5 = 29.3, so L
  // is 70.7 and R is 169.3, and top and bottom each gain 14.5.
  EXPECT_FLOAT_EQ(r.L, 100.f - (10.f * 0.62f * 4.f + 4.5f));
  EXPECT_FLOAT_EQ(r.R, 140.f + (10.f * 0.62f * 4.f + 4.5f));
  EXPECT_FLOAT_EQ(r.T, 100.f - 14.5f);
  EXPECT_FLOAT_EQ(r.B, 140.f + 14.5f);
}

// ---- select ----

TEST_F(ParamControls, SelectPicksTheButtonPressedAndLaysOutGrids)
{
  auto* s = attach(new SelectControl({10, 200, 160, 260}, kMode));
  // With no labels given, the buttons come from the parameter's states, and clicking the third one
  // sets mode 2 inside one gesture.
  ASSERT_EQ(s->NButtons(), 3) << "one button per state of the parameter";
  const IRECT b2 = s->GetButtonRect(2);
  Input().Click(b2.MW(), b2.MH());
  EXPECT_EQ(plain(kMode), 2.0);
  expectGesturesOnly(kMode);

  auto* grid = attach(new SelectControl({200, 200, 300, 260}, kMode, {"1", "2", "3", "4", "5"}));
  // The grid lays out buttons 0 and 1 on the first row and 2 and 3 on the second, with 3 under 1.
  // The fifth button takes button 2's rectangle.
  grid->setGrid(2, 2);
  ASSERT_EQ(grid->NButtons(), 5);
  EXPECT_EQ(grid->GetButtonRect(4), grid->GetButtonRect(2)) << "the fifth button shares the last row";
  EXPECT_FLOAT_EQ(grid->GetButtonRect(3).L, grid->GetButtonRect(1).L);
  EXPECT_FLOAT_EQ(grid->GetButtonRect(3).T, grid->GetButtonRect(2).T);
}

// ---- what is painted ----

TEST_F(ParamControls, SelectFillsAtFullOrDisabledAlphaWhateverTheColoursAlpha)
{
  // The pressed colour is tried fully opaque and at half alpha, and both must paint alike.
  // Enabled, the button's centre reads full red. Disabled, it reads about 89, roughly 35 % of 255
  // over the black background.
  for (int alpha : {255, 128})
  {
    SCOPED_TRACE(alpha);
    const IVStyle style = DEFAULT_STYLE.WithDrawFrame(false)
                              .WithShowLabel(false)
                              .WithColor(kBG, COLOR_BLACK)
                              .WithColor(kPR, IColor(alpha, 255, 0, 0))
                              .WithColor(kX1, COLOR_TRANSPARENT);
    auto* s = attach(new SelectControl({10, 200, 160, 260}, kMode, {"", "", ""}, "", style));
    setFromPlugin(kMode, 0.0);
    s->SetDisabled(true);
    Input().Frame();
    const IRECT b = s->GetButtonRect(0);
    EXPECT_NEAR(G().GetPixel(b.MW(), b.MH()).R, 89, 2) << "faded once, not again by the framework's dimming";
    s->SetDisabled(false);
    Input().Frame();
    EXPECT_NEAR(G().GetPixel(b.MW(), b.MH()).R, 255, 2);
    G().RemoveControl(s);
  }
}

TEST_F(ParamControls, SliderFillsBetweenOriginAndValue)
{
  FillSliderControl* s = slider();
  s->setOrigin(0.5f);
  const IRECT r = s->GetRECT();
  // Samples a pixel 3 px below the bar's top at a fraction of its width. Fill (green 200) and
  // hover (255) pass the 150 threshold, and the background (40) does not.
  auto isFill = [&](float frac) { return G().GetPixel(r.L + r.W() * frac, r.T + 3.f).G > 150; };
  // The origin is 0.5 and the value 25 is 0.25, so the fill spans from 0.25 to 0.5. Samples at 0.3
  // and 0.45 show fill, and samples at 0.2 and 0.6 do not.
  setFromPlugin(kGain, 25.0);
  Input().Frame();
  EXPECT_FALSE(isFill(0.2f));
  EXPECT_TRUE(isFill(0.3f));
  EXPECT_TRUE(isFill(0.45f));
  EXPECT_FALSE(isFill(0.6f));
  setFromPlugin(kGain, 50.0);
  Input().Frame();
  EXPECT_FALSE(isFill(0.45f)) << "no fill at the origin";
  EXPECT_FALSE(isFill(0.55f));
  // Full, the fill stops a pixel short of either end: bars side by side never read as one.
  s->setOrigin(0.f);
  setFromPlugin(kGain, 100.0);
  Input().Frame();
  // At full value, pixels 1.5 px in from each end are filled and pixels 0.5 px in are not.
  EXPECT_TRUE(G().GetPixel(r.L + 1.5f, r.T + 3.f).G > 150);
  EXPECT_TRUE(G().GetPixel(r.R - 1.5f, r.T + 3.f).G > 150);
  EXPECT_FALSE(G().GetPixel(r.L + 0.5f, r.T + 3.f).G > 150);
  EXPECT_FALSE(G().GetPixel(r.R - 0.5f, r.T + 3.f).G > 150);
}

// A text plate keeps the fill's edge off the value text: the fill stops at the plate and goes on
// beyond it.
TEST_F(ParamControls, TheFillsEdgeStopsShortOfTheValueText)
{
  FillSliderControl* s = slider();
  s->setShowValue(true);
  s->textPlate = IColor(255, 60, 60, 60);
  const IRECT r = s->GetRECT();
  auto isFill = [&](float frac) { return G().GetPixel(r.L + r.W() * frac, r.T + 3.f).G > 150; };
  // At 50 the fill's edge falls at the middle, under the value text. The plate then covers the top
  // row at 0.48 and at 0.52.
  setFromPlugin(kGain, 50.0); // the edge in the middle of the bar, where the text is
  Input().Frame();
  EXPECT_TRUE(isFill(0.1f));
  EXPECT_FALSE(isFill(0.48f)) << "the edge runs through the text";
  EXPECT_FALSE(isFill(0.52f));
  // Below the text the fill goes on to its edge: the bar still shows how full it is.
  auto isFillBelow = [&](float frac) { return G().GetPixel(r.L + r.W() * frac, r.B - 1.5f).G > 150; };
  // The row 1.5 px above the bottom runs under the plate, so the fill shows there up to its edge:
  // 0.46 is filled and 0.54 is not.
  EXPECT_TRUE(isFillBelow(0.46f));
  EXPECT_FALSE(isFillBelow(0.54f));
}

TEST_F(ParamControls, NoteTrackingHighlightHugsItsTextInsideTheKnob)
{
  FreqKnobControl* f = freqKnob(-1);
  f->setValueHighlight(COLOR_WHITE, COLOR_BLACK);
  Input().Frame();
  const IRECT v = f->GetValueBounds();
  // A probe 5 px left of the knob's bounds, level with the value text, where a neighbour's text
  // would sit.
  const float beside = f->GetRECT().L - 5.f, y = v.MH();
  const int before = Brightness(G(), beside, y);
  f->setNoteTrackingMark(true);
  Input().Frame();
  // The plate covers the text and a little round it, never the neighbours' texts beside the knob.
  EXPECT_EQ(Brightness(G(), beside, y), before) << "the highlight stays off the neighbours";
  // The part of the value bounds that lies inside the knob. Its centre near the top must be white
  // from the plate, while its left edge must not be.
  const IRECT room = v.Intersect(f->GetRECT());
  EXPECT_EQ(Brightness(G(), room.MW(), v.T + 1.f), 255) << "the plate sits behind the value";
  EXPECT_NE(Brightness(G(), room.L + 1.f, v.T + 1.f), 255) << "and hugs the text, short of the knob's edge";
  f->setNoteTrackingMark(false);
  Input().Frame();
  EXPECT_EQ(Brightness(G(), beside, y), before);
}

// ---- readouts ----

TEST_F(ParamControls, StageReadoutRedrawsOnlyOnChange)
{
  // The readout ignores the mouse until it is given a click action. Three coefficients give three
  // rows.
  auto* r = attach(new StageCoeffsReadout({10, 200, 110, 280}));
  EXPECT_TRUE(r->GetIgnoreMouse());
  r->setCoefficients(1.0, -0.5, 0.0);
  EXPECT_EQ(r->rowCount, 3);
  Input().Frame();
  r->setCoefficients(1.0, -0.5, 0.0);
  // Setting the same values again after a frame leaves the readout clean, so nothing is redrawn.
  EXPECT_FALSE(r->IsDirty());
  r->setCoefficients(1.0, -0.5, NAN);
  EXPECT_TRUE(r->IsDirty());
  Input().Frame();
  r->setCoefficients(1.0, -0.5, NAN);
  // NaN compares unequal even to itself, so a NaN coefficient marks the readout dirty on every
  // set.
  EXPECT_TRUE(r->IsDirty()) << "not-a-number never equals the last value";
  EXPECT_EQ(StageCoeffsReadout::formatValue(1.0), "+1.0");
  EXPECT_EQ(StageCoeffsReadout::formatValue(-0.5), "-0.5");

  int clicks = 0;
  r->setClickAction([&] { ++clicks; });
  EXPECT_FALSE(r->GetIgnoreMouse());
  // (60, 240) lies inside the readout's bounds, 10 to 110 across and 200 to 280 down.
  Input().Click(60, 240);
  EXPECT_EQ(clicks, 1);
}

TEST(FreqModDepthReadout, OctavesSemitonesAndCents)
{
  FreqModDepthReadout r({0, 0, 100, 60});
  using Texts = std::array<std::string, 3>;
  // Before any depth is set, all three fields show "--".
  EXPECT_EQ(r.valueTexts(), (Texts{"--", "--", "--"}));
  r.setDepth(-1.5, true);
  // -1.5 octaves read as -1 octave, -6 semitones and 0 cents. 0.0125 octaves are 0.15 semitones,
  // which read as 0, 0 and 15 cents. A NaN depth brings back the dashes.
  EXPECT_EQ(r.valueTexts(), (Texts{"-1", "-6", "0"}));
  r.setDepth(0.0125, true);
  EXPECT_EQ(r.valueTexts(), (Texts{"0", "0", "15"}));
  r.setDepth(NAN, true);
  EXPECT_EQ(r.valueTexts(), (Texts{"--", "--", "--"}));
}

// ---- gallery ----

TEST_F(ParamControls, GalleryDrawsEveryControl)
{
  // Builds one of each control with a shared font and style, several disabled or highlighted, and
  // renders them at scale 2 to param-controls.png in the build directory.
  G().LoadFont("RobotoMono-Regular", "RobotoMono-Regular.ttf");
  G().AttachPanelBackground(IColor(255, 60, 60, 60));
  const IText text(12.f, COLOR_WHITE, "RobotoMono-Regular");
  const IVStyle style = DEFAULT_STYLE.WithLabelText(text).WithValueText(text).WithColor(kX1, COLOR_ORANGE);
  attach(new ControlValueKnobControl({10, 10, 90, 110}, kGain, "gain", style));
  auto* f = attach(new FreqKnobControl({100, 10, 180, 110}, kFreq, kSwitch, "cutoff", style));
  f->setValueHighlight(COLOR_WHITE, COLOR_BLACK);
  f->setNoteTrackingMark(true);
  auto* w = attach(new WrapKnobControl({230, 30, 270, 70}, kGain, "", style, {"lp", "bp", "hp", "notch"}, 10.f));
  w->setCompactLabel("type");
  attach(new IntDragControl({320, 10, 380, 35}, kMode, style));
  auto* sel = attach(new SelectControl({10, 130, 190, 160}, kMode, {}, "", style.WithShowLabel(false)));
  auto* grid =
      attach(new SelectControl({200, 130, 300, 190}, kMode, {"1", "2", "3", "4", "5"}, "", style.WithShowLabel(false)));
  grid->setGrid(2, 2);
  auto* s = attach(new FillSliderControl({10, 200, 190, 240}, kGain, IColor(255, 40, 40, 40), IColor(255, 0, 140, 200),
                                         IColor(255, 0, 180, 255), text, "gain"));
  s->setShowValue(true);
  s->setCaption("mix", text);
  s->setOrigin(0.5f);
  auto* r = attach(new StageCoeffsReadout({200, 200, 300, 290}));
  r->titleText = r->rowLabelText = r->rowValueText = text;
  r->setCoefficients(1.0, -0.5, 0.25);
  auto* d = attach(new FreqModDepthReadout({310, 200, 395, 260}));
  d->labelText = d->valueText = text;
  d->labelWidth = 40.f;
  d->setDepth(-1.5, true);
  attach(new korvel::ui::SectionLabelControl({10, 260, 190, 285}, "SECTION", text))->SetDisabled(true);
  sel->SetDisabled(true);
  setFromPlugin(kGain, 75.0);
  setFromPlugin(kMode, 1.0);
  Input().Frame();
  EXPECT_TRUE(G().RenderToPNG(KORVEL_BINARY_DIR "/param-controls.png", 2.f));
  // Every position label of the wrap knob is drawn around it.
  for (const WrapKnobControl::LabelPosition& p : w->labelPositions)
    EXPECT_FALSE(InkBounds(G(), IRECT(p.x - 12.f, p.y - 12.f, p.x + 12.f, p.y + 12.f), 150).Empty());
}
