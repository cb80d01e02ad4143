// Controls that only show something: StageCoeffsReadout (a titled table of up to five labelled
// numbers, the filter stages' mix weights), FreqModDepthReadout (a modulation depth as octaves,
// semitones and cents) and SectionLabelControl (a section caption that greys less when disabled).
// UI thread only.
#pragma once

#include "framework/graphics/IControl.h"
#include "framework/graphics/ITextControl.h"

#include <array>
#include <functional>
#include <string>

namespace korvel::ui
{

class StageCoeffsReadout : public IControl
{
public:
  enum ShapeKind
  {
    kMain = 0,
    kPreA = 1,
    kPreB = 2,
  };

  struct Row
  {
    const char* label = "";
    double value = 0.0;
  };

  static constexpr int kMaxRows = 5;

  /// Takes no mouse until a click action is set.
  explicit StageCoeffsReadout(const IRECT& bounds);

  void Draw(IGraphics& g) override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;

  /// Shows three rows "lp", "hp" and "bp"; redraws only when a row or the count changed.
  void setCoefficients(double lp, double hp, double bp);
  /// Becomes inactive (a plain accent block with the title) and redraws when it was active.
  void clear();
  /// Sets or removes the click action; the readout takes the mouse exactly while one is set.
  void setClickAction(std::function<void()> action);
  /// A row's value text: the sign and one decimal.
  static std::string formatValue(double value);

  std::function<void()> clickAction;
  std::string title = "USER BLEND";
  IText titleText, rowLabelText, rowValueText;
  IColor accentColor{255, 60, 60, 60};
  bool active = true;
  ShapeKind shapeKind = kMain;
  std::array<Row, kMaxRows> rows{};
  int32_t rowCount = kMaxRows;
};

/// A text control with a transparent background whose disabled look fades to 0.6.
class SectionLabelControl : public ITextControl
{
public:
  SectionLabelControl(const IRECT& bounds, const char* text, const IText& style);
};

} // namespace korvel::ui

namespace yarvo::ui
{

class FreqModDepthReadout : public IControl
{
public:
  explicit FreqModDepthReadout(const IRECT& bounds);

  void Draw(IGraphics& g) override;
  /// Stores the depth (octaves) and the active flag; redraws when either changed.
  void setDepth(double depth, bool active);
  /// The three value texts (octaves, semitones, cents): "--" while inactive.
  std::array<std::string, 3> valueTexts() const;

  int32_t modParam = -1;
  IText labelText, valueText;
  float labelWidth = 55.f;
  float labelGap = 5.f;
  double depth = 0.0;
  bool active = false;
};

} // namespace yarvo::ui
