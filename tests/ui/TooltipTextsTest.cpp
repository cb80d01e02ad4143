// Hover-help texts: the parameter table, the CC map buttons' tooltips by tag, and which text and
// anchor the bubble gets for the control under the mouse.
#include "tests/graphics/EditorFixture.h"

#include "vocab/Params.h"
#include "vocab/ControlTags.h"
#include "ui/EditorLook.h"
#include "ui/ParamTooltips.h"
#include "ui/TooltipTabSwitchControl.h"

#include <set>

using namespace korvel::ui;

TEST(ParamTooltipsTable, TextsByParameter)
{
  // The table starts with a stale entry under key -5, which fillParamTooltips must remove.
  ParamTooltips table{{-5, "stale"}};
  fillParamTooltips(table);
  EXPECT_EQ(table.count(-5), 0u) << "refilling empties the table first";

  // Texts must match exactly, including the blank line after each title. The bubble keeps that
  // blank line as an empty line.
  const std::pair<int, const char*> cases[] = {
      {yarvo::par_oversampling, "oversampling"},
      {yarvo::par_main_cutoff_hz,
       "main filter frequency\n\nyou can also control it with midi notes.\nhold alt/opt to "
       "snap to the nearest note.\nhold shift for precision setting."},
      {yarvo::par_preFlt_B_res,
       "pre flt B resonance\n\nhigh resonances, especially adjusted to kick or bass note "
       "frequencies, can add lots of juice.\nhold shift for precision setting."},
      {yarvo::par_preFlt_A_pt,
       "pre flt A pass type\n\npass types have additional morph contrast slider in morphing menu"},
      {yarvo::par_main_pass_type,
       "main filter pass type\n\nalso see pt depth and pt tilt params below.\npass types have "
       "additional morph contrast slider in morphing menu"},
      {yarvo::par_damping_thresh,
       "damping threshold db\n\ninput level below which damping becomes active\nvery useful "
       "for controlling chaos and ringing,\nand also for adding grit."},
      {yarvo::par_gain_on_dry,
       "how much gain affects dry signal\n\n0% \xE2\x80\x94 affects only the filtered signal, "
       "mix is a clean crossfade\n100% \xE2\x80\x94 gain scales the whole output"},
      {yarvo::par_main_gain,
       "gain\n\ndepending on the \"gain on dry\" param,\ncan affect only the wet signal or both wet and dry"},
      {yarvo::par_preFlt_A_detune,
       "pre flt A detune\n\ndetunes both L and R channels in opposite directions. the sign "
       "picks which channel drifts up and which down"},
      {yarvo::par_main_midi_note_on,
       "main flt midi note\n\noverrides manual setting. if CC is assigned, switches it "
       "from absolute to modulate setting"},
      {yarvo::par_preA_midi_note_channel, "pre flt A note channel\n\nactive only in NOTE mode"},
      {yarvo::par_preB_note_semi_shift,
       "pre flt B semitone shift\n\nrelative to incoming note.\nactive only in NOTE mode"},
      {yarvo::par_preB_glide_always, "pre flt B glide mode (legato / always)\n\nactive only in NOTE mode"},
      {yarvo::par_main_midi_cc_channel, "main flt cc channel"},
      {yarvo::par_morph_active,
       "explore the landscape between the presets.\neach dot is a full preset of its own\n\n"
       "while it plays, knobs and presets edit the chosen point: with no point chosen they "
       "are locked \u2014 pick a point or turn the morph off"},
  };
  for (const auto& [param, text] : cases)
  {
    // The count is asserted first because at() on a missing key throws std::out_of_range.
    ASSERT_EQ(table.count(param), 1u) << yarvo::kParamKeys[param];
    EXPECT_EQ(table.at(param), text) << yarvo::kParamKeys[param];
  }

  // Everything else has an entry except these.
  std::set<int> without = {yarvo::par_main_pt_variation, yarvo::par_main_filter_model, yarvo::par_main_res_comp,
                           yarvo::par_morph_x, yarvo::par_morph_y};
  // The range is inclusive at both ends, and the set removes duplicates with the five parameters
  // named above.
  for (int p = yarvo::par_main_ub_u; p <= yarvo::par_preB_cutoff_note_anchored; ++p)
    without.insert(p);
  // Every parameter index from 0 to kNumParams − 1 must have exactly one entry unless it is in the
  // set. An extra entry fails as surely as a missing one.
  for (int p = 0; p < yarvo::kNumParams; ++p)
    EXPECT_EQ(table.count(p), without.count(p) ? 0u : 1u) << yarvo::kParamKeys[p];
}

class TooltipChoiceTest : public EditorTest
{
protected:
  void SetUp() override
  {
    EditorTest::SetUp();
    // chooseTooltip reads the mouse position to pick a tab, so mouse-over must be on.
    G().EnableMouseOver(true);
    fillParamTooltips(mTable);
    // This overwrites or adds the fake delegate's gain index, giving the parameter case a known
    // text.
    mTable[FakeDelegate::kGain] = "gain help";
  }
  ParamTooltips mTable;
};

TEST_F(TooltipChoiceTest, CcMapButtonsGetTheirTooltipsWhenPresent)
{
  auto* save = G().AttachControl(new RecordingControl({0, 0, 10, 10}), kTagSaveCcMap);
  auto* clear = G().AttachControl(new RecordingControl({10, 0, 20, 10}), kTagClearCcMap);
  // Only controls carrying these tags get a tooltip. Copy and paste tags that are not attached are
  // skipped without failing.
  setCcMapButtonTooltips(G()); // copy and paste are absent: nothing to set
  EXPECT_STREQ(save->GetTooltip(),
               "save cc map to file\n\nthe bindings with their ranges and depth \xE2\x80\x94 no sound");
  EXPECT_STREQ(clear->GetTooltip(), "clear cc map");
}

// Order of choice: the hovered tab's own text, anchored at that tab, then the control's own
// tooltip, then the table text for its parameter, else an empty text.
TEST_F(TooltipChoiceTest, HostPartThenOwnTooltipThenParameter)
{
  auto* tabs = makeEditorTabSwitch({0, 0, 60, 54}, nullptr);
  G().AttachControl(tabs);
  auto* own = G().AttachControl(new RecordingControl({0, 100, 50, 150}, FakeDelegate::kGain));
  own->SetTooltip("own help");
  auto* param = G().AttachControl(new RecordingControl({100, 100, 150, 150}, FakeDelegate::kGain));
  auto* none = G().AttachControl(new RecordingControl({200, 100, 250, 150}, FakeDelegate::kMode));

  // The switch is 54 pixels high with three 18-pixel rows, so y=27 falls in row 18 to 36 and y=45
  // in row 36 to 54.
  Input().MoveTo(30, 27); // the second tab, stacked vertically
  TooltipChoice c = chooseTooltip(tabs, mTable);
  EXPECT_EQ(c.text, "keytrack the filter cutoffs from midi notes");
  EXPECT_EQ(c.anchor, IRECT(0, 18, 60, 36)) << "anchored at that tab only";

  // With a single entry, later tabs have no text. The choice then falls back to the switch's own
  // tooltip, once one is set, anchored at the whole switch.
  tabs->setTooltips({"only the first tab has one"});
  Input().MoveTo(30, 45); // the third tab has no tooltip now, nor has the switch
  c = chooseTooltip(tabs, mTable);
  EXPECT_EQ(c.text, "");
  tabs->SetTooltip("switch help");
  c = chooseTooltip(tabs, mTable);
  EXPECT_EQ(c.text, "switch help");
  EXPECT_EQ(c.anchor, tabs->GetRECT());

  c = chooseTooltip(own, mTable);
  EXPECT_EQ(c.text, "own help");
  EXPECT_EQ(c.anchor, own->GetRECT());
  c = chooseTooltip(param, mTable);
  EXPECT_EQ(c.text, "gain help");
  EXPECT_EQ(c.anchor, param->GetRECT());
  // After the erase, the kMode control has no text from any source, and a null control also yields
  // an empty text.
  mTable.erase(FakeDelegate::kMode);
  EXPECT_EQ(chooseTooltip(none, mTable).text, "");
  EXPECT_EQ(chooseTooltip(nullptr, mTable).text, "");
}
