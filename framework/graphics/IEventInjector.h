// IEventInjector: drives an editor as a user would, without a display: pointer moves, presses,
// drags in steps, double clicks, the wheel, keys and typed text, drops and frames, all at logical
// coordinates and on a clock it owns (installed into the editor), so animations and double-click
// timing are deterministic. Meant for tests; UI thread only.
#pragma once

#include "framework/graphics/IGraphics.h"

#include <string>

class IEventInjector
{
public:
  /// Installs the injector's clock into g (starting at startMs).
  explicit IEventInjector(IGraphics& g, double startMs = 10000.);

  double NowMs() const { return mNowMs; }
  void Advance(double ms) { mNowMs += ms; }

  void MoveTo(float x, float y, const IMouseMod& mod = IMouseMod());
  void Press(float x, float y, const IMouseMod& mod = IMouseMod(true));
  void Release(float x, float y, const IMouseMod& mod = IMouseMod(true));
  /// Press and release, long enough after any earlier press not to make a double click.
  void Click(float x, float y, const IMouseMod& mod = IMouseMod(true));
  void Click(const IControl& control, const IMouseMod& mod = IMouseMod(true));
  void DoubleClick(float x, float y, const IMouseMod& mod = IMouseMod(true));
  void RightClick(float x, float y) { Click(x, y, IMouseMod(false, true)); }
  /// Presses at (x0, y0), drags to (x1, y1) in steps and releases there.
  void Drag(float x0, float y0, float x1, float y1, int steps = 4, const IMouseMod& mod = IMouseMod(true));
  void Wheel(float x, float y, float d, const IMouseMod& mod = IMouseMod());
  bool Key(int vk, const char* utf8 = "", bool shift = false, bool ctrl = false, bool alt = false);
  /// Types UTF-8 text one code point at a time.
  void Type(const std::string& text);
  void Drop(const char* path, float x, float y);

  /// One frame now.
  IRECT Frame() { return mGraphics.OnFrame(); }
  /// Frames at the editor's rate for ms of clock time.
  void RunFor(double ms);

private:
  IGraphics& mGraphics;
  double mNowMs;
  float mX = 0.f, mY = 0.f;
};
