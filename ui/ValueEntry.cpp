// Typed values for the parameter controls. UI thread only.
#include "ui/ValueEntry.h"

#include "framework/plugin/IEditorDelegate.h"
#include "framework/plugin/IParam.h"

#include <algorithm>

namespace yarvo::ui
{

bool applyTypedValue(IControl& control, const char* text, int valIdx, const std::function<void()>& alsoInGesture)
{
  // A negative value index falls back to the control's first value, 0.
  valIdx = std::max(valIdx, 0);
  const IParam* param = control.GetParam(valIdx);
  IEditorDelegate* delegate = control.GetDelegate();
  double plain = 0.0;
  // Every check runs before the gesture begins, so a text that fails to read sends no unmatched
  // begin to the host.
  if (!param || !delegate || control.IsDisabled() || !param->StringToValue(text, plain))
    return false;
  const int paramIdx = control.GetParamIdx(valIdx);
  // Begin and end wrap both the callback and the new value, so the host sees them as one change.
  delegate->BeginInformHostOfParamChangeFromUI(paramIdx);
  if (alsoInGesture)
    alsoInGesture();
  // A plain value that maps outside 0 to 1 is set to the nearest end.
  control.SetValue(std::clamp(param->ToNormalized(plain), 0.0, 1.0), valIdx);
  control.SetDirty(true, valIdx);
  delegate->EndInformHostOfParamChangeFromUI(paramIdx);
  return true;
}

} // namespace yarvo::ui
