// IGraphics: event dispatch in logical coordinates (hit order, capture, double click, hover, wheel,
// keys, drops, context menus) and the gesture bracketing of parameter controls. UI thread only.
#include "framework/graphics/IGraphics.h"

#include "framework/graphics/IPopupMenuControl.h"
#include "framework/graphics/ITextEntryControl.h"

#include <cmath>

namespace
{
constexpr float kDoubleClickSlop = 4.f; // logical units the second press may stray
}

IControl* IGraphics::GetMouseControl(float x, float y, bool forMouseOver) const
{
  for (int layer = 1; layer >= 0; --layer)
  {
    for (auto it = mControls.rbegin(); it != mControls.rend(); ++it)
    {
      IControl* c = it->get();
      if (c->mRemoved || c->mOverlay != (layer == 1) || c->mHide || c->mIgnoreMouse)
        continue;
      if (c->mDisabled)
      {
        const bool allowed =
            forMouseOver ? (c->mMouseOverWhenDisabled || c->mMouseEventsWhenDisabled) : c->mMouseEventsWhenDisabled;
        if (!allowed)
          continue;
      }
      if (c->IsHit(x, y))
        return c;
    }
  }
  return nullptr;
}

void IGraphics::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  DispatchScope scope(*this);
  if (mPopupMenu->IsOpen())
  {
    mPopupMenu->OnMouseDown(x, y, mod);
    return;
  }
  if (mTextEntry->IsOpen())
  {
    if (mTextEntry->GetRECT().Contains(x, y))
    {
      mTextEntry->OnMouseDown(x, y, mod);
      return;
    }
    mTextEntry->Commit();
  }

  IControl* c = GetMouseControl(x, y);
  if (mod.R && !mod.L)
  {
    // A right press opens the control's context menu; it never reaches OnMouseDown.
    mLastDownControl = nullptr;
    if (c)
      mPopupMenu->OpenContextMenu(c, x, y);
    return;
  }

  const double now = mClock();
  const bool quick = now - mLastDownMs <= mDoubleClickMs && std::fabs(x - mLastDownX) <= kDoubleClickSlop &&
      std::fabs(y - mLastDownY) <= kDoubleClickSlop;
  if (quick && SecondPressIsSwallowed(c))
    return;
  const bool dbl = c && c == mLastDownControl && quick;
  mLastDownControl = dbl ? nullptr : c; // a third press starts anew
  mLastDownMs = now;
  mLastDownX = x;
  mLastDownY = y;

  mCaptured = c;
  if (!c)
    return;
  StartGesture(c);
  if (dbl)
    c->OnMouseDblClick(x, y, mod);
  else
    c->OnMouseDown(x, y, mod);
}

bool IGraphics::SecondPressIsSwallowed(IControl* c)
{
  // The first press hid its control (a list that closes on a click): the second press of the
  // double click belongs to that control too, not to whatever lay beneath it.
  if (!mLastDownControl || c == mLastDownControl || !mLastDownControl->IsHidden())
    return false;
  mLastDownControl = nullptr;
  mCaptured = nullptr;
  return true;
}

void IGraphics::OnMouseUp(float x, float y, const IMouseMod& mod)
{
  DispatchScope scope(*this);
  if (mPopupMenu->IsOpen())
  {
    mPopupMenu->OnMouseUp(x, y, mod);
    return;
  }
  IControl* c = mCaptured;
  if (c)
    c->OnMouseUp(x, y, mod);
  mCaptured = nullptr;
  EndGesture();
  // A menu the release opened has not been hovered yet: the pointer only rests where the menu
  // appeared, so it neither highlights a row nor opens a submenu until it moves.
  if (mMouseOverEnabled && !mPopupMenu->IsOpen())
    OnMouseOver(x, y, IMouseMod());
}

void IGraphics::OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod)
{
  DispatchScope scope(*this);
  if (mPopupMenu->IsOpen())
  {
    mPopupMenu->OnMouseOver(x, y, mod);
    return;
  }
  if (mCaptured)
    mCaptured->OnMouseDrag(x, y, dX, dY, mod);
}

void IGraphics::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  DispatchScope scope(*this);
  if (mPopupMenu->IsOpen())
  {
    mPopupMenu->OnMouseOver(x, y, mod);
    return;
  }
  if (!mMouseOverEnabled || mCaptured)
    return;
  IControl* c = GetMouseControl(x, y, true);
  if (c != mMouseOver)
  {
    IControl* previous = mMouseOver;
    mMouseOver = c;
    mMouseOverSinceMs = mClock();
    mTooltipShown = false;
    if (previous)
      previous->OnMouseOut();
  }
  if (c && c == mMouseOver)
    c->OnMouseOver(x, y, mod);
}

void IGraphics::OnMouseOut()
{
  DispatchScope scope(*this);
  if (IControl* previous = mMouseOver)
  {
    mMouseOver = nullptr;
    previous->OnMouseOut();
  }
}

void IGraphics::OnMouseWheel(float x, float y, const IMouseMod& mod, float d)
{
  DispatchScope scope(*this);
  if (mPopupMenu->IsOpen())
  {
    mPopupMenu->OnMouseWheel(x, y, d);
    return;
  }
  if (mTextEntry->IsOpen())
    return;
  if (IControl* c = GetMouseControl(x, y))
    c->OnMouseWheel(x, y, mod, d);
}

bool IGraphics::OnKeyDown(float x, float y, const IKeyPress& key)
{
  DispatchScope scope(*this);
  if (mTextEntry->IsOpen())
    return mTextEntry->OnKeyDown(x, y, key);
  if (mPopupMenu->IsOpen())
    return mPopupMenu->OnKeyDown(x, y, key);
  IControl* c = mCaptured ? mCaptured : GetMouseControl(x, y);
  return c && c->OnKeyDown(x, y, key);
}

bool IGraphics::OnKeyUp(float x, float y, const IKeyPress& key)
{
  DispatchScope scope(*this);
  if (mTextEntry->IsOpen() || mPopupMenu->IsOpen())
    return false;
  IControl* c = mCaptured ? mCaptured : GetMouseControl(x, y);
  return c && c->OnKeyUp(x, y, key);
}

void IGraphics::OnDrop(const char* path, float x, float y)
{
  DispatchScope scope(*this);
  if (!path || mPopupMenu->IsOpen())
    return;
  if (IControl* c = GetMouseControl(x, y))
    c->OnDrop(path);
}
