// IKnobControlBase, ISliderControlBase, ISwitchControlBase. UI thread only.
#include "framework/graphics/IControlBases.h"

#include "framework/graphics/IGraphics.h"
#include "framework/plugin/IParam.h"

#include <algorithm>
#include <cmath>

// ---- knob ----

IKnobControlBase::IKnobControlBase(const IRECT& bounds, int paramIdx, EDirection direction, double gearing)
  : IControl(bounds, paramIdx),
    mDirection(direction),
    mGearing(gearing)
{}

void IKnobControlBase::OnMouseDown(float, float, const IMouseMod&)
{
  mMouseDown = true;
  // A drag starts from the current value.
  mMouseDragValue = GetValue();
  if (mHideCursorOnDrag && GetUI())
    GetUI()->HideMouseCursor(true, true);
  SetDirty(false);
}

void IKnobControlBase::OnMouseUp(float, float, const IMouseMod&)
{
  if (mHideCursorOnDrag && GetUI())
    GetUI()->HideMouseCursor(false, false);
  mMouseDown = false;
  SetDirty(false);
}

void IKnobControlBase::OnMouseDrag(float, float, float dX, float dY, const IMouseMod& mod)
{
  // The range is at least 1 pixel and the gearing stays above zero, so neither divisor can be
  // zero.
  const double range = std::max(static_cast<double>(GetDragRange()), 1.);
  const double gearing = std::max(GetEffectiveGearing(mod), 1e-9);
  const double delta = mDirection == EDirection::Vertical ? -dY : dX;
  // For a vertical knob 100 px high with gearing 4, moving up 40 px (dY = -40) adds 40/100/4 =
  // 0.1. With shift and the fine factor 20, the gearing is 80 and the same move adds 0.005. The
  // result is clamped to 0..1.
  mMouseDragValue = std::clamp(mMouseDragValue + delta / range / gearing, 0., 1.);
  SetValue(mMouseDragValue);
  SetDirty(true);
}

void IKnobControlBase::OnMouseWheel(float, float, const IMouseMod& mod, float d)
{
  // With shift or control the step is a tenth, so the default becomes 0.001 per wheel unit.
  const double step = (mod.S || mod.C) ? mWheelStep / 10. : mWheelStep;
  SetValue(std::clamp(GetValue() + d * step, 0., 1.));
  SetDirty(true);
}

void IKnobControlBase::OnMouseDblClick(float, float, const IMouseMod&)
{
  SetValueToDefault(kNoValIdx);
  // The drag value is reset to the new default so that a following drag starts from it.
  mMouseDragValue = GetValue();
}

// ---- slider ----

ISliderControlBase::ISliderControlBase(const IRECT& bounds, int paramIdx, EDirection direction, double gearing,
                                       float handleSize)
  : IControl(bounds, paramIdx),
    mDirection(direction),
    mGearing(gearing),
    mHandleSize(handleSize),
    mTrackBounds(bounds)
{}

void ISliderControlBase::OnResize()
{
  // The track follows the bounds whenever they change.
  mTrackBounds = mRECT;
  SetDirty(false);
}

double ISliderControlBase::ValueAt(float x, float y) const
{
  if (mDirection == EDirection::Vertical)
  {
    const double len = mTrackBounds.H() - mHandleSize;
    // The handle's half-size is kept off each end. On a horizontal track with L = 0, W = 110 and
    // handle 10, len is 100 and x = 55 gives (55 - 0 - 5)/100 = 0.5. A track no longer than the
    // handle returns the current value.
    return len > 0. ? std::clamp((mTrackBounds.B - mHandleSize * 0.5 - y) / len, 0., 1.) : GetValue();
  }
  const double len = mTrackBounds.W() - mHandleSize;
  return len > 0. ? std::clamp((x - mTrackBounds.L - mHandleSize * 0.5) / len, 0., 1.) : GetValue();
}

void ISliderControlBase::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  mMouseDown = true;
  // A plain press jumps to the point; with shift or control the drag starts from the value.
  if (!(mod.S || mod.C))
  {
    SetValue(ValueAt(x, y));
    SetDirty(true);
  }
  mMouseDragValue = GetValue();
  if (mHideCursorOnDrag && GetUI())
    GetUI()->HideMouseCursor(true, false);
}

void ISliderControlBase::OnMouseUp(float, float, const IMouseMod&)
{
  if (mHideCursorOnDrag && GetUI())
    GetUI()->HideMouseCursor(false, false);
  mMouseDown = false;
  SetDirty(false);
}

void ISliderControlBase::OnMouseDrag(float, float, float dX, float dY, const IMouseMod& mod)
{
  const double len = std::max(
      static_cast<double>(mDirection == EDirection::Vertical ? mTrackBounds.H() : mTrackBounds.W()) - mHandleSize, 1.);
  // A plain drag ignores mGearing and moves the value by track length. With a modifier the gearing
  // is mGearing × 20/4, which is 5 by default. On a 100 px track, 10 px adds 0.1 plain or 0.02
  // fine.
  const double gearing = (mod.S || mod.C) ? mGearing * kDefaultFineFactor / DEFAULT_GEARING : 1.;
  const double delta = mDirection == EDirection::Vertical ? -dY : dX;
  mMouseDragValue = std::clamp(mMouseDragValue + delta / len / std::max(gearing, 1e-9), 0., 1.);
  SetValue(mMouseDragValue);
  SetDirty(true);
}

void ISliderControlBase::OnMouseWheel(float, float, const IMouseMod& mod, float d)
{
  // The wheel uses fixed steps of 0.01, or 0.001 with shift or control.
  const double step = (mod.S || mod.C) ? 0.001 : 0.01;
  SetValue(std::clamp(GetValue() + d * step, 0., 1.));
  SetDirty(true);
}

void ISliderControlBase::OnMouseDblClick(float, float, const IMouseMod&) { SetValueToDefault(kNoValIdx); }

// ---- switch ----

ISwitchControlBase::ISwitchControlBase(const IRECT& bounds, int paramIdx, IActionFunction action, int numStates)
  : IControl(bounds, paramIdx, std::move(action)),
    mNumStates(std::max(numStates, 2))
{}

void ISwitchControlBase::OnInit()
{
  if (const IParam* param = GetParam())
  {
    // Display texts decide the state count when there are at least two. Otherwise an int, bool or
    // enum parameter gives range + 1, never less than 2, so a range of 3 gives 4 states.
    if (param->NDisplayTexts() >= 2)
      mNumStates = param->NDisplayTexts();
    else if (param->Type() == IParam::kTypeInt || param->Type() == IParam::kTypeBool ||
             param->Type() == IParam::kTypeEnum)
      mNumStates = std::max(static_cast<int>(param->GetRange()) + 1, 2);
  }
}

int ISwitchControlBase::GetSelectedIdx() const
{
  // The normalised value is rounded to the nearest state. With 3 states, a value of 0.5 gives
  // lround(1.0) = 1.
  return std::clamp(static_cast<int>(std::lround(GetValue() * (mNumStates - 1))), 0, mNumStates - 1);
}

void ISwitchControlBase::OnMouseDown(float, float, const IMouseMod&)
{
  mMouseDown = true;
  // The press wraps from the last state back to 0. With 3 states, index 2 goes to 0 (value 0) and
  // index 0 goes to 1 (value 0.5).
  const int next = (GetSelectedIdx() + 1) % mNumStates;
  SetValue(static_cast<double>(next) / static_cast<double>(mNumStates - 1));
  SetDirty(true);
}

void ISwitchControlBase::OnMouseUp(float, float, const IMouseMod&)
{
  mMouseDown = false;
  SetDirty(false);
}

void ISwitchControlBase::OnMouseDblClick(float, float, const IMouseMod&)
{
  mMouseDown = true;
  SetValueToDefault(kNoValIdx);
}
