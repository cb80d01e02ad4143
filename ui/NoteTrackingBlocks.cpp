// The note-tracking blocks: their children, styles and two-column geometry. UI thread only.
#include "ui/NoteTrackingBlocks.h"

#include "vocab/Params.h"
#include "framework/graphics/ITextControl.h"
#include "framework/graphics/IVButtonControls.h"
#include "framework/graphics/IVKnobControl.h"
#include "midi_cc/CCDisplayControl.h"
#include "ui/EditorLook.h"
#include "ui/LearnableControls.h"
#include "ui/ParamControls.h"
#include "ui/Readouts.h"

#include <algorithm>

namespace yarvo::ui
{

namespace
{

// The name column is 50 wide and the control column starts 55 from its left edge, so a 5-pixel gap
// separates the two columns.
constexpr float kNameWidth = 50.f;
constexpr float kControlOffset = 55.f; ///< from the name column's left edge to the control column

// The control column's width follows the block's height. For a block 100 high, the notes controls
// are 60 wide, the glide knob 100 and the CC controls 50. A kind outside the enum gets 0.
float controlWidth(NoteBlockKind kind, float h)
{
  switch (kind)
  {
    case NoteBlockKind::kNotes: return 0.6f * h;
    case NoteBlockKind::kGlide: return h;
    case NoteBlockKind::kCC: return h / 2.f;
  }
  return 0.f;
}

// The number of children makeChild builds for a kind. Both the attach loop and
// noteBlockChildRect's index check use it, so it must stay in step with makeChild's cases.
int childCount(NoteBlockKind kind)
{
  switch (kind)
  {
    case NoteBlockKind::kNotes: return 10;
    case NoteBlockKind::kGlide: return 3;
    case NoteBlockKind::kCC: return 5;
  }
  return 0;
}

// The name labels have no background and are left out of mouse handling, so they take no clicks or
// hover.
ITextControl* nameText(const IRECT& r, const char* name, const IText& text)
{
  auto* c = new ITextControl(r, name, text, COLOR_TRANSPARENT);
  c->SetIgnoreMouse(true);
  return c;
}

/// Creates the child `index` of a block (in its attach-time rectangle).
IControl* makeChild(NoteBlockKind kind, int index, const IRECT& r, const ICCMediator& mediator,
                    const korvel::ui::NoteModePIds& ids, const NoteBlockLook& look)
{
  using yarvo::ui::IntDragControl;
  // The drags use the block style. The note-on toggle, the glide knob and the glide toggle take
  // the look's own styles instead.
  const IVStyle blockStyle = noteBlockStyle(look.baseStyle);
  switch (kind)
  {
    case NoteBlockKind::kNotes:
      switch (index)
      {
        case 0: return nameText(r, "NOTE", look.labelText);
        // The note-on toggle gets no label of its own; its name is the NOTE label in the column to
        // its left.
        case 1: return makeLearnable<IVToggleControl>(mediator, r, ids.noteOn, "", look.noLabelStyle, "off", "on");
        case 2: return nameText(r, "ch", look.labelText);
        // Channel drags are constructed directly rather than through makeLearnable, so they get no
        // CC learn decorator.
        case 3: return new IntDragControl(r, ids.noteChannel, blockStyle);
        case 4: return nameText(r, "oct", look.labelText);
        case 5: return makeLearnable<IntDragControl>(mediator, r, ids.octShift, blockStyle);
        case 6: return nameText(r, "semi", look.labelText);
        case 7: return makeLearnable<IntDragControl>(mediator, r, ids.semiShift, blockStyle);
        case 8: return nameText(r, "cent", look.labelText);
        case 9: return makeLearnable<IntDragControl>(mediator, r, ids.centShift, blockStyle);
        default: return nullptr;
      }
    case NoteBlockKind::kGlide:
      switch (index)
      {
        case 0: return nameText(r, "glide", look.labelText);
        // The knob's own label is turned off because the name column already shows "glide".
        case 1: return makeLearnable<IVKnobControl>(mediator, r, ids.glideMs, "", look.baseStyle.WithShowLabel(false));
        case 2: {
          IVStyle toggleStyle = look.centredStyle;
          toggleStyle.valueText = toggleStyle.valueText.WithAlign(EAlign::Far);
          return makeLearnable<IVToggleControl>(mediator, r, ids.glideAlways, "", toggleStyle, "legato", "always");
        }
        default: return nullptr;
      }
    case NoteBlockKind::kCC:
      switch (index)
      {
        case 0: return nameText(r, "CC", look.labelText);
        case 1:
          // The CC display gets the cutoff's index, the parameter whose CC binding the block
          // shows, with "--" as its text argument. Like the other parameter controls, it is
          // learnable.
          return makeLearnable<yarvo::midi_cc::CCDisplayControl>(
              mediator, r, ids.cutoff, "--", look.labelText.WithFGColor(COLOR_WHITE).WithAlign(EAlign::Center));
        case 2: return nameText(r, "ch", look.labelText);
        case 3: return new IntDragControl(r, ids.ccChannel, blockStyle);
        case 4: {
          // The readout takes the cutoff as its modulated parameter. It takes its two fonts from
          // the names' text and the block style's value text.
          auto* depth = new yarvo::ui::FreqModDepthReadout(r);
          depth->modParam = ids.cutoff;
          depth->labelText = look.labelText;
          depth->valueText = blockStyle.valueText;
          depth->labelWidth = 55.f;
          depth->labelGap = 5.f;
          return depth;
        }
        default: return nullptr;
      }
  }
  return nullptr;
}

} // namespace

// Built once, on the first call, and then shared. Entries run main, pre A, pre B, and each entry's
// fields follow NoteModePIds' member order.
const std::array<korvel::ui::NoteModePIds, 3>& noteModePIds()
{
  using namespace yarvo;
  static const std::array<korvel::ui::NoteModePIds, 3> ids{{
      {par_main_midi_note_on, par_main_midi_note_channel, par_main_note_oct_shift, par_main_note_semi_shift,
       par_main_note_cent_shift, par_main_glide_ms, par_main_glide_always, par_main_cutoff_hz, par_main_midi_cc_channel,
       "MAIN CUTOFF"},
      {par_preA_midi_note_on, par_preA_midi_note_channel, par_preA_note_oct_shift, par_preA_note_semi_shift,
       par_preA_note_cent_shift, par_preA_glide_ms, par_preA_glide_always, par_preFlt_A_hz, par_preA_midi_cc_channel,
       "PRE A CUTOFF"},
      {par_preB_midi_note_on, par_preB_midi_note_channel, par_preB_note_oct_shift, par_preB_note_semi_shift,
       par_preB_note_cent_shift, par_preB_glide_ms, par_preB_glide_always, par_preFlt_B_hz, par_preB_midi_cc_channel,
       "PRE B CUTOFF"},
  }};
  return ids;
}

IText noteBlockLabelText()
{
  return IText(16.f, korvel::ui::kLightTextColor, kTextFontId, EAlign::Far, EVAlign::Middle);
}

IVStyle noteBlockStyle(const IVStyle& baseStyle)
{
  return baseStyle.WithColor(kBG, COLOR_TRANSPARENT)
      .WithColor(kFR, COLOR_TRANSPARENT)
      .WithColor(kHL, COLOR_TRANSPARENT)
      .WithColor(kFG, COLOR_WHITE)
      .WithColor(kX1, COLOR_WHITE)
      .WithDrawShadows(false)
      .WithValueText(IText(16.f, COLOR_WHITE, kTextFontId, EAlign::Center, EVAlign::Middle));
}

IRECT noteBlockChildRect(NoteBlockKind kind, const IRECT& b, int index, bool atAttach)
{
  // An index outside the kind's children gets an empty rectangle, the same indexes for which
  // makeChild returns nullptr.
  if (index < 0 || index >= childCount(kind))
    return {};
  const float h = std::max(0.f, b.H()); // an inverted block gives flat children, never inverted ones
  const float w = controlWidth(kind, h);
  // At attach the columns start at the block's left edge; later they are centred together.
  // Example: a notes block 200 wide and 100 high has controls 60 wide, so x0 = L + (200 − 55 − 60)
  // / 2 = L + 42.5, which leaves 42.5 on each side. A block narrower than the pair keeps x0 at L.
  const float x0 = atAttach ? b.L : b.L + std::max(0.f, (b.W() - kControlOffset - w) / 2.f);
  // Only the left and right edges of these columns are used; inRows supplies the top and bottom.
  const IRECT names{x0, 0.f, x0 + kNameWidth, 0.f};
  const IRECT controls{x0 + kControlOffset, 0.f, x0 + kControlOffset + w, 0.f};
  // Splits the block's height into `rows` equal rows and returns the column's slice from row
  // `first` down to row `last`.
  const auto inRows = [&](const IRECT& column, int rows, float first, float last) {
    return IRECT{column.L, b.T + first * h / static_cast<float>(rows), column.R,
                 b.T + last * h / static_cast<float>(rows)};
  };
  // Even indexes are names and odd ones are controls, and each name/control pair shares row
  // index/2. Example: notes child 7 (the semi drag) sits in the control column, row 3 of 5, from T
  // + 3h/5 to T + 4h/5.
  const IRECT& column = index % 2 == 0 ? names : controls;
  const float row = static_cast<float>(index / 2);
  switch (kind)
  {
    case NoteBlockKind::kNotes: return inRows(column, 5, row, row + 1.f);
    case NoteBlockKind::kGlide:
      // The glide knob fills the control column over the block's whole height.
      if (index == 1)
        return {controls.L, b.T, controls.R, b.B};
      // The glide name takes the first third of the name column. The mode toggle (index 2) takes
      // the second third, under the name, because the knob holds the control column.
      return inRows(names, 3, static_cast<float>(index / 2), static_cast<float>(index / 2) + 1.f);
    case NoteBlockKind::kCC:
      // The depth readout spans both columns over rows 2 to 5 of 6. For h = 120 it runs from T +
      // 40 to T + 100, while the two pairs above it take rows 0 and 1.
      if (index == 4)
        return inRows({names.L, 0.f, controls.R, 0.f}, 6, 2.f, 5.f);
      return inRows(column, 6, row, row + 1.f);
  }
  return {};
}

IContainerBase* makeNoteTrackingBlock(NoteBlockKind kind, const ICCMediator& mediator,
                                      const korvel::ui::NoteModePIds& ids, const NoteBlockLook& look,
                                      const IRECT& bounds)
{
  // The lambdas hold a pointer to the mediator rather than a copy, which is why the mediator must
  // outlive the block. The ids and the look are copied into them.
  const ICCMediator* m = &mediator;
  auto attach = [kind, m, ids, look](IContainerBase* block, const IRECT& r) {
    // Children are added in index order, each at its attach-time rectangle. A child's position in
    // the container is therefore the index the resize lambda passes back to noteBlockChildRect.
    for (int i = 0; i < childCount(kind); ++i)
      block->AddChildControl(makeChild(kind, i, noteBlockChildRect(kind, r, i, true), *m, ids, look));
  };
  auto resize = [kind](IContainerBase* block, const IRECT& r) {
    // Each child is moved to its centred rectangle for the new bounds, looked up by its position
    // in the container.
    block->ForAllChildrenFunc(
        [&](int i, IControl* child) { child->SetTargetAndDrawRECTs(noteBlockChildRect(kind, r, i)); });
  };
  return new IContainerBase(bounds, std::move(attach), std::move(resize));
}

yarvo::ui::ControlRegistry::Factory noteTrackingBlockFactory(NoteBlockKind kind, const ICCMediator& mediator,
                                                             const korvel::ui::NoteModePIds& ids,
                                                             const NoteBlockLook& look)
{
  const ICCMediator* m = &mediator;
  // Each call of the factory builds a new block for the given rectangle from the copies captured
  // here.
  return [kind, m, ids, look](const IRECT& r) -> IControl* { return makeNoteTrackingBlock(kind, *m, ids, look, r); };
}

} // namespace yarvo::ui
