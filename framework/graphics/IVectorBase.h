// IVectorBase: what the vector controls share: the style, the label and value strings, the layout
// of label (top), widget and value (bottom) inside the control, and the drawing of the label, the
// value and pressable shapes. A control derives from IControl and IVectorBase and attaches itself.
// UI thread only.
#pragma once

#include "framework/graphics/IControl.h"
#include "framework/graphics/IVStyle.h"

#include <string>

class IGraphics;

class IVectorBase
{
public:
  explicit IVectorBase(const IVStyle& style, bool labelInWidget = false, bool valueInWidget = false);
  virtual ~IVectorBase() = default;

  void AttachIControl(IControl* control, const char* label);

  const IVStyle& GetStyle() const { return mStyle; }
  virtual void SetStyle(const IVStyle& style);
  const IColor& GetColor(EVColor role) const { return mStyle.GetColor(role); }
  void SetLabelStr(const char* str);
  const char* GetLabelStr() const { return mLabelStr.c_str(); }
  const char* GetValueStr() const { return mValueStr.c_str(); }

  /// Lays the label, the value and the widget out in parent; returns the widget bounds.
  IRECT MakeRects(const IRECT& parent, bool hasHandle = false);
  const IRECT& GetWidgetBounds() const { return mWidgetBounds; }
  const IRECT& GetLabelBounds() const { return mLabelBounds; }
  const IRECT& GetValueBounds() const { return mValueBounds; }

  void DrawBackground(IGraphics& g, const IRECT& r);
  /// The control's own shape (knob, button, ...) in the widget bounds.
  virtual void DrawWidget(IGraphics& g) { (void)g; }
  virtual void DrawLabel(IGraphics& g);
  virtual void DrawValue(IGraphics& g, bool mouseOver);
  float GetRoundedCornerRadius(const IRECT& bounds) const;
  /// Draws a pressable shape (shadow, fill by state, hover highlight, frame); returns the face.
  IRECT DrawPressableShape(IGraphics& g, EVShape shape, const IRECT& bounds, bool pressed, bool mouseOver,
                           bool disabled);
  IRECT DrawPressableRectangle(IGraphics& g, const IRECT& bounds, bool pressed, bool mouseOver, bool disabled);
  IRECT DrawPressableEllipse(IGraphics& g, const IRECT& bounds, bool pressed, bool mouseOver, bool disabled);
  IRECT DrawPressableTriangle(IGraphics& g, const IRECT& bounds, bool pressed, bool mouseOver, float angle,
                              bool disabled);

protected:
  void SetControlDirty()
  {
    if (mControl)
      mControl->SetDirty(false);
  }
  const IBlend* Blend() const { return mControl ? &mControl->GetBlend() : nullptr; }

  IControl* mControl = nullptr;
  IVStyle mStyle;
  std::string mLabelStr;
  std::string mValueStr;
  IRECT mWidgetBounds, mLabelBounds, mValueBounds;
  bool mLabelInWidget;
  bool mValueInWidget;
  EVShape mShape = EVShape::Rectangle;
};
