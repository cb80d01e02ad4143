// CCDisplayControl: a small text that tells which MIDI CC drives a note-tracked cutoff ("--" for
// none, "#74" or "#74 abs"). The plug-in's idle routine writes `text` and marks the control dirty;
// the control has no mouse behaviour of its own. It is placed in its learnable form, which adds
// the cutoff's CC menu. UI thread only.
#pragma once

#include "framework/graphics/IControl.h"
#include "framework/graphics/IText.h"

#include <string>

namespace yarvo::midi_cc
{

class CCDisplayControl : public IControl
{
public:
  /// Starts with "--".
  CCDisplayControl(const IRECT& bounds, int paramIdx, const IText& textStyle);
  /// Starts with `initialText`, the text shown while no CC is bound.
  CCDisplayControl(const IRECT& bounds, int paramIdx, const char* initialText, const IText& textStyle);

  /// Draws the text into the bounds with the control's blend; an empty text draws nothing.
  void Draw(IGraphics& g) override;

  IText textStyle;
  std::string text = "--";
};

} // namespace yarvo::midi_cc
