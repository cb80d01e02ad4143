// The open editor behind a delegate's editor view, as the IGraphics that draws it. UI thread.
#pragma once

#include "framework/graphics/IGraphics.h"

/// The IGraphics of view, or null when no editor is open or the view is no IGraphics.
inline IGraphics* editorGraphics(IEditorView* view) { return dynamic_cast<IGraphics*>(view); }
