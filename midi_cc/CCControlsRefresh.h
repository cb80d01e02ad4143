// Shows the CC map on the editor's learnable controls. UI thread.
#pragma once

#include <functional>

class IEditorView;
class IGraphics;

namespace yarvo::midi_cc
{

class CCMap;
class IControllable;

/// The control tag of the morph pad, which shows the X/Y bindings and is redrawn on every refresh.
inline constexpr int kMorphPadControlTag = 1065;

/// Every learnable control loses its CC badge; then every learnable control linked to a bound
/// parameter shows that parameter's first binding (controller and range), the armed learn
/// target's controls blink, and the morph pad is redrawn.
void refreshControls(IGraphics& ui, const CCMap& map);
/// The same for the plug-in's open editor; nothing without one.
void refreshControls(IEditorView* editor, const CCMap& map);

/// Calls f(control, first parameter) for every learnable control of the open editor that is
/// linked to a parameter, in the editor's control order; nothing without an editor.
void forEachLearnableControl(IEditorView* editor, const std::function<void(IControllable&, int)>& f);

} // namespace yarvo::midi_cc
