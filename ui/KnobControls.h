// The product's knobs: FreqKnobControl (a cutoff knob whose value text can be a note name, with
// snap-to-note and note anchoring), WrapKnobControl (named positions with detents that can wrap
// round), ControlValueKnobControl (a knob whose value text carries the unit) and
// ControlValueSwitchControl (a switch showing the parameter's display string). Each keeps its
// behaviour in the framework's virtual operations so that a decorator deriving from it can call
// them as its base; the edited parameter is the first value index. UI thread only.
#pragma once

#include "framework/graphics/IVButtonControls.h"
#include "framework/graphics/IVKnobControl.h"

#include <string>
#include <vector>

namespace korvel::ui
{

/// The nearest equal-tempered note of hz ("A4" for 440), followed by "+" or "-" when it lies more
/// than toleranceCents above or below it. Empty for a frequency that is not a positive number.
std::string noteNameFromHz(double hz, double toleranceCents);

/// A cutoff-frequency knob. Its value text is the parameter's display string, the note name while
/// the linked note-anchoring parameter is on, or a custom text. Alt snaps the value to the nearest
/// note and switches anchoring on; a plain drag, wheel turn, double click or typed value switches
/// it off before acting. Made with valueIsEditable, a click on the value text opens a text entry for a
/// frequency.
class FreqKnobControl : public IVKnobControl
{
public:
  enum DisplayMode
  {
    kNormal = 0,
    kPlainDisplay = 1,
    kCustomText = 2,
  };

  /// anchorParam: the note-anchoring switch of this cutoff, or negative for none.
  /// valueIsEditable: a click on the value text opens a text entry (the editor's knobs are made
  /// without it).
  FreqKnobControl(const IRECT& bounds, int paramIdx, int anchorParam, const char* label = "",
                  const IVStyle& style = DEFAULT_STYLE, bool valueIsEditable = false);

  void OnInit() override;
  void SetDirty(bool triggerAction = true, int valIdx = kNoValIdx) override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float d) override;
  void OnMouseDblClick(float x, float y, const IMouseMod& mod) override;
  void OnTextEntryCompletion(const char* str, int valIdx) override;
  void DrawValue(IGraphics& g, bool mouseOver) override;

  /// Mode 0 normal, 1 the display string, 2 `text`; a null text keeps the custom text. Redraws
  /// (without action) only when something changed.
  void setDisplayMode(int mode, const char* text = nullptr);
  void updateValueText();
  void snapToNearestNote();
  void setValueHighlight(const IColor& fill, const IColor& text);
  void setNoteTrackingMark(bool mark);
  /// True while the anchoring parameter exists and is on.
  bool anchored() const;

  int anchorParam;
  int displayMode = kNormal;
  std::string customText;
  bool valueHighlightEnabled = false;
  IColor valueHighlightFill{255, 0, 0, 0};
  IColor valueHighlightText{255, 70, 70, 70};
  bool noteTrackingMark = false;

private:
  bool anchorValid() const;
  void setAnchored(bool on);
};

/// A knob that only shows the framework's knob with its value text and unit; made with
/// valueIsEditable, a click on the value text opens a text entry.
class ControlValueKnobControl : public IVKnobControl
{
public:
  ControlValueKnobControl(const IRECT& bounds, int paramIdx, const char* label = "",
                          const IVStyle& style = DEFAULT_STYLE, bool valueIsEditable = false);
  void SetDirty(bool triggerAction = true, int valIdx = kNoValIdx) override;
  void OnTextEntryCompletion(const char* str, int valIdx) override;
};

/// A switch showing its parameter's display string.
class ControlValueSwitchControl : public IVSwitchControl
{
public:
  ControlValueSwitchControl(const IRECT& bounds, int paramIdx, const char* label = "",
                            const IVStyle& style = DEFAULT_STYLE);
  void SetDirty(bool triggerAction = true, int valIdx = kNoValIdx) override;
};

} // namespace korvel::ui

namespace yarvo::ui
{

/// A knob over a list of named positions drawn round it, with a detent at each: the value rests
/// on a position within `snapDegrees` of it. With `wrap` the value wraps round past either end
/// (the last position is then one step short of the end angle); without it the value stops at
/// the ends. The wheel steps from position to position.
class WrapKnobControl : public IVKnobControl
{
public:
  struct LabelPosition
  {
    float x = 0.f, y = 0.f;
    EAlign align = EAlign::Center;
    EVAlign valign = EVAlign::Middle;
  };

  /// bounds: where the knob itself is drawn; the control grows around it to hold the labels
  /// (boundsWithLabels).
  WrapKnobControl(const IRECT& bounds, int paramIdx, const char* label, const IVStyle& style,
                  std::vector<std::string> positionLabels, float snapDegrees = 10.f, float startAngle = -180.f,
                  float endAngle = 180.f);

  /// The knob's rectangle grown on every side by room for the labels.
  static IRECT boundsWithLabels(const IRECT& rect, const IVStyle& style, const std::vector<std::string>& labels);

  void OnResize() override;
  void DrawWidget(IGraphics& g) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float d) override;

  void layoutLabels();
  void setCompactLabel(std::string label);
  /// Turns the knob: the arc becomes the constructor's angles plus `degrees`.
  void setRotation(float degrees);
  void setWrap(bool wrap);

  /// Number of steps between the first and last position.
  int steps() const;
  float startAngle() const { return mAngle1; }
  float endAngle() const { return mAngle2; }

  std::vector<std::string> positionLabels;
  float snapDegrees;
  float baseStartAngle, baseEndAngle, baseAnchorAngle;
  float rotation = 0.f;
  bool wrap = true;
  IRECT knobBounds;
  float knobWidth, knobHeight;
  bool compact = false;
  std::string compactLabel;
  IText compactLabelText;
  float tickThickness = 4.f;
  std::vector<LabelPosition> labelPositions;
  /// Fitted at drawing: the size the position labels are drawn at, and every how many'th is drawn.
  float labelTextSize = 0.f;
  size_t labelStride = 1;

  /// Fits the position labels round a dial too small for them at the style's size, so that no two
  /// inks come closer than a pixel: each label centred on its angle just outside the circle when
  /// the anchored places crowd, then smaller, down to the readable floor; where even that is too
  /// crowded, only every other label is drawn (the first and, with an odd count, the last stay).
  void fitLabels(const IGraphics& g);

private:
  float labelAngle(size_t i) const;
  float trackRadius() const;
  bool mLabelsFitted = false;
};

} // namespace yarvo::ui
