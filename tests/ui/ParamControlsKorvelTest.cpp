// The parameter controls over a real Korvel editor: every gesture, typed value and snap is one
// undo step through the plug-in's own paths, a refused text records none, and the controls follow
// host automation at the idle tick.
#include "presets/PresetManager.h"
#include "tests/ui/KorvelEditorFixture.h"
#include "ui/KnobControls.h"

#include <gtest/gtest.h>

using korvel::ui::ControlValueKnobControl;
using korvel::ui::FreqKnobControl;

namespace
{

// Adds two knobs of its own to the real editor, placed side by side without overlap, so that
// injected events at a widget's centre reach that knob. The cutoff knob anchors through the
// note-anchored parameter.
class KorvelControls : public KorvelEditorTest
{
protected:
  void SetUp() override
  {
    KorvelEditorTest::SetUp();
    drive = new ControlValueKnobControl({10, 10, 110, 150}, yarvo::par_main_drive, "drive", DEFAULT_STYLE, true);
    graphics->AttachControl(drive);
    cutoff = new FreqKnobControl({120, 10, 220, 150}, yarvo::par_main_cutoff_hz, yarvo::par_main_cutoff_note_anchored,
                                 "cutoff", DEFAULT_STYLE, true);
    graphics->AttachControl(cutoff);
  }
  size_t undoDepth() const { return plugin.presetManager()->undoStepCount(); }
  // Opens the knob's text entry with a click on its value text, clears the text already there with
  // Backspace, types, and commits with Return. The clock is first moved on by a second so this
  // click stands apart from any earlier click.
  void typeInto(IVKnobControl& knob, const char* text)
  {
    input->Advance(1000.);
    input->Click(knob.GetValueBounds().MW(), knob.GetValueBounds().MH());
    ASSERT_TRUE(graphics->IsTextEntryOpen());
    input->Key(kVK_BACK);
    input->Type(text);
    input->Key(kVK_RETURN);
  }

  ControlValueKnobControl* drive = nullptr;
  FreqKnobControl* cutoff = nullptr;
};

// Two drags, each 30 px up in 6 steps and a second apart, each raise the drive and add one undo
// step. Undo goes back to the value after the first drag, and the knob's value must then equal the
// parameter's normalised value.
TEST_F(KorvelControls, EachDragIsOneUndoStep)
{
  const IRECT w = drive->GetWidgetBounds();
  const double start = value(yarvo::par_main_drive);
  const size_t depth = undoDepth();
  input->Drag(w.MW(), w.MH(), w.MW(), w.MH() - 30.f, 6);
  const double first = value(yarvo::par_main_drive);
  EXPECT_GT(first, start);
  EXPECT_EQ(undoDepth(), depth + 1);
  input->Advance(1000.);
  input->Drag(w.MW(), w.MH(), w.MW(), w.MH() - 30.f, 6);
  EXPECT_GT(value(yarvo::par_main_drive), first);
  EXPECT_EQ(undoDepth(), depth + 2);
  plugin.presetManager()->undo();
  EXPECT_DOUBLE_EQ(value(yarvo::par_main_drive), first);
  EXPECT_DOUBLE_EQ(drive->GetValue(), plugin.GetParam(yarvo::par_main_drive)->GetNormalized())
      << "the knob follows the undo";
}

// Text that names no number leaves both the value and the undo depth alone. "0.5" is read as the
// plain value and records exactly one step.
TEST_F(KorvelControls, TypedValueIsOneUndoStepAndRefusedTextNone)
{
  const size_t depth = undoDepth();
  const double before = value(yarvo::par_main_drive);
  typeInto(*drive, "not a number");
  EXPECT_EQ(value(yarvo::par_main_drive), before);
  EXPECT_EQ(undoDepth(), depth);
  typeInto(*drive, "0.5");
  EXPECT_DOUBLE_EQ(value(yarvo::par_main_drive), 0.5);
  EXPECT_EQ(undoDepth(), depth + 1);
}

TEST_F(KorvelControls, SnapAndAnchorAreOneUndoStep)
{
  // Sets the cutoff to 1000 Hz through the UI path, tells the controls, and commits the pending
  // edit. This keeps the setup out of the undo depth taken next.
  plugin.SendParameterValueFromUI(yarvo::par_main_cutoff_hz,
                                  plugin.GetParam(yarvo::par_main_cutoff_hz)->ToNormalized(1000.0));
  graphics->SetControlValuesFromDelegate(yarvo::par_main_cutoff_hz, 1000.0, false);
  plugin.presetManager()->commitPendingEdit();
  const size_t depth = undoDepth();
  ASSERT_EQ(value(yarvo::par_main_cutoff_note_anchored), 0.0);
  const IRECT w = cutoff->GetWidgetBounds();
  // An Alt click (the last IMouseMod flag) snaps 1000 Hz to the nearest note, B5 at 987.77 Hz,
  // sets the anchor and shows the note name. Snap and anchor together make one step, and a single
  // undo restores both.
  input->Click(w.MW(), w.MH(), IMouseMod(true, false, false, false, true));
  EXPECT_NEAR(value(yarvo::par_main_cutoff_hz), 987.77, 0.01);
  EXPECT_EQ(value(yarvo::par_main_cutoff_note_anchored), 1.0);
  EXPECT_STREQ(cutoff->GetValueStr(), "B5");
  EXPECT_EQ(undoDepth(), depth + 1);
  plugin.presetManager()->undo();
  EXPECT_NEAR(value(yarvo::par_main_cutoff_hz), 1000.0, 1e-6);
  EXPECT_EQ(value(yarvo::par_main_cutoff_note_anchored), 0.0);
}

TEST_F(KorvelControls, TypedFrequencyThatUnanchorsIsOneUndoStep)
{
  const IRECT w = cutoff->GetWidgetBounds();
  // The knob is anchored first. Typing 440 must then set the frequency and unanchor in a single
  // step, and undo brings the anchor back.
  input->Click(w.MW(), w.MH(), IMouseMod(true, false, false, false, true)); // snap and anchor
  ASSERT_EQ(value(yarvo::par_main_cutoff_note_anchored), 1.0);
  const size_t depth = undoDepth();
  typeInto(*cutoff, "440");
  EXPECT_NEAR(value(yarvo::par_main_cutoff_hz), 440.0, 1e-6);
  EXPECT_EQ(value(yarvo::par_main_cutoff_note_anchored), 0.0);
  EXPECT_EQ(undoDepth(), depth + 1);
  plugin.presetManager()->undo();
  EXPECT_EQ(value(yarvo::par_main_cutoff_note_anchored), 1.0);
}

// A host value reaches the parameter at once, but the knob's text changes only at the idle tick.
// After that tick the knob's value equals the parameter's normalised value.
TEST_F(KorvelControls, KnobFollowsHostAutomationAtTheIdleTick)
{
  const std::string before = drive->GetValueStr();
  plugin.SetParameterValueFromHost(yarvo::par_main_drive, 0.75, -1);
  EXPECT_EQ(drive->GetValueStr(), before) << "the audio thread never touches a control";
  plugin.RunIdleTick();
  EXPECT_NE(drive->GetValueStr(), before);
  EXPECT_DOUBLE_EQ(drive->GetValue(), plugin.GetParam(yarvo::par_main_drive)->GetNormalized());
}

} // namespace
