// See CCDisplayControl.h.
#include "midi_cc/CCDisplayControl.h"

#include "framework/graphics/EditorGraphics.h"
#include "midi_cc/CCMap.h"
#include "midi_cc/CcModState.h"
#include "midi_cc/ControlDecorator.h"

#include <fmt/format.h>

namespace yarvo::midi_cc
{

CCDisplayControl::CCDisplayControl(const IRECT& bounds, int paramIdx, const IText& style)
  : IControl(bounds, paramIdx),
    textStyle(style)
{}

CCDisplayControl::CCDisplayControl(const IRECT& bounds, int paramIdx, const char* initialText, const IText& style)
  : IControl(bounds, paramIdx),
    textStyle(style),
    text(initialText ? initialText : "")
{}

void CCDisplayControl::Draw(IGraphics& g)
{
  // The text is drawn with mBlend into mRECT; an empty string draws nothing.
  if (!text.empty())
    g.DrawText(textStyle, text.c_str(), mRECT, &mBlend);
}

std::string ccDisplayText(int cc, bool absolute)
{
  // For example, cc 74 gives "#74", or "#74 abs" when absolute; any negative cc gives "--"
  // whatever absolute is.
  if (cc < 0)
    return "--";
  return absolute ? fmt::format("#{} abs", cc) : fmt::format("#{}", cc);
}

void updateCCDisplays(IEditorView* editor, const CCMap& map, const CcModState& state)
{
  auto* ui = editorGraphics(editor);
  if (!ui)
    return;
  ui->ForAllControlsFunc([&](IControl* control) {
    auto* display = dynamic_cast<CCDisplayControl*>(control);
    const int param = display ? display->GetParamIdx(0) : -1;
    // Controls that are not CC displays get -1 here and are skipped, as are displays whose
    // parameter is outside 0 to kNumParams.
    if (param < 0 || param >= kNumParams)
      return;
    const CCBinding* binding = map.findEntry(param);
    const int cc = binding ? map.ccForParam(param) : -1;
    // The absolute flag counts only when there is a binding; the display is marked dirty only when
    // its text changes.
    if (std::string shown = ccDisplayText(cc, cc >= 0 && state.ccAbsolute(param)); shown != display->text)
    {
      display->text = std::move(shown);
      display->SetDirty(false);
    }
    // Only the decorated form has a learnable side to update.
    auto* learnable = dynamic_cast<ControlDecorator<CCDisplayControl>*>(display);
    if (!learnable)
      return;
    if (!binding)
    {
      // The badge is cleared only when one is shown, so an unbound display is not reset on every
      // tick.
      if (learnable->cc.cc != -1)
        learnable->clearCC();
      return;
    }
    // The controller is set only when it changes, but the range is set every tick so that "Set
    // Min" and "Set Max" follow the binding's current ends.
    if (learnable->cc.cc != cc)
      learnable->setCC(cc);
    learnable->setRange(binding->min, binding->max);
  });
}

} // namespace yarvo::midi_cc
