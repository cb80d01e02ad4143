// Small helpers for code that keeps the editor's controls in line with the plug-in's state.
// UI thread only.
#pragma once

#include "framework/graphics/IControl.h"

namespace yarvo::ui
{

/// Touches a control's disabled state only when it changes, so an unchanged tick redraws nothing.
inline void setDisabledIfChanged(IControl& control, bool disabled)
{
  if (control.IsDisabled() != disabled)
    control.SetDisabled(disabled);
}

} // namespace yarvo::ui
