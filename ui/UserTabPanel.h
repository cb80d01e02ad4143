// The user tab panel: a page of columns in which the user stacks controls taken from a control
// registry. It owns the layout (UserTabLayout), builds a real control for every id of it, and in
// edit mode covers each cell with an overlay that removes it or drags it within its column, into
// another column or out into a new one (with shift: the whole column), plus the "+" menus, the
// width buttons and a toolbar (save, load, copy, paste, clear, undo). It never patches its
// children: every change removes and rebuilds all of them. UI thread only.
#pragma once

#include "framework/graphics/IContainerBase.h"
#include "framework/graphics/IPopupMenu.h"
#include "framework/graphics/IVStyle.h"
#include "ui/ControlRegistry.h"
#include "ui/GlyphText.h"
#include "files/UserTabLayout.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace yarvo::ui
{

class UserTabPanel : public IContainerBase
{
public:
  using Slot = UserTabSlot;
  using Slots = std::vector<Slot>;
  using ChangeHandler = std::function<void(const Slots&, bool editing)>;

  /// Menu tags of the "+" menu are control id + kMenuTagOffset, so the spacers get tags 0 to 8.
  static constexpr int kMenuTagOffset = 9;
  /// Pixels the pointer moves after a press on an overlay before a drag starts.
  static constexpr float kDragThreshold = 6.f;
  /// Largest sum of height shares a column may reach.
  static constexpr float kRoomTolerance = 1.0001f;
  /// How long a notice (a failed save or load) replaces the hint line.
  static constexpr double kNoticeMs = 6000.;

  /// One cell of the last rebuild: its position in its column's id list and its rectangle.
  struct CellRecord
  {
    int index = -1;
    IRECT rect;
  };

  struct DragState
  {
    bool active = false;
    bool wholeColumn = false; ///< the target is a column position (whole-column move)
    bool fromColumnOverlay = false; ///< the drag started on a column without cells
    bool asNewColumn = false; ///< the target is a new column beside the columns
    int column = -1; ///< column of the dragged item
    int index = -1; ///< position of the dragged id in its column's id list
    IRECT rect; ///< the dragged overlay's rectangle
    int dropColumn = -1; ///< target column, -1 outside the columns
    int dropIndex = -1; ///< cell position in dropColumn, or a column position
    bool valid = false; ///< the target would change the layout
    bool operator==(const DragState&) const = default;
  };

  class CellOverlay;
  class DragIndicator;

  UserTabPanel(const IRECT& bounds, ControlRegistry registry, Slots slots, bool editing, const IVStyle& style,
               IColor accent, ChangeHandler onChange, std::string pluginName, std::string version,
               std::string fileExtension);
  ~UserTabPanel() override;

  // ---- framework ----
  void OnAttached() override;
  void OnPopupMenuSelection(IPopupMenu* menu, int valIdx) override;
  /// A dropped file is loaded as a layout file.
  void OnDrop(const char* path) override;

  // ---- the panel ----
  void setEditing(bool on);
  bool editing() const { return mLayout.editing; }
  const Slots& slots() const { return mLayout.slots; }
  const std::vector<Slots>& undoStack() const { return mLayout.undoStack; }
  const ControlRegistry& registry() const { return mRegistry; }
  /// Removes every child and builds them again from the layout.
  void rebuild();
  /// Opens the "+" menu for a column (-1: a new column) at the anchor.
  void showAddMenu(int column, const IRECT& anchor);
  /// The "+" menu as last filled (for inspection; refilled at every opening).
  const IPopupMenu& addMenu() const { return mAddMenu; }
  /// Whether a control of `size` still fits the column (unknown ids count 1).
  bool slotHasRoom(const Slot& column, float size) const;
  /// Whether one more column holding some control of the registry would still fit (`fits`).
  /// The new-column "+" needs it.
  bool roomForAnotherColumn() const;
  /// Whether every column of `layout` gets, by its width weight, at least the narrowest width its
  /// controls keep their texts in (their registry `minWidth`, plus the remove boxes' strip in edit
  /// mode and the lock button's out of it), in and out of edit mode, within the column limit, and
  /// every column's stack keeps its controls at their least height (stackFits).
  /// The "+" menus, the width buttons and the drops offer only what leaves the layout fitting.
  bool fits(const Slots& layout) const;
  /// Whether the "+" of `column` (-1: a new column) may add `id`: the id is offered there (a
  /// control not yet in the column with room for its height, a gap in a column with a control,
  /// a width modifier in a column without one) and the layout still fits with it.
  bool canAdd(int column, int id) const { return addRefusal(slots(), column, id).empty(); }
  /// Why the "+" of `column` (-1: a new column) of `layout` refuses `id` ("no room in this
  /// column", ...); empty when it adds it.
  std::string addRefusal(const Slots& layout, int column, int id) const;
  std::string addRefusal(int column, int id) const { return addRefusal(slots(), column, id); }
  /// The heights the cells of `column` get in the panel, in order (known ids other than width
  /// modifiers; gaps included).
  std::vector<float> cellHeights(const Slot& column) const;
  /// Whether every control of `column` gets at least its registry minHeight, in edit mode too
  /// (where the cell's outline takes a few pixels more).
  bool stackFits(const Slot& column) const;
  /// Why the new-column "+" is off when it is.
  static constexpr const char* kNoColumnRoom = "no room: remove or narrow a column";
  /// The layout with `id` added by the "+" of `column` (-1: a new column).
  Slots withAdded(int column, int id) const { return withAdded(slots(), column, id); }
  static Slots withAdded(Slots layout, int column, int id);
  /// How many columns of the last rebuild were left out because they do not fit the panel (a
  /// layout from a file or a state of an older version): the columns at the right end.
  int hiddenColumns() const { return mHiddenColumns; }
  /// "full width. click to remove", "3/4 width. click to remove", ... for a width modifier; ""
  /// for any other id.
  static std::string widthTooltip(int id);

  // ---- layout operations (the toolbar's and the drop's) ----
  bool undo() { return mLayout.undo(); }
  bool clear() { return mLayout.clear(); }
  bool removeWidthModifier(int column) { return mLayout.removeWidthModifier(column); }
  bool applySlots(const std::vector<std::string>& lines) { return mLayout.applySlots(lines); }
  bool loadFromFile(const std::string& path) { return mLayout.loadFromFile(path); }
  bool saveToFile(const std::string& path) const { return mLayout.saveToFile(path); }
  bool pasteFromClipboard();
  void copyToClipboard();
  std::string toText() const { return mLayout.toText(); }
  /// Asks for a file and saves the layout there (the extension is added when the name has none).
  void promptSave();
  /// Asks for a layout file and loads it.
  void promptLoad();
  /// The notice shown in place of the hint line, empty when none is showing.
  std::string notice() const;
  /// The hint line of edit mode: how many columns and cells are left out when some are (a layout
  /// of an older version), else why the new-column "+" is off when it is, else the shift hint.
  std::string hintText() const;
  /// Why the new-column "+" is off ("no room: remove or narrow a column"); empty when it is on.
  std::string newColumnRefusal() const;

  /// Cancels a drag in progress (Esc): the layout stays as it is.
  void cancelDrag();

  /// The chosen item's tag, following chosen submenus; -1 for none.
  static int chosenMenuTag(const IPopupMenu* menu);

  // ---- edit-mode bookkeeping of the last rebuild ----
  const DragState& drag() const { return mDrag; }
  const std::vector<IRECT>& columnRects() const { return mColumnRects; }
  const std::vector<std::vector<CellRecord>>& cellLists() const { return mCellLists; }
  const std::vector<IRECT>& widthButtonRects() const { return mWidthButtonRects; }
  /// Where the hint line goes in a strip: the widest stretch no width button takes.
  IRECT hintRect(const IRECT& strip) const;

  /// Recomputes the drop target for the pointer while a drag is active.
  void updateDropTarget(float x, float y, const IMouseMod& mods);
  /// Ends a drag at the release point; a valid target changes the layout.
  void finishDrag(float x, float y, const IMouseMod& mods);
  void moveCellWithinSlot(int column, int index, int cellPos);
  void moveCell(int column, int index, int toColumn, int cellPos);
  void moveCellToNewSlot(int column, int index, int columnPos);

  // ---- settings (before attaching) ----
  void setKeyMapping(std::function<int(std::string_view)> keyToId, std::function<std::string(int)> idToKey);
  void setEditGlyph(GlyphText g) { mEditGlyph = std::move(g); }
  void setLockGlyph(GlyphText g) { mLockGlyph = std::move(g); }
  void setPlusGlyph(GlyphText g) { mPlusGlyph = std::move(g); }
  void setRemoveGlyph(GlyphText g) { mRemoveGlyph = std::move(g); }
  void setMoveGlyph(GlyphText g) { mMoveGlyph = std::move(g); }
  void setSaveGlyph(GlyphText g) { mSaveGlyph = std::move(g); }
  void setLoadGlyph(GlyphText g) { mLoadGlyph = std::move(g); }
  void setCopyGlyph(GlyphText g) { mCopyGlyph = std::move(g); }
  void setPasteGlyph(GlyphText g) { mPasteGlyph = std::move(g); }
  void setClearGlyph(GlyphText g) { mClearGlyph = std::move(g); }
  void setUndoGlyph(GlyphText g) { mUndoGlyph = std::move(g); }
  void setWidthGlyph(GlyphText g) { mWidthGlyph = std::move(g); }
  void setShiftHint(std::string text) { mShiftHint = std::move(text); }
  void setAfterRebuild(std::function<void()> f) { mAfterRebuild = std::move(f); }
  void setEditTooltip(std::string t) { mEditTooltip = std::move(t); }
  void setExitEditTooltip(std::string t) { mExitEditTooltip = std::move(t); }
  void setSaveTooltip(std::string t) { mSaveTooltip = std::move(t); }
  void setLoadTooltip(std::string t) { mLoadTooltip = std::move(t); }
  void setCopyTooltip(std::string t) { mCopyTooltip = std::move(t); }
  void setPasteTooltip(std::string t) { mPasteTooltip = std::move(t); }
  void setClearTooltip(std::string t) { mClearTooltip = std::move(t); }
  void setUndoTooltip(std::string t) { mUndoTooltip = std::move(t); }
  void setAddControlTooltip(std::string t) { mAddControlTooltip = std::move(t); }
  void setAddColumnTooltip(std::string t) { mAddColumnTooltip = std::move(t); }
  void setDragTooltip(std::string t) { mDragTooltip = std::move(t); }
  void setToolbarButtonSize(float s) { mToolbarButtonSize = s; }
  void setClipboardButtons(bool on) { mClipboardButtons = on; }
  void setEditTopMargin(float m) { mEditTopMargin = m; }
  void setEditBottomMargin(float m) { mEditBottomMargin = m; }
  void setPlusColumnWidth(float w) { mPlusColumnWidth = w; }
  void setHoverTextColor(IColor c) { mHoverTextColor = c; }
  void setUseHoverTextColor(bool on) { mUseHoverTextColor = on; }

  // ---- the child makers ----
  IControl* makeButton(const IRECT& r, const GlyphText& glyphs, const char* label, const IVStyle& style,
                       std::function<void()> action, bool plain);
  IControl* makeLockBtn(const IRECT& r);
  IControl* makePlusBtn(const IRECT& r, int column);
  IControl* makeWidthModBtn(const IRECT& r, int column);
  IControl* makeSaveBtn(const IRECT& r);
  IControl* makeLoadBtn(const IRECT& r);
  IControl* makeCopyBtn(const IRECT& r);
  IControl* makePasteBtn(const IRECT& r);
  IControl* makeClearBtn(const IRECT& r);
  IControl* makeUndoBtn(const IRECT& r);

private:
  friend class CellOverlay;
  friend class DragIndicator;
  class NoticeLabel;

  IControl* makeToolBtn(const IRECT& r, const GlyphText& glyphs, const char* label, const std::string& tooltip,
                        std::function<void()> action);
  /// Where one cell of a column goes: its id's position in the column's id list, the id, the
  /// cell and the part of the cell the id's control takes.
  struct CellPlace
  {
    int position = -1;
    int id = 0;
    IRECT cell;
    IRECT control;
  };
  /// Where one column goes: its rectangle, its "+" and width button (edit mode) and its cells.
  struct ColumnPlace
  {
    IRECT rect;
    IRECT plusButton;
    IRECT widthButton;
    std::vector<CellPlace> cells;
  };
  /// Where the children of every column go, and the new-column "+".
  struct Placement
  {
    std::vector<ColumnPlace> columns;
    IRECT newColumnButton;
  };

  /// Builds the columns' children: placeColumns, then addColumnControls.
  void layoutColumns();
  /// The geometry of the columns for the layout, the edit mode and the panel's margins.
  Placement placeColumns() const;
  /// The narrowest width column `column` of `layout` keeps its controls' texts in (0 for a column
  /// of spacers only); `last`: it is the last column shown (under the lock button out of edit mode).
  float columnNeed(const UserTabSlot& column, bool editingNow, bool last) const;
  /// The widths of the columns shown for `layout`: by width weight; a column that would fall below
  /// its need gets its need and the others share the rest; columns whose needs do not fit the
  /// room at all are left out from the right (the result is shorter than the layout then).
  std::vector<float> columnWidths(const Slots& layout, bool editingNow) const;
  /// The width the columns share.
  float columnRoom(bool editingNow) const;
  /// Whether a drop may turn the layout into `moved`: it fits, or the layout does not fit yet
  /// and gets no more columns.
  bool mayBecome(const Slots& moved) const;
  /// The cell moves on a given layout (the drop target tries them on a copy).
  void moveCellWithinSlot(Slots& s, int column, int index, int cellPos) const;
  void moveCell(Slots& s, int column, int index, int toColumn, int cellPos) const;
  void moveCellToNewSlot(Slots& s, int column, int index, int columnPos) const;
  /// The cells of `column` stacked in `rect`; `underLockButton`: the column whose top cell leaves
  /// the lock button's strip free (the last column, out of edit mode).
  std::vector<CellPlace> placeCells(const Slot& column, const IRECT& rect, bool underLockButton) const;
  /// Creates and attaches the columns' controls, frames, overlays and buttons where the placement
  /// puts them, and records the columns and cells of this rebuild.
  void addColumnControls(const Placement& placement);
  /// The cells' heights for `ids` (cell ids in column order) stacked in a column of height h.
  std::vector<float> stackedHeights(const std::vector<int>& ids, float h) const;
  /// Whether every control of `ids` gets its minHeight and the edit-mode insets in `heights`.
  bool heightsSuffice(const std::vector<int>& ids, const std::vector<float>& heights) const;
  /// The ids of `column` that get a cell: known ids other than width modifiers.
  std::vector<int> cellIds(const Slot& column) const;
  static float cellSpacing(std::size_t cells, float h);
  void addToolbar();
  void markAllDirty();
  float entrySize(int id) const;
  /// The id position in `column` of cell position `cellPos` (the end of the list past the last
  /// cell); -1 for an invalid column.
  int idPositionOfCell(int column, int cellPos) const;
  void showNotice(std::string text);
  /// Runs the completion on this panel while it lives (prompt answers may come later).
  std::function<void(const std::string&)> whileAlive(std::function<void(UserTabPanel&, const std::string&)> f);

  ControlRegistry mRegistry;
  UserTabLayout mLayout;
  IVStyle mStyle;
  IVStyle mMediumGlyphStyle;
  IVStyle mLargeGlyphStyle;
  IColor mAccentColor;
  GlyphText mEditGlyph, mLockGlyph, mPlusGlyph, mRemoveGlyph, mMoveGlyph, mSaveGlyph, mLoadGlyph, mCopyGlyph,
      mPasteGlyph, mClearGlyph, mUndoGlyph, mWidthGlyph;
  float mGlyphGap = 0.f;
  std::string mShiftHint;
  std::function<void()> mAfterRebuild;
  std::string mEditTooltip, mExitEditTooltip, mSaveTooltip, mLoadTooltip, mCopyTooltip, mPasteTooltip, mClearTooltip,
      mUndoTooltip, mAddControlTooltip, mAddColumnTooltip, mDragTooltip;
  float mToolbarButtonSize = 40.f;
  bool mClipboardButtons = true;
  float mEditTopMargin = 0.f;
  float mEditBottomMargin = 0.f;
  float mPlusColumnWidth = 20.f;
  IRECT mBaseRect;
  IColor mHoverTextColor{255, 0, 0, 0};
  bool mUseHoverTextColor = false;
  DragState mDrag;
  CellOverlay* mHoveredOverlay = nullptr;
  IRECT mHoverRect;
  std::vector<IRECT> mColumnRects;
  std::vector<std::vector<CellRecord>> mCellLists;
  std::vector<IRECT> mWidthButtonRects; ///< where the width buttons of the last rebuild sit
  int mMenuColumn = -1;
  int mHiddenColumns = 0;
  int mHiddenCells = 0; ///< cells of shown columns left out for want of height
  IPopupMenu mAddMenu;
  std::string mNotice;
  double mNoticeUntilMs = 0.;
  std::shared_ptr<UserTabPanel*> mAlive;
};

/// Transparent cover of one cell (or of a column without cells) in edit mode: outline, move and
/// remove marks, removal on a click on the remove box, and the start of a drag.
class UserTabPanel::CellOverlay : public IControl
{
public:
  CellOverlay(UserTabPanel& panel, const IRECT& bounds, int column, int index, bool isColumnOverlay);

  void Draw(IGraphics& g) override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const IMouseMod& mod) override;
  void OnMouseOut() override;
  /// Esc during a drag cancels it.
  bool OnKeyDown(float x, float y, const IKeyPress& key) override;
  /// Files dropped on a cell in edit mode go to the panel.
  void OnDrop(const char* path) override { mPanel.OnDrop(path); }

  /// The box at the top right of the bounds that removes the cell: a strip at the cell's right
  /// edge that the cell's control leaves free in edit mode (removeStrip).
  IRECT removeBox() const
  {
    const float w = removeStrip(mRECT);
    return {mRECT.R - w, mRECT.T, mRECT.R, mRECT.T + w};
  }
  /// The width of the strip a cell keeps free for its remove box (none when the cell is too
  /// small to give it up).
  static float removeStrip(const IRECT& cell) { return cell.W() >= 4.f * kRemoveBoxSize ? kRemoveBoxSize : 0.f; }
  static constexpr float kRemoveBoxSize = 14.f;
  int column() const { return mColumn; }
  int index() const { return mIndex; }
  bool isColumnOverlay() const { return mIsColumnOverlay; }
  bool isHovered() const { return mHovered; }

private:
  UserTabPanel& mPanel;
  int mColumn;
  int mIndex;
  bool mHovered = false;
  bool mOverRemove = false;
  bool mDragging = false;
  bool mPressedOnRemove = false;
  bool mCancelled = false; ///< Esc ended this press's drag
  bool mIsColumnOverlay;
  float mPressX = 0.f, mPressY = 0.f;
};

/// Drawn over the whole panel in edit mode: the dragged item and its insertion line, the hovered
/// overlay's outline and the hint line. Never takes the mouse.
class UserTabPanel::DragIndicator : public IControl
{
public:
  DragIndicator(UserTabPanel& panel, const IRECT& bounds);
  void Draw(IGraphics& g) override;
  bool IsDirty() override;
  bool IsHit(float, float) const override { return false; }

private:
  /// What the indicator shows: it paints again only when this changes.
  struct Shown
  {
    DragState drag;
    bool hovering = false;
    IRECT hoverRect;
    bool hint = false;
    bool operator==(const Shown&) const = default;
  };
  Shown shown() const;

  UserTabPanel& mPanel;
  Shown mShown;
};

} // namespace yarvo::ui
