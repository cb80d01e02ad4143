// IPopupMenuControl: layout, input and drawing of the editor's own menus. UI thread only.
#include "framework/graphics/IPopupMenuControl.h"

#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"

#include <algorithm>

namespace
{
// kTextInset is kept left of every item's text and kArrowRoom right of a submenu entry's text;
// PushPanel adds both to each measured width.
constexpr float kTextInset = 22.f; // room for the check mark
constexpr float kArrowRoom = 26.f; // room for the submenu arrow, clear of the item text
constexpr float kMinWidth = 80.f;
const IColor kMenuBG{255, 40, 40, 40};
const IColor kMenuFrame{255, 90, 90, 90};
const IColor kMenuHover{255, 70, 90, 160};
const IColor kMenuText{255, 230, 230, 230};
const IColor kMenuDisabled{255, 120, 120, 120};
const IColor kMenuTitle{255, 170, 170, 170};
} // namespace

IPopupMenuControl::IPopupMenuControl(IGraphics& g)
  : mGraphics(g),
    mText(13.f, kMenuText, "RobotoMono-Regular", EAlign::Near, EVAlign::Middle)
{}

// Clears the chosen index of the menu and of every submenu under it, so no choice from an earlier
// opening remains.
void IPopupMenuControl::ResetChosen(IPopupMenu& menu)
{
  menu.SetChosenItemIdx(-1);
  for (int i = 0; i < menu.NItems(); ++i)
    if (IPopupMenu* sub = menu.GetItem(i)->GetSubmenu())
      ResetChosen(*sub);
}

// Opening while another menu is open first dismisses that one, and its caller hears of the
// dismissal. The root panel starts at the anchor's bottom-left. When it does not fit to the right,
// it is placed with its right edge at anchor.R, but not left of 0.
void IPopupMenuControl::Open(IControl* caller, IPopupMenu& menu, const IRECT& anchor, int valIdx, bool context)
{
  if (mOpen)
    Dismiss(true);
  ResetChosen(menu);
  mCaller = caller;
  mMenu = &menu;
  mValIdx = valIdx;
  mContext = context;
  mOpen = true;
  mPanels.clear();
  PushPanel(&menu, anchor.L, anchor.B, anchor.R, -1);
  // Without room below the anchor (the panel had to be moved up over it) the menu opens upward
  // when there is room above; otherwise it stays shifted into the editor.
  Panel& root = mPanels.front();
  // Example: an anchor with T 300 and B 320, a panel 150 high and an editor 400 high. PushPanel
  // clamps y to 250, which lies above 320, and 300 - 150 = 150 >= 0. So dy = 150 - 250 = -100, and
  // the panel ends at the anchor's top.
  if (root.bounds.T < anchor.B && anchor.T - root.bounds.H() >= 0.f)
  {
    // Everything of the panel moves: its frame, the area its items show and are hit in, the items.
    const float dy = (anchor.T - root.bounds.H()) - root.bounds.T;
    root.bounds = root.bounds.GetVShifted(dy);
    root.view = root.view.GetVShifted(dy);
    for (IRECT& r : root.items)
      r = r.GetVShifted(dy);
  }
  MarkDirty();
}

void IPopupMenuControl::OpenContextMenu(IControl* caller, float x, float y)
{
  auto menu = std::make_unique<IPopupMenu>();
  caller->CreateContextMenu(*menu);
  if (menu->NItems() == 0)
    return;
  Open(caller, *menu, IRECT(x, y, x, y), 0, true);
  // The menu is handed over only after Open, because Open may first close a previous context menu,
  // and Close releases whatever mContextMenu holds at that point. A menu that got no items returns
  // earlier and is freed there.
  mContextMenu = std::move(menu);
}

// Width is the widest item text plus both insets, and at least kMinWidth. Height is 2 (one unit
// above and below the items) plus 20 per item and 7 per separator. A panel running past the right
// edge is moved to end at flipX, but not left of 0. y is clamped so the shown height stays inside
// the editor.
void IPopupMenuControl::PushPanel(IPopupMenu* menu, float x, float y, float flipX, int openedFrom)
{
  Panel panel;
  panel.menu = menu;
  panel.openedFrom = openedFrom;
  float width = kMinWidth;
  float height = 2.f;
  for (int i = 0; i < menu->NItems(); ++i)
  {
    const IPopupMenu::Item* item = menu->GetItem(i);
    IRECT measured;
    width = std::max(width, mGraphics.MeasureText(mText, item->GetText(), measured) + kTextInset + kArrowRoom);
    height += item->GetIsSeparator() ? kSeparatorHeight : kItemHeight;
  }
  const float maxW = static_cast<float>(mGraphics.Width());
  const float maxH = static_cast<float>(mGraphics.Height());
  if (x + width > maxW)
    x = std::max(flipX - width, 0.f);
  // A panel taller than the editor takes the editor's height and scrolls its items between two
  // arrow areas.
  const bool scrolls = height > maxH;
  const float shown = scrolls ? maxH : height;
  y = std::clamp(y, 0.f, std::max(maxH - shown, 0.f));
  panel.bounds = IRECT(x, y, x + width, y + shown);
  // A scrolling panel keeps kScrollArrowHeight at top and bottom for the arrows, and its items
  // start at the view's top instead of one unit below the bounds.
  panel.view = scrolls ? panel.bounds.GetPadded(0.f, kScrollArrowHeight, 0.f, -kScrollArrowHeight) : panel.bounds;
  float top = scrolls ? panel.view.T : y + 1.f;
  for (int i = 0; i < menu->NItems(); ++i)
  {
    const float h = menu->GetItem(i)->GetIsSeparator() ? kSeparatorHeight : kItemHeight;
    panel.items.emplace_back(x + 1.f, top, x + width - 1.f, top + h);
    top += h;
  }
  // The scroll rests on an item's top, and at its end on the first item from which the rest fits.
  if (scrolls)
    for (const IRECT& r : panel.items)
      if (top - r.T <= panel.view.H())
      {
        panel.maxScroll = r.T - panel.view.T;
        break;
      }
  mPanels.push_back(std::move(panel));
  MarkDirty();
}

// The wanted position is clamped to 0..maxScroll, then snapped to an item top in the direction of
// travel. Scrolling down takes the first offset at or past it; scrolling up takes the last offset
// at or before it. With items 20, 7 and 20 high at scroll 20, dy 20 wants 40 and stops at 47 when
// maxScroll allows. From the same place, dy -5 wants 15 and stops at 0.
void IPopupMenuControl::ScrollPanel(int level, float dy)
{
  if (level < 0 || level >= NPanels() || dy == 0.f)
    return;
  Panel& p = mPanels[static_cast<size_t>(level)];
  float to = std::clamp(p.scroll + dy, 0.f, p.maxScroll);
  // Whole items only: the scroll goes on to the next item's top the way it moves.
  float snapped = dy > 0.f ? p.maxScroll : 0.f;
  for (const IRECT& r : p.items)
  {
    const float offset = r.T - p.items.front().T;
    if (dy > 0.f && offset >= to - 0.01f)
    {
      snapped = std::min(offset, p.maxScroll);
      break;
    }
    if (dy < 0.f && offset <= to + 0.01f)
      snapped = offset;
  }
  to = snapped;
  const float delta = to - p.scroll;
  // No change means no repaint, and open submenus stay open.
  if (delta == 0.f)
    return;
  p.scroll = to;
  for (IRECT& r : p.items)
    r = r.GetVShifted(-delta);
  // Panels opened from this one close, because their positions were taken from items that have now
  // moved.
  TruncatePanels(level + 1);
  MarkDirty();
}

// Scrolls by just the amount the item sticks out above or below the view; ScrollPanel then snaps
// that amount to an item top.
void IPopupMenuControl::KeepItemInView(int level, int idx)
{
  const IRECT r = GetItemBounds(level, idx);
  const IRECT view = mPanels[static_cast<size_t>(level)].view;
  if (r.T < view.T)
    ScrollPanel(level, r.T - view.T);
  else if (r.B > view.B)
    ScrollPanel(level, r.B - view.B);
}

// The 0.01 tolerance absorbs float rounding from repeated shifts, so an item lying exactly on the
// view's edge still counts.
bool IPopupMenuControl::Shows(const Panel& p, const IRECT& item)
{
  return item.T >= p.view.T - 0.01f && item.B <= p.view.B + 0.01f;
}

bool IPopupMenuControl::IsItemVisible(int level, int idx) const
{
  const IRECT r = GetItemBounds(level, idx);
  return !r.Empty() && Shows(mPanels[static_cast<size_t>(level)], r);
}

IRECT IPopupMenuControl::GetScrollUpBounds(int level) const
{
  // Empty for a panel with no scroll range; otherwise the strip between the panel's top and its
  // view's top.
  if (level < 0 || level >= NPanels() || mPanels[static_cast<size_t>(level)].maxScroll <= 0.f)
    return {};
  const Panel& p = mPanels[static_cast<size_t>(level)];
  return {p.bounds.L, p.bounds.T, p.bounds.R, p.view.T};
}

IRECT IPopupMenuControl::GetScrollDownBounds(int level) const
{
  if (level < 0 || level >= NPanels() || mPanels[static_cast<size_t>(level)].maxScroll <= 0.f)
    return {};
  const Panel& p = mPanels[static_cast<size_t>(level)];
  return {p.bounds.L, p.view.B, p.bounds.R, p.bounds.B};
}

// A positive d scrolls toward the first items, because ScrollPanel gets -d * kItemHeight. Only the
// last-opened panel under the pointer scrolls.
void IPopupMenuControl::OnMouseWheel(float x, float y, float d)
{
  for (int l = NPanels() - 1; l >= 0; --l)
    if (Panel& p = mPanels[static_cast<size_t>(l)]; p.bounds.Contains(x, y))
    {
      ScrollPanel(l, -d * kItemHeight);
      // The highlight follows the item that came under the pointer, which a press would take.
      int level = -1, idx = -1;
      if (HitItem(x, y, level, idx) && level == l && idx >= 0 && p.hover != idx)
      {
        p.hover = idx;
        MarkDirty();
      }
      return;
    }
}

void IPopupMenuControl::OnFrame(double nowMs)
{
  // At most one panel scrolls per frame, one item for each kScrollRepeatMs.
  for (int l = 0; l < NPanels(); ++l)
  {
    Panel& p = mPanels[static_cast<size_t>(l)];
    if (p.arrowHover != 0 && nowMs >= p.nextScrollMs)
    {
      p.nextScrollMs = nowMs + kScrollRepeatMs;
      ScrollPanel(l, static_cast<float>(p.arrowHover) * kItemHeight);
      return; // the scroll may have closed the panels after this one
    }
  }
}

void IPopupMenuControl::TruncatePanels(int count)
{
  if (static_cast<int>(mPanels.size()) > count)
  {
    // Marking before the resize adds the panels about to be removed to the paint area.
    MarkDirty();
    mPanels.resize(static_cast<size_t>(count));
  }
}

// Searches from the last-opened panel, which is drawn on top. level is set for any point in a
// panel's bounds; idx stays -1 over an arrow area, a border or an item not wholly shown.
bool IPopupMenuControl::HitItem(float x, float y, int& level, int& idx) const
{
  for (int l = NPanels() - 1; l >= 0; --l)
  {
    const Panel& p = mPanels[static_cast<size_t>(l)];
    if (!p.bounds.Contains(x, y))
      continue;
    level = l;
    idx = -1;
    if (!p.view.Contains(x, y))
      return true; // an arrow area
    for (size_t i = 0; i < p.items.size(); ++i)
      if (p.items[i].Contains(x, y) && Shows(p, p.items[i]))
        idx = static_cast<int>(i);
    return true;
  }
  return false;
}

void IPopupMenuControl::OnMouseOver(float x, float y, const IMouseMod&)
{
  int level = -1, idx = -1;
  // Clearing arrowHover on every move means leaving an arrow area stops OnFrame's repeat.
  for (Panel& panel : mPanels)
    panel.arrowHover = 0;
  if (!HitItem(x, y, level, idx))
    return;
  Panel& p = mPanels[static_cast<size_t>(level)];
  if (!p.view.Contains(x, y))
  {
    // Resting on an arrow area scrolls at once and then every kScrollRepeatMs (OnFrame).
    p.arrowHover = y < p.view.T ? -1 : 1;
    p.nextScrollMs = mGraphics.GetTimeMs() + kScrollRepeatMs;
    ScrollPanel(level, static_cast<float>(p.arrowHover) * kItemHeight);
    return;
  }
  if (p.hover != idx)
  {
    p.hover = idx;
    MarkDirty();
  }
  const IPopupMenu::Item* item = p.menu->GetItem(idx);
  IPopupMenu* sub = item && item->GetEnabled() ? item->GetSubmenu() : nullptr;
  // Staying on the entry whose submenu is open keeps that submenu and its deeper panels. Any other
  // item, or a gap, closes the panels deeper than this level.
  const bool alreadyOpen = NPanels() > level + 1 && mPanels[static_cast<size_t>(level + 1)].openedFrom == idx;
  if (alreadyOpen)
    return;
  TruncatePanels(level + 1);
  if (sub)
  {
    const IRECT r = mPanels[static_cast<size_t>(level)].items[static_cast<size_t>(idx)];
    const IRECT b = mPanels[static_cast<size_t>(level)].bounds;
    // The submenu opens right of this panel with its first item level with the entry, since items
    // sit one unit below a panel's top. When it does not fit, it ends at this panel's left edge.
    PushPanel(sub, b.R, r.T - 1.f, b.L, idx);
  }
}

// A press outside every panel dismisses and tells the caller. A press in an arrow area scrolls one
// item. A press on a disabled item, title, separator or gap does nothing, and one on a submenu
// entry opens it as hovering does.
void IPopupMenuControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  int level = -1, idx = -1;
  if (!HitItem(x, y, level, idx))
  {
    Dismiss(true);
    return;
  }
  if (const Panel& p = mPanels[static_cast<size_t>(level)]; !p.view.Contains(x, y))
  {
    ScrollPanel(level, (y < p.view.T ? -1.f : 1.f) * kItemHeight);
    return;
  }
  const IPopupMenu::Item* item = mPanels[static_cast<size_t>(level)].menu->GetItem(idx);
  if (!item || !item->IsChoosable())
    return;
  if (item->GetSubmenu())
  {
    OnMouseOver(x, y, mod);
    return;
  }
  Choose(level, idx);
}

void IPopupMenuControl::OnMouseUp(float, float, const IMouseMod&) {}

// Esc dismisses even with no panel open; all other keys act on the last-opened panel.
bool IPopupMenuControl::OnKeyDown(float, float, const IKeyPress& key)
{
  if (key.VK == kVK_ESCAPE)
  {
    Dismiss(true);
    return true;
  }
  if (mPanels.empty())
    return true;
  Panel& p = mPanels.back();
  const int level = NPanels() - 1;
  const IPopupMenu::Item* item = p.menu->GetItem(p.hover);
  switch (key.VK)
  {
    case kVK_UP:
    case kVK_DOWN: {
      // Moves to the next choosable item, wrapping round.
      const int n = p.menu->NItems();
      const int step = key.VK == kVK_DOWN ? 1 : -1;
      // Example with 5 items and nothing hovered: Down starts from -1 and tries 0 first, while Up
      // starts from 5 and tries 4 first. There are at most n tries, so with no choosable item the
      // hover stays as it was.
      int idx = p.hover < 0 ? (step > 0 ? -1 : n) : p.hover;
      for (int tries = 0; tries < n; ++tries)
      {
        idx = (idx + step + n) % n;
        if (p.menu->GetItem(idx)->IsChoosable())
        {
          p.hover = idx;
          break;
        }
      }
      if (p.hover >= 0)
        KeepItemInView(level, p.hover);
      MarkDirty();
      break;
    }
    case kVK_RIGHT:
      if (item && item->IsChoosable() && item->GetSubmenu())
      {
        const IRECT r = p.items[static_cast<size_t>(p.hover)];
        PushPanel(item->GetSubmenu(), p.bounds.R, r.T - 1.f, p.bounds.L, p.hover);
      }
      break;
    case kVK_LEFT:
      // Left closes only the last panel; on the root panel it does nothing.
      if (level > 0)
        TruncatePanels(level);
      break;
    case kVK_RETURN:
      if (item && item->IsChoosable() && !item->GetSubmenu())
        Choose(level, p.hover);
      break;
    default: break;
  }
  return true; // a menu swallows keys while open
}

// Panel l+1 was opened from item openedFrom of panel l. So each level above the chosen one records
// that entry, building the chain that ChosenFlatIndex and GetChosenItem read.
void IPopupMenuControl::Choose(int level, int idx)
{
  for (int l = 0; l < level; ++l)
    mPanels[static_cast<size_t>(l)].menu->SetChosenItemIdx(mPanels[static_cast<size_t>(l + 1)].openedFrom);
  mPanels[static_cast<size_t>(level)].menu->SetChosenItemIdx(idx);
  Close(true);
}

void IPopupMenuControl::Dismiss(bool deliver)
{
  if (!mOpen)
    return;
  // Forgetting the caller first makes Close reset the chosen indices without calling anyone.
  if (!deliver)
    mCaller = nullptr;
  Close(false);
}

void IPopupMenuControl::Close(bool chosen)
{
  // State is copied and cleared before any callback, so a callback that opens a menu again is not
  // undone afterwards. The context menu moves into a local, which keeps it alive until the
  // callbacks return.
  MarkDirty();
  mOpen = false;
  mPanels.clear();
  IControl* caller = mCaller;
  IPopupMenu* menu = mMenu;
  std::unique_ptr<IPopupMenu> contextMenu = std::move(mContextMenu);
  const bool context = mContext;
  const int valIdx = mValIdx;
  mCaller = nullptr;
  mMenu = nullptr;
  if (!chosen && menu)
    ResetChosen(*menu);
  if (!caller || !menu)
    return;
  if (context)
  {
    caller->OnContextSelection(chosen ? menu->ChosenFlatIndex() : -1);
  }
  else
  {
    // The menu's own function runs before the caller hears of the choice; on dismissal the
    // function does not run and the caller gets null.
    if (chosen)
      menu->ExecFunction();
    caller->OnPopupMenuSelection(chosen ? menu : nullptr, valIdx);
  }
}

void IPopupMenuControl::ForgetCaller(const IControl* control)
{
  if (mOpen && control == mCaller)
    Dismiss(false);
}

// Adds the current panels to the paint area, padded by 4 to cover the shadow drawn 3 units off.
// Called before panels are removed, it keeps their old area; TakePaintArea then adds the panels
// present at paint time.
void IPopupMenuControl::MarkDirty()
{
  mDirty = true;
  for (const Panel& p : mPanels)
    mPaintArea = mPaintArea.Union(p.bounds.GetPadded(4.f));
}

IRECT IPopupMenuControl::TakePaintArea()
{
  IRECT area = mPaintArea;
  for (const Panel& p : mPanels)
    area = area.Union(p.bounds.GetPadded(4.f));
  mPaintArea = {};
  mDirty = false;
  return area;
}

IRECT IPopupMenuControl::GetItemBounds(int level, int idx) const
{
  if (level < 0 || level >= NPanels())
    return {};
  const Panel& p = mPanels[static_cast<size_t>(level)];
  return idx >= 0 && idx < static_cast<int>(p.items.size()) ? p.items[static_cast<size_t>(idx)] : IRECT();
}

IRECT IPopupMenuControl::GetPanelBounds(int level) const
{
  return level >= 0 && level < NPanels() ? mPanels[static_cast<size_t>(level)].bounds : IRECT();
}

void IPopupMenuControl::Draw(IGraphics& g)
{
  // Panels draw in opening order, so submenus cover their parents. Each draws its shadow,
  // background and frame, then its arrows and clipped items when it scrolls.
  for (int level = 0; level < NPanels(); ++level)
  {
    const Panel& p = mPanels[static_cast<size_t>(level)];
    g.SetInkOwner(&p, p.bounds);
    g.FillRect(IColor(80, 0, 0, 0), p.bounds.GetTranslated(3.f, 3.f));
    g.FillRect(kMenuBG, p.bounds);
    g.DrawRect(kMenuFrame, p.bounds);
    const bool scrolls = p.maxScroll > 0.f;
    if (scrolls)
    {
      // The arrows point the way there is more to see; an end already reached shows it dimmed.
      const IRECT up = GetScrollUpBounds(level), down = GetScrollDownBounds(level);
      // The up arrow is dimmed at scroll 0, and the down arrow at maxScroll.
      const IColor upColor = p.scroll > 0.f ? kMenuText : kMenuDisabled;
      const IColor downColor = p.scroll < p.maxScroll ? kMenuText : kMenuDisabled;
      g.FillTriangle(upColor, up.MW() - 5.f, up.MH() + 3.f, up.MW() + 5.f, up.MH() + 3.f, up.MW(), up.MH() - 3.f);
      g.FillTriangle(downColor, down.MW() - 5.f, down.MH() - 3.f, down.MW() + 5.f, down.MH() - 3.f, down.MW(),
                     down.MH() + 3.f);
      g.PathClipRegion(p.view);
    }
    for (int i = 0; i < p.menu->NItems(); ++i)
    {
      const IPopupMenu::Item* item = p.menu->GetItem(i);
      const IRECT& r = p.items[static_cast<size_t>(i)];
      // Items only partly inside the view are skipped, not clipped.
      if (!Shows(p, r))
        continue; // no part of an item: it shows whole once scrolled to
      if (item->GetIsSeparator())
      {
        g.DrawLine(kMenuFrame, r.L + 4.f, r.MH(), r.R - 4.f, r.MH());
        continue;
      }
      if (i == p.hover && item->IsChoosable())
        g.FillRect(kMenuHover, r);
      const IColor color = item->GetIsTitle() ? kMenuTitle : item->GetEnabled() ? kMenuText : kMenuDisabled;
      // Text starts kTextInset in, leaving room for the check mark drawn at half that inset;
      // submenu entries also stop kArrowRoom short of the right edge for the arrow.
      const IRECT textRect = r.GetPadded(kTextInset, 0.f, item->GetSubmenu() ? -kArrowRoom : 0.f, 0.f);
      g.DrawText(mText.WithFGColor(color), item->GetText(), textRect);
      if (item->GetChecked())
        g.FillCircle(color, r.L + kTextInset * 0.5f, r.MH(), 3.f);
      if (item->GetSubmenu())
      {
        const float x = r.R - 10.f;
        g.FillTriangle(color, x - 4.f, r.MH() - 4.f, x + 1.f, r.MH(), x - 4.f, r.MH() + 4.f);
      }
    }
    if (scrolls)
      g.PathClipRegion();
  }
}
