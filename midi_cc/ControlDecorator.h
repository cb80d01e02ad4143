// The learnable control: ControlDecorator<T> wraps a parameter control T (its look, layout, hit test
// and mouse handling stay T's) and adds MIDI CC learning on top: a CC badge in a corner, a "MIDI CC"
// submenu in the context menu, a CC overlay (range ticks, modulation depth and modulated value), a
// depth drag, the learn blink and a hook for presses on a disabled control (a right press on one
// calls the hook too, and still opens the submenu).
//
// The decorator never touches the CC map or the plug-in's CC arrays: every user action becomes a
// CCMessageTag action for the plug-in (ICcActions, handled at once on the UI thread).
// It keeps a copy of its parameter's CC state (LearnableState) that it changes at once when the
// user acts; the plug-in pushes the real state back through IControllable. UI thread only.
//
// ICCMediator::createLearnable builds the decorators with the settings that depend on the
// parameter and the mediator; include this header where controls are made.
#pragma once

#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/IPopupMenu.h"
#include "framework/graphics/IVKnobControl.h"
#include "framework/graphics/IVectorBase.h"
#include "framework/plugin/IEditorDelegate.h"
#include "framework/plugin/IParam.h"
#include "midi_cc/CCMessageTag.h"
#include "midi_cc/CcModState.h"
#include "midi_cc/ICCMediator.h"
#include "midi_cc/IControllable.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>

namespace yarvo::midi_cc
{

/// The decorator's copy of its parameter's CC state and its look settings.
struct LearnableState
{
  std::string rangeMinText; ///< shown in "Set Min (...)"
  std::string rangeMaxText; ///< shown in "Set Max (...)"
  double rangeMin = 0.0; ///< normalised value CC value 0 maps to
  double rangeMax = 1.0; ///< normalised value CC value 127 maps to
  int32_t param = -1;
  int32_t cc = -1; ///< bound controller, -1 for none
  int32_t firstMenuItem = 0; ///< context-menu number of the submenu's item 0
  bool modulatable = false; ///< the parameter has a kCcModParams row
  int32_t mode = 0; ///< 0 absolute, 1 modulate
  bool modeLocked = false;
  bool badgeEnabled = false;
  IColor badgeRingColour{200, 150, 150, 150};
  IColor badgePressedColour{255, 95, 55, 200};
  IColor badgeHoverFillColour{255, 235, 235, 235};
  IColor badgeHoverRingColour{255, 60, 60, 60};
  float badgeRadius = 2.5f;
  float badgeInset = 3.5f;
  float badgeRingWidth = 1.0f;
  float badgeAnchorX = 0.0f; ///< badge offset in badge diameters
  float badgeAnchorY = 0.0f;
  bool badgeHovered = false;
  bool badgePressed = false;
  double depth = 0.0; ///< normalised, signed
  bool bipolar = false;
  double modulatedValue = std::numeric_limits<double>::quiet_NaN();
  float arcFraction = 0.8f; ///< knob overlay: modulation radius over track radius
  IColor overlayColour{220, 110, 170, 230};
  float overlayLineWidth = 2.0f;
  bool depthEditArmed = false;
  bool depthDragActive = false;
  bool learning = false;
  bool blinkOn = false;
  double dragStartValue = 0.0;
  double dragOffset = 0.0; ///< within -1..1
  bool frequencyRow = false;
  std::function<void(int)> clickHook; ///< a press (or a right press) on the disabled control
  ICcActions* actions = nullptr; ///< where the CC actions go (the plug-in; null: nowhere)

  /// Modulatable and in mode 1.
  bool modulating() const { return modulatable && mode == 1; }
};

// ---- the parts that do not depend on the wrapped control (ControlDecorator.cpp) ----

/// Milliseconds of one blink period: shown for the first half, hidden for the second.
inline constexpr int kBlinkPeriodMs = 500;
/// Pixels of vertical travel that move the depth over its whole range (ten times more with shift).
inline constexpr double kDepthDragTravel = 200.0;

struct BadgePoint
{
  float x = 0.f, y = 0.f;
};
/// The badge centre for a control whose badge corner is the bottom-right of corner.
BadgePoint badgeCentre(const LearnableState& s, const IRECT& corner);
/// The badge's hit square (badge radius plus 4 px around the centre).
IRECT badgeHitRect(const LearnableState& s, const IRECT& corner);

/// The "MIDI CC" submenu item by item, for the state and the parameter's name; sets firstMenuItem.
/// A disabled control takes no presses, so its depth cannot be dragged: "Set Depth" is disabled.
/// Every greyed item names its reason in brackets.
void appendCCMenu(IPopupMenu& menu, LearnableState& s, const char* paramName, bool controlDisabled = false);

/// Draws the badge (when enabled and a CC is bound or learning runs), hidden in the dark half of
/// the blink (animationProgress: the framework's progress of the blink animation).
void drawBadge(IGraphics& g, const LearnableState& s, const IRECT& corner, double animationProgress,
               const IBlend* blend);

/// The bar form of the CC overlay along the bottom of rect; v is the control's value, dotColour the
/// modulated-value dot's colour.
void drawBarOverlay(IGraphics& g, const LearnableState& s, const IRECT& rect, double v, const IColor& dotColour,
                    const IBlend* blend);

/// The geometry of a vector knob that the knob overlay reads.
struct KnobGeometry
{
  IRECT widget;
  float trackSize = 2.f;
  float startAngle = -135.f, endAngle = 135.f;
  float pointerThickness = 2.5f;
  IColor pointerColour;
};
/// The knob form of the CC overlay: range ticks and modulation arcs around the knob's track.
void drawKnobOverlay(IGraphics& g, const LearnableState& s, const KnobGeometry& knob, double v, const IBlend* blend);

/// "+1oct 2st 3ct", "-6st 0ct", "+12ct"; "0" for less than half a cent.
std::string formatOctaves(double octaves);

/// Sends kCCTarget and then action, each with the parameter index (nothing without a receiver).
void sendCCAction(ICcActions* actions, CCMessageTag action, int32_t param);

/// The parameter's display text of a value (normalised or plain).
std::string paramDisplay(const IParam& param, double value, bool normalized);

// ---- the decorator ----

template <class T>
class ControlDecorator : public T, public IControllable
{
public:
  template <class... Args>
  explicit ControlDecorator(Args&&... args)
    : T(std::forward<Args>(args)...)
  {
    cc.param = this->GetParamIdx(0);
  }

  ~ControlDecorator() override = default;

  // ---- IControllable ----
  void setCC(int controller) override
  {
    cc.cc = controller;
    if (const IParam* p = param())
    {
      cc.rangeMinText = paramDisplay(*p, p->GetMin(), false);
      cc.rangeMaxText = paramDisplay(*p, p->GetMax(), false);
    }
    redraw();
  }
  void clearCC() override
  {
    resetLearnState();
    redraw();
  }
  void setRange(double min, double max) override
  {
    cc.rangeMinText = valueText(min);
    cc.rangeMaxText = valueText(max);
    if (min != cc.rangeMin || max != cc.rangeMax)
    {
      cc.rangeMin = min;
      cc.rangeMax = max;
      redraw();
    }
  }
  void setDepth(double depth) override { storeAndRedraw(cc.depth, depth); }
  void setBipolar(bool on) override { storeAndRedraw(cc.bipolar, on); }
  void setModulatedValue(double value) override
  {
    if (std::isnan(value) || std::isnan(cc.modulatedValue) || value != cc.modulatedValue)
    {
      cc.modulatedValue = value;
      redraw();
    }
  }
  void setMode(int mode) override { storeAndRedraw(cc.mode, mode); }
  void setModeLocked(bool locked) override { storeAndRedraw(cc.modeLocked, locked); }
  bool isDepthDragging() const override { return cc.depthDragActive; }
  void setLearning(bool on) override
  {
    if (on == cc.learning)
      return;
    cc.learning = on;
    updateBlink();
  }
  void setBadgeAnchor(float x, float y) override
  {
    cc.badgeAnchorX = x;
    cc.badgeAnchorY = y;
  }

  // ---- framework virtuals ----
  void OnMouseDown(float x, float y, const IMouseMod& mod) override
  {
    if (this->IsDisabled())
    {
      callClickHook();
      return;
    }
    if (cc.depthEditArmed && !mod.R)
    {
      cc.depthEditArmed = false;
      if (hitBadge(x, y))
        cc.badgePressed = true;
      else
      {
        cc.depthDragActive = true;
        cc.dragStartValue = this->GetValue();
        cc.dragOffset = 0.0;
      }
      updateBlink();
      return;
    }
    if (cc.badgeEnabled && cc.modulatable && cc.cc != -1 && !mod.R && hitBadge(x, y))
    {
      cc.badgePressed = true;
      if (!cc.modeLocked)
      {
        cc.mode = cc.mode == 0 ? 1 : 0;
        sendToPlugin(cc.mode == 1 ? kCCModulate : kCCAbsolute);
      }
      redraw();
      return;
    }
    T::OnMouseDown(x, y, mod);
  }

  void OnMouseUp(float x, float y, const IMouseMod& mod) override
  {
    if (this->IsDisabled())
    {
      abandonGesture(); // disabled while pressed: nothing is sent, nothing stays half done
      return;
    }
    if (cc.badgePressed)
    {
      cc.badgePressed = false;
      redraw();
    }
    if (!cc.depthDragActive)
    {
      T::OnMouseUp(x, y, mod);
      return;
    }
    const double offset = std::clamp(cc.dragStartValue + cc.dragOffset, 0.0, 1.0) - cc.dragStartValue;
    if (cc.actions)
      cc.actions->ccDepthChange(cc.param, static_cast<float>(offset));
    this->SetValue(cc.dragStartValue);
    redraw();
    cc.depthDragActive = false;
  }

  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override
  {
    if (this->IsDisabled())
      return;
    if (!cc.depthDragActive)
    {
      T::OnMouseDrag(x, y, dX, dY, mod);
      return;
    }
    const double scale = mod.S ? 0.1 : 1.0;
    cc.dragOffset = std::clamp(cc.dragOffset - dY / kDepthDragTravel * scale, -1.0, 1.0);
    const double preview = std::clamp(cc.dragStartValue + cc.dragOffset, 0.0, 1.0);
    this->SetValue(preview);
    redraw();
    if (cc.frequencyRow)
      showOctaveBubble(preview);
  }

  void OnMouseDblClick(float x, float y, const IMouseMod& mod) override
  {
    if (this->IsDisabled())
      callClickHook();
    else
      T::OnMouseDblClick(x, y, mod);
  }

  void OnMouseWheel(float x, float y, const IMouseMod& mod, float d) override
  {
    if (this->IsDisabled())
      callClickHook();
    else
      T::OnMouseWheel(x, y, mod, d);
  }

  void OnMouseOver(float x, float y, const IMouseMod& mod) override
  {
    const bool over = cc.badgeEnabled && cc.cc != -1 && hitBadge(x, y);
    if (over != cc.badgeHovered)
    {
      cc.badgeHovered = over;
      redraw();
    }
    if (!over)
      T::OnMouseOver(x, y, mod);
    else if (this->GetMouseIsOver())
      T::OnMouseOut(); // the control drops its own hover look while the pointer is on the badge
  }

  void OnMouseOut() override
  {
    if (cc.badgeHovered)
    {
      cc.badgeHovered = false;
      redraw();
    }
    T::OnMouseOut();
  }

  void OnResize() override
  {
    T::OnResize();
    if (cc.badgeEnabled)
      this->SetTargetRECT(this->GetTargetRECT().Union(badgeHitRect(cc, badgeCorner())));
  }

  void CreateContextMenu(IPopupMenu& menu) override
  {
    // A locked control says why, as a press does, and still offers its CC menu: a controller may
    // take over what locks it (an absolute binding takes a parameter from the morph).
    const bool disabled = this->IsDisabled();
    if (disabled)
      callClickHook();
    const IParam* p = param();
    appendCCMenu(menu, cc, p ? p->GetName() : "", disabled);
  }

  void OnContextSelection(int itemIndex) override { onCCMenuAction(itemIndex - cc.firstMenuItem); }

  void Draw(IGraphics& g) override
  {
    T::Draw(g);
    drawCCOverlay(g);
    drawBadge(g, cc, badgeCorner(), this->GetAnimationProgress(), &this->GetBlend());
  }

  // ---- the decorator's own operations ----

  /// Runs item number item of the "MIDI CC" submenu; false for an item that does nothing.
  bool onCCMenuAction(int item)
  {
    switch (item)
    {
      case 0:
        if (cc.learning)
          sendToPlugin(kCCCancelLearn); // the plug-in ends the learn and pushes the state back
        else
        {
          resetLearnState();
          sendToPlugin(kCCLearn);
        }
        return true;
      case 1:
        resetLearnState();
        sendToPlugin(kCCClear);
        return true;
      case 3:
        if (cc.modulating())
        {
          sendToPlugin(kCCNegateDepth);
          return true;
        }
        std::swap(cc.rangeMinText, cc.rangeMaxText);
        std::swap(cc.rangeMin, cc.rangeMax);
        redraw();
        sendToPlugin(kCCInvert);
        return true;
      case 4:
      case 5: {
        const IParam* p = param();
        const double value = p ? p->GetNormalized() : 0.0;
        (item == 4 ? cc.rangeMinText : cc.rangeMaxText) = currentValueText();
        (item == 4 ? cc.rangeMin : cc.rangeMax) = value;
        redraw();
        sendToPlugin(item == 4 ? kCCSetMin : kCCSetMax);
        return true;
      }
      case 6:
        cc.depthEditArmed = !cc.depthEditArmed;
        updateBlink();
        return true;
      case 7:
        cc.bipolar = !cc.bipolar;
        redraw();
        sendToPlugin(kCCToggleBipolar);
        return true;
      case 9:
      case 10:
        cc.mode = item == 9 ? 0 : 1;
        sendToPlugin(item == 9 ? kCCAbsolute : kCCModulate);
        return true;
      default: return false;
    }
  }

  /// Sends kCCTarget and then tag with the control's parameter.
  void sendToPlugin(CCMessageTag action) { sendCCAction(cc.actions, action, cc.param); }

  /// Drops the local CC state (binding, range, mode, an armed depth edit).
  void resetLearnState()
  {
    cc.cc = -1;
    cc.rangeMinText.clear();
    cc.rangeMaxText.clear();
    cc.rangeMin = 0.0;
    cc.rangeMax = 1.0;
    cc.mode = 0;
    if (cc.depthEditArmed)
    {
      cc.depthEditArmed = false;
      updateBlink();
    }
  }

  /// Starts the blink while learning or a depth edit is armed, stops it otherwise; redraws.
  void updateBlink()
  {
    const bool blink = cc.depthEditArmed || cc.learning;
    if (blink != cc.blinkOn)
    {
      cc.blinkOn = blink;
      if (blink)
        this->SetAnimation([](IControl* c) { c->SetDirty(false); }, kBlinkPeriodMs); // never ends by itself
      else
        this->SetAnimation(nullptr);
    }
    redraw();
  }

  /// The blink keeps running when the wrapped control's own animation (a click splash) ends.
  void OnEndAnimation() override
  {
    T::OnEndAnimation();
    if (cc.blinkOn)
      this->SetAnimation([](IControl* c) { c->SetDirty(false); }, kBlinkPeriodMs);
  }

  void drawCCOverlay(IGraphics& g)
  {
    if constexpr (std::is_base_of_v<IVKnobControl, T>)
      drawKnobOverlay(g, cc,
                      {this->GetWidgetBounds(), this->mTrackSize, this->mAngle1, this->mAngle2, this->mPointerThickness,
                       this->GetColor(kFR)},
                      this->GetValue(), &this->GetBlend());
    else
      drawBarOverlay(g, cc, this->GetRECT(), this->GetValue(), textColour(), &this->GetBlend());
  }

  bool hitBadge(float x, float y) const { return badgeHitRect(cc, badgeCorner()).Contains(x, y); }

  /// The parameter's display text of normalised value x.
  std::string valueText(double x) const
  {
    const IParam* p = param();
    return p ? paramDisplay(*p, x, true) : std::string();
  }
  /// The parameter's display text of its current value.
  std::string currentValueText() const
  {
    const IParam* p = param();
    return p ? paramDisplay(*p, p->Value(), false) : std::string();
  }

  LearnableState cc;

private:
  const IParam* param() const { return this->GetParam(0); }
  void redraw() { this->SetDirty(false); }

  template <class V>
  void storeAndRedraw(V& field, V value)
  {
    if (field == value)
      return;
    field = value;
    redraw();
  }

  /// Ends a badge press or a depth drag without effect: the value returns to where the drag began.
  void abandonGesture()
  {
    if (!cc.badgePressed && !cc.depthDragActive)
      return;
    if (cc.depthDragActive)
      this->SetValue(cc.dragStartValue);
    cc.badgePressed = false;
    cc.depthDragActive = false;
    redraw();
  }

  void callClickHook()
  {
    if (cc.clickHook)
      cc.clickHook(cc.param);
  }

  /// The bottom-right of the widget bounds when the control lays them out, else of the control.
  IRECT badgeCorner() const
  {
    if constexpr (std::is_base_of_v<IVectorBase, T>)
    {
      const IRECT& w = this->GetWidgetBounds();
      if (w.W() > 0.f && w.H() > 0.f)
        return w;
    }
    return this->GetRECT();
  }

  IColor textColour() const
  {
    if constexpr (std::is_base_of_v<IVectorBase, T>)
      return this->GetStyle().valueText.mFGColor;
    else if constexpr (requires(const T& t) { t.valueText.mFGColor; })
      return T::valueText.mFGColor; // the control's own value-text style
    else if constexpr (requires(const T& t) { t.textStyle.mFGColor; })
      return T::textStyle.mFGColor; // a text control's style
    else
      return DEFAULT_TEXT_FGCOLOR;
  }

  void showOctaveBubble(double preview)
  {
    const IParam* p = param();
    IGraphics* ui = this->GetUI();
    if (!p || !ui)
      return;
    const double f0 = p->Constrain(p->FromNormalized(cc.dragStartValue));
    const double f1 = p->Constrain(p->FromNormalized(preview));
    const double octaves = f0 > 0.0 && f1 > 0.0 ? std::log2(f1 / f0) : 0.0;
    const IRECT& r = this->GetRECT();
    ui->ShowBubbleControl(this, r.MW(), r.MH(), formatOctaves(octaves).c_str());
  }
};

// ---- construction ----

template <class C, class... Args>
C* ICCMediator::createLearnable(Args&&... args) const
{
  auto* d = new ControlDecorator<C>(std::forward<Args>(args)...);
  setUpLearnable(d->cc);
  d->SetMouseEventsWhenDisabled(true);
  return d;
}

} // namespace yarvo::midi_cc
