// The CC display of a tracked cutoff on an offscreen editor of a real Korvel: the text the idle
// tick writes for the cutoff's binding, and learning and editing that binding from the display's
// own "MIDI CC" submenu and badge.
#include "../graphics/PixelProbe.h"
#include "LearnableEditor.h"

#include "midi_cc/CCDisplayControl.h"
#include "ui/KnobControls.h"

#include <gtest/gtest.h>

using namespace yarvo;
using namespace yarvo::midi_cc;

namespace
{

// Builds a cutoff knob and a CC display on the same parameter in the offscreen editor, then
// refreshes so that both hold the current binding state.
class CCDisplay : public LearnableEditor
{
protected:
  void SetUp() override
  {
    LearnableEditor::SetUp();
    const CCMediator<Korvel>& mediator = plugin.ccMediator();
    // The cutoff's knob comes first, as in the editor, so the display is not the first control of it.
    knob = mediator.createLearnable<korvel::ui::FreqKnobControl>(
        IRECT(10, 10, 90, 110), par_main_cutoff_hz, par_main_cutoff_note_anchored, "cutoff", DEFAULT_STYLE);
    display = mediator.createLearnable<CCDisplayControl>(IRECT(120, 40, 200, 60), par_main_cutoff_hz, "--",
                                                         IText(14.f, COLOR_WHITE));
    graphics->AttachControl(knob);
    graphics->AttachControl(display);
    // Pushes the state once before any test step, so the display starts from its "--" text.
    plugin.ccMediator().refreshUI();
  }

  std::string shown() const { return display->text; }
  // Item 2 of the display's context menu is the CC submenu. The flag picks which item flag the
  // helper marks, as the "*" on the disabled Absolute entry shows.
  std::vector<std::string> submenu(int flag)
  {
    const auto menu = contextMenu(display);
    return texts(*menu->GetItem(2)->GetSubmenu(), flag);
  }
  bool inked()
  {
    // Draws a frame first, so the probe reads what the current state renders.
    input->Frame();
    return !InkBounds(*graphics, display->GetRECT().GetPadded(-7.f), 120).Empty(); // inside the badge's corner
  }
  // Works out the badge centre from the state pushed to the display and from the display's
  // rectangle.
  BadgePoint badge() { return badgeCentre(state(display), display->GetRECT()); }

  korvel::ui::FreqKnobControl* knob = nullptr;
  CCDisplayControl* display = nullptr;
};

} // namespace

TEST_F(CCDisplay, ShowsTheControllerAndWhetherItSetsTheCutoffOutright)
{
  EXPECT_EQ(shown(), "--") << "before the first idle tick";
  // The initial "--" text draws ink, which the last step of this test compares against.
  EXPECT_TRUE(inked());
  plugin.OnIdle();
  EXPECT_EQ(shown(), "--");

  learn(display, 74);
  EXPECT_EQ(plugin.ccMediator().map().ccForParam(par_main_cutoff_hz), 74) << "learnt from the display";
  // The "abs" suffix marks a binding in absolute mode; a new learn starts out in that mode.
  EXPECT_EQ(shown(), "#74 abs") << "a freshly learnt binding sets the cutoff";
  EXPECT_EQ(state(display).cc, 74);
  EXPECT_EQ(state(knob).cc, 74);

  // The frame clears the dirty flag, so any later IsDirty comes from the idle tick alone.
  input->Frame();
  plugin.OnIdle();
  EXPECT_FALSE(display->IsDirty()) << "an idle tick that changes nothing redraws nothing";

  choose(display, kModulate);
  plugin.OnIdle();
  EXPECT_EQ(shown(), "#74");
  choose(display, kAbsolute);
  plugin.OnIdle();
  EXPECT_EQ(shown(), "#74 abs");

  // Turning note tracking on forces modulation: the text drops "abs" and the Absolute entry is
  // disabled with the reason shown.
  plugin.SetParameterValueFromHost(par_main_midi_note_on, 1.0, -1);
  plugin.OnIdle();
  EXPECT_EQ(shown(), "#74") << "a tracked cutoff is modulated";
  EXPECT_EQ(submenu(IPopupMenu::Item::kDisabled)[kAbsolute], "*Absolute (note tracking on)");
  plugin.SetParameterValueFromHost(par_main_midi_note_on, 0.0, -1);
  plugin.OnIdle();

  choose(display, kClear);
  plugin.OnIdle();
  EXPECT_EQ(plugin.ccMediator().map().ccForParam(par_main_cutoff_hz), -1);
  EXPECT_EQ(shown(), "--");
  EXPECT_EQ(state(display).cc, -1) << "the badge is gone";

  // The dirty flag is dropped as well, so the frame drawn by inked shows empty text rather than a
  // pending redraw.
  display->text.clear();
  display->SetDirty(false);
  EXPECT_FALSE(inked()) << "an empty text draws nothing";
}

TEST_F(CCDisplay, ATrackerSwitchedOffGivesTheBindingItsOwnModeBack)
{
  learn(display, 20);
  const struct
  {
    LearnItem mode;
    const char* shownAfter;
    bool setsTheCutoff;
  } cases[] = {{kAbsolute, "#20 abs", true}, {kModulate, "#20", false}};
  for (const auto& c : cases)
  {
    for (const bool roundTrip : {false, true})
    {
      choose(display, c.mode);
      plugin.SetParameterValueFromHost(par_main_midi_note_on, 1.0, -1);
      plugin.OnIdle();
      ASSERT_EQ(shown(), "#20") << "tracked: modulated";
      if (roundTrip)
      {
        // The state saved while the tracker forces modulation keeps the binding's own mode.
        IByteChunk saved;
        ASSERT_TRUE(plugin.SerializeState(saved));
        // The binding is cleared before the restore, so only the saved state can bring it back.
        choose(display, kClear);
        // UnserializeState reports success with a position of zero or more.
        ASSERT_GE(plugin.UnserializeState(saved, 0), 0);
        plugin.OnIdle();
      }
      plugin.SetParameterValueFromHost(par_main_midi_note_on, 0.0, -1);
      plugin.OnIdle();
      EXPECT_EQ(shown(), c.shownAfter) << c.mode << " " << roundTrip;

      const IParam& cutoff = *plugin.GetParam(par_main_cutoff_hz);
      plugin.GetParam(par_main_cutoff_hz)->SetNormalized(0.5);
      // A control change (status 0xB0, channel 1) of 127 on controller 20 with the cutoff at 0.5:
      // absolute mode moves it to 1.0, while modulate mode leaves 0.5.
      plugin.ccMediator().applyMidiCC(IMidiMsg(0, 0xB0, 20, 127));
      EXPECT_EQ(cutoff.GetNormalized() == 1.0, c.setsTheCutoff) << c.mode << " " << roundTrip;
      plugin.OnIdle();
    }
  }
}

TEST_F(CCDisplay, MenuNamesTheBindingsRangeSetFromAnyControl)
{
  learn(display, 20);
  const IParam& cutoff = *plugin.GetParam(par_main_cutoff_hz);
  // The minimum is taken from the knob and the maximum from the display. Both belong to the one
  // binding, so the display's menu names both.
  plugin.GetParam(par_main_cutoff_hz)->SetNormalized(0.25);
  choose(knob, kSetMin);
  plugin.GetParam(par_main_cutoff_hz)->SetNormalized(0.75);
  choose(display, kSetMax);
  // Several idle ticks, so the menu text reflects whatever the ticks push.
  for (int tick = 0; tick < 3; ++tick)
    plugin.OnIdle();
  const std::vector<std::string> items = submenu(0);
  EXPECT_EQ(items[kSetMin], "Set Min (" + paramDisplay(cutoff, 0.25, true) + ")");
  EXPECT_EQ(items[kSetMax], "Set Max (" + paramDisplay(cutoff, 0.75, true) + ")");
  EXPECT_EQ(items[kClear], "Clear (20)");
}

TEST_F(CCDisplay, BadgeSwitchesTheModeAndOtherPressesLeaveTheCutoff)
{
  learn(display, 30);
  // The display's target area covers the whole display, so the badge in its corner can take
  // clicks.
  EXPECT_TRUE(display->GetTargetRECT().Contains(display->GetRECT()));
  const BadgePoint b = badge();
  // The badge centre is 6 px in from the display's right and bottom edges.
  EXPECT_FLOAT_EQ(b.x, display->GetRECT().R - 6.f);
  EXPECT_FLOAT_EQ(b.y, display->GetRECT().B - 6.f);

  input->Advance(1000.);
  // A click on the badge flips the binding from absolute (0) to modulated (1), and a second click
  // flips it back.
  input->Click(b.x, b.y);
  EXPECT_EQ(plugin.ccState().ccMode(par_main_cutoff_hz), 1);
  plugin.OnIdle();
  EXPECT_EQ(shown(), "#30");
  input->Advance(1000.);
  input->Click(b.x, b.y);
  EXPECT_EQ(plugin.ccState().ccMode(par_main_cutoff_hz), 0);

  const double before = plugin.GetParam(par_main_cutoff_hz)->Value();
  const IRECT r = display->GetRECT();
  input->Advance(1000.);
  // Presses away from the badge, of every kind, leave both the cutoff's value and the binding's
  // mode as they were.
  input->Click(r.L + 5.f, r.MH());
  input->Advance(1000.);
  input->DoubleClick(r.L + 5.f, r.MH());
  input->Wheel(r.L + 5.f, r.MH(), 3.f);
  input->Drag(r.L + 5.f, r.MH(), r.L + 5.f, r.MH() - 40.f);
  EXPECT_EQ(plugin.GetParam(par_main_cutoff_hz)->Value(), before);
  EXPECT_EQ(plugin.ccState().ccMode(par_main_cutoff_hz), 0);

  // The depth is dragged on the display as on the knob, with the octave bubble.
  choose(display, kModulate);
  choose(display, kSetDepth);
  input->Advance(1000.);
  input->Press(r.L + 5.f, r.MH());
  // A 30 px upward drag with the mouse modifier set, read while the drag is still held, so the
  // bubble text is still shown.
  graphics->OnMouseDrag(r.L + 5.f, r.MH() - 30.f, 0.f, -30.f, IMouseMod(true));
  const std::string bubble = graphics->GetBubbleControl()->GetStr();
  input->Release(r.L + 5.f, r.MH() - 30.f);
  // The dragged depth is read from the cutoff's modulation row in octaves, and it must match the
  // bubble's octave text.
  const double octaves = plugin.ccState().modDepth(ccModRow(par_main_cutoff_hz));
  EXPECT_GT(octaves, 0.0);
  EXPECT_EQ(bubble, formatOctaves(octaves));
  EXPECT_EQ(plugin.GetParam(par_main_cutoff_hz)->Value(), before);
}

TEST_F(CCDisplay, StaysLiveWhileTheMorphDrivesTheCutoff)
{
  plugin.SetParameterValueFromHost(par_morph_active, 1.0, -1);
  // Switching the morph on builds the editor again, so the controls are made afresh, lower down.
  plugin.OnIdle(); // the editor is built again for the morph
  knob = plugin.ccMediator().createLearnable<korvel::ui::FreqKnobControl>(
      IRECT(10, 210, 90, 310), par_main_cutoff_hz, par_main_cutoff_note_anchored, "cutoff", DEFAULT_STYLE);
  display = plugin.ccMediator().createLearnable<CCDisplayControl>(IRECT(120, 240, 200, 260), par_main_cutoff_hz,
                                                                  IText(14.f, COLOR_WHITE));
  graphics->AttachControl(knob);
  graphics->AttachControl(display);
  plugin.OnIdle();
  ASSERT_TRUE(knob->IsDisabled()) << "the morph drives the cutoff";
  EXPECT_FALSE(display->IsDisabled()) << "the display shows the binding, not the value";
  learn(display, 40);
  EXPECT_EQ(plugin.ccMediator().map().ccForParam(par_main_cutoff_hz), 40);
  EXPECT_EQ(shown(), "#40 abs");
  // The learn helper's controller value, 64 of 127, lands on the cutoff because a new binding is
  // in absolute mode.
  EXPECT_NEAR(plugin.GetParam(par_main_cutoff_hz)->GetNormalized(), 64.0 / 127.0, 1e-9)
      << "the learning controller's value sets the cutoff; the morph's does not replace it";
}
