// The user tab panel's edit mode: cell overlays (hover, removal, the start of a drag), the drop
// target while dragging, the moves of one id or one column, and the indicator drawn over the
// panel. UI thread only.
#include "ui/UserTabPanel.h"

#include "files/UserTabSlots.h"
#include "framework/graphics/IGraphics.h"

#include <algorithm>
#include <cmath>

namespace yarvo::ui
{

namespace
{
// Rejects a negative index before the cast, so -1 cannot wrap to a huge unsigned value and pass
// the size check.
bool validIndex(int i, std::size_t size) { return i >= 0 && static_cast<std::size_t>(i) < size; }
/// The least share of its size the hint line may be fitted to.
constexpr float kLeastHintShare = 0.8f;
} // namespace

// ---- cell overlay ----

UserTabPanel::CellOverlay::CellOverlay(UserTabPanel& panel, const IRECT& bounds, int column, int index,
                                       bool isColumnOverlay)
  : IControl(bounds),
    mPanel(panel),
    mColumn(column),
    mIndex(index),
    mIsColumnOverlay(isColumnOverlay)
{
  mDblAsSingleClick = true; // a quick second press is a press of its own
}

// Records the hover in the panel (mHoveredOverlay, mHoverRect), which the DragIndicator compares
// in shown() to know when to repaint. A column overlay has no remove box, so it never reports the
// pointer over one.
void UserTabPanel::CellOverlay::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  IControl::OnMouseOver(x, y, mod);
  mHovered = true;
  mOverRemove = !mIsColumnOverlay && removeBox().Contains(x, y);
  mPanel.mHoveredOverlay = this;
  mPanel.mHoverRect = mRECT;
  if (IGraphics* ui = GetUI())
    ui->SetMouseCursor(mOverRemove ? ECursor::HAND : ECursor::SIZEALL);
  mPanel.markAllDirty();
}

void UserTabPanel::CellOverlay::OnMouseOut()
{
  IControl::OnMouseOut();
  mHovered = mOverRemove = false;
  // Clears the panel's hover only if it still points here, so an overlay that took the hover since
  // keeps it.
  if (mPanel.mHoveredOverlay == this)
    mPanel.mHoveredOverlay = nullptr;
  if (IGraphics* ui = GetUI())
    ui->SetMouseCursor(ECursor::ARROW);
  mPanel.markAllDirty();
}

// Only records the press; OnMouseDrag decides whether it becomes a drag. A press on the remove box
// is a removal click and is never turned into a drag.
void UserTabPanel::CellOverlay::OnMouseDown(float x, float y, const IMouseMod&)
{
  mPressX = x;
  mPressY = y;
  mDragging = mCancelled = false;
  mPressedOnRemove = !mIsColumnOverlay && removeBox().Contains(x, y);
}

void UserTabPanel::CellOverlay::OnMouseDrag(float x, float y, float, float, const IMouseMod& mod)
{
  if (mPressedOnRemove || mCancelled)
    return;
  if (!mDragging)
  {
    // Example: a press at (10, 10) and the pointer at (13, 14) give a distance of 5, under the
    // 6-pixel threshold, so nothing moves; at (14, 15) the distance is about 6.4 and the drag
    // starts.
    if (std::hypot(x - mPressX, y - mPressY) < kDragThreshold)
      return;
    mDragging = true;
    DragState& drag = mPanel.mDrag;
    // Resetting the whole state leaves no target from an earlier drag; dropColumn, dropIndex and
    // valid are set by updateDropTarget on the next line.
    drag = DragState{};
    drag.active = true;
    drag.fromColumnOverlay = mIsColumnOverlay;
    drag.column = mColumn;
    drag.index = mIndex;
    drag.rect = mRECT;
  }
  mPanel.updateDropTarget(x, y, mod);
}

bool UserTabPanel::CellOverlay::OnKeyDown(float, float, const IKeyPress& key)
{
  // Returns false when this overlay is not dragging or the key is not Esc, so the key press is
  // left to other handlers.
  if (!mDragging || key.VK != kVK_ESCAPE)
    return false;
  // The drag ends where it is; the rest of the press moves nothing.
  mDragging = false;
  mCancelled = true;
  mPanel.cancelDrag();
  return true;
}

// Handles the release in a fixed order: a cancelled press does nothing, a drag ends with
// finishDrag, and a plain click removes the cell only when both press and release fall inside the
// remove box.
void UserTabPanel::CellOverlay::OnMouseUp(float x, float y, const IMouseMod& mod)
{
  if (IGraphics* ui = GetUI())
    ui->SetMouseCursor(ECursor::ARROW);
  if (mCancelled)
  {
    mCancelled = false;
    return;
  }
  if (mDragging)
  {
    mDragging = false;
    mPanel.finishDrag(x, y, mod); // rebuilds: this overlay is gone afterwards
    return;
  }
  if (!mPressedOnRemove || !removeBox().Contains(x, y))
    return;
  mPressedOnRemove = false;
  // Copied into locals because mLayout.change rebuilds the panel, which destroys this overlay; the
  // lambda must not read its members. The checks below test the indices against the current
  // layout.
  const int column = mColumn, index = mIndex;
  if (!validIndex(column, mPanel.slots().size()) ||
      !validIndex(index, mPanel.slots()[static_cast<std::size_t>(column)].size()))
    return;
  mPanel.mLayout.change([column, index](Slots& s) {
    Slot& target = s[static_cast<std::size_t>(column)];
    target.erase(target.begin() + index);
    // A column left empty is removed, so no empty column remains in the layout.
    if (target.empty())
      s.erase(s.begin() + column);
  }); // rebuilds: this overlay is gone afterwards
}

void UserTabPanel::CellOverlay::Draw(IGraphics& g)
{
  const IColor accent = mPanel.mAccentColor;
  const IColor hover = mPanel.mUseHoverTextColor ? mPanel.mHoverTextColor : accent;
  // A faint outline is always drawn. The move mark appears only on a hovered overlay larger than
  // 40 by 40 pixels whose pointer is not on the remove box. The remove mark takes the hover colour
  // while the pointer is on it.
  g.DrawRect(accent.WithAlpha(80), mRECT, &mBlend, 1.f);
  if (mHovered && !mOverRemove && !mPanel.mMoveGlyph.empty() && mRECT.W() > 40.f && mRECT.H() > 40.f)
  {
    IText text = mPanel.mLargeGlyphStyle.labelText;
    text.mFGColor = hover;
    drawGlyphText(g, mPanel.mMoveGlyph, mRECT, text, &mBlend, mPanel.mGlyphGap);
  }
  if (!mIsColumnOverlay && !mPanel.mRemoveGlyph.empty())
  {
    IText text = mPanel.mMediumGlyphStyle.labelText;
    text.mFGColor = mOverRemove ? hover : accent;
    drawGlyphText(g, mPanel.mRemoveGlyph, removeBox(), text, &mBlend, mPanel.mGlyphGap);
  }
}

// ---- drop target ----

void UserTabPanel::updateDropTarget(float x, float y, const IMouseMod& mods)
{
  DragState& d = mDrag;
  if (!d.active)
    return;
  const int n = static_cast<int>(mColumnRects.size());

  // Whole-column move: either the drag began on a column overlay or shift is held. dropIndex
  // counts the columns whose centre lies left of the pointer. Example: with centres at 100, 300
  // and 500, x = 350 gives 2. Dropping column c at c or c + 1 leaves the order unchanged, so those
  // targets are invalid.
  if (d.fromColumnOverlay || mods.S)
  {
    d.wholeColumn = true;
    d.asNewColumn = false;
    d.dropColumn = -1;
    d.dropIndex = static_cast<int>(
        std::count_if(mColumnRects.begin(), mColumnRects.end(), [x](const IRECT& r) { return r.MW() <= x; }));
    d.valid = d.dropIndex != d.column && d.dropIndex != d.column + 1;
    markAllDirty();
    return;
  }

  d.wholeColumn = d.asNewColumn = false;
  const auto spanned =
      std::find_if(mColumnRects.begin(), mColumnRects.end(), [x](const IRECT& r) { return r.L <= x && x <= r.R; });
  if (spanned != mColumnRects.end())
  {
    const int c = static_cast<int>(spanned - mColumnRects.begin());
    const std::vector<CellRecord>& cells = mCellLists[static_cast<std::size_t>(c)];
    d.dropColumn = c;
    // Counts the cells whose vertical middle lies above the pointer, giving the gap the drop would
    // go into.
    d.dropIndex = std::min(static_cast<int>(cells.size()),
                           static_cast<int>(std::count_if(cells.begin(), cells.end(),
                                                          [y](const CellRecord& r) { return r.rect.MH() <= y; })));
    if (c == d.column)
    {
      const auto own =
          std::find_if(cells.begin(), cells.end(), [&d](const CellRecord& r) { return r.index == d.index; });
      // Within its own column, k is the dragged cell's cell position. Example: with cells A, B, C
      // and B dragged (k = 1), drop index 1 or 2 keeps the order and is invalid; 0 or 3 is valid.
      const int k = own == cells.end() ? 0 : static_cast<int>(own - cells.begin());
      d.valid = d.dropIndex != k && d.dropIndex != k + 1;
    }
    else
    {
      const Slots& s = slots();
      const bool known =
          validIndex(d.column, s.size()) && validIndex(d.index, s[static_cast<std::size_t>(d.column)].size());
      // Into another column, the dragged id's height must fit the target column. The move is then
      // tried on a copy to check the widths.
      d.valid = known &&
          slotHasRoom(s[static_cast<std::size_t>(c)],
                      entrySize(s[static_cast<std::size_t>(d.column)][static_cast<std::size_t>(d.index)]));
      // The target column must be wide enough for the control, and a source column that empties
      // and goes gives its width to the others.
      if (d.valid)
      {
        Slots moved = s;
        moveCell(moved, d.column, d.index, c, d.dropIndex);
        d.valid = mayBecome(moved);
      }
    }
    markAllDirty();
    return;
  }

  // The pointer is outside every column, which includes a gap between two columns. It becomes a
  // new column at the left end when x is left of the first column, else at the right end.
  d.dropColumn = -1;
  if (n == 0)
  {
    // With no columns there is nothing to drop beside; the indicator is not marked dirty here.
    d.valid = false;
    return;
  }
  d.asNewColumn = true;
  d.dropIndex = x < mColumnRects.front().L ? 0 : n;
  const bool loneCell =
      validIndex(d.column, mCellLists.size()) && mCellLists[static_cast<std::size_t>(d.column)].size() == 1;
  // A column's only cell dropped as a new column right beside that column gives the same layout,
  // so that target is invalid.
  d.valid = !(loneCell && (d.dropIndex == d.column || d.dropIndex == d.column + 1));
  // A new column takes width from the others (unless the dragged id leaves its column empty):
  // the layout must still fit with it.
  if (d.valid)
  {
    Slots moved = slots();
    moveCellToNewSlot(moved, d.column, d.index, d.dropIndex);
    d.valid = mayBecome(moved);
  }
  markAllDirty();
}

bool UserTabPanel::mayBecome(const Slots& moved) const
{
  // A layout that does not fit (from a file or an older version) may still be rearranged, but
  // not grow.
  return fits(moved) || (moved.size() <= slots().size() && !fits(slots()));
}

void UserTabPanel::cancelDrag()
{
  if (!mDrag.active)
    return;
  mDrag = DragState{};
  markAllDirty();
}

void UserTabPanel::finishDrag(float x, float y, const IMouseMod& mods)
{
  // The release point decides the target, not the last drag move.
  updateDropTarget(x, y, mods);
  const DragState d = mDrag;
  // mDrag is cleared before mLayout.change, because the rebuild and the indicator read it; d keeps
  // the target for the lambda.
  mDrag = DragState{};
  if (!d.active || !d.valid)
  {
    markAllDirty();
    return;
  }
  mLayout.change([&](Slots& s) {
    if (d.wholeColumn)
    {
      if (validIndex(d.column, s.size()))
      {
        // Example: in columns [A, B, C, D], moving A to dropIndex 3 erases A, which shifts the
        // target down to 2, and inserts A there, giving [B, C, A, D].
        int u = std::clamp(d.dropIndex, 0, static_cast<int>(s.size()));
        Slot moved = std::move(s[static_cast<std::size_t>(d.column)]);
        s.erase(s.begin() + d.column);
        if (u > d.column)
          --u;
        s.insert(s.begin() + std::clamp(u, 0, static_cast<int>(s.size())), std::move(moved));
      }
    }
    else if (d.asNewColumn)
      moveCellToNewSlot(s, d.column, d.index, d.dropIndex);
    else
      moveCell(s, d.column, d.index, d.dropColumn, d.dropIndex);
    normalizeSlots(s);
  }); // rebuilds
}

// ---- moves ----

int UserTabPanel::idPositionOfCell(int column, int cellPos) const
{
  // Maps a cell position of the last rebuild to a position in the column's id list. The two can
  // differ when some ids of the column get no cell. A cell position past the last cell maps to the
  // end of the id list.
  if (!validIndex(column, slots().size()) || !validIndex(column, mCellLists.size()))
    return -1;
  const std::vector<CellRecord>& cells = mCellLists[static_cast<std::size_t>(column)];
  const int p = std::clamp(cellPos, 0, static_cast<int>(cells.size()));
  return p < static_cast<int>(cells.size()) ? cells[static_cast<std::size_t>(p)].index
                                            : static_cast<int>(slots()[static_cast<std::size_t>(column)].size());
}

void UserTabPanel::moveCellWithinSlot(int column, int index, int cellPos)
{
  // These public overloads change mLayout.slots in place and do not go through mLayout.change, as
  // the drop does.
  moveCellWithinSlot(mLayout.slots, column, index, cellPos);
}

void UserTabPanel::moveCell(int column, int index, int toColumn, int cellPos)
{
  moveCell(mLayout.slots, column, index, toColumn, cellPos);
}

void UserTabPanel::moveCellToNewSlot(int column, int index, int columnPos)
{
  moveCellToNewSlot(mLayout.slots, column, index, columnPos);
}

void UserTabPanel::moveCellWithinSlot(Slots& s, int column, int index, int cellPos) const
{
  // The target comes from the last rebuild's cell records, so s must still match that rebuild's
  // columns.
  int target = idPositionOfCell(column, cellPos);
  if (target < 0 || !validIndex(column, s.size()))
    return;
  Slot& ids = s[static_cast<std::size_t>(column)];
  if (!validIndex(index, ids.size()) || target > static_cast<int>(ids.size()))
    return;
  const int id = ids[static_cast<std::size_t>(index)];
  ids.erase(ids.begin() + index);
  // Erasing the id shifts every later position down by one. Example: in [A, B, C], moving A to
  // target 2 erases it to give [B, C], lowers the target to 1, and yields [B, A, C].
  if (target > index)
    --target;
  ids.insert(ids.begin() + std::clamp(target, 0, static_cast<int>(ids.size())), id);
}

void UserTabPanel::moveCell(Slots& s, int column, int index, int toColumn, int cellPos) const
{
  if (column == toColumn)
  {
    moveCellWithinSlot(s, column, index, cellPos);
    return;
  }
  // The target is taken before the source loses its id; this is safe because the columns differ.
  const int target = idPositionOfCell(toColumn, cellPos);
  if (target < 0 || !validIndex(column, s.size()) || !validIndex(toColumn, s.size()) ||
      !validIndex(index, s[static_cast<std::size_t>(column)].size()))
    return;
  Slot& from = s[static_cast<std::size_t>(column)];
  Slot& to = s[static_cast<std::size_t>(toColumn)];
  const int id = from[static_cast<std::size_t>(index)];
  from.erase(from.begin() + index);
  to.insert(to.begin() + std::clamp(target, 0, static_cast<int>(to.size())), id);
  // The empty source is erased only after the insert, so toColumn was still the right index when
  // the id went in.
  if (from.empty())
    s.erase(s.begin() + column);
}

void UserTabPanel::moveCellToNewSlot(Slots& s, int column, int index, int columnPos) const
{
  if (!validIndex(column, s.size()) || !validIndex(index, s[static_cast<std::size_t>(column)].size()))
    return;
  Slot& from = s[static_cast<std::size_t>(column)];
  const int id = from[static_cast<std::size_t>(index)];
  from.erase(from.begin() + index);
  const bool sourceEmpty = from.empty();
  // Inserting the new column at q shifts the source column right when q <= column. Example: [[A],
  // [B, C]] with A moved to position 2 gives [[], [B, C], [A]], and erasing column 0 leaves [[B,
  // C], [A]].
  const int q = std::clamp(columnPos, 0, static_cast<int>(s.size()));
  s.insert(s.begin() + q, Slot{id});
  if (sourceEmpty)
    s.erase(s.begin() + (q <= column ? column + 1 : column));
}

// ---- indicator ----

UserTabPanel::DragIndicator::DragIndicator(UserTabPanel& panel, const IRECT& bounds)
  : IControl(bounds),
    mPanel(panel)
{}

// A snapshot of all the panel state Draw depends on. IsDirty compares it with the snapshot taken
// at the last Draw, so hover, drag and hint changes repaint the indicator without any call to it.
UserTabPanel::DragIndicator::Shown UserTabPanel::DragIndicator::shown() const
{
  Shown s;
  s.drag = mPanel.mDrag;
  s.hovering = mPanel.mHoveredOverlay != nullptr;
  if (s.hovering)
    s.hoverRect = mPanel.mHoverRect;
  // The hint shows only when there is text, a bottom margin to hold it, and no notice.
  s.hint = !mPanel.hintText().empty() && mPanel.mEditBottomMargin > 0.f && mPanel.notice().empty();
  return s;
}

bool UserTabPanel::DragIndicator::IsDirty() { return shown() != mShown || IControl::IsDirty(); }

void UserTabPanel::DragIndicator::Draw(IGraphics& g)
{
  mShown = shown();
  const IColor white{255, 255, 255, 255};
  const DragState& d = mPanel.mDrag;
  const std::vector<IRECT>& columns = mPanel.mColumnRects;
  const int n = static_cast<int>(columns.size());

  if (d.active && d.valid)
  {
    // Guards the front() and back() calls below against a panel with no columns.
    if ((d.wholeColumn || d.asNewColumn) && n == 0)
      return;
    if (d.wholeColumn)
    {
      if (validIndex(d.column, columns.size()))
        g.DrawRect(white, columns[static_cast<std::size_t>(d.column)], &mBlend, 1.f);
      // The line goes at the left edge of the first column, the right edge of the last, or midway
      // between neighbours. Example: a right edge at 200 and the next left edge at 210 put it at
      // 205.
      const float x = d.dropIndex <= 0 ? columns.front().L
          : d.dropIndex >= n           ? columns.back().R
                                       : 0.5f *
              (columns[static_cast<std::size_t>(d.dropIndex - 1)].R + columns[static_cast<std::size_t>(d.dropIndex)].L);
      g.DrawLine(white, x, columns.front().T, x, columns.front().B, &mBlend, 2.f);
    }
    else if (d.asNewColumn)
    {
      g.DrawRect(white, d.rect, &mBlend, 1.f);
      const float x = d.dropIndex <= 0 ? columns.front().L : columns.back().R;
      g.DrawLine(white, x, columns.front().T, x, columns.front().B, &mBlend, 2.f);
    }
    else
    {
      g.DrawRect(white, d.rect, &mBlend, 1.f);
      if (validIndex(d.dropColumn, columns.size()))
      {
        const IRECT& col = columns[static_cast<std::size_t>(d.dropColumn)];
        const std::vector<CellRecord>& cells = mPanel.mCellLists[static_cast<std::size_t>(d.dropColumn)];
        const int k = static_cast<int>(cells.size());
        // The insertion line's y follows the same rule as the column line: an empty column draws
        // it at the column's top.
        const float y = k == 0 ? col.T
            : d.dropIndex <= 0 ? cells.front().rect.T
            : d.dropIndex >= k ? cells.back().rect.B
                               : 0.5f *
                (cells[static_cast<std::size_t>(d.dropIndex - 1)].rect.B +
                 cells[static_cast<std::size_t>(d.dropIndex)].rect.T);
        g.DrawLine(white, col.L, y, col.R, y, &mBlend, 2.f);
      }
    }
  }
  else if (mPanel.mHoveredOverlay)
    g.DrawRect(white, mPanel.mHoverRect, &mBlend, 1.f);

  // A notice takes the hint line's place while it shows.
  if (mShown.hint)
  {
    IText text = mPanel.mStyle.labelText;
    text.mFGColor = white;
    const IRECT line = mPanel.hintRect({mRECT.L, mRECT.B - mPanel.mEditBottomMargin, mRECT.R, mRECT.B});
    // Between many width buttons the line may have no room to be read: it is left out then (the
    // cells' tooltip gives the same advice).
    const std::string hint = mPanel.hintText();
    // The hint is drawn only when fitting it to the line keeps at least 80% of its text size.
    // Example: a 14-point style needs the fitted size to be at least 11.2.
    if (g.FitText(text, hint.c_str(), line.W()).size >= kLeastHintShare * text.mSize)
      drawGlyphText(g, makeGlyphText(hint), line, text, &mBlend, mPanel.mGlyphGap);
  }
}

} // namespace yarvo::ui
