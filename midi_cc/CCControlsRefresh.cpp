// See CCControlsRefresh.h.
#include "midi_cc/CCControlsRefresh.h"

#include "framework/graphics/IControl.h"
#include "framework/graphics/EditorGraphics.h"
#include "midi_cc/CCMap.h"
#include "midi_cc/IControllable.h"

namespace yarvo::midi_cc
{

void refreshControls(IEditorView* editor, const CCMap& map)
{
  if (auto* ui = editorGraphics(editor))
    refreshControls(*ui, map);
}

void refreshControls(IGraphics& ui, const CCMap& map)
{
  // Not armed gives -1, and the check below never lets -1 match a control, even one on parameter
  // -1.
  const int learnTarget = map.isLearnArmed() ? map.learnParam() : -1;
  ui.ForAllControlsFunc([&](IControl* control) {
    auto* learnable = dynamic_cast<IControllable*>(control);
    if (!learnable)
      return;
    // The badge is cleared first, so a control whose parameters have no binding ends up without
    // one.
    learnable->clearCC();
    // The control's values are tried in order; the first one linked to a bound parameter gives the
    // badge, using that parameter's first binding (controllers ascending) and its controller, then
    // the loop stops.
    for (int v = 0; v < control->NVals(); ++v)
      if (const CCBinding* binding = control->GetParamIdx(v) >= 0 ? map.findEntry(control->GetParamIdx(v)) : nullptr)
      {
        learnable->setCC(map.ccForParam(binding->param));
        learnable->setRange(binding->min, binding->max);
        break;
      }
    // Only the control's first parameter is compared with the learn target.
    learnable->setLearning(learnTarget != -1 && control->NVals() > 0 && control->GetParamIdx(0) == learnTarget);
  });
  // The pad is redrawn on every refresh even though it is not a learnable control.
  if (IControl* pad = ui.GetControlWithTag(kMorphPadControlTag))
    pad->SetDirty(false);
}

void forEachLearnableControl(IEditorView* editor, const std::function<void(IControllable&, int)>& f)
{
  auto* ui = editorGraphics(editor);
  if (!ui)
    return;
  ui->ForAllControlsFunc([&](IControl* control) {
    // Controls whose first parameter is negative are skipped, so f always gets a parameter index
    // of 0 or more.
    if (auto* learnable = dynamic_cast<IControllable*>(control); learnable && control->GetParamIdx(0) >= 0)
      f(*learnable, control->GetParamIdx(0));
  });
}

} // namespace yarvo::midi_cc
