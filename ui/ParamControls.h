// The product's small parameter controls: IntDragControl (an integer shown as text, changed by
// dragging), SelectControl (one button per parameter state, in a row, a column or a grid),
// FillBar (a filled bar between an origin and a value) and FillSliderControl (a slider drawn as a
// FillBar with its value text). Each keeps its behaviour in the framework's virtual operations so
// that a decorator deriving from it can call them as its base; the edited parameter is the first
// value index. UI thread only.
#pragma once

#include "framework/graphics/IControlBases.h"
#include "framework/graphics/IVButtonControls.h"
#include "framework/graphics/IVectorBase.h"

#include <string>
#include <vector>

namespace yarvo::ui
{

/// An integer parameter shown as text; the knob base drags it (vertical, gearing 4), turns it
/// with the wheel and resets it with a double click.
class IntDragControl : public IKnobControlBase, public IVectorBase
{
public:
  IntDragControl(const IRECT& bounds, int paramIdx, const IVStyle& style = DEFAULT_STYLE);

  void Draw(IGraphics& g) override;
  /// The text drawn: the parameter's display string, else the rounded value; empty without one.
  std::string valueText() const;
};

/// One button per state of its parameter. A grid when both gridColumns and gridRows are above 0
/// (states beyond the grid share its last row), else one row or one column.
class SelectControl : public IVTabSwitchControl
{
public:
  /// Empty `buttonLabels`: the buttons show the parameter's display texts.
  SelectControl(const IRECT& bounds, int paramIdx, const std::vector<std::string>& buttonLabels = {},
                const char* label = "", const IVStyle& style = DEFAULT_STYLE,
                EDirection direction = EDirection::Horizontal);

  void OnResize() override;
  void DrawWidget(IGraphics& g) override;
  void DrawLabel(IGraphics& g) override;
  void DrawButton(IGraphics& g, const IRECT& r, bool pressed, bool mouseOver, bool disabled) override;

  /// Sets the grid and lays the buttons out again.
  void setGrid(int columns, int rows);
  /// Without the selection shown no button is drawn pressed (the parameter's value may name no
  /// button's sound, as for a user blend); redraws only on a change.
  void setSelectionShown(bool shown);

  int gridColumns = 0;
  int gridRows = 0;
  float buttonFrameThickness = 1.0f;
  bool selectionShown = true;

private:
  void layoutButtons();
  /// A text style as this select draws it: faded to alpha 89 while disabled.
  IText faded(const IText& text) const;
};

/// A filled bar: the span between `origin` and the value filled over a background, with a text.
struct FillBar
{
  IColor background;
  IColor fill;
  IText text{DEFAULT_TEXT_SIZE, DEFAULT_TEXT_FGCOLOR, "Roboto-Regular", EAlign::Center, EVAlign::Middle};
  float origin = 0.0f;
  int32_t direction = 1; ///< 1 horizontal, anything else vertical
  /// Drawn round the bar when not transparent: a bar at its origin on a transparent background
  /// still shows where it is.
  IColor outline{0, 0, 0, 0};
  /// When not transparent, the text sits on a plate of this colour that the fill's edge stops at,
  /// so no edge runs through the text; past the text's ink (below it, or left of it on a vertical
  /// bar) the fill goes on, so the bar still shows how full it is.
  IColor textPlate{0, 0, 0, 0};

  /// The clear pixels at the bar's left and right (a bar of up to four times that keeps none).
  static constexpr float kSideGap = 1.f;

  /// Draws the bar for `value` (clamped to 0..1) in rect; an empty text is not drawn.
  void draw(IGraphics& g, const IRECT& rect, float value, const std::string& text, const IBlend* blend) const;
};

/// A slider drawn as a FillBar with a text over it and an optional caption above. A drag moves the
/// value by both axes (right or up raises it); shift or control drags ten times finer and may be
/// pressed or released during a drag without a jump; a double click sets the default.
class FillSliderControl : public ISliderControlBase
{
public:
  FillSliderControl(const IRECT& bounds, int paramIdx, const IColor& barBackground, const IColor& barFill,
                    const IColor& barHoverFill, const IText& valueText, const std::string& label = "",
                    double gearing = DEFAULT_GEARING, EDirection direction = EDirection::Horizontal);

  void Draw(IGraphics& g) override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const IMouseMod& mod) override;

  void setShowDisplayText(bool show);
  void setShowValue(bool show);
  void setDecimals(int decimals);
  void setSuffix(std::string suffix);
  void setCaption(std::string caption, const IText& captionText);
  /// Where the fill starts, kept within 0..1.
  void setOrigin(float origin);

  /// The text drawn over the bar.
  std::string barText() const;
  /// The rectangle of the bar (the lower half when there is a caption).
  IRECT barRect() const;
  /// The bar's text when the last frame found the bar too narrow for it whole (it then draws no
  /// text and shows it in the bubble while dragged; the editor's hover help shows it while
  /// hovered); else empty.
  std::string hiddenText() const { return mTextHidden ? barText() : std::string(); }

  FillBar bar;
  IColor barBackground, barFill, barHoverFill;
  IColor barOutline{0, 0, 0, 0}; ///< see FillBar::outline
  IColor textPlate{0, 0, 0, 0}; ///< see FillBar::textPlate
  IText valueText;
  std::string label;
  std::string suffix;
  bool showDisplayText = false;
  bool showValue = false;
  /// With showValue and a label: the label only where the bar is wide enough for it whole at the
  /// text's size, the value alone elsewhere.
  bool labelWhenRoom = false;
  int32_t decimals = 0;
  std::string caption;
  IText captionText{DEFAULT_TEXT_SIZE, DEFAULT_TEXT_FGCOLOR, "Roboto-Regular"};
  float origin = 0.0f;

private:
  float mAnchorX = 0.f, mAnchorY = 0.f;
  bool mFineDrag = false;
  bool mTextHidden = false;
  /// While dragged, a hidden text goes to the bubble.
  void showHiddenText();
};

} // namespace yarvo::ui
