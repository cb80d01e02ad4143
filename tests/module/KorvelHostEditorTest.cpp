// `korvel-host screenshot` renders the module's editor without a display; `korvel-host editor`
// shows it in a window of its own until that window is closed.
#include <gtest/gtest.h> // before the X headers, whose macros (None, Bool) clash with it

#include "framework/os/X11Connect.h"
#include "framework/os/ChildProcess.h"
#include "tests/common/TempFolder.h"

#include <cairo.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <thread>

namespace
{
using yarvo::test::ScopedEnv;
using yarvo::test::TempDataHome;

class KorvelHostEditor : public TempDataHome
{};

TEST_F(KorvelHostEditor, ScreenshotRendersTheEditorWithoutADisplay)
{
  const ScopedEnv noDisplay("DISPLAY", std::nullopt);
  const std::string png = home.file("editor shot.png");
  os::ChildProcess host;
  ASSERT_TRUE(host.Start({KORVEL_HOST_PATH, "screenshot", png, KORVEL_CLAP_PATH}, true));
  ASSERT_TRUE(host.Wait());
  ASSERT_EQ(host.ExitCode(), 0) << host.Output();
  cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
  ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(image), 940);
  EXPECT_EQ(cairo_image_surface_get_height(image), 620);
  const unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  const auto pixel = [&](int x, int y) {
    return *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4) & 0xFFFFFFu;
  };
  EXPECT_EQ(pixel(720, 9), 0x3C3C3Cu) << "the panel background {60, 60, 60}";
  EXPECT_EQ(pixel(79, 65), 0x5F37C8u) << "the selected tab (USER) in the accent colour";
  EXPECT_EQ(pixel(8, 400), 0x3A3A3Au) << "the morph region's panel darkens the margin beside the pad";
  cairo_surface_destroy(image);
}

TEST_F(KorvelHostEditor, ScreenshotRefusesAnUnwritablePath)
{
  os::ChildProcess host;
  ASSERT_TRUE(host.Start({KORVEL_HOST_PATH, "screenshot", "/nonexistent/dir/x.png", KORVEL_CLAP_PATH}, true));
  ASSERT_TRUE(host.Wait());
  EXPECT_NE(host.ExitCode(), 0);
}

/// The top-level window named name, or 0.
Window findTopLevel(Display* d, const char* name)
{
  Window root, parent, *children = nullptr;
  unsigned n = 0;
  Window found = 0;
  XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n);
  for (unsigned i = 0; i < n && !found; ++i)
  {
    char* title = nullptr;
    if (XFetchName(d, children[i], &title) && title)
    {
      if (std::string(title) == name)
        found = children[i];
      XFree(title);
    }
  }
  if (children)
    XFree(children);
  return found;
}

// The editor opens at the kept scale where the screen takes it; a scale kept from a larger screen
// (as a drag past the screen's edge once stored) opens at the largest that fits.
TEST_F(KorvelHostEditor, EditorRunsInAWindowUntilItIsClosed)
{
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display)
    GTEST_SKIP() << "no DISPLAY: this test needs an X server";
  Display* d = os::OpenX11Display();
  ASSERT_TRUE(d);
  const int screenW = DisplayWidth(d, DefaultScreen(d)), screenH = DisplayHeight(d, DefaultScreen(d));
  const double fit = std::min(screenW / 940.0, screenH / 620.0);
  ASSERT_LT(fit, 3.0) << "the test needs a screen smaller than 2820 x 1860";
  const struct
  {
    const char* kept; ///< the "ui_scale" preference, or none
    double scale; ///< the scale the editor opens at
  } cases[] = {{nullptr, 1.0}, {"3", fit}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.kept ? c.kept : "no kept scale");
    std::filesystem::create_directories(productFolder());
    std::ofstream(productFolder() / "preferences.ini") << (c.kept ? std::string("ui_scale=") + c.kept + "\n" : "");
    os::ChildProcess host;
    ASSERT_TRUE(host.Start({KORVEL_HOST_PATH, "editor", KORVEL_CLAP_PATH}, true));
    Window window = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!window && std::chrono::steady_clock::now() < end && !host.Poll())
    {
      window = findTopLevel(d, "Korvel");
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_NE(window, 0u) << host.Output();
    // The editor is embedded: one child window of the editor's size.
    unsigned childWidth = 0, childHeight = 0;
    while (std::chrono::steady_clock::now() < end)
    {
      Window root, parent, *children = nullptr;
      unsigned n = 0;
      XQueryTree(d, window, &root, &parent, &children, &n);
      if (n == 1)
      {
        XWindowAttributes attrs;
        XGetWindowAttributes(d, children[0], &attrs);
        childWidth = static_cast<unsigned>(attrs.width);
        childHeight = static_cast<unsigned>(attrs.height);
      }
      if (children)
        XFree(children);
      if (childWidth)
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_NEAR(childWidth, 940.0 * c.scale, 1.0);
    EXPECT_NEAR(childHeight, 620.0 * c.scale, 1.0);
    EXPECT_LE(childWidth, static_cast<unsigned>(screenW));
    EXPECT_LE(childHeight, static_cast<unsigned>(screenH));

    // Closing the window as a window manager does ends the host.
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, window, False, NoEventMask, &close);
    XFlush(d);
    while (!host.Poll() && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(host.IsRunning());
    EXPECT_EQ(host.ExitCode(), 0) << host.Output();
  }
  XCloseDisplay(d);
}

} // namespace
