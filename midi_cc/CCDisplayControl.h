// CCDisplayControl: a small text that tells which MIDI CC drives a note-tracked cutoff ("--" for
// none, "#74" or "#74 abs" while the binding sets the cutoff outright). It is placed in its
// learnable form, ControlDecorator<CCDisplayControl>, whose "MIDI CC" submenu and badge learn and
// edit the cutoff's binding from the display (its modulated-value dot takes the text style's
// colour). The plug-in's idle tick writes `text` (updateCCDisplays); the control has no mouse
// behaviour of its own. UI thread only.
#pragma once

#include "framework/graphics/IControl.h"
#include "framework/graphics/IText.h"

#include <string>

class IEditorView;

namespace yarvo::midi_cc
{

class CCMap;
class CcModState;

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

/// The text a display shows for controller cc (-1: none) that sets its parameter outright or not.
std::string ccDisplayText(int cc, bool absolute);

/// Every CC display of the open editor shows its parameter's first binding and whether that
/// binding sets the parameter outright (the plug-in's absolute flag); its learnable side takes the
/// binding's controller when it differs from the one it shows, and the binding's range, so that
/// "Set Min" and "Set Max" name the binding's ends. A display is redrawn only when what it shows
/// changes. Nothing without an editor.
void updateCCDisplays(IEditorView* editor, const CCMap& map, const CcModState& state);

} // namespace yarvo::midi_cc
