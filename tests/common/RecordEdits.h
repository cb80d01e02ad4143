// Set-ups that tests make of the morph's and the editor's records through their rooms'
// operations: a rig changed on a copy and handed back as a loaded rig is, and an editor view or
// user-tab columns restored as a state restores them. UI thread.
#pragma once

#include "core/editor/EditorController.h"
#include "morph/MorphController.h"

#include <utility>
#include <vector>

namespace yarvo::test
{

/// change(rig) on a copy of the controller's UI rig, which then takes the copy (takeRig).
template <class Change>
void changeRig(morph::MorphController& morph, Change&& change)
{
  morph::MorphRig rig = morph.state().rig;
  std::forward<Change>(change)(rig);
  morph.takeRig(rig);
}

/// The editor's view as a restored state sets it, with change(view) applied to the current one.
template <class Change>
void changeView(editor::EditorController& editor, Change&& change)
{
  const editor::EditorState& s = editor.state();
  editor::StoredView view{s.uiScale, s.currentTab, s.userTabEditing, s.stripCollapsed};
  std::forward<Change>(change)(view);
  editor.restoreView(view);
}

/// The user tab's columns as a state read without an open editor sets them.
inline void setUserTabColumns(editor::EditorController& editor, std::vector<ui::UserTabSlot> columns)
{
  editor.restoreUserTabColumns(std::move(columns), false);
}

} // namespace yarvo::test
