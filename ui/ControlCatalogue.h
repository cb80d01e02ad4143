// The product's catalogue of placeable controls: every control the editor can place by id (31
// parameter controls, the three stage readouts, nine section labels and the nine note-tracking
// blocks), in the groups of the user tab's "+" menu. Parameter controls are made learnable. The
// factories keep copies of the styles, colours and texts they use and a reference to the CC
// mediator, so they can be called long after the build. UI thread only.
#pragma once

#include "framework/graphics/IColor.h"
#include "framework/graphics/IVStyle.h"
#include "ui/ControlRegistry.h"
#include "ui/NoteTrackingBlocks.h"

namespace korvel::ui
{

/// Fills a registry with the catalogue, in "+" menu order: the groups "main filter", "break",
/// "pre-filters", "damping", "labels" and "MIDI", then "oversample", "mix", "gain" and
/// "gain on dry". `highlight...` colour the frequency knobs' value highlight, `bar...` are every
/// fill slider's idle background, idle fill and fill while hovered or dragged.
yarvo::ui::ControlRegistry buildControlRegistry(const ICCMediator& mediator, const IVStyle& baseStyle,
                                                const IVStyle& noLabelStyle, const IVStyle& centredStyle,
                                                const IColor& highlightFill, const IColor& highlightText,
                                                const IColor& barBackground, const IColor& barFill,
                                                const IColor& barHoverFill);

} // namespace korvel::ui
