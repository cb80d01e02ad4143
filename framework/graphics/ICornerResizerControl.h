// ICornerResizerControl: the handle in the editor's bottom-right corner. Dragging it changes the
// draw scale (scale mode: the logical size stays) or the logical size. UI thread only.
#pragma once

#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"

class ICornerResizerControl : public IControl
{
public:
  ICornerResizerControl(const IRECT& editorBounds, float size, EUIResizerMode mode,
                        const IColor& color = IColor(255, 120, 120, 120), const IColor& mouseOverColor = COLOR_WHITE);

  void Draw(IGraphics& g) override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const IMouseMod& mod) override;
  void OnMouseOut() override;
  void OnRescale() override;
  void OnResize() override;

private:
  void PlaceInCorner();
  float mSize;
  EUIResizerMode mMode;
  IColor mColor, mMouseOverColor;
  bool mDragging = false;
  float mGrabOffsetX = 0.f, mGrabOffsetY = 0.f; ///< pixels from the grab point to the editor's corner
  ECursor mPreviousCursor = ECursor::ARROW;
};
