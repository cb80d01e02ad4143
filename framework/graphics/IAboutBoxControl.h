// IAboutBoxControl: a container with a background that starts hidden, is shown on top of the
// editor with a fade-in by Show, and hides itself on a click or the Esc key. The caller's attach
// function builds the children; its resize function lays them out. UI thread only.
#pragma once

#include "framework/graphics/IColor.h"
#include "framework/graphics/IContainerBase.h"

class IAboutBoxControl : public IContainerBase
{
public:
  static constexpr int kDefaultAnimationMs = 200;

  IAboutBoxControl(const IRECT& bounds, const IColor& bgColor, AttachFunc attachFunc, ResizeFunc resizeFunc = nullptr);

  void Draw(IGraphics& g) override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  bool OnKeyDown(float x, float y, const IKeyPress& key) override;
  /// Shows the box (moved to the front with its children, fading in) or hides it.
  void Show(bool show, bool animate = true);
  float GetOpacity() const { return mOpacity; }

private:
  IColor mBGColor;
  int mAnimationTime = kDefaultAnimationMs;
  float mOpacity = 1.f;
};
