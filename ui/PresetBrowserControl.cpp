// The preset browser. UI thread only.
#include "ui/PresetBrowserControl.h"

#include "framework/graphics/IGraphics.h"

#include <algorithm>
#include <cmath>

namespace yarvo::ui
{

namespace
{
// Compared with the key code in OnKeyDown; any other key returns false and is left to other
// handlers.
constexpr int kEscapeKey = 27;

// A colour with alpha 0 draws nothing, so such a colour switches that fill off.
void fillIfVisible(IGraphics& g, const IColor& color, const IRECT& r, const IBlend* blend)
{
  if (color.A > 0)
    g.FillRect(color, r, blend);
}
} // namespace

// The control starts with an empty rectangle; coverEditor gives it the editor's bounds on resize
// and on refresh.
PresetBrowserControl::PresetBrowserControl(PresetManager* manager, const IVStyle& style)
  : IControl(IRECT()),
    IVectorBase(style),
    folderText(style.valueText.WithAlign(EAlign::Near).WithVAlign(EVAlign::Middle)),
    presetText(style.valueText.WithAlign(EAlign::Near).WithVAlign(EVAlign::Middle)),
    mManager(manager)
{
  AttachIControl(this, "");
}

void PresetBrowserControl::OnAttached()
{
  // Closed until refresh opens it.
  if (!mOpen)
    Hide(true);
}

// The control spans the whole editor, so a click outside the panel still reaches OnMouseDown,
// which closes the list. The rectangles are reset only when they differ.
void PresetBrowserControl::coverEditor()
{
  if (IGraphics* ui = GetUI(); ui && mRECT != ui->GetBounds())
    SetTargetAndDrawRECTs(ui->GetBounds());
}

void PresetBrowserControl::OnResize() { coverEditor(); }

// ---- tree ----

std::vector<std::string> PresetBrowserControl::splitCategoryPath(const std::string& text)
{
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= text.size())
  {
    size_t slash = text.find('/', start);
    if (slash == std::string::npos)
      slash = text.size();
    if (slash > start)
      parts.push_back(text.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

// A parent of -1 means the root list. An existing child of the same name is reused, so entries
// with equal paths share folders. The sibling list is looked up again after push_back because
// adding to mNodes may move the nodes.
int PresetBrowserControl::findOrAddChild(int parent, const std::string& name)
{
  const std::vector<int>& siblings = parent < 0 ? mRoots : mNodes[static_cast<size_t>(parent)].children;
  for (int child : siblings)
    if (mNodes[static_cast<size_t>(child)].name == name)
      return child;
  const int added = static_cast<int>(mNodes.size());
  mNodes.push_back(Node{name, false, {}, {}});
  (parent < 0 ? mRoots : mNodes[static_cast<size_t>(parent)].children).push_back(added);
  return added;
}

// Entries are grouped under a FACTORY or USER root, then by category path; a folder's presets hold
// positions in mEntries. The stored generation is checked in OnMouseDown. New folders start
// expanded.
void PresetBrowserControl::rebuildTree()
{
  mEntries = mManager ? mManager->listEntries() : std::vector<PresetManager::ListEntry>{};
  mListGeneration = mManager ? mManager->userListGeneration() : 0;
  mNodes.clear();
  mRoots.clear();
  for (size_t i = 0; i < mEntries.size(); ++i)
  {
    int folder = findOrAddChild(-1, mEntries[i].isFactory ? "FACTORY" : "USER");
    for (const std::string& part : splitCategoryPath(mEntries[i].category))
      folder = findOrAddChild(folder, part);
    mNodes[static_cast<size_t>(folder)].presets.push_back(static_cast<int>(i));
  }
  rebuildRows();
}

// mContentHeight ends as the sum of all row heights, the figure that scrolling and panel height
// work from.
void PresetBrowserControl::rebuildRows()
{
  mRows.clear();
  float y = 0.f;
  for (int root : mRoots)
    appendRows(root, 0, y);
  mContentHeight = y;
}

// A folder row comes first. If the folder is expanded, its presets follow one level deeper, and
// then its subfolders, recursively.
void PresetBrowserControl::appendRows(int node, int depth, float& y)
{
  mRows.push_back(Row{true, node, -1, depth, y, folderRowHeight});
  y += folderRowHeight;
  const Node& n = mNodes[static_cast<size_t>(node)];
  if (n.collapsed)
    return;
  for (int entry : n.presets)
  {
    mRows.push_back(Row{false, node, entry, depth + 1, y, rowHeight});
    y += rowHeight;
  }
  for (int child : n.children)
    appendRows(child, depth + 1, y);
}

// The search matches the manager's list index, not the position in mEntries. It opens every folder
// on the way down to the preset and stops at the first child that holds it.
bool PresetBrowserControl::expandToPreset(int node, int listIndex)
{
  Node& n = mNodes[static_cast<size_t>(node)];
  bool holds = std::any_of(n.presets.begin(), n.presets.end(),
                           [&](int entry) { return mEntries[static_cast<size_t>(entry)].index == listIndex; });
  if (!holds)
    for (int child : n.children)
      if (expandToPreset(child, listIndex))
      {
        holds = true;
        break;
      }
  if (holds)
    mNodes[static_cast<size_t>(node)].collapsed = false;
  return holds;
}

// Rows for the current preset exist only once its folders are expanded. rebuildRows therefore runs
// before its y is looked up. That y becomes mScrollTarget, which clampScroll centres on the next
// draw.
void PresetBrowserControl::refresh()
{
  if (anchorSource)
    anchor = anchorSource();
  coverEditor();
  if (mManager)
    mManager->rescan();
  rebuildTree();
  mScrollTarget = -1.f;

  const int current = mManager ? mManager->currentIndex() : -1;
  bool found = false;
  if (current >= 0)
    for (int root : mRoots)
      if (expandToPreset(root, current))
      {
        rebuildRows();
        for (const Row& row : mRows)
          if (!row.isFolder && mEntries[static_cast<size_t>(row.entry)].index == current)
          {
            mScrollTarget = row.y;
            break;
          }
        found = true;
        break;
      }
  if (!found)
    mScroll = 0.f;

  // Labels may have changed, so the width is measured again on the next Draw.
  mWidthMeasured = false;
  mOpen = true;
  Hide(false);
  // Controls attached after the layout (a rebuilt user tab) must not cover the open list.
  if (IGraphics* ui = GetUI())
    ui->BringControlToFront(this);
  SetDirty(false);
}

void PresetBrowserControl::close()
{
  mOpen = false;
  mHovered = -1;
  mDragging = false;
  Hide(true);
  SetDirty(false);
}

// ---- geometry ----

IRECT PresetBrowserControl::panelRect() const
{
  // The editor's size is used when there is one; before that, the control's own rectangle stands
  // in.
  float width = mRECT.R, height = mRECT.B, top = mRECT.T;
  if (const IGraphics* ui = GetUI())
  {
    width = static_cast<float>(ui->Width());
    height = static_cast<float>(ui->Height());
    top = 0.f;
  }
  const float left = anchor.L;
  const float right = std::min(left + std::max(mListWidth, anchor.W()), width);
  const float avail = height - (anchor.B - top) - inset - (anchor.B + inset);
  // A list that would overflow by at most one row is shown whole. With avail 200, rowHeight 20 and
  // content 215, visible is 215, not 200.
  float visible = avail + rowHeight >= mContentHeight ? mContentHeight : avail;
  // A list shown whole thanks to the row of slack still ends inside the editor.
  visible = std::max(0.f, std::min(visible, height - anchor.B - 2.f * inset));
  return {left, anchor.B, right, anchor.B + inset + visible + inset};
}

// Returns the top of the first row from which the rest of the content fits. For rows at 0, 20, 40
// and 60 (each 20 high), content 80 and view 50, the result is 40. With no rows it is 0.
float PresetBrowserControl::maxScroll(float viewHeight) const
{
  for (const Row& row : mRows)
    if (mContentHeight - row.y <= viewHeight)
      return row.y;
  return 0.f;
}

void PresetBrowserControl::clampScroll(float viewHeight)
{
  if (mScrollTarget >= 0.f)
  {
    // Centres the target row. With view 50, row y 60 and rowHeight 20, mScroll is 45. The clamp
    // then lowers it to 40, and 40 is also the nearest row top.
    mScroll = mScrollTarget - viewHeight * 0.5f + rowHeight * 0.5f;
    mScrollTarget = -1.f;
  }
  // The list rests on a row's top, so its first row shows whole; at its end on the first row from
  // which the rest fits.
  const float last = maxScroll(viewHeight);
  const float target = std::clamp(mScroll, 0.f, last);
  float best = 0.f;
  for (const Row& row : mRows)
    if (row.y <= last && std::fabs(row.y - target) < std::fabs(best - target))
      best = row.y;
  mScroll = best;
}

bool PresetBrowserControl::moreBelow(float viewHeight) const
{
  // The 0.5 tolerance keeps float error at the end from showing the "..." band.
  return listScrolls(viewHeight) && mScroll < maxScroll(viewHeight) - 0.5f;
}

IRECT PresetBrowserControl::rowsArea() const
{
  // With more below, the "..." band takes the list's last row height. Rows stop above it, at a
  // whole device pixel: a row cut where the band's edge falls inside a pixel (scale 1.5) would
  // show through that pixel.
  const IRECT inner = innerRect();
  IRECT area = inner;
  if (moreBelow(inner.H()))
  {
    // The 1e-3 floor keeps a zero draw scale out of the division. With inner.B 100.3, rowHeight 20
    // and scale 1.5: floor(120.45) / 1.5 gives 80.
    const float scale = GetUI() ? std::max(GetUI()->GetDrawScale(), 1e-3f) : 1.f;
    area.B = std::max(inner.T, std::floor((inner.B - rowHeight) * scale) / scale);
  }
  return area;
}

bool PresetBrowserControl::rowShown(const Row& row, const IRECT& area) const
{
  const float top = area.T - mScroll + row.y;
  // The 0.01 tolerance absorbs float error, so a row that exactly fits still counts as shown.
  return top >= area.T - 0.01f && top + row.height <= area.B + 0.01f;
}

IRECT PresetBrowserControl::thumbRect() const
{
  const IRECT inner = innerRect();
  const float view = inner.H();
  if (!listScrolls(view))
    return {};
  // The thumb's share of the track equals the view's share of the content: view 100 over content
  // 400 gives length 25. At maxScroll its top sits 75 below inner.T. The max with 1 guards the
  // division.
  const float length = std::max(view * view / mContentHeight, minThumbLength);
  const float top = inner.T + (view - length) * mScroll / std::max(maxScroll(view), 1.f);
  return {inner.R - scrollbarWidth, top, inner.R, top + length};
}

int PresetBrowserControl::rowAt(float x, float y) const
{
  const IRECT area = rowsArea();
  if (area.HasNoArea() || !area.Contains(x, y))
    return -1;
  const float listY = y - area.T + mScroll;
  for (size_t i = 0; i < mRows.size(); ++i)
    if (listY >= mRows[i].y && listY < mRows[i].y + mRows[i].height)
      return rowShown(mRows[i], area) ? static_cast<int>(i) : -1;
  return -1;
}

std::string PresetBrowserControl::rowLabel(const PresetManager::ListEntry& entry) const
{
  // Only factory indices are numbered: index 4 becomes "5" followed by numberSeparator and the
  // name. Numbered labels never carry kDamagedMark.
  if (showNumbers && mManager && entry.index >= 0 && entry.index < mManager->factoryCount())
    return std::to_string(entry.index + 1) + numberSeparator + entry.name;
  return entry.damaged ? entry.name + kDamagedMark : entry.name;
}

// ---- drawing ----

void PresetBrowserControl::measureWidth(IGraphics& g)
{
  // The width never goes below the anchor's. Preset rows add rowHeight for the current-marker cell
  // at their right. panelRect reads the result.
  float widest = anchor.W();
  for (const Row& row : mRows)
  {
    IRECT bounds;
    const float indent = static_cast<float>(row.depth) * rowHeight;
    if (row.isFolder)
      widest = std::max(widest,
                        g.MeasureText(folderText, mNodes[static_cast<size_t>(row.node)].name.c_str(), bounds) + indent +
                            glyphWidth + margin);
    else
      widest = std::max(widest,
                        g.MeasureText(presetText, rowLabel(mEntries[static_cast<size_t>(row.entry)]).c_str(), bounds) +
                            indent + margin + rowHeight);
  }
  mListWidth = widest + scrollbarWidth + margin;
  mWidthMeasured = true;
}

void PresetBrowserControl::drawFolderRow(IGraphics& g, const IRECT& r, const Row& row, int rowIndex)
{
  // Folder rows are filled first so the hover colour blends on top.
  fillIfVisible(g, folderRowColor, r, &mBlend);
  if (rowIndex == mHovered)
    fillIfVisible(g, hoverColor, r, &mBlend);
  const Node& node = mNodes[static_cast<size_t>(row.node)];
  const float left = r.L + static_cast<float>(row.depth) * rowHeight;
  const IRECT glyphBox{left, r.T, left + glyphWidth, r.B};
  IText glyphText = folderText.WithAlign(EAlign::Center);
  glyphText.mSize *= glyphSizeFactor;
  drawGlyphText(g, node.collapsed ? closedFolderGlyph : openFolderGlyph, glyphBox, glyphText, &mBlend, glyphGap);
  if (!node.name.empty())
    g.DrawText(folderText, node.name.c_str(), {glyphBox.R + margin, r.T, r.R, r.B}, &mBlend);
}

void PresetBrowserControl::drawPresetRow(IGraphics& g, const IRECT& r, const PresetManager::ListEntry& entry,
                                         int rowIndex, int depth)
{
  const bool current = mManager && entry.index == mManager->currentIndex();
  // The current row's fill takes precedence over hover, but only when its colour is visible;
  // otherwise hover still shows.
  if (current && currentRowColor.A > 0)
    g.FillRect(currentRowColor, r, &mBlend);
  else if (rowIndex == mHovered)
    fillIfVisible(g, hoverColor, r, &mBlend);
  IText text = presetText;
  if (current)
    text.mFGColor = currentTextColor;
  const std::string label = rowLabel(entry);
  if (!label.empty())
    g.DrawText(text, label.c_str(), {r.L + static_cast<float>(depth) * rowHeight + margin, r.T, r.R, r.B}, &mBlend);
  if (current)
    drawGlyphText(g, currentMarkerGlyph, {r.R - rowHeight, r.T, r.R - scrollbarWidth, r.B},
                  text.WithAlign(EAlign::Center), &mBlend, 0.f);
}

void PresetBrowserControl::Draw(IGraphics& g)
{
  if (!mOpen)
    return;
  // Width must be known before panelRect, which depends on mListWidth. clampScroll must run before
  // moreBelow and rowsArea, which read mScroll.
  if (!mWidthMeasured)
    measureWidth(g);
  const IRECT panel = panelRect();
  const IRECT inner = panel.GetPadded(-inset);
  fillIfVisible(g, overlayColor, mRECT, &mBlend);
  g.FillRect(backgroundColor, panel, &mBlend);
  const float view = inner.H();
  clampScroll(view);

  // Only whole rows are drawn: one that does not fit shows once scrolled to.
  const bool more = moreBelow(view);
  const IRECT area = rowsArea();
  g.PathClipRegion(area);
  for (size_t i = 0; i < mRows.size(); ++i)
  {
    const Row& row = mRows[i];
    const float top = inner.T - mScroll + row.y;
    if (!rowShown(row, area))
      continue;
    const IRECT r{inner.L, top, inner.R, top + row.height};
    if (row.isFolder)
      drawFolderRow(g, r, row, static_cast<int>(i));
    else
      drawPresetRow(g, r, mEntries[static_cast<size_t>(row.entry)], static_cast<int>(i), row.depth);
  }
  g.PathClipRegion();

  if (listScrolls(view))
  {
    if (more)
    {
      // The band fills the space between the last whole row and the bottom of the inner area.
      const IRECT band{inner.L, area.B, inner.R, inner.B};
      g.FillRect(backgroundColor, band, &mBlend);
      g.DrawText(presetText.WithAlign(EAlign::Center), moreText.c_str(), band, &mBlend);
    }
    fillIfVisible(g, trackColor, {inner.R - scrollbarWidth, inner.T, inner.R, inner.B}, &mBlend);
    g.FillRect(thumbColor, thumbRect(), &mBlend);
  }
  if (borderColor.A > 0)
    g.DrawRect(borderColor, panel, &mBlend, 1.f);
}

// ---- mouse and keys ----

void PresetBrowserControl::settle()
{
  // Mouse handling sees the scroll the next frame would draw.
  clampScroll(innerRect().H());
}

void PresetBrowserControl::OnMouseDown(float x, float y, const IMouseMod&)
{
  if (!mOpen)
    return;
  // The scroll is settled first, so the hit tests match what is drawn. Then the checks run in
  // order: outside the panel closes the list, the thumb starts a drag, a folder toggles, and a
  // preset loads.
  settle();
  const IRECT panel = panelRect();
  if (panel.HasNoArea() || !panel.Contains(x, y))
  {
    close();
    return;
  }
  const IRECT thumb = thumbRect();
  if (thumb.Contains(x, y))
  {
    mDragging = true;
    // Keeping the grab offset stops the thumb from jumping to the pointer when a drag starts.
    mDragOffset = y - thumb.T;
    return;
  }
  const int index = rowAt(x, y);
  if (index < 0)
    return;
  const Row row = mRows[static_cast<size_t>(index)];
  if (row.isFolder)
  {
    Node& node = mNodes[static_cast<size_t>(row.node)];
    node.collapsed = !node.collapsed;
    rebuildRows();
    settle();
    SetDirty(false);
    return;
  }
  if (mManager && mManager->userListGeneration() != mListGeneration)
  {
    // The manager's list changed under the open one: the row may stand for another preset now.
    // Nothing loads; the list shows the manager's entries and the user picks again.
    followManager();
    return;
  }
  const int listIndex = mEntries[static_cast<size_t>(row.entry)].index;
  // A file found gone drops its entry and the later entries move up one place: the index then
  // names the next preset, so only an unchanged list tells whether the file was damaged.
  if (mManager && listIndex >= 0 && listIndex < mManager->listSize() && !mManager->loadIndex(listIndex) &&
      mManager->userListGeneration() == mListGeneration && mManager->isDamaged(listIndex))
  {
    // The list stays open and shows the row marked, so the user sees why nothing loaded.
    mEntries[static_cast<size_t>(row.entry)].damaged = true;
    mWidthMeasured = false;
    SetDirty(false);
    return;
  }
  // Reached after a load, and after a failed load that was not marked damaged; either way the list
  // closes.
  if (mOpen)
    close();
}

void PresetBrowserControl::followManager()
{
  // Folders keep their collapsed state, found by their path of names; the scroll stays.
  std::vector<std::vector<std::string>> collapsed;
  // Passes itself as `self` so the generic lambda can recurse. `path` holds the names from the
  // root down to the current folder.
  const auto collect = [&](auto&& self, int node, std::vector<std::string>& path) -> void {
    const Node& n = mNodes[static_cast<size_t>(node)];
    path.push_back(n.name);
    if (n.collapsed)
      collapsed.push_back(path);
    for (int child : n.children)
      self(self, child, path);
    path.pop_back();
  };
  std::vector<std::string> path;
  for (int root : mRoots)
    collect(collect, root, path);
  rebuildTree();
  for (const std::vector<std::string>& folder : collapsed)
  {
    int node = -1;
    for (const std::string& name : folder)
    {
      const std::vector<int>& siblings = node < 0 ? mRoots : mNodes[static_cast<size_t>(node)].children;
      const auto it = std::find_if(siblings.begin(), siblings.end(),
                                   [&](int child) { return mNodes[static_cast<size_t>(child)].name == name; });
      // -2 marks a path that is gone; -1 would mean the root list. The loop stops, and that folder
      // is left expanded.
      node = it == siblings.end() ? -2 : *it;
      if (node < 0)
        break;
    }
    if (node >= 0)
      mNodes[static_cast<size_t>(node)].collapsed = true;
  }
  rebuildRows();
  mHovered = -1;
  mWidthMeasured = false;
  settle();
  SetDirty(false);
}

void PresetBrowserControl::OnMouseDrag(float, float y, float, float, const IMouseMod&)
{
  if (!mDragging)
    return;
  const IRECT inner = innerRect();
  const float view = inner.H();
  if (!listScrolls(view))
    return;
  const float length = thumbRect().H();
  // The inverse of thumbRect's mapping. settle afterwards snaps to a row top, so the list moves in
  // whole rows while the thumb is dragged.
  const float top = std::clamp(y - mDragOffset, inner.T, std::max(inner.T, inner.B - length));
  mScroll = (top - inner.T) / std::max(view - length, 1.f) * maxScroll(view);
  settle();
  SetDirty(false);
}

void PresetBrowserControl::OnMouseUp(float, float, const IMouseMod&)
{
  if (mDragging)
  {
    mDragging = false;
    SetDirty(false);
  }
}

void PresetBrowserControl::OnMouseWheel(float x, float y, const IMouseMod&, float d)
{
  if (!mOpen)
    return;
  // Each unit of wheel delta scrolls one preset row height.
  mScroll -= d * rowHeight;
  settle();
  // The highlight follows the row that came under the pointer: the row a click would load.
  mHovered = panelRect().Contains(x, y) ? rowAt(x, y) : -1;
  SetDirty(false);
}

bool PresetBrowserControl::OnKeyDown(float, float, const IKeyPress& key)
{
  if (!mOpen || key.VK != kEscapeKey)
    return false;
  close();
  return true;
}

void PresetBrowserControl::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  IControl::OnMouseOver(x, y, mod);
  if (!mOpen)
    return;
  settle();
  // The row is marked dirty only when the hovered row changes, so moves within a row do not
  // redraw.
  const int hovered = panelRect().Contains(x, y) ? rowAt(x, y) : -1;
  if (hovered != mHovered)
  {
    mHovered = hovered;
    SetDirty(false);
  }
}

void PresetBrowserControl::OnMouseOut()
{
  IControl::OnMouseOut();
  if (mHovered != -1)
  {
    mHovered = -1;
    SetDirty(false);
  }
}

} // namespace yarvo::ui
