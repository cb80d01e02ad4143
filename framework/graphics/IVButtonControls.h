// The vector button family: IVButtonControl (a press with a 100 ms click splash; the action runs
// when the splash ends), IVSwitchControl (a press steps through the parameter's states, showing
// its display text), IVToggleControl (two states with their own texts) and IVTabSwitchControl (one
// button per state, a press on button k sets k / (n - 1)). UI thread only.
#pragma once

#include "framework/graphics/IControlBases.h"
#include "framework/graphics/IVectorBase.h"

#include <string>
#include <vector>

class IVButtonControl : public IControl, public IVectorBase
{
public:
  IVButtonControl(const IRECT& bounds, IActionFunction action = nullptr, const char* label = "",
                  const IVStyle& style = DEFAULT_STYLE, bool labelInButton = true, bool valueInButton = true,
                  EVShape shape = EVShape::Rectangle);

  void Draw(IGraphics& g) override;
  void DrawWidget(IGraphics& g) override;
  void OnResize() override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  bool IsHit(float x, float y) const override { return mWidgetBounds.Contains(x, y); }
};

class IVSwitchControl : public ISwitchControlBase, public IVectorBase
{
public:
  IVSwitchControl(const IRECT& bounds, int paramIdx = kNoParameter, const char* label = "",
                  const IVStyle& style = DEFAULT_STYLE, bool valueInButton = true);
  IVSwitchControl(const IRECT& bounds, IActionFunction action, const char* label = "",
                  const IVStyle& style = DEFAULT_STYLE, int numStates = 2, bool valueInButton = true);

  void Draw(IGraphics& g) override;
  void DrawWidget(IGraphics& g) override;
  void OnInit() override;
  void OnResize() override;
  void SetDirty(bool triggerAction = true, int valIdx = kNoValIdx) override;
  bool IsHit(float x, float y) const override { return mWidgetBounds.Contains(x, y); }

protected:
  /// The value text: the parameter's display text of the state, else the state number.
  virtual void UpdateValueStr();
};

class IVToggleControl : public IVSwitchControl
{
public:
  IVToggleControl(const IRECT& bounds, int paramIdx = kNoParameter, const char* label = "",
                  const IVStyle& style = DEFAULT_STYLE, const char* offText = "OFF", const char* onText = "ON");
  IVToggleControl(const IRECT& bounds, IActionFunction action, const char* label = "",
                  const IVStyle& style = DEFAULT_STYLE, const char* offText = "OFF", const char* onText = "ON",
                  bool initialState = false);

  void DrawWidget(IGraphics& g) override;

protected:
  void UpdateValueStr() override;
  std::string mOffText, mOnText;
};

class IVTabSwitchControl : public ISwitchControlBase, public IVectorBase
{
public:
  IVTabSwitchControl(const IRECT& bounds, int paramIdx = kNoParameter, const std::vector<const char*>& labels = {},
                     const char* label = "", const IVStyle& style = DEFAULT_STYLE, EVShape shape = EVShape::Rectangle,
                     EDirection direction = EDirection::Horizontal);
  IVTabSwitchControl(const IRECT& bounds, IActionFunction action, const std::vector<const char*>& labels,
                     const char* label = "", const IVStyle& style = DEFAULT_STYLE, EVShape shape = EVShape::Rectangle,
                     EDirection direction = EDirection::Horizontal);

  void Draw(IGraphics& g) override;
  void DrawWidget(IGraphics& g) override;
  virtual void DrawButton(IGraphics& g, const IRECT& r, bool pressed, bool mouseOver, bool disabled);
  void OnInit() override;
  void OnResize() override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const IMouseMod& mod) override;
  void OnMouseOut() override;
  /// Hit only over a button.
  bool IsHit(float x, float y) const override { return GetButtonForPoint(x, y) >= 0; }

  int GetButtonForPoint(float x, float y) const;
  int NButtons() const { return static_cast<int>(mButtons.size()); }
  const IRECT& GetButtonRect(int idx) const { return mButtons[static_cast<size_t>(idx)]; }
  /// The button under the mouse, or -1.
  int GetMouseOverButton() const { return mMouseOverButton; }
  const char* GetTabLabel(int idx) const;

protected:
  std::vector<std::string> mTabLabels;
  std::vector<IRECT> mButtons;
  EDirection mDirection;
  int mMouseOverButton = -1;
};
