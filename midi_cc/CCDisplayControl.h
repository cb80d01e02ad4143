// CCDisplayControl: a small text that shows which MIDI CC drives a note-tracked cutoff ("--", "#74",
// "#74 abs" while the binding sets the cutoff outright). The editor uses it only in its learnable
// form, ControlDecorator<CCDisplayControl>, whose "MIDI CC" submenu and badge learn and edit the
// cutoff's binding from the display. The plug-in's idle tick writes the text
// (updateCCDisplays); the control has no mouse behaviour of its own. UI thread only.
#pragma once

#include "framework/graphics/IControl.h"
#include "framework/graphics/IText.h"
#include "framework/plugin/WDL_String.h"

#include <string>

class IEditorView;

namespace yarvo::midi_cc
{

class CCMap;
class CcModState;

class CCDisplayControl : public IControl
{
public:
  /// Shows "--" until the first idle tick.
  CCDisplayControl(const IRECT& bounds, int paramIdx, const IText& textStyle);
  CCDisplayControl(const IRECT& bounds, int paramIdx, const char* initialText, const IText& textStyle);

  /// The text in the text style over the bounds; an empty text draws nothing.
  void Draw(IGraphics& g) override;

  IText textStyle;
  WDL_String text;
};

/// The text a display shows for controller cc (-1: none) that sets its parameter outright or not.
std::string ccDisplayText(int cc, bool absolute);

/// Every CC display of the open editor shows its parameter's first binding and whether that
/// binding sets the parameter outright (the plug-in's absolute flag); its learnable side takes the
/// binding (controller and range) when it differs from what the control shows. A display is
/// redrawn only when its text changes. Nothing without an editor.
void updateCCDisplays(IEditorView* editor, const CCMap& map, const CcModState& state);

} // namespace yarvo::midi_cc
