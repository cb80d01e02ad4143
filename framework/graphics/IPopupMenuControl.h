// IPopupMenuControl: the popup and context menus the editor draws itself. While open it takes
// every mouse and key event (modal inside the editor): hovering a submenu entry opens its panel, a
// press on a choosable item chooses it, a press outside or Esc dismisses; Up, Down, Right, Left and
// Return work the menu from the keyboard. A panel taller than the editor shows the whole items that
// fit and scrolls item by item: the wheel (the highlight then follows the item under the pointer),
// the arrow areas at its ends (hovered or pressed) and the keys (the hovered item is kept in view).
// On closing it records the
// chosen index of every level in the menu and tells the caller (OnPopupMenuSelection, or
// OnContextSelection with the item's flat number; null / -1 when dismissed). If the caller is
// removed while the menu is open, the menu closes without telling anyone. UI thread only.
#pragma once

#include "framework/graphics/IInput.h"
#include "framework/graphics/IPopupMenu.h"
#include "framework/graphics/IRECT.h"
#include "framework/graphics/IText.h"

#include <memory>
#include <vector>

class IControl;
class IGraphics;

class IPopupMenuControl
{
public:
  explicit IPopupMenuControl(IGraphics& g);

  void Open(IControl* caller, IPopupMenu& menu, const IRECT& anchor, int valIdx, bool context);
  /// Builds the caller's context menu at (x, y) and opens it when it has items.
  void OpenContextMenu(IControl* caller, float x, float y);
  /// Closes; with deliver the caller hears of the dismissal.
  void Dismiss(bool deliver);
  bool IsOpen() const { return mOpen; }
  void ForgetCaller(const IControl* control);

  void OnMouseDown(float x, float y, const IMouseMod& mod);
  void OnMouseUp(float x, float y, const IMouseMod& mod);
  void OnMouseOver(float x, float y, const IMouseMod& mod);
  bool OnKeyDown(float x, float y, const IKeyPress& key);
  void OnMouseWheel(float x, float y, float d);
  /// Scrolls a panel while the pointer rests on one of its arrow areas (called every frame).
  void OnFrame(double nowMs);
  void Draw(IGraphics& g);

  bool IsDirty() const { return mDirty; }
  /// The area to repaint (old and new panels); clears the dirty flag.
  IRECT TakePaintArea();

  /// Panel geometry, for tests that click items: the bounds of item idx in open panel level.
  IRECT GetItemBounds(int level, int idx) const;
  int NPanels() const { return static_cast<int>(mPanels.size()); }
  IRECT GetPanelBounds(int level) const;
  /// The arrow areas of a scrolling panel (empty when the panel shows all its items).
  IRECT GetScrollUpBounds(int level) const;
  IRECT GetScrollDownBounds(int level) const;
  /// Whether item idx of a panel lies wholly in the panel's visible part.
  bool IsItemVisible(int level, int idx) const;

  static constexpr float kItemHeight = 20.f;
  static constexpr float kSeparatorHeight = 7.f;
  static constexpr float kScrollArrowHeight = 14.f;
  /// The pause between two scroll steps while the pointer rests on an arrow area.
  static constexpr double kScrollRepeatMs = 80.;

private:
  struct Panel
  {
    IPopupMenu* menu = nullptr;
    IRECT bounds;
    std::vector<IRECT> items;
    int hover = -1;
    int openedFrom = -1; ///< the item of the previous panel that opened this one
    IRECT view; ///< where items show: the bounds less the arrow areas when scrolling
    float scroll = 0.f; ///< how far the items are moved up: an item's offset from the first
    float maxScroll = 0.f; ///< the offset of the first item from which the rest fits the view
    int arrowHover = 0; ///< -1 over the upper arrow area, 1 over the lower, 0 elsewhere
    double nextScrollMs = 0.;
  };

  void PushPanel(IPopupMenu* menu, float x, float y, float flipX, int openedFrom);
  void TruncatePanels(int count);
  bool HitItem(float x, float y, int& level, int& idx) const;
  /// Moves the items of a panel by dy up (clamped); closes the panels it had opened.
  void ScrollPanel(int level, float dy);
  void KeepItemInView(int level, int idx);
  /// Whether an item lies wholly in the panel's view (only such items are drawn and hit).
  static bool Shows(const Panel& p, const IRECT& item);
  void Choose(int level, int idx);
  void Close(bool chosen);
  void MarkDirty();
  static void ResetChosen(IPopupMenu& menu);

  IGraphics& mGraphics;
  IText mText;
  bool mOpen = false;
  bool mContext = false;
  bool mDirty = false;
  IRECT mPaintArea;
  IControl* mCaller = nullptr;
  IPopupMenu* mMenu = nullptr;
  std::unique_ptr<IPopupMenu> mContextMenu;
  int mValIdx = 0;
  std::vector<Panel> mPanels;
};
