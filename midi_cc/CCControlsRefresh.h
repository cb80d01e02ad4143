// Shows the CC map on the editor's learnable controls. UI thread.
#pragma once

class IEditorView;
class IGraphics;

namespace yarvo::midi_cc
{

class CCMap;

/// The control tag of the morph pad, which shows the X/Y bindings and is redrawn on every refresh.
inline constexpr int kMorphPadControlTag = 1065;

/// Every learnable control loses its CC badge; then every learnable control linked to a bound
/// parameter shows that parameter's first binding (controller and range), the armed learn
/// target's controls blink, and the morph pad is redrawn.
void refreshControls(IGraphics& ui, const CCMap& map);
/// The same for the plug-in's open editor; nothing without one.
void refreshControls(IEditorView* editor, const CCMap& map);

} // namespace yarvo::midi_cc
