// IVButtonControl, IVSwitchControl, IVToggleControl, IVTabSwitchControl. UI thread only.
#include "framework/graphics/IVButtonControls.h"

#include "framework/graphics/IGraphics.h"
#include "framework/plugin/IParam.h"

#include <algorithm>

// ---- button ----

IVButtonControl::IVButtonControl(const IRECT& bounds, IActionFunction action, const char* label, const IVStyle& style,
                                 bool labelInButton, bool valueInButton, EVShape shape)
  : IControl(bounds, SplashClickActionFunc),
    IVectorBase(style, labelInButton, valueInButton)
{
  AttachIControl(this, label);
  mShape = shape;
  mDblAsSingleClick = true; // a quick second press is a second press
  // The action passed in runs when the click splash ends, not on the press itself; the press runs
  // the SplashClickActionFunc given to IControl.
  SetAnimationEndActionFunction(std::move(action));
}

void IVButtonControl::OnResize()
{
  MakeRects(mRECT);
  SetDirty(false);
}

void IVButtonControl::OnMouseDown(float, float, const IMouseMod&)
{
  // SetDirty(true) triggers the control's action, which starts the splash; the release sets 0
  // without triggering it.
  SetValue(1.);
  SetDirty(true);
}

void IVButtonControl::OnMouseUp(float, float, const IMouseMod&)
{
  SetValue(0.);
  SetDirty(false);
}

void IVButtonControl::Draw(IGraphics& g)
{
  DrawBackground(g, mRECT);
  DrawWidget(g);
  DrawLabel(g);
  DrawValue(g, false);
}

void IVButtonControl::DrawWidget(IGraphics& g)
{
  // The pressed look follows the value, so it shows only between press and release.
  DrawPressableShape(g, mShape, mWidgetBounds, GetValue() > 0.5, mMouseIsOver, IsDisabled());
}

// ---- switch ----

IVSwitchControl::IVSwitchControl(const IRECT& bounds, int paramIdx, const char* label, const IVStyle& style,
                                 bool valueInButton)
  : ISwitchControlBase(bounds, paramIdx),
    IVectorBase(style, false, valueInButton)
{
  AttachIControl(this, label);
}

IVSwitchControl::IVSwitchControl(const IRECT& bounds, IActionFunction action, const char* label, const IVStyle& style,
                                 int numStates, bool valueInButton)
  : ISwitchControlBase(bounds, kNoParameter, std::move(action), numStates),
    IVectorBase(style, false, valueInButton)
{
  AttachIControl(this, label);
}

void IVSwitchControl::OnInit()
{
  ISwitchControlBase::OnInit();
  UpdateValueStr();
}

void IVSwitchControl::UpdateValueStr()
{
  const IParam* param = GetParam();
  if (!param)
  {
    // Without a parameter the value text is the state index, e.g. "1" for the second state.
    mValueStr = std::to_string(GetSelectedIdx());
    return;
  }
  WDL_String display;
  // The parameter's display text for the current value.
  param->GetDisplay(GetValue(), true, display);
  mValueStr = display.Get();
}

void IVSwitchControl::SetDirty(bool triggerAction, int valIdx)
{
  // Every value change passes here, so the value text is refreshed after the base has updated the
  // value.
  ISwitchControlBase::SetDirty(triggerAction, valIdx);
  UpdateValueStr();
}

void IVSwitchControl::OnResize()
{
  // MakeRects recomputes mWidgetBounds and the other areas from the new bounds. SetDirty(false)
  // redraws and refreshes the value text without running the action.
  MakeRects(mRECT);
  SetDirty(false);
}

void IVSwitchControl::Draw(IGraphics& g)
{
  DrawBackground(g, mRECT);
  DrawWidget(g);
  DrawLabel(g);
  DrawValue(g, false);
}

void IVSwitchControl::DrawWidget(IGraphics& g)
{
  // A plain switch looks pressed only while the mouse is held, since its state is shown by the
  // value text.
  DrawPressableShape(g, mShape, mWidgetBounds, mMouseDown, mMouseIsOver, IsDisabled());
}

// ---- toggle ----

IVToggleControl::IVToggleControl(const IRECT& bounds, int paramIdx, const char* label, const IVStyle& style,
                                 const char* offText, const char* onText)
  : IVSwitchControl(bounds, paramIdx, label, style, true),
    mOffText(offText ? offText : ""),
    mOnText(onText ? onText : "")
{}

IVToggleControl::IVToggleControl(const IRECT& bounds, IActionFunction action, const char* label, const IVStyle& style,
                                 const char* offText, const char* onText, bool initialState)
  : IVSwitchControl(bounds, std::move(action), label, style, 2, true),
    mOffText(offText ? offText : ""),
    mOnText(onText ? onText : "")
{
  // The value text is set right away so it shows the initial state's text.
  SetValue(initialState ? 1. : 0.);
  UpdateValueStr();
}

// A value above half reads as on, so with two states 0 shows the off text and 1 the on text.
void IVToggleControl::UpdateValueStr() { mValueStr = GetValue() > 0.5 ? mOnText : mOffText; }

void IVToggleControl::DrawWidget(IGraphics& g)
{
  // Unlike the plain switch, a toggle keeps the pressed look for as long as it is on.
  DrawPressableShape(g, mShape, mWidgetBounds, GetValue() > 0.5, mMouseIsOver, IsDisabled());
}

// ---- tab switch ----

IVTabSwitchControl::IVTabSwitchControl(const IRECT& bounds, int paramIdx, const std::vector<const char*>& labels,
                                       const char* label, const IVStyle& style, EVShape shape, EDirection direction)
  : ISwitchControlBase(bounds, paramIdx, nullptr, std::max(static_cast<int>(labels.size()), 2)),
    IVectorBase(style, false, true),
    mDirection(direction) // the tab texts are the values
{
  AttachIControl(this, label);
  mShape = shape;
  // A null label becomes an empty tab text. The base was given at least two states, and OnInit
  // sets the count from the texts.
  for (const char* text : labels)
    mTabLabels.emplace_back(text ? text : "");
}

IVTabSwitchControl::IVTabSwitchControl(const IRECT& bounds, IActionFunction action,
                                       const std::vector<const char*>& labels, const char* label, const IVStyle& style,
                                       EVShape shape, EDirection direction)
  : IVTabSwitchControl(bounds, kNoParameter, labels, label, style, shape, direction)
{
  // The action is set after delegating, because the delegated constructor takes a parameter index
  // rather than an action.
  SetActionFunction(std::move(action));
}

void IVTabSwitchControl::OnInit()
{
  ISwitchControlBase::OnInit();
  const IParam* param = GetParam();
  // With no texts given, one is made per state from the parameter's display of min + i * step,
  // where a step of 0 counts as 1. For example, min 0, step 1 and three states give the displays
  // of 0, 1 and 2.
  if (mTabLabels.empty() && param)
  {
    for (int i = 0; i < mNumStates; ++i)
    {
      WDL_String display;
      param->GetDisplay(param->GetMin() + i * (param->GetStep() > 0. ? param->GetStep() : 1.), false, display);
      mTabLabels.emplace_back(display.Get());
    }
  }
  if (!mTabLabels.empty())
    mNumStates = std::max(static_cast<int>(mTabLabels.size()), 1);
  // Buttons are built here too, since they depend on the texts just made.
  OnResize();
}

const char* IVTabSwitchControl::GetTabLabel(int idx) const
{
  // Out-of-range indices give an empty string.
  return idx >= 0 && idx < static_cast<int>(mTabLabels.size()) ? mTabLabels[static_cast<size_t>(idx)].c_str() : "";
}

void IVTabSwitchControl::OnResize()
{
  MakeRects(mRECT);
  mButtons.clear();
  // There is one button per text, and at least one. SubRectHorizontal or SubRectVertical splits
  // the widget area into n parts in the chosen direction.
  const int n = std::max(static_cast<int>(mTabLabels.size()), 1);
  for (int i = 0; i < n; ++i)
    mButtons.push_back(mDirection == EDirection::Horizontal ? mWidgetBounds.SubRectHorizontal(n, i)
                                                            : mWidgetBounds.SubRectVertical(n, i));
  SetDirty(false);
}

int IVTabSwitchControl::GetButtonForPoint(float x, float y) const
{
  // The first button that contains the point wins; -1 means none.
  for (size_t i = 0; i < mButtons.size(); ++i)
    if (mButtons[i].Contains(x, y))
      return static_cast<int>(i);
  return -1;
}

void IVTabSwitchControl::OnMouseDown(float x, float y, const IMouseMod&)
{
  const int idx = GetButtonForPoint(x, y);
  if (idx < 0)
    return;
  mMouseDown = true;
  const int n = NButtons();
  // Button k of n sets k / (n - 1). With four buttons, the third (index 2) sets 2/3 ≈ 0.667, and a
  // single button sets 0. SetDirty(true) then sends the change on.
  SetValue(n > 1 ? static_cast<double>(idx) / static_cast<double>(n - 1) : 0.);
  SetDirty(true);
}

void IVTabSwitchControl::OnMouseDblClick(float x, float y, const IMouseMod& mod)
{
  OnMouseDown(x, y, mod); // a quick second press selects the tab again, not the default
}

void IVTabSwitchControl::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  const int idx = GetButtonForPoint(x, y);
  // Redraws only when the hovered button changes.
  if (idx != mMouseOverButton)
  {
    mMouseOverButton = idx;
    SetDirty(false);
  }
  ISwitchControlBase::OnMouseOver(x, y, mod);
}

void IVTabSwitchControl::OnMouseOut()
{
  mMouseOverButton = -1;
  ISwitchControlBase::OnMouseOut();
}

void IVTabSwitchControl::Draw(IGraphics& g)
{
  DrawBackground(g, mRECT);
  DrawWidget(g);
  DrawLabel(g);
}

void IVTabSwitchControl::DrawWidget(IGraphics& g)
{
  // The selected index is clamped: a value from outside input cannot pick a button that is not there.
  const int n = NButtons();
  // Reverses the press mapping: 0.667 * 3 rounds to 2.
  const int selected = n > 1 ? std::clamp(static_cast<int>(std::lround(GetValue() * (n - 1))), 0, n - 1) : 0;
  for (int i = 0; i < n; ++i)
  {
    const IRECT& r = mButtons[static_cast<size_t>(i)];
    DrawButton(g, r, i == selected, i == mMouseOverButton, IsDisabled());
    // Tabs without text are drawn as bare buttons.
    if (i < static_cast<int>(mTabLabels.size()) && !mTabLabels[static_cast<size_t>(i)].empty())
      g.DrawText(mStyle.valueText, mTabLabels[static_cast<size_t>(i)].c_str(), r, &mBlend);
  }
}

// A hook for a different tab look; by default each tab is the shared pressable shape.
void IVTabSwitchControl::DrawButton(IGraphics& g, const IRECT& r, bool pressed, bool mouseOver, bool disabled)
{
  DrawPressableShape(g, mShape, r, pressed, mouseOver, disabled);
}
