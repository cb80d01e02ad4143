// Simple drawing controls: IPanelControl (a filled rectangle) and ISVGControl (an SVG document
// fitted into the bounds). UI thread only.
#pragma once

#include "framework/graphics/IColor.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/ISVG.h"

class IPanelControl : public IControl
{
public:
  explicit IPanelControl(const IRECT& bounds, const IColor& color = IColor(10, 0, 0, 0), bool drawFrame = false)
    : IControl(bounds),
      mColor(color),
      mDrawFrame(drawFrame)
  {}

  void Draw(IGraphics& g) override
  {
    if (!mColor.IsTransparent())
      g.FillRect(mColor, mRECT, &mBlend);
    if (mDrawFrame)
      g.DrawRect(COLOR_DARK_GRAY, mRECT, &mBlend);
  }

private:
  IColor mColor;
  bool mDrawFrame;
};

class ISVGControl : public IControl
{
public:
  ISVGControl(const IRECT& bounds, const ISVG& svg, bool useLayer = false)
    : IControl(bounds),
      mSVG(svg),
      mUseLayer(useLayer)
  {}

  void Draw(IGraphics& g) override { g.DrawSVG(mSVG, mRECT, &mBlend); }

private:
  ISVG mSVG;
  bool mUseLayer; ///< kept for callers that ask for one; the editor repaints dirty areas anyway
};
