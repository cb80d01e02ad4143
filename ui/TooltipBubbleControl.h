// The hover-help bubble: wraps its text into lines, sits beside the control (or part) it explains
// and fades in and out. The idle routine drives it with show and hide on every tick; repeated
// calls with the same text and place cost neither wrapping nor a repaint. As the editor's first
// bubble it also serves the framework's bubble readouts, which fade in, hold and fade out on
// their own. UI thread only.
#pragma once

#include "framework/graphics/IBubbleControl.h"
#include "vocab/EditorNamespaces.h"

#include <string>
#include <vector>

namespace korvel::ui
{

class TooltipBubbleControl : public IBubbleControl
{
public:
  static constexpr float kTextInsetX = 15.f;
  static constexpr float kTextInsetY = 7.f;
  static constexpr float kMaxLineWidth = 360.f;
  /// Lines stay this much narrower than the editor.
  static constexpr float kEditorEdge = 24.f;

  TooltipBubbleControl(const IText& text, const IColor& fill, const IColor& outline, float roundness);

  /// Shows (or moves) the bubble for source, beside anchor: to its right, or to its left when
  /// there is no room, then shifted into the max bounds.
  void show(IControl* source, const IRECT& anchor, const char* text);
  /// Fades the bubble out when show asked for it; a framework readout is left alone.
  void hide();

  /// The per-frame fade function.
  IAnimationFunction animation();
  /// Installs the fade: the action starts a 200 ms period; the end of a fade-in not asked for by
  /// show starts the 1000 ms hold.
  void installAnimation();

  IRECT MeasureContent(const char* str) override;
  void DrawContent(IGraphics& g, const IRECT& r) override;
  void Draw(IGraphics& g) override;
  void OnEndAnimation() override;
  void ShowBubble(IControl* caller, float x, float y, const char* str, EDirection dir, IRECT minimumContentBounds,
                  int touchId) override;

  bool isRequested() const { return mRequested; }
  const std::vector<std::string>& lines() const { return mLines; }
  float lineHeight() const { return mLineHeight; }
  float contentWidth() const { return mContentWidth; }
  /// The bubble rectangle last placed by show (shadow and arrow margin included).
  const IRECT& placedRect() const { return mLastPlaced; }

private:
  void wrapLines(const char* text);
  /// Sets the bounds only when they change, so that an unchanged bubble is not repainted.
  void setBounds(const IRECT& r);

  std::vector<std::string> mLines;
  std::string mWrappedText; ///< with the width limit, the key of the cached lines
  float mWrappedWidth = 0.f;
  float mLineHeight = 0.f;
  float mContentWidth = 0.f;
  IRECT mLastPlaced;
  bool mRequested = false;
  bool mPlacedByShow = false; ///< show's body holds the content; a framework readout pads it
  float mFadeFrom = kMaxOpacity; ///< the opacity a fade-out starts from
};

} // namespace korvel::ui

namespace yarvo::ui
{

/// The editor's bubble: white RobotoMono 16 on the panel colour, light outline, corners of 5.
korvel::ui::TooltipBubbleControl* makeTooltipBubble();

} // namespace yarvo::ui
