// The note-tracking blocks: three composite controls per tracked cutoff (main, pre-filter A,
// pre-filter B) that show the tracker's parameters in two columns, names on the left and controls
// on the right:
//   notes block: NOTE (on/off), ch (note channel), oct, semi, cent (the shifts);
//   glide block: glide time (a knob) and glide mode ("legato" / "always");
//   CC block:    CC (the CC bound to the cutoff), ch (CC channel) and the cutoff's CC depth.
// A block is a container: attaching it creates its children, resizing it lays them out again.
// The channel drags are plain controls; every other parameter control is learnable.
// UI thread only.
#pragma once

#include "framework/graphics/IContainerBase.h"
#include "framework/graphics/IRECT.h"
#include "framework/graphics/IText.h"
#include "framework/graphics/IVStyle.h"
#include "midi_cc/ICCMediator.h"
#include "ui/ControlRegistry.h"
#include "vocab/EditorNamespaces.h"

#include <array>
#include <cstdint>
#include <string>

namespace korvel::ui
{

/// The parameter indexes of one note tracker and its name (which no control shows).
struct NoteModePIds
{
  int32_t noteOn;
  int32_t noteChannel;
  int32_t octShift;
  int32_t semiShift;
  int32_t centShift;
  int32_t glideMs;
  int32_t glideAlways;
  int32_t cutoff;
  int32_t ccChannel;
  std::string name;
};

} // namespace korvel::ui

namespace yarvo::ui
{

/// The CC mediator as the editor's controls see it (the maker of learnable controls).
using yarvo::midi_cc::ICCMediator;

/// Main, pre-filter A, pre-filter B.
const std::array<korvel::ui::NoteModePIds, 3>& noteModePIds();

enum class NoteBlockKind
{
  kNotes = 0,
  kGlide = 1,
  kCC = 2,
};

/// The names' text: RobotoMono 16, light, right-aligned, vertically centred.
IText noteBlockLabelText();

/// What every block of the editor shares: the styles it derives its own from and the name text.
struct NoteBlockLook
{
  IVStyle baseStyle;
  IVStyle noLabelStyle; ///< the note-on toggle
  IVStyle centredStyle; ///< the glide mode toggle, with its value text right-aligned
  IText labelText = noteBlockLabelText();
};

/// The block style: the base style with transparent background, frame and highlight, white
/// foreground and value track, no shadows, and white centred value text.
IVStyle noteBlockStyle(const IVStyle& baseStyle);

/// The rectangle of child `index` of a block of `kind` in `bounds`. The two columns (names 50
/// wide, controls from 55) are centred together in the block; `atAttach` starts them at the left
/// edge, as the children are first made. Outside the kind's children: an empty rectangle.
IRECT noteBlockChildRect(NoteBlockKind kind, const IRECT& bounds, int index, bool atAttach = false);

/// A new, unattached block of `kind` for one tracker in `bounds`. The mediator must outlive it.
IContainerBase* makeNoteTrackingBlock(NoteBlockKind kind, const ICCMediator& mediator,
                                      const korvel::ui::NoteModePIds& ids, const NoteBlockLook& look,
                                      const IRECT& bounds);

/// A registry factory for such blocks; it keeps copies of the ids and the look.
yarvo::ui::ControlRegistry::Factory noteTrackingBlockFactory(NoteBlockKind kind, const ICCMediator& mediator,
                                                             const korvel::ui::NoteModePIds& ids,
                                                             const NoteBlockLook& look);

} // namespace yarvo::ui
