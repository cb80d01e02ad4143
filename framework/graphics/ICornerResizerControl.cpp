// ICornerResizerControl: scale or size the editor by dragging its corner. UI thread only.
#include "framework/graphics/ICornerResizerControl.h"

#include <algorithm>

ICornerResizerControl::ICornerResizerControl(const IRECT& editorBounds, float size, EUIResizerMode mode,
                                             const IColor& color, const IColor& mouseOverColor)
  : IControl(editorBounds.GetFromRight(size).GetFromBottom(size)),
    mSize(size),
    mMode(mode),
    mColor(color),
    mMouseOverColor(mouseOverColor)
{}

void ICornerResizerControl::PlaceInCorner()
{
  if (IGraphics* g = GetUI())
  {
    const IRECT corner = g->GetBounds().GetFromRight(mSize).GetFromBottom(mSize);
    mRECT = mTargetRECT = corner;
  }
}

void ICornerResizerControl::OnRescale() { PlaceInCorner(); }
void ICornerResizerControl::OnResize() { PlaceInCorner(); }

void ICornerResizerControl::Draw(IGraphics& g)
{
  const IColor& c = (mMouseIsOver || mDragging) ? mMouseOverColor : mColor;
  for (int i = 1; i <= 3; ++i)
  {
    const float o = mSize * 0.25f * static_cast<float>(i);
    g.DrawLine(c, mRECT.R - o, mRECT.B - 1.f, mRECT.R - 1.f, mRECT.B - o, &mBlend, 1.f);
  }
}

void ICornerResizerControl::OnMouseDown(float x, float y, const IMouseMod&)
{
  IGraphics* g = GetUI();
  mDragging = true;
  g->SetUserResizing(true);
  const float s = g->GetDrawScale();
  mGrabOffsetX = (static_cast<float>(g->Width()) - x) * s;
  mGrabOffsetY = (static_cast<float>(g->Height()) - y) * s;
}

void ICornerResizerControl::OnMouseDrag(float x, float y, float, float, const IMouseMod&)
{
  IGraphics* g = GetUI();
  const float s = g->GetDrawScale();
  // The pointer in window pixels, and the window size that puts the corner under it.
  const float wantW = x * s + mGrabOffsetX;
  const float wantH = y * s + mGrabOffsetY;
  if (mMode == EUIResizerMode::Scale)
  {
    // The smaller ratio: the corner goes no farther than the pointer on either side (the larger
    // would push the other side past it, off the screen). Resize keeps the scale to the room.
    const float scale = std::min(wantW / static_cast<float>(g->Width()), wantH / static_cast<float>(g->Height()));
    g->Resize(g->Width(), g->Height(), scale);
  }
  else
  {
    g->Resize(std::max(static_cast<int>(wantW / s), 1), std::max(static_cast<int>(wantH / s), 1), s);
  }
}

void ICornerResizerControl::OnMouseUp(float, float, const IMouseMod&)
{
  mDragging = false;
  if (IGraphics* g = GetUI())
    g->SetUserResizing(false);
  SetDirty(false);
}

void ICornerResizerControl::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  if (!mMouseIsOver)
    mPreviousCursor = GetUI()->SetMouseCursor(ECursor::SIZENWSE);
  IControl::OnMouseOver(x, y, mod);
}

void ICornerResizerControl::OnMouseOut()
{
  if (mMouseIsOver)
    GetUI()->SetMouseCursor(mPreviousCursor);
  IControl::OnMouseOut();
}
