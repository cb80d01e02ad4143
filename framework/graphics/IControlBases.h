// The interaction bases of the parameter controls: IKnobControlBase (drag with gearing and a fine
// factor, wheel, double-click default), ISliderControlBase (a track along one axis) and
// ISwitchControlBase (a press steps through the states). UI thread only.
#pragma once

#include "framework/graphics/IControl.h"
#include "framework/graphics/IVStyle.h"

inline constexpr double DEFAULT_GEARING = 4.0;
inline constexpr double kDefaultFineFactor = 20.0;

class IKnobControlBase : public IControl
{
public:
  IKnobControlBase(const IRECT& bounds, int paramIdx = kNoParameter, EDirection direction = EDirection::Vertical,
                   double gearing = DEFAULT_GEARING);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float d) override;
  void OnMouseDblClick(float x, float y, const IMouseMod& mod) override;

  /// The factor the gearing is multiplied by while shift or control is held (fine drag).
  void SetFineFactor(double factor) { mFineFactor = factor; }
  double GetFineFactor() const { return mFineFactor; }
  EDirection GetDirection() const { return mDirection; }

protected:
  /// Pixels of travel for the whole range at gearing 1.
  virtual float GetDragRange() const { return mDirection == EDirection::Vertical ? mRECT.H() : mRECT.W(); }
  double GetEffectiveGearing(const IMouseMod& mod) const { return mGearing * ((mod.S || mod.C) ? mFineFactor : 1.); }

  EDirection mDirection;
  double mGearing;
  double mFineFactor = kDefaultFineFactor;
  double mMouseDragValue = 0.;
  double mWheelStep = 0.01;
  bool mMouseDown = false;
  bool mHideCursorOnDrag = true;
};

class ISliderControlBase : public IControl
{
public:
  ISliderControlBase(const IRECT& bounds, int paramIdx = kNoParameter, EDirection direction = EDirection::Vertical,
                     double gearing = DEFAULT_GEARING, float handleSize = 0.f);

  void OnResize() override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float d) override;
  void OnMouseDblClick(float x, float y, const IMouseMod& mod) override;

  /// The value at a point of the track.
  double ValueAt(float x, float y) const;
  bool IsMouseDown() const { return mMouseDown; }
  EDirection GetDirection() const { return mDirection; }

protected:
  EDirection mDirection;
  double mGearing;
  float mHandleSize;
  IRECT mTrackBounds;
  double mMouseDragValue = 0.;
  bool mMouseDown = false;
  bool mHideCursorOnDrag = true;
};

class ISwitchControlBase : public IControl
{
public:
  ISwitchControlBase(const IRECT& bounds, int paramIdx = kNoParameter, IActionFunction action = nullptr,
                     int numStates = 2);

  void OnInit() override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  /// A double click sets the default.
  void OnMouseDblClick(float x, float y, const IMouseMod& mod) override;
  int GetNumStates() const { return mNumStates; }
  /// The state the value stands for, 0..n-1.
  int GetSelectedIdx() const;

protected:
  int mNumStates;
  bool mMouseDown = false;
};
