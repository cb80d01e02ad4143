// Typed values for the parameter controls: a text is read through the parameter's own reader and,
// when it names a value, applied as one edit gesture (begin, value, end), so the host sees one
// change and the history records one step. UI thread only.
#pragma once

#include "framework/graphics/IControl.h"

#include <functional>

namespace yarvo::ui
{

/// Reads `text` through the reader of the parameter of value `valIdx` and, when it names a value,
/// sets the control's value and sends it inside a gesture of its own. False, with nothing changed
/// and nothing sent, when the control has no parameter, is disabled or the text names no finite
/// value. `alsoInGesture` runs inside the gesture before the value is set, for edits that belong
/// to the same step (a knob that lets go of its note anchoring).
bool applyTypedValue(IControl& control, const char* text, int valIdx = 0,
                     const std::function<void()>& alsoInGesture = {});

} // namespace yarvo::ui
