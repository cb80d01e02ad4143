// The editor's state record: what the editor shows between its openings and the session saves
// (scale, tab, user tab, strip), owned by the editor's controller, which hands it out as a const
// reference. The state's extras piece reads it and restores it through its own seam
// (core/state/IExtrasHost.h), by the two restores below. UI thread, except syncRequest, which any
// thread may raise.
#pragma once

#include "vocab/UserTabModel.h"

#include <atomic>
#include <optional>
#include <vector>

namespace yarvo::editor
{

struct EditorState
{
  /// The scale of the next opening; an open editor reports its changes here.
  float uiScale = 1.0f;
  /// uiScale came from a restored state: it serves the next opening instead of the preference.
  bool uiScalePending = false;
  /// Asks the idle tick for a full editor sync (the morph's size, the host information).
  std::atomic<bool> syncRequest{false};
  /// The tab shown (0 "ALL ", 1 "FREQS ", 2 "USER ").
  int currentTab = 2;
  /// The user tab is in edit mode.
  bool userTabEditing = false;
  bool stripCollapsed = false;
  /// The user tab's columns.
  std::vector<ui::UserTabSlot> userTabSlots;
  /// Columns a state read while an editor was open: they wait for a file load to apply them
  /// (EditorController::applyStateUserLayout).
  std::optional<std::vector<ui::UserTabSlot>> stateUserTabSlots;
};

/// The view a restored state brings while no editor is open.
struct StoredView
{
  float uiScale = 1.0f; ///< within 0 and 20, not 0
  int currentTab = 2;
  bool userTabEditing = false;
  bool stripCollapsed = false;
};

/// The record takes a restored view: the scale serves the next opening, and the idle tick is asked
/// for a full sync.
inline void restoreView(EditorState& state, const StoredView& view)
{
  state.uiScale = view.uiScale;
  state.uiScalePending = true;
  state.syncRequest.store(true);
  state.currentTab = view.currentTab;
  state.userTabEditing = view.userTabEditing;
  state.stripCollapsed = view.stripCollapsed;
}

/// The record takes the user tab's columns of a restored state (none: the state holds none). With
/// the editor open they wait for a file load (an undo step or a host restore leaves the user tab as
/// the user arranged it); columns waiting from an earlier restore are dropped either way.
inline void restoreUserTabColumns(EditorState& state, std::optional<std::vector<ui::UserTabSlot>> columns,
                                  bool editorOpen)
{
  state.stateUserTabSlots.reset();
  if (!columns)
    return;
  if (editorOpen)
    state.stateUserTabSlots = std::move(columns);
  else
    state.userTabSlots = std::move(*columns);
}

} // namespace yarvo::editor
