// The editor's state record: what the editor shows between its openings and the session saves
// (scale, tab, user tab, strip), owned by the editor's controller. The state's extras piece writes
// and reads it through its own seam (core/state/IExtrasHost.h). UI thread, except syncRequest,
// which any thread may raise.
#pragma once

#include "vocab/UserTabSlots.h"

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

} // namespace yarvo::editor
