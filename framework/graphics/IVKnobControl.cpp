// IVKnobControl: drawing, value text and value editing of the vector knob. UI thread only.
#include "framework/graphics/IVKnobControl.h"

#include "framework/graphics/IGraphics.h"
#include "framework/plugin/IParam.h"
#include "framework/plugin/WDL_String.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

IVKnobControl::IVKnobControl(const IRECT& bounds, int paramIdx, const char* label, const IVStyle& style,
                             bool valueIsEditable, bool valueInWidget, float a1, float a2, float aAnchor,
                             EDirection direction, double gearing, float trackSize)
  : IKnobControlBase(bounds, paramIdx, direction, gearing),
    IVectorBase(style, false, valueInWidget),
    mAngle1(a1),
    mAngle2(a2),
    mAnchorAngle(aAnchor),
    mTrackSize(trackSize),
    mValueIsEditable(valueIsEditable)
{
  AttachIControl(this, label);
  mHideCursorOnDrag = style.hideCursor;
}

void IVKnobControl::OnInit()
{
  // A label given to the constructor is kept; only an empty one takes the parameter's name.
  if (const IParam* param = GetParam(); param && mLabelStr.empty())
    mLabelStr = param->GetName();
  UpdateValueStr();
}

void IVKnobControl::UpdateValueStr()
{
  const IParam* param = GetParam();
  // Without a parameter the value text is left as it is.
  if (!param)
    return;
  WDL_String display;
  param->GetDisplay(GetValue(), true, display);
  // A non-empty unit is appended after a space, e.g. "440.0" and "Hz" give "440.0 Hz".
  if (*param->GetLabel())
  {
    display.Append(" ");
    display.Append(param->GetLabel());
  }
  mValueStr = display.Get();
}

void IVKnobControl::SetDirty(bool triggerAction, int valIdx)
{
  IKnobControlBase::SetDirty(triggerAction, valIdx);
  // Refreshing after every value change keeps the text in step with drags and text edits.
  UpdateValueStr();
}

void IVKnobControl::OnResize()
{
  MakeRects(mRECT, true);
  SetDirty(false);
}

bool IVKnobControl::IsHit(float x, float y) const
{
  // A non-editable knob is hit only in its target rect; an editable one is also hit in its widget
  // and value areas.
  if (!mValueIsEditable)
    return mTargetRECT.Contains(x, y);
  return mWidgetBounds.Contains(x, y) || mValueBounds.Contains(x, y) || mTargetRECT.Contains(x, y);
}

void IVKnobControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  // A press on the shown value text opens a text entry over it instead of starting a drag.
  if (mValueIsEditable && mStyle.showValue && mValueBounds.Contains(x, y) && GetUI())
  {
    GetUI()->CreateTextEntry(*this, mStyle.valueText, mValueBounds, mValueStr.c_str());
    return;
  }
  IKnobControlBase::OnMouseDown(x, y, mod);
}

void IVKnobControl::OnTextEntryCompletion(const char* str, int valIdx)
{
  // A negative valIdx is treated as index 0. Text the parameter cannot parse leaves the value
  // unchanged.
  const IParam* param = GetParam(std::max(valIdx, 0));
  double plain = 0.;
  if (param && param->StringToValue(str, plain))
  {
    // The parsed plain value is normalised before it is set, and SetDirty(true) sends the change
    // on.
    SetValue(param->ToNormalized(plain), std::max(valIdx, 0));
    SetDirty(true, std::max(valIdx, 0));
  }
}

void IVKnobControl::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  const bool overValue = mStyle.showValue && mValueBounds.Contains(x, y);
  // Redraws only when the pointer crosses into or out of the value text.
  if (overValue != mValueMouseOver)
  {
    mValueMouseOver = overValue;
    SetDirty(false);
  }
  IKnobControlBase::OnMouseOver(x, y, mod);
}

void IVKnobControl::OnMouseOut()
{
  mValueMouseOver = false;
  IKnobControlBase::OnMouseOut();
}

void IVKnobControl::Draw(IGraphics& g)
{
  DrawBackground(g, mRECT);
  DrawLabel(g);
  DrawWidget(g);
  DrawValue(g, mValueMouseOver);
}

void IVKnobControl::DrawValue(IGraphics& g, bool mouseOver) { IVectorBase::DrawValue(g, mouseOver); }

void IVKnobControl::DrawWidget(IGraphics& g)
{
  // For example, with widget bounds of 60 x 40 and a track of 2, the radius is 20 - 1 = 19 and the
  // handle radius is 19 - 4 - 1 = 14; both stop at 0.
  const float widgetRadius = 0.5f * std::min(mWidgetBounds.W(), mWidgetBounds.H());
  const float cx = mWidgetBounds.MW(), cy = mWidgetBounds.MH();
  const float radius = std::max(widgetRadius - mTrackSize * 0.5f, 0.f);
  const float handleRadius = std::max(radius - mTrackToHandleDistance - mTrackSize * 0.5f, 0.f);
  // GetAngle maps the value between the two angles: with -135 and 135, a value of 0.5 gives 0.
  const float angle = GetAngle();
  const IBlend* blend = &mBlend;

  DrawIndicatorTrack(g, angle, cx, cy, radius);
  // The shadow is left out while the knob is pressed.
  if (mStyle.drawShadows && !mMouseDown)
    g.FillCircle(GetColor(kSH), cx + mStyle.shadowOffset, cy + mStyle.shadowOffset, handleRadius, blend);
  g.FillCircle(mMouseDown ? GetColor(kPR) : GetColor(kFG), cx, cy, handleRadius, blend);
  // The handle highlight is skipped while the mouse is over the value text, which is drawn with
  // its own hover state.
  if (mMouseIsOver && !mValueMouseOver)
    g.FillCircle(GetColor(kHL), cx, cy, handleRadius, blend);
  if (mStyle.drawFrame)
    g.DrawCircle(GetColor(kFR), cx, cy, handleRadius, blend, mStyle.frameThickness);
  DrawPointer(g, angle, cx, cy, handleRadius);
}

void IVKnobControl::DrawIndicatorTrack(IGraphics& g, float angle, float cx, float cy, float radius)
{
  // The arc runs from the smaller to the larger of the value and anchor angles, so it fills either
  // side of the anchor. Nothing is drawn at the anchor or when there is no track.
  if (mTrackSize > 0.f && angle != mAnchorAngle)
    g.DrawArc(GetColor(kX1), cx, cy, radius, std::min(angle, mAnchorAngle), std::max(angle, mAnchorAngle), &mBlend,
              mTrackSize);
}

void IVKnobControl::DrawPointer(IGraphics& g, float angle, float cx, float cy, float radius)
{
  // With the defaults, the pointer runs from 10% to 100% of the handle radius.
  g.DrawRadialLine(GetColor(kFR), cx, cy, angle, mInnerPointerFrac * radius, mOuterPointerFrac * radius, &mBlend,
                   mPointerThickness);
}
