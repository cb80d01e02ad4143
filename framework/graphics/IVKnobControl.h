// IVKnobControl: the vector knob: a handle, a pointer and a value track between two angles
// (degrees, 0 up, clockwise) from an anchor, with the label above and the value text (with its
// unit) below. UI thread only.
#pragma once

#include "framework/graphics/IControlBases.h"
#include "framework/graphics/IVectorBase.h"

class IVKnobControl : public IKnobControlBase, public IVectorBase
{
public:
  IVKnobControl(const IRECT& bounds, int paramIdx, const char* label = "", const IVStyle& style = DEFAULT_STYLE,
                bool valueIsEditable = false, bool valueInWidget = false, float a1 = -135.f, float a2 = 135.f,
                float aAnchor = -135.f, EDirection direction = EDirection::Vertical, double gearing = DEFAULT_GEARING,
                float trackSize = 2.f);

  void Draw(IGraphics& g) override;
  void DrawWidget(IGraphics& g) override;
  void DrawValue(IGraphics& g, bool mouseOver) override;
  /// Draws the value track from the anchor angle to angle.
  virtual void DrawIndicatorTrack(IGraphics& g, float angle, float cx, float cy, float radius);
  virtual void DrawPointer(IGraphics& g, float angle, float cx, float cy, float radius);

  void OnInit() override;
  void OnResize() override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const IMouseMod& mod) override;
  void OnMouseOut() override;
  void OnTextEntryCompletion(const char* str, int valIdx) override;
  void SetDirty(bool triggerAction = true, int valIdx = kNoValIdx) override;
  bool IsHit(float x, float y) const override;

  float GetAngle() const { return mAngle1 + static_cast<float>(GetValue()) * (mAngle2 - mAngle1); }

protected:
  /// The value text: the parameter's display string with its unit.
  void UpdateValueStr();

  float mTrackToHandleDistance = 4.f;
  float mInnerPointerFrac = 0.1f;
  float mOuterPointerFrac = 1.f;
  float mPointerThickness = 2.5f;
  float mAngle1, mAngle2, mAnchorAngle;
  float mTrackSize;
  bool mValueIsEditable;
  bool mValueMouseOver = false;
};
