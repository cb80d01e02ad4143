// The user tab panel: construction, the rebuild (columns, cells, edit-mode buttons and toolbar),
// the "+" menu and the file and clipboard actions. UI thread only.
#include "ui/UserTabPanel.h"

#include "files/TextFileIo.h"
#include "files/UserTabSlots.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/IVButtonControls.h"
#include "framework/plugin/WDL_String.h"
#include "ui/GlyphControls.h"

#include <algorithm>
#include <cmath>

namespace yarvo::ui
{

namespace
{

/// Pixels between two cells of a column.
constexpr float kCellSpacing = 2.f;
/// Height of a column's "+" strip when the panel has no edit-mode top margin.
constexpr float kButtonRowHeight = 18.f;
/// Largest height of a column's width-button strip when the panel has no edit-mode bottom margin.
constexpr float kWidthButtonStrip = 40.f;
/// Pixels a control keeps from its cell's outline and its remove boxes' strip in edit mode.
constexpr float kEditInset = 2.f;
/// Pixels out of edit mode that keep the texts of neighbouring columns apart as words.
constexpr float kWordSpace = 8.f;
/// Opacity of the accent-coloured frame around each column in edit mode.
constexpr int kColumnFrameAlpha = 140;

/// Takes a spacer's place in a column: draws nothing, takes no mouse.
class PaddingControl : public IControl
{
public:
  explicit PaddingControl(const IRECT& bounds)
    : IControl(bounds)
  {}
  void Draw(IGraphics&) override {}
  bool IsHit(float, float) const override { return false; }
};

/// A 1-pixel outline of its bounds; takes no mouse.
class BorderOverlay : public IControl
{
public:
  BorderOverlay(const IRECT& bounds, IColor color)
    : IControl(bounds),
      mColor(color)
  {}
  void Draw(IGraphics& g) override { g.DrawRect(mColor, mRECT, &mBlend, 1.f); }
  bool IsHit(float, float) const override { return false; }

private:
  IColor mColor;
};

const SpacerKind* spacerKind(int id)
{
  const auto it =
      std::find_if(kSpacerKinds.begin(), kSpacerKinds.end(), [id](const SpacerKind& k) { return k.id == id; });
  return it == kSpacerKinds.end() ? nullptr : &*it;
}

/// A column's share of the panel's width: its first width modifier's fraction, else 1.
float columnWeight(const UserTabSlot& column)
{
  const int m = firstWidthModifier(column);
  return m >= 0 ? spacerKind(column[static_cast<std::size_t>(m)])->fraction : 1.f;
}

bool isGap(int id)
{
  const SpacerKind* kind = spacerKind(id);
  return kind && kind->orientation == 0;
}

IVStyle glyphStyle(const IVStyle& style, float scale, const IColor& color)
{
  IText text = style.labelText;
  text.mSize *= scale;
  text.mAlign = EAlign::Center;
  text.mVAlign = EVAlign::Middle;
  text.mFGColor = color;
  return style.WithLabelText(text);
}

bool validIndex(int i, std::size_t size) { return i >= 0 && static_cast<std::size_t>(i) < size; }

/// A button that is off while its condition fails (the layout rebuilds after every change, so the
/// state taken at the build holds until then).
IControl* setEnabled(IControl* button, bool enabled)
{
  if (auto* glyphButton = dynamic_cast<GlyphButtonControl*>(button))
    glyphButton->enabledQuery = [enabled] { return enabled; };
  else
    button->SetDisabled(!enabled);
  return button;
}

} // namespace

/// A short message (a failed save or load) over the hint line; draws nothing once it expired.
class UserTabPanel::NoticeLabel : public IControl
{
public:
  NoticeLabel(UserTabPanel& panel, const IRECT& bounds)
    : IControl(bounds),
      mPanel(panel)
  {
    SetIgnoreMouse(true);
  }
  void Draw(IGraphics& g) override
  {
    mShown = mPanel.notice();
    if (mShown.empty())
      return;
    IText text = mPanel.mStyle.labelText;
    text.mFGColor = COLOR_WHITE;
    drawGlyphText(g, makeGlyphText(mShown), mRECT, text, &mBlend, mPanel.mGlyphGap);
  }
  /// Redrawn while what it shows differs from what it should show.
  bool IsDirty() override { return mShown != mPanel.notice() || IControl::IsDirty(); }
  bool IsHit(float, float) const override { return false; }

private:
  UserTabPanel& mPanel;
  std::string mShown;
};

UserTabPanel::UserTabPanel(const IRECT& bounds, ControlRegistry registry, Slots slots, bool editing,
                           const IVStyle& style, IColor accent, ChangeHandler onChange, std::string pluginName,
                           std::string version, std::string fileExtension)
  : IContainerBase(bounds),
    mRegistry(std::move(registry)),
    mStyle(style),
    mMediumGlyphStyle(glyphStyle(style, 1.5f, accent)),
    mLargeGlyphStyle(glyphStyle(style, 2.f, accent)),
    mAccentColor(accent),
    mBaseRect(bounds),
    mAlive(std::make_shared<UserTabPanel*>(this))
{
  for (const SpacerKind& kind : kSpacerKinds)
    mRegistry.add(kind.id,
                  ControlRegistry::Entry{[](const IRECT& r) -> IControl* { return new PaddingControl(r); },
                                         kind.orientation == 0 ? kind.fraction : 0.f, std::string(kind.label)});

  mLayout.slots = std::move(slots);
  mLayout.editing = editing;
  mLayout.onChange = std::move(onChange);
  mLayout.onRebuild = [this] { rebuild(); };
  mLayout.isKnownId = [this](int id) { return mRegistry.find(id) != nullptr; };
  // A column whose controls ask for more than its height cannot be laid out (its gaps shrink to
  // what is left): such a file is refused.
  mLayout.canLayOut = [this](const Slots& layout) {
    return std::all_of(layout.begin(), layout.end(), [this](const Slot& column) {
      float shares = 0.f;
      for (const int id : column)
        if (id >= 0)
          shares += entrySize(id);
      return shares <= kRoomTolerance;
    });
  };
  mLayout.pluginName = std::move(pluginName);
  mLayout.version = std::move(version);
  mLayout.fileExtension = std::move(fileExtension);
  mLayout.validate();
}

UserTabPanel::~UserTabPanel() { *mAlive = nullptr; }

void UserTabPanel::OnAttached()
{
  IContainerBase::OnAttached();
  rebuild();
}

void UserTabPanel::setKeyMapping(std::function<int(std::string_view)> keyToId, std::function<std::string(int)> idToKey)
{
  mLayout.keyToId = std::move(keyToId);
  mLayout.idToKey = std::move(idToKey);
}

void UserTabPanel::setEditing(bool on) { mLayout.setEditing(on); }

float UserTabPanel::entrySize(int id) const
{
  const ControlRegistry::Entry* entry = mRegistry.find(id);
  return entry ? entry->size : 1.f;
}

bool UserTabPanel::slotHasRoom(const Slot& column, float size) const
{
  float sum = size;
  for (const int id : column)
    sum += entrySize(id);
  return sum <= kRoomTolerance;
}

bool UserTabPanel::roomForAnotherColumn() const
{
  return std::any_of(mRegistry.entries().begin(), mRegistry.entries().end(),
                     [this](const ControlRegistry::IdEntry& e) { return e.id >= 0 && canAdd(-1, e.id); });
}

float UserTabPanel::columnRoom(bool editingNow) const
{
  // In edit mode the new-column "+" and the toolbar take a strip at the right of the columns.
  return mBaseRect.W() - (editingNow ? std::min(mBaseRect.W(), mPlusColumnWidth + mToolbarButtonSize) : 0.f);
}

float UserTabPanel::columnNeed(const Slot& column, bool editingNow, bool last) const
{
  float need = 0.f;
  bool top = true;
  for (const int id : column)
  {
    const ControlRegistry::Entry* entry = isWidthModifier(id) ? nullptr : mRegistry.find(id);
    if (!entry)
      continue;
    // In edit mode every control leaves the remove boxes' strip free; out of it the top control
    // of the last column leaves the lock button's.
    const float strip = editingNow ? CellOverlay::kRemoveBoxSize + 2.f * kEditInset
        : last && top              ? mToolbarButtonSize
                                   : kWordSpace;
    if (entry->minWidth > 0.f)
      need = std::max(need, entry->minWidth + strip);
    top = false;
  }
  // A cell narrower than four remove boxes gives up its remove strip.
  return editingNow && need > 0.f ? std::max(need, 4.f * CellOverlay::kRemoveBoxSize) : need;
}

std::vector<float> UserTabPanel::columnWidths(const Slots& layout, bool editingNow) const
{
  const float room = columnRoom(editingNow);
  std::size_t shown = layout.size();
  const auto needOf = [&](std::size_t i) { return columnNeed(layout[i], editingNow, i + 1 == shown); };
  // Columns whose needs alone exceed the room are left out from the right.
  while (shown > 0)
  {
    float sum = 0.f;
    for (std::size_t i = 0; i < shown; ++i)
      sum += needOf(i);
    if (sum <= room + 0.01f)
      break;
    --shown;
  }
  std::vector<float> widths(shown, 0.f);
  std::vector<bool> pinned(shown, false);
  // By weight; a column below its need is pinned at its need and the others share what is left,
  // until no further column falls below its need.
  for (bool again = true; again;)
  {
    again = false;
    float free = room, weights = 0.f;
    for (std::size_t i = 0; i < shown; ++i)
      pinned[i] ? free -= needOf(i) : weights += columnWeight(layout[i]);
    for (std::size_t i = 0; i < shown; ++i)
    {
      if (pinned[i])
      {
        widths[i] = needOf(i);
        continue;
      }
      widths[i] = weights > 0.f ? std::max(0.f, free) * columnWeight(layout[i]) / weights : free;
      if (widths[i] < needOf(i) - 0.01f)
        pinned[i] = again = true;
    }
  }
  return widths;
}

bool UserTabPanel::fits(const Slots& layout) const
{
  if (layout.size() > kMaxUserTabColumns ||
      !std::all_of(layout.begin(), layout.end(), [this](const Slot& column) { return stackFits(column); }))
    return false;
  float total = 0.f;
  for (const Slot& column : layout)
    total += columnWeight(column);
  for (const bool editingNow : {false, true})
    for (std::size_t i = 0; i < layout.size(); ++i)
      if (columnRoom(editingNow) * columnWeight(layout[i]) / total <
          columnNeed(layout[i], editingNow, i + 1 == layout.size()) - 0.01f)
        return false;
  return true;
}

UserTabPanel::Slots UserTabPanel::withAdded(Slots s, int column, int id)
{
  if (column < 0)
    s.push_back({id});
  else if (validIndex(column, s.size()))
  {
    Slot& target = s[static_cast<std::size_t>(column)];
    target.insert(isWidthModifier(id) ? target.begin() : target.end(), id);
  }
  return s;
}

std::string UserTabPanel::addRefusal(const Slots& layout, int column, int id) const
{
  const bool valid = validIndex(column, layout.size());
  if (!valid && column >= 0)
    return "no such column";
  const Slot none;
  const Slot& target = valid ? layout[static_cast<std::size_t>(column)] : none;
  Slot stacked = target;
  stacked.push_back(id);
  const SpacerKind* kind = spacerKind(id);
  if (!kind)
  {
    if (id < 0 || !mRegistry.find(id))
      return "unknown control";
    if (std::find(target.begin(), target.end(), id) != target.end())
      return "already in this column";
    if (valid && !(slotHasRoom(target, entrySize(id)) && stackFits(stacked)))
      return "no room in this column";
  }
  else if (kind->orientation == 0)
  {
    if (!valid || std::none_of(target.begin(), target.end(), [this](int t) { return t >= 0 && mRegistry.find(t); }))
      return "needs a control in the column";
    if (!slotHasRoom(target, kind->fraction) || !stackFits(stacked))
      return "no room in this column";
  }
  else if (valid && firstWidthModifier(target) >= 0)
    return "the column has a width: remove it first";
  const Slots added = withAdded(layout, column, id);
  if (fits(added))
    return {};
  if (column < 0)
    return kNoColumnRoom;
  // A narrowed column keeps its controls' width: the others widen with it, so fewer of them fit.
  if (kind && kind->orientation == 1)
    return "too many columns for this width";
  return "too wide for this column";
}

std::string UserTabPanel::widthTooltip(int id)
{
  const SpacerKind* kind = spacerKind(id);
  if (!kind || kind->orientation != 1)
    return {};
  std::string word;
  if (kind->fraction >= 0.9999f)
    word = "full";
  else
  {
    const std::string_view label = kind->label;
    const auto blank = label.find_last_of(' ');
    word = std::string(blank == std::string_view::npos ? label : label.substr(blank + 1));
  }
  return word + " width. click to remove";
}

void UserTabPanel::markAllDirty()
{
  if (IGraphics* ui = GetUI())
    ui->SetAllControlsDirty();
}

float UserTabPanel::cellSpacing(std::size_t cells, float h)
{
  return cells > 1 ? std::min(kCellSpacing, h / static_cast<float>(cells - 1)) : 0.f;
}

std::vector<float> UserTabPanel::stackedHeights(const std::vector<int>& ids, float h) const
{
  float controlShares = 0.f;
  for (const int id : ids)
    if (!isGap(id))
      controlShares += entrySize(id);
  const bool onlyGaps = controlShares == 0.f && std::all_of(ids.begin(), ids.end(), isGap);
  if (controlShares < 0.0001f)
    controlShares = 1.f;
  // Layouts from files can ask for more than the column holds: the spacing shrinks to fit the
  // column and the gaps are scaled down to what is left, so no cell leaves the column or gets a
  // negative height.
  const std::size_t j = ids.size();
  const float free = std::max(0.f, h - cellSpacing(j, h) * static_cast<float>(j > 0 ? j - 1 : 0));
  float gapTotal = 0.f;
  for (const int id : ids)
    if (isGap(id))
      gapTotal += onlyGaps ? h : h * entrySize(id);
  const float gapScale = gapTotal > free && gapTotal > 0.f ? free / gapTotal : 1.f;
  const float controlSpace = std::max(0.f, free - gapTotal * gapScale);
  std::vector<float> heights;
  heights.reserve(j);
  for (const int id : ids)
    heights.push_back(std::max(
        0.f, isGap(id) ? (onlyGaps ? h : h * entrySize(id)) * gapScale : controlSpace * entrySize(id) / controlShares));
  return heights;
}

bool UserTabPanel::heightsSuffice(const std::vector<int>& ids, const std::vector<float>& heights) const
{
  for (std::size_t i = 0; i < ids.size(); ++i)
    if (const ControlRegistry::Entry* entry = ids[i] >= 0 ? mRegistry.find(ids[i]) : nullptr)
      if (entry->minHeight > 0.f && heights[i] < entry->minHeight + 2.f * kEditInset - 0.01f)
        return false;
  return true;
}

std::vector<int> UserTabPanel::cellIds(const Slot& column) const
{
  std::vector<int> ids;
  for (const int id : column)
    if (!isWidthModifier(id) && mRegistry.find(id))
      ids.push_back(id);
  return ids;
}

std::vector<float> UserTabPanel::cellHeights(const Slot& column) const
{
  return stackedHeights(cellIds(column), mBaseRect.H());
}

bool UserTabPanel::stackFits(const Slot& column) const
{
  const std::vector<int> ids = cellIds(column);
  return heightsSuffice(ids, stackedHeights(ids, mBaseRect.H()));
}

// ---- rebuild ----

void UserTabPanel::rebuild()
{
  IGraphics* ui = GetUI();
  // Removed overlays hear no mouse-out: the cursor they set is put back here, and a drag whose
  // overlay is gone cannot finish.
  if (ui && (mHoveredOverlay || mDrag.active))
    ui->SetMouseCursor(ECursor::ARROW);
  RemoveAllChildControls();
  mHoveredOverlay = nullptr;
  mDrag = DragState{};
  mColumnRects.clear();
  mCellLists.clear();
  mWidthButtonRects.clear();
  if (!ui)
    return;

  const bool editingNow = editing();
  const float a = editingNow && mEditTopMargin > 0.f ? mEditTopMargin : 0.f;
  const float b = editingNow && mEditBottomMargin > 0.f ? mEditBottomMargin : 0.f;
  const IRECT& base = mBaseRect;
  SetTargetAndDrawRECTs({base.L, base.T - a, base.R, base.B + b});
  ClearMouseOver();

  if (!editingNow && slots().empty())
  {
    IVStyle hintStyle = mStyle;
    hintStyle.valueText = mStyle.labelText;
    hintStyle.valueText.mSize = 22.f;
    hintStyle.valueText.mFGColor = IColor(80, 255, 255, 255);
    hintStyle.colorSpec.SetColor(kBG, COLOR_TRANSPARENT);
    const GlyphText glyphs = makeGlyphText("tap ") + (mEditGlyph.empty() ? makeGlyphText("'edit'") : mEditGlyph) +
        makeGlyphText(" to add your controls");
    auto* hint = new GlyphLabelControl(base, glyphs, hintStyle);
    hint->gap = mGlyphGap;
    AddChildControl(hint);
    makeLockBtn({base.R - mToolbarButtonSize, base.T, base.R, base.T + 18.f});
    AddChildControl(new NoticeLabel(*this, base.GetFromBottom(18.f)));
    markAllDirty();
    return;
  }

  layoutColumns();
  makeLockBtn({base.R - mToolbarButtonSize, base.T, base.R, base.T + 18.f});
  if (editingNow)
  {
    addToolbar();
    AddChildControl(new DragIndicator(*this, mRECT));
  }
  AddChildControl(
      new NoticeLabel(*this, b > 0.f ? IRECT{base.L, base.B, base.R, base.B + b} : base.GetFromBottom(18.f)));

  if (IEditorDelegate* dlg = GetDelegate())
    dlg->SendCurrentParamValuesFromDelegate();
  if (mAfterRebuild)
    mAfterRebuild();
  markAllDirty();
}

void UserTabPanel::layoutColumns() { addColumnControls(placeColumns()); }

UserTabPanel::Placement UserTabPanel::placeColumns() const
{
  const IRECT& base = mBaseRect;
  const bool editingNow = editing();
  const Slots& columns = slots();
  const std::vector<float> widths = columnWidths(columns, editingNow);
  const std::size_t n = widths.size();
  const float plusStrip = base.W() - columnRoom(editingNow);

  Placement placement;
  placement.columns.resize(n);
  float x = base.L;
  for (std::size_t i = 0; i < n; ++i)
  {
    const float width = widths[i];
    ColumnPlace& place = placement.columns[i];
    place.rect = {x, base.T, x + width, base.B};
    place.plusButton = mEditTopMargin > 0.f ? IRECT{x, base.T - mEditTopMargin, x + width, base.T}
                                            : IRECT{x, base.T, x + width, base.T + kButtonRowHeight};
    place.widthButton = mEditBottomMargin > 0.f
        ? IRECT{x, base.B, x + width, base.B + mEditBottomMargin}
        : IRECT{x, base.B - std::min(kWidthButtonStrip, base.H()), x + width, base.B};
    place.cells = placeCells(columns[i], place.rect, !editingNow && i + 1 == n);
    x += width;
  }
  // Without columns the new-column "+" takes the whole panel.
  placement.newColumnButton = n == 0 ? base : IRECT{x, base.T, x + plusStrip - mToolbarButtonSize, base.B};
  return placement;
}

std::vector<UserTabPanel::CellPlace> UserTabPanel::placeCells(const Slot& column, const IRECT& rect,
                                                              bool underLockButton) const
{
  const bool editingNow = editing();
  const float lockStrip = mToolbarButtonSize;
  // The cells: known ids other than width modifiers, stacked with kCellSpacing between them.
  // A column whose controls ask for more than its height (a layout of an older version) shows the
  // ones that fit and leaves the rest out.
  std::vector<int> cellPositions, ids;
  float asked = 0.f;
  for (std::size_t k = 0; k < column.size(); ++k)
    if (!isWidthModifier(column[k]) && mRegistry.find(column[k]))
    {
      if (column[k] >= 0 && (asked += entrySize(column[k])) > kRoomTolerance)
        break;
      cellPositions.push_back(static_cast<int>(k));
      ids.push_back(column[k]);
    }
  // So does a stack that would leave a control lower than it needs (a layout from before the
  // controls' heights were checked).
  std::vector<float> heights = stackedHeights(ids, rect.H());
  while (!ids.empty() && !heightsSuffice(ids, heights))
  {
    ids.pop_back();
    cellPositions.pop_back();
    heights = stackedHeights(ids, rect.H());
  }
  const float spacing = cellSpacing(ids.size(), rect.H());

  std::vector<CellPlace> cells;
  float y = rect.T;
  for (std::size_t c = 0; c < ids.size(); ++c)
  {
    const int k = cellPositions[c];
    const int id = ids[c];
    const IRECT cell{rect.L, y, rect.R, y + heights[c]};
    // In edit mode the control leaves a strip at the right free for the cell's remove box, so
    // that the box covers none of its texts, and keeps its texts off the cell's outline.
    // Out of edit mode the lock button sits over the top right corner of the panel: a control
    // at the top of the last column leaves the button's strip free so that none of its texts
    // runs under the button.
    const bool underLock = underLockButton && y == rect.T && cell.W() > 2.f * lockStrip;
    const IRECT controlRect = editingNow && !isGap(id)
        ? cell.GetReducedFromRight(CellOverlay::removeStrip(cell)).GetPadded(-kEditInset)
        : underLock ? cell.GetReducedFromRight(lockStrip)
                    : cell;
    cells.push_back({k, id, cell, controlRect});
    y = cell.B + spacing;
  }
  return cells;
}

void UserTabPanel::addColumnControls(const Placement& placement)
{
  const bool editingNow = editing();
  const std::size_t n = placement.columns.size();
  mHiddenColumns = static_cast<int>(slots().size() - n);
  mHiddenCells = 0;
  mColumnRects.resize(n);
  mCellLists.assign(n, {});
  for (std::size_t i = 0; i < n; ++i)
  {
    const Slot& column = slots()[i];
    const ColumnPlace& place = placement.columns[i];
    const int ci = static_cast<int>(i);
    const bool hasModifier = firstWidthModifier(column) >= 0;
    mColumnRects[i] = place.rect;

    if (editingNow)
    {
      // Spacers have registry entries too (ids -1 to -9).
      if (std::any_of(mRegistry.entries().begin(), mRegistry.entries().end(),
                      [&](const ControlRegistry::IdEntry& e) { return e.id >= -9 && canAdd(ci, e.id); }))
        makePlusBtn(place.plusButton, ci);
      AddChildControl(new BorderOverlay(place.rect, mAccentColor.WithAlpha(kColumnFrameAlpha)));
    }
    mHiddenCells +=
        static_cast<int>(std::count_if(column.begin(), column.end(),
                                       [this](int id) { return !isWidthModifier(id) && mRegistry.find(id); }) -
                         static_cast<std::ptrdiff_t>(place.cells.size()));
    for (const CellPlace& cell : place.cells)
    {
      if (IControl* control = mRegistry.create(cell.id, cell.control))
        AddChildControl(control);
      if (editingNow)
      {
        mCellLists[i].push_back({cell.position, cell.cell});
        auto* overlay = new CellOverlay(*this, cell.cell, ci, cell.position, false);
        if (!mDragTooltip.empty())
          overlay->SetTooltip(mDragTooltip.c_str());
        AddChildControl(overlay);
      }
    }
    if (editingNow && place.cells.empty())
      AddChildControl(new CellOverlay(*this, place.rect, ci, std::max(0, firstWidthModifier(column)), true));
    if (editingNow && hasModifier)
      makeWidthModBtn(place.widthButton, ci);
  }

  // A layout at its column limit (the state chunk reads no more columns back) or without room for
  // another legible column shows the new-column "+" off, its tooltip and the hint line saying why.
  if (editingNow)
  {
    IControl* plus = makePlusBtn(placement.newColumnButton, -1);
    if (const std::string why = newColumnRefusal(); !why.empty())
    {
      setEnabled(plus, false);
      plus->SetTooltip(why.c_str());
    }
  }
}

std::string UserTabPanel::newColumnRefusal() const
{
  if (slots().size() >= kMaxUserTabColumns)
    return "at most " + std::to_string(kMaxUserTabColumns) + " columns";
  if (roomForAnotherColumn())
    return {};
  // A narrowed column keeps its controls' width, so the others widen: say so where that is why.
  const bool narrowed = std::any_of(slots().begin(), slots().end(), [this](const Slot& column) {
    return columnWeight(column) < 0.9999f && columnNeed(column, true, false) > 0.f;
  });
  return narrowed ? "no room: a narrowed column widens the others" : kNoColumnRoom;
}

void UserTabPanel::addToolbar()
{
  const IRECT lock{mBaseRect.R - mToolbarButtonSize, mBaseRect.T, mBaseRect.R, mBaseRect.T + 18.f};
  const auto at = [&lock](float down) { return IRECT{lock.L, lock.T + down, lock.R, lock.T + down + 18.f}; };
  makeSaveBtn(at(27.f));
  makeLoadBtn(at(45.f));
  float next = 72.f;
  if (mClipboardButtons)
  {
    makeCopyBtn(at(72.f));
    makePasteBtn(at(90.f));
    next = 117.f;
  }
  makeClearBtn(at(next));
  makeUndoBtn(at(next + 27.f));
}

IRECT UserTabPanel::hintRect(const IRECT& strip) const
{
  std::vector<IRECT> taken = mWidthButtonRects;
  std::sort(taken.begin(), taken.end(), [](const IRECT& a, const IRECT& b) { return a.L < b.L; });
  IRECT best{strip.L, strip.T, strip.L, strip.B};
  float from = strip.L;
  const auto consider = [&](float to) {
    if (to - from > best.W())
      best = {from, strip.T, to, strip.B};
  };
  for (const IRECT& r : taken)
  {
    consider(std::min(r.L - 4.f, strip.R));
    from = std::max(from, r.R + 4.f);
  }
  consider(strip.R);
  return best;
}

// ---- buttons ----

IControl* UserTabPanel::makeButton(const IRECT& r, const GlyphText& glyphs, const char* label, const IVStyle& style,
                                   std::function<void()> action, bool plain)
{
  if (glyphs.empty())
  {
    return AddChildControl(new IVButtonControl(
        r, [action](IControl*) { action(); }, label, style, true, true));
  }
  IVStyle face = style;
  face.valueText = style.labelText;
  if (mUseHoverTextColor && !plain)
  {
    face.colorSpec.SetColor(kPR, COLOR_TRANSPARENT);
    face.colorSpec.SetColor(kHL, COLOR_TRANSPARENT);
  }
  auto* button = new GlyphButtonControl(
      r, glyphs, [action](IControl*) { action(); }, face);
  button->gap = mGlyphGap;
  if (mUseHoverTextColor && !plain)
  {
    button->useHoverTextColor = true;
    button->hoverTextColor = mHoverTextColor;
  }
  return AddChildControl(button);
}

namespace
{
void setTooltipIfAny(IControl* control, const std::string& text)
{
  if (!text.empty())
    control->SetTooltip(text.c_str());
}
} // namespace

IControl* UserTabPanel::makeLockBtn(const IRECT& r)
{
  const bool on = editing();
  IControl* button = makeButton(
      r, on ? mLockGlyph : mEditGlyph, on ? "lock" : "edit", mStyle, [this, on] { setEditing(!on); }, true);
  setTooltipIfAny(button, on ? mExitEditTooltip : mEditTooltip);
  return button;
}

IControl* UserTabPanel::makePlusBtn(const IRECT& r, int column)
{
  const float a = std::min({mMediumGlyphStyle.labelText.mSize, r.W(), r.H()});
  const float w = std::max(1.f, a);
  const float h = a > 0.f ? a : w;
  const IRECT box = r.GetCentredInside(w, h);
  IControl* button = makeButton(
      box, mPlusGlyph, "+", mMediumGlyphStyle, [this, column, box] { showAddMenu(column, box); }, false);
  setTooltipIfAny(button, column < 0 ? mAddColumnTooltip : mAddControlTooltip);
  return button;
}

IControl* UserTabPanel::makeWidthModBtn(const IRECT& r, int column)
{
  // A small square at the right end of the column's strip, so that the hint line beside it stays
  // readable.
  const float side = std::max(1.f, std::min({18.f, r.W(), r.H() > 0.f ? r.H() : r.W()}));
  const IRECT box{r.R - side - 2.f, r.MH() - 0.5f * side, r.R - 2.f, r.MH() + 0.5f * side};
  mWidthButtonRects.push_back(box);
  IControl* button = makeButton(
      box, mWidthGlyph, "\u25AD", mMediumGlyphStyle, [this, column] { removeWidthModifier(column); }, false);
  if (validIndex(column, slots().size()))
    if (const int m = firstWidthModifier(slots()[static_cast<std::size_t>(column)]); m >= 0)
    {
      setTooltipIfAny(button, widthTooltip(slots()[static_cast<std::size_t>(column)][static_cast<std::size_t>(m)]));
      // A column at full width takes room from the others: it may not leave them too narrow.
      Slots wider = slots();
      Slot& target = wider[static_cast<std::size_t>(column)];
      target.erase(target.begin() + m);
      if (target.empty())
        wider.erase(wider.begin() + column);
      setEnabled(button, fits(wider) || !fits(slots()));
    }
  return button;
}

IControl* UserTabPanel::makeToolBtn(const IRECT& r, const GlyphText& glyphs, const char* label,
                                    const std::string& tooltip, std::function<void()> action)
{
  IControl* button = makeButton(r, glyphs, label, mStyle, std::move(action), true);
  setTooltipIfAny(button, tooltip);
  return button;
}

IControl* UserTabPanel::makeSaveBtn(const IRECT& r)
{
  return makeToolBtn(r, mSaveGlyph, "save", mSaveTooltip, [this] { promptSave(); });
}

IControl* UserTabPanel::makeLoadBtn(const IRECT& r)
{
  return makeToolBtn(r, mLoadGlyph, "load", mLoadTooltip, [this] { promptLoad(); });
}

IControl* UserTabPanel::makeCopyBtn(const IRECT& r)
{
  return makeToolBtn(r, mCopyGlyph, "copy", mCopyTooltip, [this] { copyToClipboard(); });
}

IControl* UserTabPanel::makePasteBtn(const IRECT& r)
{
  return makeToolBtn(r, mPasteGlyph, "paste", mPasteTooltip, [this] { pasteFromClipboard(); });
}

IControl* UserTabPanel::makeClearBtn(const IRECT& r)
{
  return setEnabled(makeToolBtn(r, mClearGlyph, "clear", mClearTooltip, [this] { clear(); }), !slots().empty());
}

IControl* UserTabPanel::makeUndoBtn(const IRECT& r)
{
  return setEnabled(makeToolBtn(r, mUndoGlyph, "undo", mUndoTooltip, [this] { undo(); }), !undoStack().empty());
}

// ---- the "+" menu ----

namespace
{
/// A "+" menu item: choosable when nothing refuses it, else off with the refusal beside its label.
IPopupMenu::Item* addItem(const std::string& label, const std::string& refusal, int tag)
{
  return new IPopupMenu::Item(refusal.empty() ? label.c_str() : (label + " (" + refusal + ")").c_str(),
                              refusal.empty() ? IPopupMenu::Item::kNoFlags : IPopupMenu::Item::kDisabled, tag);
}

void fillFromGroup(IPopupMenu& menu, const ControlRegistry::Node& node, const ControlRegistry& registry,
                   const std::function<std::string(int id)>& refusal)
{
  for (const ControlRegistry::Node::Child& child : node.children)
  {
    if (child.kind == ControlRegistry::Node::Child::kGroup && child.group)
    {
      auto* sub = new IPopupMenu();
      fillFromGroup(*sub, *child.group, registry, refusal);
      menu.AddItem(child.group->name.c_str(), sub);
    }
    else if (child.kind == ControlRegistry::Node::Child::kControl && child.id >= 0)
    {
      if (const ControlRegistry::Entry* entry = registry.find(child.id))
        menu.AddItem(addItem(entry->label, refusal(child.id), child.id + UserTabPanel::kMenuTagOffset));
    }
  }
}
} // namespace

void UserTabPanel::showAddMenu(int column, const IRECT& anchor)
{
  mMenuColumn = column;
  mAddMenu.Clear();
  fillFromGroup(mAddMenu, mRegistry.root(), mRegistry, [&](int id) { return addRefusal(column, id); });

  mAddMenu.AddSeparator();
  auto* spacers = new IPopupMenu();
  bool separated = false;
  for (const SpacerKind& kind : kSpacerKinds)
  {
    if (kind.orientation == 1 && !separated)
    {
      spacers->AddSeparator();
      separated = true;
    }
    spacers->AddItem(addItem(std::string(kind.label), addRefusal(column, kind.id), kind.id + kMenuTagOffset));
  }
  mAddMenu.AddItem("spacers", spacers);

  if (IGraphics* ui = GetUI())
    ui->CreatePopupMenu(*this, mAddMenu, anchor);
}

int UserTabPanel::chosenMenuTag(const IPopupMenu* menu)
{
  while (menu)
  {
    const IPopupMenu::Item* item = menu->GetChosenItem();
    if (!item)
      return -1;
    if (!item->GetSubmenu())
      return item->GetTag();
    menu = item->GetSubmenu();
  }
  return -1;
}

void UserTabPanel::OnPopupMenuSelection(IPopupMenu* menu, int)
{
  const int tag = chosenMenuTag(menu);
  const int id = tag - kMenuTagOffset;
  const int column = mMenuColumn;
  // The layout may have changed while the menu was open: a column that is gone takes nothing.
  const bool columnGone = column >= 0 && !validIndex(column, slots().size());
  if (tag >= 0 && mRegistry.find(id) && !columnGone)
  {
    Slots added = withAdded(column, id);
    mLayout.change([&](Slots& s) { s = std::move(added); }); // rebuilds
    return;
  }
  rebuild();
}

// ---- files and clipboard ----

std::string UserTabPanel::notice() const
{
  const IGraphics* ui = GetUI();
  return ui && ui->GetTimeMs() < mNoticeUntilMs ? mNotice : std::string();
}

std::string UserTabPanel::hintText() const
{
  const auto count = [](int n, const char* what) { return std::to_string(n) + " " + what + (n == 1 ? "" : "s"); };
  if (mHiddenColumns > 0 && mHiddenCells > 0)
    return count(mHiddenColumns, "column") + " and " + count(mHiddenCells, "cell") + " do not fit";
  if (mHiddenColumns > 0 || mHiddenCells > 0)
    return (mHiddenColumns > 0 ? count(mHiddenColumns, "column") : count(mHiddenCells, "cell")) +
        (mHiddenColumns + mHiddenCells == 1 ? " does" : " do") + " not fit";
  if (std::string why = newColumnRefusal(); !why.empty())
    return why;
  return mShiftHint;
}

void UserTabPanel::showNotice(std::string text)
{
  mNotice = std::move(text);
  mNoticeUntilMs = GetUI() ? GetUI()->GetTimeMs() + kNoticeMs : 0.;
  if (GetUI())
    GetUI()->KeepFramesUntil(mNoticeUntilMs); // the bubble that shows it goes by itself
  markAllDirty();
}

std::function<void(const std::string&)>
UserTabPanel::whileAlive(std::function<void(UserTabPanel&, const std::string&)> f)
{
  return [alive = std::weak_ptr<UserTabPanel*>(mAlive), f = std::move(f)](const std::string& path) {
    if (const auto panel = alive.lock(); panel && *panel)
      f(**panel, path);
  };
}

void UserTabPanel::OnDrop(const char* path)
{
  if (path && *path && !loadFromFile(path))
    showNotice("cannot load this file");
}

void UserTabPanel::promptLoad()
{
  IGraphics* ui = GetUI();
  if (!ui)
    return;
  WDL_String file(""), dir("");
  const auto done = whileAlive([](UserTabPanel& panel, const std::string& path) {
    if (!path.empty() && !panel.loadFromFile(path))
      panel.showNotice("cannot load this file");
  });
  ui->PromptForFile(file, dir, EFileAction::Open, mLayout.fileExtension.c_str(),
                    [done](const WDL_String& fileName, const WDL_String&) { done(fileName.Get()); });
}

void UserTabPanel::promptSave()
{
  IGraphics* ui = GetUI();
  if (!ui)
    return;
  WDL_String file("layout"), dir("");
  // The layout as it is now is written even when the answer comes after the panel was rebuilt;
  // only the notice of a failure needs the panel.
  const std::string text = toText();
  const std::string extension = mLayout.fileExtension;
  const auto failed = whileAlive([](UserTabPanel& panel, const std::string&) { panel.showNotice("layout not saved"); });
  ui->PromptForFile(file, dir, EFileAction::Save, extension.c_str(),
                    [text, extension, failed](const WDL_String& fileName, const WDL_String&) {
                      std::string path = fileName.Get();
                      if (path.empty())
                        return;
                      // The open prompt lists files of the layout extension only.
                      if (!extension.empty() && pathFromUtf8(path).extension().empty())
                        path += "." + extension;
                      if (!writeFileAtomically(path, text))
                        failed(path);
                    });
}

void UserTabPanel::copyToClipboard()
{
  if (IGraphics* ui = GetUI())
    ui->SetTextInClipboard(toText().c_str());
}

bool UserTabPanel::pasteFromClipboard()
{
  IGraphics* ui = GetUI();
  WDL_String text;
  if (!ui || !ui->GetTextFromClipboard(text))
    return false;
  return mLayout.applyText(text.Get());
}

} // namespace yarvo::ui
