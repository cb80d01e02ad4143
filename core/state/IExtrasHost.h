// What the state's extras piece (StateExtras) writes and reads of the plug-in that owns it: the
// editor's state record (scale, tab, user tab, strip), the open editor, and the morph, whose look
// and lock flags the piece carries. The plug-in class implements it with one-line forwards
// (core/KorvelState.cpp; the editor's view and the morph are the morph's host's); the extras piece
// knows nothing else of the plug-in.
// UI/main thread.
#pragma once

#include "core/editor/EditorState.h"
#include "framework/plugin/IEditorDelegate.h"

namespace yarvo::morph
{
class MorphController;
}

namespace yarvo::state
{

class IExtrasHost
{
public:
  /// The editor's state record, which a write takes its values from.
  virtual const editor::EditorState& editorState() const = 0;
  /// A read's view and columns for the editor's state record (editor::restoreView,
  /// editor::restoreUserTabColumns): the view is kept for the next opening.
  virtual void restoreEditorView(const editor::StoredView& view) = 0;
  virtual void restoreUserTabColumns(std::optional<std::vector<ui::UserTabSlot>> columns, bool editorOpen) = 0;
  /// The open editor's view, or null (a read then leaves the editor's values as they are; a write
  /// takes the scale the editor draws at).
  virtual IEditorView* editorView() const = 0;
  /// The morph: its look (line brightness, iso levels, grid step, field contrast) and lock flags.
  virtual morph::MorphController& morphController() = 0;

protected:
  ~IExtrasHost() = default;
};

} // namespace yarvo::state
