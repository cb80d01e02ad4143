// Helpers for tests that need an X server (scripts/test starts Xvfb): skipping without a display,
// a host-side parent window on a connection of the test's own, pumping until something happened,
// and reading back the pixels of a window. The test's thread plays the host's main thread.
#pragma once

#include <gtest/gtest.h> // before the X headers, whose macros (None, Bool) clash with it

#include "framework/os/X11Connect.h"
#include "framework/graphics/IColor.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <utility>

#define SKIP_WITHOUT_DISPLAY()                                                                                         \
  do                                                                                                                   \
  {                                                                                                                    \
    const char* display = std::getenv("DISPLAY");                                                                      \
    if (!display || !*display)                                                                                         \
      GTEST_SKIP() << "no DISPLAY: this test needs an X server";                                                       \
  } while (0)

namespace yarvo::test
{

/// A top-level window of a host, on its own connection, mapped at the root's origin.
class HostWindow
{
public:
  HostWindow(unsigned width = 1000, unsigned height = 700)
  {
    mDisplay = os::OpenX11Display();
    if (!mDisplay)
      return;
    mWindow = XCreateSimpleWindow(mDisplay, DefaultRootWindow(mDisplay), 0, 0, width, height, 0, 0, 0x202020);
    XSelectInput(mDisplay, mWindow, StructureNotifyMask | SubstructureNotifyMask);
    XMapWindow(mDisplay, mWindow);
    XSync(mDisplay, False);
  }
  ~HostWindow()
  {
    if (!mDisplay)
      return;
    XDestroyWindow(mDisplay, mWindow);
    XCloseDisplay(mDisplay);
  }
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  bool Ok() const { return mDisplay && mWindow; }
  /// Moves the window to (x, y) on the root window (no window manager: at once).
  void Place(int x, int y)
  {
    XMoveWindow(mDisplay, mWindow, x, y);
    XSync(mDisplay, False);
  }
  Display* GetDisplay() const { return mDisplay; }
  Window Id() const { return mWindow; }
  /// Drops the events the host's connection collected (the host is not under test).
  void Drain()
  {
    while (XPending(mDisplay) > 0)
    {
      XEvent e;
      XNextEvent(mDisplay, &e);
    }
  }

  /// The colour of the window's pixel at (x, y) as the screen shows it.
  IColor PixelAt(int x, int y) const
  {
    XSync(mDisplay, False);
    XImage* image = XGetImage(mDisplay, mWindow, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
      return {};
    const unsigned long p = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return IColor(255, static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                  static_cast<int>(p & 0xFF));
  }

private:
  Display* mDisplay = nullptr;
  Window mWindow = 0;
};

/// The size of the host window's one child (the embedded editor's window); 0 x 0 when it has none.
inline std::pair<int, int> EmbeddedWindowSize(const HostWindow& host)
{
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  XSync(host.GetDisplay(), False);
  if (!XQueryTree(host.GetDisplay(), host.Id(), &root, &parent, &children, &count) || count != 1)
  {
    if (children)
      XFree(children);
    return {0, 0};
  }
  XWindowAttributes attrs{};
  XGetWindowAttributes(host.GetDisplay(), children[0], &attrs);
  XFree(children);
  return {attrs.width, attrs.height};
}

/// Drags with the first button, as the user would (XTest input through the host's connection),
/// from (x0, y0) to (x1, y1) on the root window; serve runs the editor between the steps.
inline void DragPointer(const HostWindow& host, int x0, int y0, int x1, int y1, const std::function<void()>& serve)
{
  Display* d = host.GetDisplay();
  const auto step = [&](int x, int y) {
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XFlush(d);
    serve();
  };
  step(x0, y0);
  XTestFakeButtonEvent(d, 1, True, CurrentTime);
  step(x0, y0);
  step((x0 + x1) / 2, (y0 + y1) / 2);
  step(x1, y1);
  XTestFakeButtonEvent(d, 1, False, CurrentTime);
  XFlush(d);
  serve();
}

/// Calls step until done() or timeoutMs passed; returns done().
inline bool PumpUntil(const std::function<bool()>& done, const std::function<void()>& step, double timeoutMs = 3000.)
{
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(timeoutMs);
  while (!done() && std::chrono::steady_clock::now() < end)
  {
    step();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return done();
}

} // namespace yarvo::test
