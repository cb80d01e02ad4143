// The user tab's current layout with its undo stack and the layout operations that replace or
// reshape it as a whole: undo, clear, removing a width modifier, applying a parsed layout (from
// a file, the clipboard or a drop), and its document text for copy and save. The user tab panel
// control owns one and drives it from its toolbar and mouse handling. UI thread only.
#pragma once

#include "vocab/UserTabModel.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace yarvo::ui
{

class UserTabLayout
{
public:
  using Slots = std::vector<UserTabSlot>;

  /// Name of the document section that holds a layout.
  static constexpr std::string_view kSectionName = "user-tab";

  // ---- set up by the owner ----
  std::function<void(const Slots&, bool editing)> onChange; ///< after every change
  std::function<void()> onRebuild; ///< after every change, after onChange
  std::function<std::string(int)> idToKey; ///< id -> layout word
  std::function<int(std::string_view)> keyToId; ///< layout word -> id, -1 for none
  std::function<bool(int)> isKnownId; ///< whether the panel can place an id; unset: all
  /// Whether the panel can lay out a parsed layout (every column's controls within its height);
  /// unset: all. A layout it cannot is refused like a damaged file.
  std::function<bool(const Slots&)> canLayOut;
  std::string pluginName; ///< written into layout documents
  std::string version; ///< written into layout documents
  std::string fileExtension = "yarvo"; ///< of layout files, for the file prompts

  // ---- state ----
  Slots slots; ///< current layout, left to right
  std::vector<Slots> undoStack; ///< earlier layouts, newest last
  bool editing = false;

  /// Enters or leaves edit mode and reports the change; entering empties the undo stack. False
  /// (and nothing happens) when the mode is already `on`.
  bool setEditing(bool on);

  /// Makes a layout handed in from outside (the plug-in's stored columns) placeable: drops ids
  /// that are not known and columns left empty, bounds and normalizes it. Calls `onChange` once
  /// when that changed anything; pushes nothing and does not rebuild. True when it changed.
  bool validate();

  /// Pushes the current layout, lets `edit` change it, bounds it and reports the change. Every
  /// layout operation, and the panel's own edits ("+" menu, drags), go through here.
  void change(const std::function<void(Slots&)>& edit);

  /// Restores the newest snapshot; false (and nothing happens) when the stack is empty.
  bool undo();
  /// Removes every column; false when the layout is already empty (nothing is pushed).
  bool clear();
  /// Removes the first width modifier of `column`, and the column when that empties it; false
  /// for an invalid index or a column without a width modifier.
  bool removeWidthModifier(int column);

  /// Parses `lines`, drops ids that are not known and columns left empty, and makes the result
  /// the layout (an empty result clears it; the change can be undone). False, with nothing
  /// changed, when `canLayOut` refuses the result.
  bool applySlots(const std::vector<std::string>& lines);
  /// Applies the "user-tab" section of a document text (the clipboard); false, with nothing
  /// changed, for an empty text, one that is not a document or one without the section.
  bool applyText(const std::string& text);
  /// Applies the "user-tab" section of the document at `path`; false, with nothing changed, when
  /// the file cannot be read, is not a document or has no such section.
  bool loadFromFile(const std::string& path);

  /// The current layout as "slot" lines.
  std::vector<std::string> slotLines() const;
  /// The current layout as a document text.
  std::string toText() const;
  /// Writes the document to `path`; true once it is on the disk.
  bool saveToFile(const std::string& path) const;

private:
  void notify();
  /// Drops the ids that `isKnownId` refuses and then the empty columns; true when it did.
  bool dropUnknown(Slots& layout) const;
};

} // namespace yarvo::ui
