// IEventInjector: synthetic user input for an offscreen editor. UI thread only.
#include "framework/graphics/IEventInjector.h"

#include <algorithm>

// The clock lambda captures this, so the editor's clock reads mNowMs only while this injector
// exists; a test that destroys the injector first must install another clock with SetClock.
IEventInjector::IEventInjector(IGraphics& g, double startMs)
  : mGraphics(g),
    mNowMs(startMs)
{
  g.SetClock([this] { return mNowMs; });
}

void IEventInjector::MoveTo(float x, float y, const IMouseMod& mod)
{
  // The position is kept so Key and Type deliver keys at wherever the pointer last was.
  mX = x, mY = y;
  mGraphics.OnMouseOver(x, y, mod);
}

void IEventInjector::Press(float x, float y, const IMouseMod& mod)
{
  mX = x, mY = y;
  mGraphics.OnMouseDown(x, y, mod);
}

void IEventInjector::Release(float x, float y, const IMouseMod& mod)
{
  mX = x, mY = y;
  mGraphics.OnMouseUp(x, y, mod);
}

void IEventInjector::Click(float x, float y, const IMouseMod& mod)
{
  // Moving the clock one second ahead puts this press outside the double-click time after any
  // earlier press, so it is never read as the second press of a double click.
  Advance(1000.);
  Press(x, y, mod);
  Release(x, y, mod);
}

void IEventInjector::Click(const IControl& control, const IMouseMod& mod)
{
  const IRECT& r = control.GetTargetRECT();
  Click(r.MW(), r.MH(), mod);
}

void IEventInjector::DoubleClick(float x, float y, const IMouseMod& mod)
{
  Click(x, y, mod);
  // 50 ms after the first click, the second press falls inside the double-click time.
  Advance(50.);
  Press(x, y, mod);
  Release(x, y, mod);
}

void IEventInjector::Drag(float x0, float y0, float x1, float y1, int steps, const IMouseMod& mod)
{
  Advance(1000.);
  Press(x0, y0, mod);
  // Zero or negative steps become one step: a single drag event straight to the end point.
  steps = std::max(steps, 1);
  float px = x0, py = y0;
  for (int i = 1; i <= steps; ++i)
  {
    // With x0 0, x1 100 and 4 steps the drag events land at 25, 50, 75 and 100, each with dX 25;
    // the last one always reaches the end point exactly.
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    const float x = x0 + (x1 - x0) * t, y = y0 + (y1 - y0) * t;
    Advance(16.);
    mGraphics.OnMouseDrag(x, y, x - px, y - py, mod);
    px = x, py = y;
  }
  Release(x1, y1, mod);
}

void IEventInjector::Wheel(float x, float y, float d, const IMouseMod& mod) { mGraphics.OnMouseWheel(x, y, mod, d); }

bool IEventInjector::Key(int vk, const char* utf8, bool shift, bool ctrl, bool alt)
{
  return mGraphics.OnKeyDown(mX, mY, IKeyPress(utf8, vk, shift, ctrl, alt));
}

void IEventInjector::Type(const std::string& text)
{
  for (size_t i = 0; i < text.size();)
  {
    size_t len = 1;
    // Bytes of the form 10xxxxxx continue the current code point, so a multi-byte character is
    // sent as one key.
    while (i + len < text.size() && (static_cast<unsigned char>(text[i + len]) & 0xC0) == 0x80)
      ++len;
    const std::string cp = text.substr(i, len);
    const unsigned char c = static_cast<unsigned char>(cp[0]);
    // As the window reports typed characters: letters, digits and the space bar carry their key
    // code; punctuation has none (its ASCII code would read as a navigation key: '.' as delete,
    // '-' as insert, '%' as left).
    int vk = kVK_NONE;
    if (c >= 'a' && c <= 'z')
      vk = c - 32;
    else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ')
      vk = c;
    Key(vk, cp.c_str());
    i += len;
  }
}

void IEventInjector::Drop(const char* path, float x, float y) { mGraphics.OnDrop(path, x, y); }

void IEventInjector::RunFor(double ms)
{
  // At 60 FPS the step is about 16.67 ms, so RunFor(100) runs 6 frames; an FPS of zero or below is
  // taken as 1, one frame per 1000 ms.
  const double step = 1000. / std::max(mGraphics.FPS(), 1);
  for (double t = 0.; t < ms; t += step)
  {
    Advance(step);
    mGraphics.OnFrame();
  }
}
