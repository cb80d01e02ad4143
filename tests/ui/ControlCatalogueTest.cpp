// The catalogue of placeable controls over a real Korvel editor: every id makes a control of its
// kind, on its parameter and with its settings; ids outside the catalogue make nothing; the
// note-tracking blocks lay out their children on the tracker's parameters and drive the tracker.
#include "../graphics/PixelProbe.h"
#include "framework/graphics/IContainerBase.h"
#include "framework/graphics/ITextControl.h"
#include "framework/graphics/IVButtonControls.h"
#include "framework/graphics/IVKnobControl.h"
#include "midi_cc/CCDisplayControl.h"
#include "midi_cc/ControlDecorator.h"
#include "tests/ui/KorvelEditorFixture.h"
#include "ui/ControlCatalogue.h"
#include "vocab/EAltControls.h"
#include "ui/EditorLook.h"
#include "ui/KnobControls.h"
#include "ui/ParamControls.h"
#include "ui/Readouts.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace korvel::ui;
using yarvo::ui::ControlRegistry;
using yarvo::ui::FillBar;
using yarvo::ui::FillSliderControl;
using yarvo::ui::IntDragControl;
using yarvo::ui::SelectControl;
using yarvo::ui::WrapKnobControl;

namespace
{

// Three distinct colours handed to the catalogue builder. The frequency-knob and slider checks
// compare the made controls' fields against these exact values, so a control that ignored one of
// them or took another would fail its check.
const IColor kHighlightFill{255, 1, 2, 3};
const IColor kHighlightText{255, 4, 5, 6};
const IColor kBarBackground{0, 0, 0, 0};

/// The catalogue as the editor builds it; the styles and colours passed in go out of scope here,
/// so every factory must hold its own copies.
ControlRegistry buildCatalogue(Korvel& plugin)
{
  const IVStyle base = makeBaseStyle(), noLabel = makeNoLabelStyle(), centred = makeCentredStyle();
  // The argument order matters. The two highlight colours reach the frequency knobs, and the bar
  // background, mid grey and accent reach every fill slider as its background, fill and hover
  // fill, which is how the slider check reads them back.
  return buildControlRegistry(plugin.ccMediator(), base, noLabel, centred, kHighlightFill, kHighlightText,
                              kBarBackground, kMidGreyColor, kAccentColor);
}

// Runs the editor fixture's SetUp first, then builds the registry from that fixture's plugin, so
// each test starts from a freshly built catalogue over a live editor.
class Catalogue : public KorvelEditorTest
{
protected:
  void SetUp() override
  {
    KorvelEditorTest::SetUp();
    registry = buildCatalogue(plugin);
  }

  // Creates through the registry and attaches the result to the editor's graphics before casting.
  // It returns nullptr both for an id the registry lacks and for a control of another kind, so a
  // null result alone does not tell the two apart. The default bounds are 200 by 100.
  template <class C>
  C* make(int id, const IRECT& r = {10, 10, 210, 110})
  {
    IControl* control = registry.create(id, r);
    if (!control)
      return nullptr;
    graphics->AttachControl(control);
    return dynamic_cast<C*>(control);
  }

  // Rebuilt in each SetUp; tests may replace or copy it freely.
  ControlRegistry registry;
};

using Check = std::function<void(IControl*)>;

// One expected catalogue entry: its id, the menu label and size stored in the entry, and a check
// on the control it makes.
struct Row
{
  int id;
  const char* label;
  // Compared with exact float equality, so fractions such as 1.f / 9.f must produce the very same
  // float the entry holds.
  float size;
  Check check; ///< the kind and settings of the made control
};

// Records a failure when the control is not a C, then returns nullptr so each check skips its
// field expectations instead of reading through a null pointer.
template <class C>
C* as(IControl* c)
{
  auto* typed = dynamic_cast<C*>(c);
  EXPECT_NE(typed, nullptr) << "a control of another kind";
  return typed;
}

// Expects a plain value knob with the given fine factor, compared exactly.
Check knob(double fineFactor)
{
  return [fineFactor](IControl* c) {
    if (auto* k = as<ControlValueKnobControl>(c))
    {
      EXPECT_EQ(k->GetFineFactor(), fineFactor);
    }
  };
}

// Expects a frequency knob anchored to the given note-anchor parameter, with value highlighting on
// and drawn in the two highlight colours passed to the catalogue.
Check freqKnob(int anchor)
{
  return [anchor](IControl* c) {
    if (auto* k = as<FreqKnobControl>(c))
    {
      EXPECT_EQ(k->anchorParam, anchor);
      EXPECT_TRUE(k->valueHighlightEnabled);
      EXPECT_EQ(k->valueHighlightFill, kHighlightFill);
      EXPECT_EQ(k->valueHighlightText, kHighlightText);
    }
  };
}

// Expects a value switch whose label is the empty string.
Check switchControl()
{
  return [](IControl* c) {
    if (auto* s = as<ControlValueSwitchControl>(c))
    {
      EXPECT_STREQ(s->GetLabelStr(), "");
    }
  };
}

// Expects a select control laid out as a grid of the given columns and rows.
Check select(int columns, int rows)
{
  return [columns, rows](IControl* c) {
    if (auto* s = as<SelectControl>(c))
    {
      EXPECT_EQ(s->gridColumns, columns);
      EXPECT_EQ(s->gridRows, rows);
    }
  };
}

/// A fill slider: its text settings and fill origin.
Check slider(const char* label, bool showValue, int decimals, float origin, const char* caption = "",
             const char* suffix = "", bool displayText = false, EDirection direction = EDirection::Horizontal)
{
  // Captures by value because the check runs after this call returns; every string argument is a
  // literal, so the captured pointers stay valid. The three bar colours are expected on every fill
  // slider whatever the arguments.
  return [=](IControl* c) {
    if (auto* s = as<FillSliderControl>(c))
    {
      EXPECT_EQ(s->label, label);
      EXPECT_EQ(s->showValue, showValue);
      EXPECT_EQ(s->decimals, decimals);
      EXPECT_EQ(s->origin, origin);
      EXPECT_EQ(s->caption, caption);
      EXPECT_EQ(s->suffix, suffix);
      EXPECT_EQ(s->showDisplayText, displayText);
      EXPECT_EQ(s->GetDirection(), direction);
      EXPECT_EQ(s->barBackground, kBarBackground);
      EXPECT_EQ(s->barFill, kMidGreyColor);
      EXPECT_EQ(s->barHoverFill, kAccentColor);
    }
  };
}

// Expects a stage readout of the given shape kind, accented in the centred style's kPR colour and
// bound to no parameter.
Check stageReadout(StageCoeffsReadout::ShapeKind kind)
{
  return [kind](IControl* c) {
    if (auto* r = as<StageCoeffsReadout>(c))
    {
      EXPECT_EQ(r->shapeKind, kind);
      EXPECT_EQ(r->accentColor, makeCentredStyle().GetColor(kPR));
      EXPECT_EQ(r->GetParamIdx(), kNoParameter);
    }
  };
}

// Expects a section label whose text matches exactly.
Check sectionLabel(const char* text)
{
  return [text](IControl* c) {
    if (auto* l = as<SectionLabelControl>(c))
    {
      EXPECT_STREQ(l->GetStr(), text);
    }
  };
}

// Expects a container with this many children. The counts used below, 10, 3 and 5, match the
// lengths of the note, glide and CC lists in blockChildren.
Check block(int children)
{
  return [children](IControl* c) {
    if (auto* b = as<IContainerBase>(c))
    {
      EXPECT_EQ(b->NChildren(), children);
    }
  };
}

/// The catalogue in registration order.
std::vector<Row> catalogueRows()
{
  using namespace yarvo;
  using S = StageCoeffsReadout;
  // Listed in registration order, because the test compares entries()[i] with row i. Ids below
  // kNumParams are parameters and bind their own parameter; the kAlt_ ids make labels, readouts
  // and blocks bound to none.
  return {
      {par_main_cutoff_hz, "Main hz", 0.33f, freqKnob(par_main_cutoff_note_anchored)},
      {par_main_resonance, "Main res", 0.33f, knob(20.0)},
      {par_main_drive, "drive", 0.33f, knob(20.0)},
      {par_main_detune, "detune", 0.125f, slider("dtn M", true, 0, 0.5f)},
      {par_main_saturation_type, "drive var", 0.33f,
       [](IControl* c) {
         // The saturation-type knob has three positions and sweeps from -60 to 300 degrees, a full
         // 360. That is why wrap is on: the last position meets the first.
         if (auto* k = as<WrapKnobControl>(c))
         {
           EXPECT_EQ(k->positionLabels, (std::vector<std::string>{"T", "A", "T/A"}));
           EXPECT_EQ(k->rotation, 120.f);
           EXPECT_EQ(k->startAngle(), -60.f);
           EXPECT_EQ(k->endAngle(), 300.f);
           EXPECT_TRUE(k->wrap);
           EXPECT_EQ(k->compactLabel, "d var");
         }
       }},
      {par_main_pass_type, "pass type", 0.33f, select(2, 3)},
      {par_main_pt_depth, "pt depth", 0.25f, slider("", true, 2, 0.f, "pt depth")},
      {par_main_pt_tilt, "pt tilt", 0.25f, slider("", true, 2, 0.5f, "pt tilt")},
      {kAlt_MainStageCoeffs, "user blend", 0.67f, stageReadout(S::kMain)},
      {par_break_intensity, "break", 0.33f, knob(20.0)},
      {par_break_invert_fb, "feedback invertion", 0.125f, switchControl()},
      {par_break_double, "break x2", 0.125f, slider("2x", false, 0, 0.f)},
      {par_break_character, "b char", 0.33f,
       [](IControl* c) {
         // The break-character knob has eleven positions, labelled "1" to "11". Its sweep runs
         // from -156 to 156, that is 312 degrees, so it does not wrap, and it snaps in steps of 5
         // degrees.
         if (auto* k = as<WrapKnobControl>(c))
         {
           // Inside this lambda ASSERT_EQ returns from the lambda alone. That stops front() and
           // back() from being read on a list of the wrong length.
           ASSERT_EQ(k->positionLabels.size(), 11u);
           EXPECT_EQ(k->positionLabels.front(), "1");
           EXPECT_EQ(k->positionLabels.back(), "11");
           EXPECT_FALSE(k->wrap);
           EXPECT_EQ(k->snapDegrees, 5.f);
           EXPECT_EQ(k->startAngle(), -156.f);
           EXPECT_EQ(k->endAngle(), 156.f);
           EXPECT_EQ(k->GetStyle().labelText.mSize, 13.f);
           // The made knob is itself the CC decorator around the wrap knob, so the same object
           // carries the learn badge's anchor.
           auto* d = dynamic_cast<yarvo::midi_cc::ControlDecorator<WrapKnobControl>*>(k);
           ASSERT_NE(d, nullptr);
           EXPECT_EQ(d->cc.badgeAnchorX, 1.5f) << "the badge sits clear of the position labels";
           EXPECT_EQ(d->cc.badgeAnchorY, 0.f);
         }
       }},
      {par_break_param, "b var", 0.33f, knob(20.0)},
      {par_preFlt_processing_order, "A+B A*B", 0.33f, knob(20.0)},
      {par_preFlt_band_mode, "band mode", 0.25f, slider("", true, 2, 0.f, "band mode")},
      {par_neg_band_mix, "neg mix", 0.25f, slider("", true, 2, 0.f, "neg mix")},
      {par_preFlt_A_pt, "A pt", 0.5f, select(3, 2)},
      {par_preFlt_B_pt, "B pt", 0.5f, select(3, 2)},
      {kAlt_PreAStageCoeffs, "A user blend", 0.5f, stageReadout(S::kPreA)},
      {kAlt_PreBStageCoeffs, "B user blend", 0.5f, stageReadout(S::kPreB)},
      {par_preFlt_A_hz, "A hz", 0.33f, freqKnob(par_preA_cutoff_note_anchored)},
      {par_preFlt_B_hz, "B hz", 0.33f, freqKnob(par_preB_cutoff_note_anchored)},
      {par_preFlt_A_detune, "A detune", 0.125f, slider("dtn A", true, 0, 0.5f)},
      {par_preFlt_B_detune, "B detune", 0.125f, slider("dtn B", true, 0, 0.5f)},
      {par_preFlt_A_res, "A res", 0.33f, knob(100.0)},
      {par_preFlt_B_res, "B res", 0.33f, knob(100.0)},
      {par_damping_hold, "damp hold", 0.125f, slider("", false, 0, 0.f, "", "", true)},
      {par_damping_release, "damp release", 0.125f, slider("", false, 0, 0.f, "", "", true)},
      {par_damping_thresh, "damp thresh", 0.125f, slider("", true, 1, 0.f, "", "dB")},
      {kAlt_LabelMain, "MAIN", 1.f / 9.f, sectionLabel("MAIN")},
      {kAlt_LabelPreA, "PRE A", 1.f / 9.f, sectionLabel("PRE A")},
      {kAlt_LabelPreB, "PRE B", 1.f / 9.f, sectionLabel("PRE B")},
      {kAlt_LabelRes, "RESONANCE", 1.f / 9.f, sectionLabel("RESONANCE")},
      {kAlt_LabelFreq, "FREQUENCY", 1.f / 9.f, sectionLabel("FREQUENCY")},
      {kAlt_LabelDamping, "DAMPING", 1.f / 9.f, sectionLabel("DAMPING")},
      {kAlt_LabelMainFreq, "MAIN FREQ", 1.f / 9.f, sectionLabel("MAIN FREQ")},
      {kAlt_LabelPreAFreq, "PRE A FREQ", 1.f / 9.f, sectionLabel("PRE A FREQ")},
      {kAlt_LabelPreBFreq, "PRE B FREQ", 1.f / 9.f, sectionLabel("PRE B FREQ")},
      {kAlt_BlockMainCutoffNotes, "main cutoff midi notes", 5.f / 9.f, block(10)},
      {kAlt_BlockMainCutoffGlide, "main cutoff midi glide", 1.f / 3.f, block(3)},
      {kAlt_BlockMainCutoffCC, "main cutoff cc", 2.f / 3.f, block(5)},
      {kAlt_BlockPreACutoffNotes, "pre A cutoff midi notes", 5.f / 9.f, block(10)},
      {kAlt_BlockPreACutoffGlide, "pre A cutoff midi glide", 1.f / 3.f, block(3)},
      {kAlt_BlockPreACutoffCC, "pre A cutoff cc", 2.f / 3.f, block(5)},
      {kAlt_BlockPreBCutoffNotes, "pre B cutoff midi notes", 5.f / 9.f, block(10)},
      {kAlt_BlockPreBCutoffGlide, "pre B cutoff midi glide", 1.f / 3.f, block(3)},
      {kAlt_BlockPreBCutoffCC, "pre B cutoff cc", 2.f / 3.f, block(5)},
      {par_oversampling, "oversample", 0.125f, switchControl()},
      {par_dry_wet, "mix", 0.33f, knob(20.0)},
      {par_main_gain, "gain", 0.33f, knob(20.0)},
      {par_gain_on_dry, "gain on dry", 0.125f,
       slider("gain on dry", true, 2, 0.f, "", "", false, EDirection::Vertical)},
  };
}

// For each row, the test checks the entry's place, label and size, then makes its control. The
// control must be bound to the id when the id is a parameter and to kNoParameter otherwise, and it
// must be learnable exactly when it is bound.
TEST_F(Catalogue, EveryIdMakesItsControlOnItsParameterWithItsSettings)
{
  const std::vector<Row> rows = catalogueRows();
  // Asserted first so that indexing entries()[i] in step with rows[i] stays in range.
  ASSERT_EQ(registry.entries().size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i)
  {
    const Row& row = rows[i];
    SCOPED_TRACE(row.label);
    EXPECT_EQ(registry.entries()[i].id, row.id) << "registration order";
    const ControlRegistry::Entry* entry = registry.find(row.id);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->label, row.label);
    EXPECT_EQ(entry->size, row.size);
    IControl* control = make<IControl>(row.id);
    ASSERT_NE(control, nullptr);
    // For example, par_main_drive is below kNumParams and binds itself, while kAlt_LabelMain binds
    // nothing.
    EXPECT_EQ(control->GetParamIdx(), row.id < yarvo::kNumParams ? row.id : kNoParameter);
    EXPECT_EQ(dynamic_cast<yarvo::midi_cc::IControllable*>(control) != nullptr, row.id < yarvo::kNumParams)
        << "parameter controls, and only they, are learnable";
    row.check(control);
    auto* knob = dynamic_cast<IVKnobControl*>(control);
    // Wrap knobs are left out of this check. Their rows already check their own labels, such as
    // the saturation knob's compact "d var".
    if (knob && !dynamic_cast<WrapKnobControl*>(control))
    {
      EXPECT_STREQ(knob->GetLabelStr(), row.label) << "a knob shows its entry's label";
    }
  }
  // Each call makes a new control, also from a copy that outlives the registry it came from.
  IControl* a = make<IControl>(yarvo::par_main_drive);
  // The registry is copied, then the original is replaced with an empty one. The controls below
  // are made only from the copy, so its factories must work without the registry they were built
  // in.
  const ControlRegistry copy = registry;
  registry = ControlRegistry();
  // One plain knob id and one block id, the last block in the catalogue.
  for (int id : {int(yarvo::par_main_drive), int(yarvo::kAlt_BlockPreBCutoffCC)})
  {
    IControl* b = copy.create(id, {0, 0, 150, 100});
    ASSERT_NE(b, nullptr);
    graphics->AttachControl(b);
    // A new control each time, never the one made before the copy.
    EXPECT_NE(a, b);
    // Once attached, the control reports the fixture's graphics as its UI.
    EXPECT_EQ(b->GetUI(), graphics.get());
  }
}

// The root's children read in menu order. A group shows its name, and a loose entry shows its
// label.
TEST_F(Catalogue, GroupsOrderTheMenu)
{
  std::vector<std::string> top;
  for (const auto& child : registry.root().children)
    top.push_back(child.kind == ControlRegistry::Node::Child::kGroup ? child.group->name
                                                                     : registry.find(child.id)->label);
  EXPECT_EQ(top,
            (std::vector<std::string>{"main filter", "break", "pre-filters", "damping", "labels", "MIDI", "oversample",
                                      "mix", "gain", "gain on dry"}));
  // Index 5 is the "MIDI" group in the list above.
  const auto& midi = *registry.root().children[5].group;
  ASSERT_EQ(midi.children.size(), 9u);
  // Three trackers with three blocks each. Trackers step by 4 and kinds by 1: i = 0..2 gives
  // 10004..10006, i = 3 gives 10008, and i = 8 gives 4 + 4 * 2 + 2, that is 10014.
  for (size_t i = 0; i < 9; ++i)
    EXPECT_EQ(midi.children[i].id, 10004 + 4 * static_cast<int>(i / 3) + static_cast<int>(i % 3));
}

TEST_F(Catalogue, IdsOutsideTheCatalogueMakeNothing)
{
  // The list covers the two XY alternatives, which have no entry. It includes 10002, below the
  // first block, and 10007, the unused fourth slot after tracker 0's blocks. It has kNumParams
  // itself, negatives, a large id, and parameter ids with no entry of their own. Per the tracker
  // table below, 32 is tracker 0's note-on and 55 is tracker 2's CC channel.
  for (int id : {int(yarvo::kAlt_BreakXY), int(yarvo::kAlt_DriveXY), 10002, 10007, 17, 32, 55, 56, 76,
                 int(yarvo::kNumParams), -1, -9, 99999})
  {
    SCOPED_TRACE(id);
    EXPECT_EQ(registry.find(id), nullptr);
    // create gives nullptr for such ids; no factory is called.
    EXPECT_EQ(registry.create(id, {0, 0, 50, 50}), nullptr);
  }
}

// ---- note-tracking blocks ----

struct ChildSpec
{
  const char* name; ///< a name text, or nullptr for a control
  int param; ///< the control's parameter (kNoParameter for a name or the depth readout)
  // Tests the child's dynamic type.
  std::function<bool(IControl*)> isKind;
  bool learnable = false; ///< offers the MIDI CC menu
};

// True for a C or any type derived from it.
template <class C>
std::function<bool(IControl*)> kind()
{
  return [](IControl* c) { return dynamic_cast<C*>(c) != nullptr; };
}

// The expected children of one block, in child-index order. The notes block alternates a name and
// a control, five pairs in all: index 1 is the note-on toggle, 3 the channel and 5 the octave. The
// MIDI channel controls are the only ones not learnable.
std::vector<ChildSpec> blockChildren(NoteBlockKind k, const NoteModePIds& ids)
{
  // A name is a text control with no parameter that cannot be learned.
  const auto name = [](const char* text) { return ChildSpec{text, kNoParameter, kind<ITextControl>()}; };
  switch (k)
  {
    case NoteBlockKind::kNotes:
      return {name("NOTE"), {nullptr, ids.noteOn, kind<IVToggleControl>(), true},
              name("ch"),   {nullptr, ids.noteChannel, kind<IntDragControl>()},
              name("oct"),  {nullptr, ids.octShift, kind<IntDragControl>(), true},
              name("semi"), {nullptr, ids.semiShift, kind<IntDragControl>(), true},
              name("cent"), {nullptr, ids.centShift, kind<IntDragControl>(), true}};
    // Name, glide-time knob, then the glide-always toggle at index 2.
    case NoteBlockKind::kGlide:
      return {name("glide"),
              {nullptr, ids.glideMs, kind<IVKnobControl>(), true},
              {nullptr, ids.glideAlways, kind<IVToggleControl>(), true}};
    // The depth readout at index 4 is bound to nothing and cannot be learned.
    case NoteBlockKind::kCC:
      return {name("CC"),
              {nullptr, ids.cutoff, kind<yarvo::midi_cc::CCDisplayControl>(), true},
              name("ch"),
              {nullptr, ids.ccChannel, kind<IntDragControl>()},
              {nullptr, kNoParameter, kind<yarvo::ui::FreqModDepthReadout>()}};
  }
  // Returned for any enumerator not listed, so a block of that kind would fail the child-count
  // assertion.
  return {};
}

TEST_F(Catalogue, BlocksBindTheirTrackersParameters)
{
  // The table is indexed by tracker. Each glide-always parameter sits six past its note-on: for
  // tracker 0, 32 + 6 = 38.
  const int trackerParams[3][3] = {{32, 11, 39}, {40, 0, 47}, {48, 4, 55}}; // note on, cutoff, CC channel
  for (int tracker = 0; tracker < 3; ++tracker)
  {
    const NoteModePIds& ids = noteModePIds()[static_cast<size_t>(tracker)];
    EXPECT_EQ(ids.noteOn, trackerParams[tracker][0]);
    EXPECT_EQ(ids.glideAlways, ids.noteOn + 6);
    EXPECT_EQ(ids.cutoff, trackerParams[tracker][1]);
    EXPECT_EQ(ids.ccChannel, trackerParams[tracker][2]);
    for (NoteBlockKind k : {NoteBlockKind::kNotes, NoteBlockKind::kGlide, NoteBlockKind::kCC})
    {
      SCOPED_TRACE(testing::Message() << "tracker " << tracker << " block " << static_cast<int>(k));
      // Block ids count from 10004 in steps of 4 per tracker. For example, tracker 1's notes block
      // is 10008 and its CC block is 10010.
      auto* b = make<IContainerBase>(10004 + 4 * tracker + static_cast<int>(k), {100, 20, 300, 120});
      ASSERT_NE(b, nullptr);
      const std::vector<ChildSpec> specs = blockChildren(k, ids);
      // Asserted so that specs[i] stays in range in the loop below.
      ASSERT_EQ(b->NChildren(), static_cast<int>(specs.size()));
      for (int i = 0; i < b->NChildren(); ++i)
      {
        IControl* child = b->GetChild(i);
        EXPECT_TRUE(specs[static_cast<size_t>(i)].isKind(child)) << "child " << i;
        EXPECT_EQ(child->GetParamIdx(), specs[static_cast<size_t>(i)].param) << "child " << i;
        EXPECT_EQ(dynamic_cast<yarvo::midi_cc::IControllable*>(child) != nullptr,
                  specs[static_cast<size_t>(i)].learnable)
            << "child " << i;
        EXPECT_EQ(child->GetParent(), b);
        EXPECT_EQ(child->GetUI(), graphics.get()) << "children are controls of the editor";
        // The layout must be exactly what noteBlockChildRect gives for the block's own rectangle
        // and that index.
        EXPECT_EQ(child->GetRECT(), noteBlockChildRect(k, b->GetRECT(), i));
        if (const char* name = specs[static_cast<size_t>(i)].name)
        {
          // The static_cast is valid here because isKind has already checked for ITextControl. A
          // name text must also ignore the mouse.
          EXPECT_STREQ(static_cast<ITextControl*>(child)->GetStr(), name);
          EXPECT_TRUE(child->GetIgnoreMouse());
        }
      }
    }
  }
}

// Each row lays out a name column and a control column 5 pixels apart, and the pair is centred.
// For notes, 50 + 5 + 60 = 115 and (200 - 115) / 2 = 42.5. For glide, 50 + 5 + 100 = 155, giving
// 22.5. For CC, 50 + 5 + 50 = 105, giving 47.5.
TEST(NoteBlockGeometry, ColumnsCentredInTheBlock)
{
  const IRECT r{0, 0, 200, 100};
  // Notes: rows of 20, controls 60 wide, x0 = 42.5.
  EXPECT_EQ(noteBlockChildRect(NoteBlockKind::kNotes, r, 0), IRECT(42.5f, 0, 92.5f, 20));
  // Child 9 is the cent control in the fifth row, from 80 to 100, in the control column that
  // starts at 42.5 + 50 + 5 = 97.5.
  EXPECT_EQ(noteBlockChildRect(NoteBlockKind::kNotes, r, 9), IRECT(97.5f, 80, 157.5f, 100));
  // Glide: a 100-pixel knob over the whole height, x0 = 22.5; the mode under the name.
  EXPECT_EQ(noteBlockChildRect(NoteBlockKind::kGlide, r, 1), IRECT(77.5f, 0, 177.5f, 100));
  EXPECT_EQ(noteBlockChildRect(NoteBlockKind::kGlide, r, 2), IRECT(22.5f, 100.f / 3.f, 72.5f, 200.f / 3.f));
  // CC: rows of 100 / 6, controls 50 wide, x0 = 47.5; the depth readout over rows 2 to 4.
  EXPECT_EQ(noteBlockChildRect(NoteBlockKind::kCC, r, 3), IRECT(102.5f, 100.f / 6.f, 152.5f, 200.f / 6.f));
  // The depth readout spans both columns, from 47.5 to 152.5.
  EXPECT_EQ(noteBlockChildRect(NoteBlockKind::kCC, r, 4), IRECT(47.5f, 200.f / 6.f, 152.5f, 500.f / 6.f));
  // Too narrow for the columns: they start at the left edge and reach past the right one.
  EXPECT_EQ(noteBlockChildRect(NoteBlockKind::kGlide, IRECT(10, 0, 100, 100), 1), IRECT(65, 0, 165, 100));
  // An index past the last glide child gives an empty rectangle.
  EXPECT_TRUE(noteBlockChildRect(NoteBlockKind::kGlide, r, 3).Empty());
  // A block squeezed upside down (too many cells in a column) lays out flat children.
  for (int i = 0; i < 5; ++i)
  {
    // Top 50 and bottom 20 give a negative height. Each child still comes out with a width of at
    // least zero and a height of exactly zero.
    const IRECT c = noteBlockChildRect(NoteBlockKind::kCC, IRECT(0, 50, 200, 20), i);
    EXPECT_GE(c.W(), 0.f);
    EXPECT_EQ(c.H(), 0.f);
  }
}

// Per blockChildren, child 3 is the channel and child 5 the octave: one control that cannot be
// learned and one that can.
TEST_F(Catalogue, ResizingABlockMovesEveryChildAndDropsItsHover)
{
  auto* b = make<IContainerBase>(yarvo::kAlt_BlockPreACutoffNotes, {0, 0, 200, 100});
  ASSERT_NE(b, nullptr);
  IControl* channel = b->GetChild(3);
  IControl* octave = b->GetChild(5);
  channel->SetMouseIsOver(true);
  octave->SetMouseIsOver(true);
  // Resizing through the block is what must lay its children out again on the new rectangle.
  b->SetTargetAndDrawRECTs({300, 50, 500, 250});
  for (int i = 0; i < b->NChildren(); ++i)
    EXPECT_EQ(b->GetChild(i)->GetRECT(), noteBlockChildRect(NoteBlockKind::kNotes, {300, 50, 500, 250}, i));
  // The channel cannot be learned, so its target area is just its drawn area.
  EXPECT_EQ(channel->GetTargetRECT(), channel->GetRECT());
  EXPECT_TRUE(octave->GetTargetRECT().Contains(octave->GetRECT())) << "the learnable one adds its CC badge";
  // The resize clears the hover state that both children had before it.
  EXPECT_FALSE(channel->GetMouseIsOver());
  EXPECT_FALSE(octave->GetMouseIsOver());
}

TEST_F(Catalogue, NoteSwitchDrivesTheTrackerAndFollowsTheHost)
{
  auto* notes = make<IContainerBase>(yarvo::kAlt_BlockMainCutoffNotes, {20, 20, 220, 120});
  auto* glide = make<IContainerBase>(yarvo::kAlt_BlockMainCutoffGlide, {20, 130, 220, 190});
  ASSERT_NE(notes, nullptr);
  ASSERT_NE(glide, nullptr);
  // Per blockChildren, child 1 of the notes block is the note-on toggle and child 2 of the glide
  // block is the glide-always toggle.
  auto* noteOn = dynamic_cast<IVToggleControl*>(notes->GetChild(1));
  auto* glideMode = dynamic_cast<IVToggleControl*>(glide->GetChild(2));
  ASSERT_NE(noteOn, nullptr);
  ASSERT_NE(glideMode, nullptr);
  // Main cutoff tracking starts off, and glide starts in legato mode.
  ASSERT_FALSE(plugin.cutoffTracked(yarvo::par_main_cutoff_hz));
  EXPECT_STREQ(noteOn->GetValueStr(), "off");
  EXPECT_STREQ(glideMode->GetValueStr(), "legato");

  const IRECT r = noteOn->GetRECT();
  input->Advance(1000.);
  // A click at the switch's centre sets the note-on parameter to 1. That must turn tracking on for
  // the main cutoff alone and switch the cutoff's CC to mode 1.
  input->Click(r.MW(), r.MH());
  EXPECT_EQ(value(yarvo::par_main_midi_note_on), 1.0);
  EXPECT_STREQ(noteOn->GetValueStr(), "on");
  EXPECT_TRUE(plugin.cutoffTracked(yarvo::par_main_cutoff_hz)) << "the main tracker follows notes";
  EXPECT_FALSE(plugin.cutoffTracked(yarvo::par_preFlt_A_hz));
  EXPECT_EQ(plugin.ccState().ccMode(yarvo::par_main_cutoff_hz), 1) << "the cutoff's CC now modulates";

  const IRECT g = glideMode->GetRECT();
  input->Advance(1000.);
  input->Click(g.MW(), g.MH());
  EXPECT_EQ(value(yarvo::par_main_glide_always), 1.0);
  EXPECT_STREQ(glideMode->GetValueStr(), "always");

  // The host clears note-on, and one idle tick runs before the switch's text is read. Then both
  // the text and the tracking must be off again.
  plugin.SetParameterValueFromHost(yarvo::par_main_midi_note_on, 0.0, -1);
  plugin.RunIdleTick();
  EXPECT_STREQ(noteOn->GetValueStr(), "off") << "the switch follows the host";
  EXPECT_FALSE(plugin.cutoffTracked(yarvo::par_main_cutoff_hz));
}

} // namespace

// A bar that stands empty at its origin (gain on dry at 0, alone in a column; band mode at -1,
// whose fill starts at its left end) still shows where it is and what it holds: an outline at 3:1
// or more against the page, drawn, and its value.
TEST_F(Catalogue, AnEmptyBarShowsItsOutlineAndItsValue)
{
  // Alone in a column the bar is wide enough for its name; at its narrowest only the value fits.
  const struct
  {
    // Bar bounds and exact text per case. The 170-wide bar shows its name and value; at 40 by 40
    // only "0.00" fits.
    int id;
    IRECT rect;
    const char* text;
  } cases[] = {{yarvo::par_gain_on_dry, {20, 20, 190, 180}, "gain on dry 0.00"},
               {yarvo::par_gain_on_dry, {20, 20, 60, 60}, "0.00"},
               {yarvo::par_preFlt_band_mode, {20, 20, 120, 54}, "-1.00"},
               {yarvo::par_preFlt_A_detune, {20, 20, 120, 40}, "dtn A 0"}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.text);
    // Clears the editor so each case draws and records only its own bar.
    graphics->RemoveAllControls();
    auto* bar = make<FillSliderControl>(c.id, c.rect);
    ASSERT_NE(bar, nullptr);
    // Setting the value to the bar's origin leaves a fill of zero length.
    bar->SetValueFromDelegate(bar->origin); // no fill
    EXPECT_GE(ContrastRatio(bar->barOutline, kPanelColor), 3.0);
    graphics->SetTextInkRecording(true);
    graphics->DrawFullFrame();
    bool shown = false;
    // Looks for a recorded text drawn by this bar that matches the expected string in full.
    for (const IGraphics::TextInk& t : graphics->GetTextInks())
      shown |= t.owner == static_cast<const IControl*>(bar) && t.text == c.text;
    EXPECT_TRUE(shown) << c.text;
    // The bar rectangle, narrowed on both sides by the side gap because the padding is negative.
    // The sample then sits half a pixel inside the body's left edge, at mid height.
    const IRECT body = bar->barRect().GetHPadded(-FillBar::kSideGap);
    const IColor edge = graphics->GetPixel(body.L + 0.5f, body.MH());
    // The alpha is forced to 255 so that only the sampled colour is compared with the page.
    EXPECT_GE(ContrastRatio(IColor{255, edge.R, edge.G, edge.B}, kPanelColor), 3.0) << "the outline is drawn";
  }
}

TEST_F(Catalogue, TheBreakCharacterKnobDrawsItsBodyAndPointerAtEveryValue)
{
  // Like the saturation-type knob beside it: the frame circle and the pointer show, at the first
  // position as at the last.
  auto* knob = make<WrapKnobControl>(yarvo::par_break_character, {20, 20, 120, 120});
  ASSERT_NE(knob, nullptr);
  // The knob's frame colour must be the base style's frame colour.
  EXPECT_EQ(knob->GetColor(kFR), makeBaseStyle().colorSpec.GetColor(kFR));
  for (double value : {0.0, 1.0})
  {
    knob->SetValueFromDelegate(value);
    graphics->DrawFullFrame();
    const IRECT w = knob->GetWidgetBounds();
    const float r = 0.5f * std::min(w.W(), w.H());
    int lit = 0;
    // About eight samples, at 0.2 to 0.55 of the radius along the pointer's angle. The angle is
    // counted clockwise from straight up, which is why sin goes to x and -cos to y with y pointing
    // down.
    for (float f = 0.2f; f < 0.6f; f += 0.05f) // along the pointer from near the centre outwards
    {
      const float a = static_cast<float>(knob->GetAngle() * 3.14159265358979 / 180.);
      const IColor c = graphics->GetPixel(w.MW() + std::sin(a) * f * r, w.MH() - std::cos(a) * f * r);
      // A pixel counts as lit when R + G + B is over 300. At least four lit samples are required
      // at each end of the range.
      lit += c.R + c.G + c.B > 300 ? 1 : 0;
    }
    EXPECT_GE(lit, 4) << "the pointer at value " << value;
  }
}
