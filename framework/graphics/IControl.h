// IControl: the base of every editor control: bounds, values bound to parameters, flags (hidden,
// disabled, ignore mouse, mouse over), the action and animation functions, and the virtuals the
// editor dispatches to. Controls are created with new and owned by the IGraphics they are attached
// to. Everything here runs on the UI thread.
#pragma once

#include "framework/graphics/IBlend.h"
#include "framework/graphics/IInput.h"
#include "framework/graphics/IRECT.h"
#include "framework/graphics/IText.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class IControl;
class IContainerBase;
class IGraphics;
class IEditorDelegate;
class IParam;
class IPopupMenu;

inline constexpr int kNoParameter = -1;
inline constexpr int kNoValIdx = -1;
inline constexpr int kNoTag = -1;

using IActionFunction = std::function<void(IControl*)>;
using IAnimationFunction = std::function<void(IControl*)>;

/// Dims a disabled control to this opacity unless the control sets its own.
inline constexpr float kDefaultDisabledAlpha = 0.25f;

/// The animation function controls get when they start an animation without one: it ends the
/// animation once the progress passes 1.
void DefaultAnimationFunc(IControl* caller);
/// The action of a clickable vector control: a 100 ms click splash.
void SplashClickActionFunc(IControl* caller);
inline constexpr int kClickSplashMs = 100;

class IControl
{
public:
  explicit IControl(const IRECT& bounds, int paramIdx = kNoParameter, IActionFunction action = nullptr);
  IControl(const IRECT& bounds, std::initializer_list<int> params, IActionFunction action = nullptr);
  IControl(const IRECT& bounds, IActionFunction action);
  virtual ~IControl() = default;
  IControl(const IControl&) = delete;
  IControl& operator=(const IControl&) = delete;

  // ---- mouse and keys (logical coordinates) ----
  virtual void OnMouseDown(float x, float y, const IMouseMod& mod);
  virtual void OnMouseUp(float x, float y, const IMouseMod& mod);
  virtual void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod);
  /// The second press of a double click, delivered instead of OnMouseDown.
  virtual void OnMouseDblClick(float x, float y, const IMouseMod& mod);
  virtual void OnMouseWheel(float x, float y, const IMouseMod& mod, float d);
  /// Every move over the control (where IsHit is true); sets the mouse-over flag.
  virtual void OnMouseOver(float x, float y, const IMouseMod& mod);
  /// The pointer left the control; clears the mouse-over flag.
  virtual void OnMouseOut();
  virtual bool OnKeyDown(float x, float y, const IKeyPress& key);
  virtual bool OnKeyUp(float x, float y, const IKeyPress& key);
  virtual void OnDrop(const char* path);
  /// Fills the context menu of a right press; an empty menu shows nothing.
  virtual void CreateContextMenu(IPopupMenu& menu);
  /// The flat index of the chosen context-menu item, or -1 when the menu was dismissed.
  virtual void OnContextSelection(int itemIndex);
  /// The menu opened by IGraphics::CreatePopupMenu closed: the menu with its chosen items, or null
  /// when it was dismissed.
  virtual void OnPopupMenuSelection(IPopupMenu* menu, int valIdx);
  /// Text entry committed (not called when cancelled).
  virtual void OnTextEntryCompletion(const char* str, int valIdx);

  // ---- life cycle ----
  /// Called once when attached (after the editor is set).
  virtual void OnAttached() {}
  virtual void OnInit() {}
  /// Called on every bounds change and editor resize or rescale.
  virtual void OnResize() {}
  virtual void OnRescale() {}
  virtual void OnEndAnimation();

  // ---- drawing ----
  virtual void Draw(IGraphics& g) = 0;
  /// Polled every frame; true makes the editor repaint the control.
  virtual bool IsDirty();
  /// Marks the control for redraw. With triggerAction it also sends its value(s) (valIdx, or all
  /// when kNoValIdx) to the parameters, updates every other control bound to them and runs the
  /// action function.
  virtual void SetDirty(bool triggerAction = true, int valIdx = kNoValIdx);

  // ---- values ----
  int NVals() const { return static_cast<int>(mVals.size()); }
  virtual void SetValue(double value, int valIdx = 0);
  double GetValue(int valIdx = 0) const;
  /// A value pushed by the plug-in: sets it and redraws when it changed.
  virtual void SetValueFromDelegate(double value, int valIdx = 0);
  /// A value set by another control bound to the same parameter.
  virtual void SetValueFromUserInput(double value, int valIdx = 0);
  /// Sets the parameter's default (or 0 without parameter) and redraws with action.
  virtual void SetValueToDefault(int valIdx = kNoValIdx);
  int GetParamIdx(int valIdx = 0) const;
  bool LinkedToParam(int paramIdx) const;
  int GetValIdxForParam(int paramIdx) const;
  /// The parameter of value valIdx, or null (no parameter or no editor).
  const IParam* GetParam(int valIdx = 0) const;

  // ---- bounds ----
  const IRECT& GetRECT() const { return mRECT; }
  const IRECT& GetTargetRECT() const { return mTargetRECT; }
  /// Sets the drawn bounds (the hit bounds stay); calls OnResize.
  void SetRECT(const IRECT& bounds);
  /// Sets the hit bounds and clears the mouse-over flag.
  void SetTargetRECT(const IRECT& bounds);
  /// Sets both and calls OnResize.
  void SetTargetAndDrawRECTs(const IRECT& bounds);
  virtual bool IsHit(float x, float y) const { return mTargetRECT.Contains(x, y); }
  /// Lets a control paint up to px outside its bounds (highlights, labels around a knob): the
  /// editor then repaints that margin with it.
  void SetPaintOverflow(float px) { mPaintOverflow = px; }
  /// The area the control paints: its bounds grown by the overflow.
  IRECT GetPaintRECT() const { return mPaintOverflow > 0.f ? mRECT.GetPadded(mPaintOverflow) : mRECT; }

  // ---- flags ----
  virtual void Hide(bool hide);
  bool IsHidden() const { return mHide; }
  virtual void SetDisabled(bool disable);
  bool IsDisabled() const { return mDisabled; }
  void SetDisabledAlpha(float alpha)
  {
    mDisabledAlpha = alpha;
    if (mDisabled)
      mBlend.mWeight = alpha;
  }
  float GetDisabledAlpha() const { return mDisabledAlpha; }
  void SetIgnoreMouse(bool ignore) { mIgnoreMouse = ignore; }
  bool GetIgnoreMouse() const { return mIgnoreMouse; }
  /// Hover (OnMouseOver/Out) reaches the control while it is disabled.
  void SetMouseOverWhenDisabled(bool allow) { mMouseOverWhenDisabled = allow; }
  /// Presses, drags and the wheel reach the control while it is disabled.
  void SetMouseEventsWhenDisabled(bool allow) { mMouseEventsWhenDisabled = allow; }
  bool GetMouseEventsWhenDisabled() const { return mMouseEventsWhenDisabled; }
  bool GetMouseIsOver() const { return mMouseIsOver; }
  void SetMouseIsOver(bool over) { mMouseIsOver = over; }
  void ClearMouseOver() { mMouseIsOver = false; }
  void SetTooltip(const char* text) { mTooltip = text ? text : ""; }
  const char* GetTooltip() const { return mTooltip.c_str(); }

  // ---- blend ----
  const IBlend& GetBlend() const { return mBlend; }
  void SetBlend(const IBlend& blend) { mBlend = blend; }

  // ---- action and animation ----
  void SetActionFunction(IActionFunction action) { mActionFunc = std::move(action); }
  void SetAnimationEndActionFunction(IActionFunction action) { mAnimationEndActionFunc = std::move(action); }
  /// Replaces the running animation (its end is not called) and restarts the clock.
  void SetAnimation(IAnimationFunction func, int durationMs);
  /// Replaces the animation function only (null stops the ticks).
  void SetAnimation(IAnimationFunction func) { mAnimationFunc = std::move(func); }
  const IAnimationFunction& GetAnimationFunction() const { return mAnimationFunc; }
  /// Elapsed time over the duration; not clamped at 1. 0 without a running animation.
  double GetAnimationProgress() const;
  /// Runs the animation function once (the editor does so every frame before drawing).
  void Animate();

  // ---- identity ----
  int GetTag() const { return mTag; }
  const char* GetGroup() const { return mGroup.c_str(); }
  IContainerBase* GetParent() const { return mParent; }
  IGraphics* GetUI() const { return mGraphics; }
  IEditorDelegate* GetDelegate() const { return mDelegate; }

protected:
  IRECT mRECT;
  IRECT mTargetRECT;
  IBlend mBlend;
  std::string mTooltip;
  bool mMouseIsOver = false;
  bool mDblAsSingleClick = false; ///< double clicks arrive as OnMouseDown

private:
  friend class IGraphics;
  friend class IContainerBase;
  /// Calls OnResize unless it is already running for this control.
  void NotifyResize();

  struct Val
  {
    int paramIdx = kNoParameter;
    double value = 0.;
  };
  std::vector<Val> mVals;
  IGraphics* mGraphics = nullptr;
  IEditorDelegate* mDelegate = nullptr;
  IContainerBase* mParent = nullptr;
  int mTag = kNoTag;
  std::string mGroup;
  IActionFunction mActionFunc;
  IActionFunction mAnimationEndActionFunc;
  IAnimationFunction mAnimationFunc;
  double mAnimationStartMs = 0.;
  int mAnimationDurationMs = 0;
  float mDisabledAlpha = kDefaultDisabledAlpha;
  float mPaintOverflow = 0.f;
  bool mInResize = false; ///< OnResize is running: a bounds change inside it does not call it again
  bool mDirty = true;
  bool mHide = false;
  bool mDisabled = false;
  bool mIgnoreMouse = false;
  bool mMouseOverWhenDisabled = false;
  bool mMouseEventsWhenDisabled = false;
  // editor bookkeeping
  bool mRemoved = false; ///< removed; deleted when the current dispatch returns
  bool mOverlay = false; ///< drawn above every ordinary control (bubbles, resizer)
  IRECT mPaintedRECT; ///< the area it covered when last painted
  bool mPainted = false;
};
