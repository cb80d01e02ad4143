// What a learnable control offers the plug-in: the plug-in pushes the CC state of the control's
// parameter through these calls (UI thread); the control keeps a copy for drawing and its menu.
#pragma once

namespace yarvo::midi_cc
{

class IControllable
{
public:
  virtual ~IControllable() = default;
  /// A CC is bound to the control's parameter.
  virtual void setCC(int cc) = 0;
  /// No CC is bound.
  virtual void clearCC() = 0;
  /// Normalised range of the absolute binding.
  virtual void setRange(double min, double max) = 0;
  /// Modulation depth as a normalised distance.
  virtual void setDepth(double depth) = 0;
  virtual void setBipolar(bool on) = 0;
  /// The parameter's current modulated value, normalised (not-a-number for none).
  virtual void setModulatedValue(double value) = 0;
  /// 0 absolute, 1 modulate.
  virtual void setMode(int mode) = 0;
  /// The plug-in holds the mode (a tracked cutoff): the control offers no change of it.
  virtual void setModeLocked(bool locked) = 0;
  /// A depth drag is running: value pushes skip the control.
  virtual bool isDepthDragging() const = 0;
  /// The control's parameter is the armed learn target.
  virtual void setLearning(bool on) = 0;
  /// Moves the badge from its default corner by x and y badge diameters.
  virtual void setBadgeAnchor(float x, float y) = 0;
};

} // namespace yarvo::midi_cc
