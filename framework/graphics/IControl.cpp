// IControl: default behaviour of the control virtuals, values, flags, animation. UI thread only.
#include "framework/graphics/IControl.h"

#include "framework/graphics/IContainerBase.h"
#include "framework/graphics/IGraphics.h"
#include "framework/plugin/IParam.h"

#include <algorithm>

void DefaultAnimationFunc(IControl* caller)
{
  if (caller->GetAnimationProgress() > 1.)
    caller->OnEndAnimation();
}

void SplashClickActionFunc(IControl* caller) { caller->SetAnimation(DefaultAnimationFunc, kClickSplashMs); }

IControl::IControl(const IRECT& bounds, int paramIdx, IActionFunction action)
  : mRECT(bounds),
    mTargetRECT(bounds),
    mActionFunc(std::move(action))
{
  // Every control has at least one value slot, even without a parameter, so GetValue(0) and
  // SetValue(0) always have a slot.
  mVals.push_back({paramIdx, 0.});
}

IControl::IControl(const IRECT& bounds, std::initializer_list<int> params, IActionFunction action)
  : mRECT(bounds),
    mTargetRECT(bounds),
    mActionFunc(std::move(action))
{
  for (int p : params)
    mVals.push_back({p, 0.});
  // An empty parameter list still gets one unbound slot.
  if (mVals.empty())
    mVals.push_back({kNoParameter, 0.});
}

IControl::IControl(const IRECT& bounds, IActionFunction action)
  : IControl(bounds, kNoParameter, std::move(action))
{}

// ---- default event handlers ----

void IControl::OnMouseDown(float, float, const IMouseMod&) {}
void IControl::OnMouseUp(float, float, const IMouseMod&) {}
void IControl::OnMouseDrag(float, float, float, float, const IMouseMod&) {}
void IControl::OnMouseDblClick(float x, float y, const IMouseMod& mod)
{
  // By default a double click is ignored unless mDblAsSingleClick forwards it as a press.
  if (mDblAsSingleClick)
    OnMouseDown(x, y, mod);
}
void IControl::OnMouseWheel(float, float, const IMouseMod&, float) {}

void IControl::OnMouseOver(float, float, const IMouseMod&)
{
  // The control is redrawn only on the change from out to over, not on every move. SetDirty(false)
  // redraws without sending values or running the action.
  if (!mMouseIsOver)
  {
    mMouseIsOver = true;
    SetDirty(false);
  }
}

void IControl::OnMouseOut()
{
  if (mMouseIsOver)
  {
    mMouseIsOver = false;
    SetDirty(false);
  }
}

bool IControl::OnKeyDown(float, float, const IKeyPress&) { return false; }
bool IControl::OnKeyUp(float, float, const IKeyPress&) { return false; }
void IControl::OnDrop(const char*) {}
void IControl::CreateContextMenu(IPopupMenu&) {}
void IControl::OnContextSelection(int) {}
void IControl::OnPopupMenuSelection(IPopupMenu*, int) {}
void IControl::OnTextEntryCompletion(const char*, int) {}

void IControl::OnEndAnimation()
{
  // The function is cleared before the end action runs, so an animation the end action starts
  // stays in place.
  mAnimationFunc = nullptr;
  SetDirty(false);
  if (mAnimationEndActionFunc)
    mAnimationEndActionFunc(this);
}

// ---- dirty and values ----

bool IControl::IsDirty() { return mDirty || mAnimationFunc != nullptr; }

void IControl::SetDirty(bool triggerAction, int valIdx)
{
  mDirty = true;
  if (!triggerAction)
    return;
  // Values go to the parameters only while an editor and a delegate are set, but the action
  // function runs either way. With valIdx 1 on a two-value control, only slot 1 is sent. Unbound
  // slots are always skipped.
  if (mGraphics && mDelegate)
  {
    for (int v = 0; v < NVals(); ++v)
    {
      if (valIdx != kNoValIdx && v != valIdx)
        continue;
      const int paramIdx = mVals[static_cast<size_t>(v)].paramIdx;
      if (paramIdx == kNoParameter)
        continue;
      mDelegate->SendParameterValueFromUI(paramIdx, GetValue(v));
      mGraphics->UpdatePeers(this, v);
    }
  }
  if (mActionFunc)
    mActionFunc(this);
}

void IControl::SetValue(double value, int valIdx)
{
  // An index out of range is ignored. SetValue alone neither redraws nor sends anything.
  if (valIdx >= 0 && valIdx < NVals())
    mVals[static_cast<size_t>(valIdx)].value = value;
}

double IControl::GetValue(int valIdx) const
{
  return valIdx >= 0 && valIdx < NVals() ? mVals[static_cast<size_t>(valIdx)].value : 0.;
}

void IControl::SetValueFromDelegate(double value, int valIdx)
{
  // An unchanged value does nothing, so no redraw is scheduled.
  if (GetValue(valIdx) != value)
  {
    SetValue(value, valIdx);
    SetDirty(false);
  }
}

void IControl::SetValueFromUserInput(double value, int valIdx)
{
  if (GetValue(valIdx) != value)
  {
    SetValue(value, valIdx);
    SetDirty(false);
  }
}

void IControl::SetValueToDefault(int valIdx)
{
  for (int v = 0; v < NVals(); ++v)
  {
    if (valIdx != kNoValIdx && v != valIdx)
      continue;
    const IParam* param = GetParam(v);
    SetValue(param ? param->GetDefault(true) : 0., v);
  }
  // After the reset, the new values are sent to their parameters and the action runs.
  SetDirty(true, valIdx);
}

int IControl::GetParamIdx(int valIdx) const
{
  return valIdx >= 0 && valIdx < NVals() ? mVals[static_cast<size_t>(valIdx)].paramIdx : kNoParameter;
}

bool IControl::LinkedToParam(int paramIdx) const { return GetValIdxForParam(paramIdx) != kNoValIdx; }

int IControl::GetValIdxForParam(int paramIdx) const
{
  if (paramIdx == kNoParameter)
    return kNoValIdx;
  // The first slot bound to the parameter wins. kNoParameter is rejected before the loop, so
  // unbound slots are never matched.
  for (int v = 0; v < NVals(); ++v)
    if (mVals[static_cast<size_t>(v)].paramIdx == paramIdx)
      return v;
  return kNoValIdx;
}

const IParam* IControl::GetParam(int valIdx) const
{
  const int paramIdx = GetParamIdx(valIdx);
  // The result is null when the slot is unbound, when there is no delegate, or when the index is
  // not below NParams.
  if (paramIdx == kNoParameter || !mDelegate || paramIdx >= mDelegate->NParams())
    return nullptr;
  return mDelegate->GetParam(paramIdx);
}

// ---- bounds ----

void IControl::SetRECT(const IRECT& bounds)
{
  // The area last painted is invalidated so that the part the control leaves behind is repainted.
  if (mGraphics && mPainted)
    mGraphics->Invalidate(mPaintedRECT);
  mRECT = bounds;
  mDirty = true;
  NotifyResize();
}

void IControl::NotifyResize()
{
  if (mInResize)
    return; // bounds set from the control's own OnResize
  mInResize = true;
  OnResize();
  mInResize = false;
}

void IControl::SetTargetRECT(const IRECT& bounds)
{
  mTargetRECT = bounds;
  mMouseIsOver = false;
}

void IControl::SetTargetAndDrawRECTs(const IRECT& bounds)
{
  mTargetRECT = bounds;
  mMouseIsOver = false;
  SetRECT(bounds);
}

// ---- flags ----

void IControl::Hide(bool hide)
{
  // An unchanged flag returns early, so OnControlHidden is called only on a real change.
  if (mHide == hide)
    return;
  mHide = hide;
  mMouseIsOver = false;
  mDirty = true;
  if (mGraphics)
    mGraphics->OnControlHidden(this);
}

void IControl::SetDisabled(bool disable)
{
  mDisabled = disable;
  // Disabling dims the control through the blend weight, and enabling restores full opacity.
  mBlend.mWeight = disable ? mDisabledAlpha : 1.f;
  mDirty = true;
}

// ---- animation ----

void IControl::SetAnimation(IAnimationFunction func, int durationMs)
{
  mAnimationFunc = std::move(func);
  mAnimationDurationMs = durationMs;
  // Without an editor the start time is 0.
  mAnimationStartMs = mGraphics ? mGraphics->GetTimeMs() : 0.;
}

double IControl::GetAnimationProgress() const
{
  if (!mAnimationFunc || !mGraphics)
    return 0.;
  if (mAnimationDurationMs <= 0)
    return 1.;
  // With a start of 1000 ms, a time now of 1050 ms and a duration of 100 ms, the progress is 0.5.
  return (mGraphics->GetTimeMs() - mAnimationStartMs) / static_cast<double>(mAnimationDurationMs);
}

void IControl::Animate()
{
  if (mAnimationFunc)
  {
    // The copy keeps the running function alive if it replaces or clears mAnimationFunc, as
    // OnEndAnimation does.
    IAnimationFunction func = mAnimationFunc; // the function may replace itself
    func(this);
  }
}
