// The CLIPBOARD selection against another X client: a large text that the owner hands over in
// INCR pieces arrives whole.
#include <gtest/gtest.h> // before the X headers, whose macros (None, Bool) clash with it

#include "framework/os/X11Connect.h"
#include "framework/os/X11Clipboard.h"

#include <X11/Xatom.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace
{
/// Another client that owns the clipboard and hands its text over in pieces of pieceSize bytes.
void serveInPieces(const std::string& text, size_t pieceSize, std::atomic<bool>& owning, std::atomic<bool>& stop)
{
  Display* d = os::OpenX11Display();
  const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  const Atom incr = XInternAtom(d, "INCR", False);
  XSetSelectionOwner(d, clipboard, w, CurrentTime);
  XSync(d, False);
  // Set only after XSync, so the server has already recorded this window as owner when the test
  // asks for the clipboard.
  owning = true;
  Window requestor = 0;
  Atom property = 0;
  size_t sent = 0;
  bool finished = false;
  // requestor, property, sent and finished follow one transfer; the loop checks for events every
  // millisecond until stop is set.
  while (!stop)
  {
    while (XPending(d) > 0)
    {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == SelectionRequest && e.xselectionrequest.target == utf8)
      {
        const XSelectionRequestEvent& r = e.xselectionrequest;
        requestor = r.requestor;
        property = r.property;
        // Watching the requestor's property changes tells the owner when a piece has been taken,
        // since the requestor deletes the property after reading it.
        XSelectInput(d, requestor, PropertyChangeMask);
        const long size = static_cast<long>(text.size());
        // An INCR-typed property holding the total size as one 32-bit item, passed as a long as
        // Xlib takes format 32 data, tells the requestor that the text follows in pieces.
        XChangeProperty(d, requestor, property, incr, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&size), 1);
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.requestor = requestor;
        reply.selection = r.selection;
        reply.target = r.target;
        reply.property = property;
        reply.time = r.time;
        XSendEvent(d, requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
        XFlush(d);
      }
      else if (e.type == PropertyNotify && e.xproperty.window == requestor && e.xproperty.atom == property &&
               e.xproperty.state == PropertyDelete && !finished)
      {
        // The requestor took the last piece: the next one, an empty one at the end.
        const size_t n = std::min(pieceSize, text.size() - sent);
        XChangeProperty(d, requestor, property, utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.data() + sent), static_cast<int>(n));
        XFlush(d);
        sent += n;
        finished = n == 0;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  XDestroyWindow(d, w);
  XCloseDisplay(d);
}

TEST(X11ClipboardTest, LargeTextsArriveWholeInPieces)
{
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display)
    GTEST_SKIP() << "no DISPLAY: this test needs an X server";
  std::string text;
  // Grown until at least 300,000 bytes, well beyond one 65536-byte piece, with multibyte UTF-8
  // characters so that bytes and characters differ.
  for (int i = 0; text.size() < 300000; ++i)
    text += "line " + std::to_string(i) + " ünï ☃\n";
  std::atomic<bool> owning{false}, stop{false};
  // std::cref and std::ref let the thread use these very objects; std::thread would otherwise copy
  // its arguments, and atomics cannot be copied.
  std::thread owner(serveInPieces, std::cref(text), 65536, std::ref(owning), std::ref(stop));
  // Asking before the owner holds the selection could find no owner at all.
  while (!owning)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));

  Display* d = os::OpenX11Display();
  const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  std::string got;
  {
    // Scoped so the clipboard object is gone before its window is destroyed and the display
    // closed.
    os::X11Clipboard clipboard(d, w);
    EXPECT_TRUE(clipboard.GetText(got, 5000));
  }
  // Stopped only after GetText has returned, so the owner serves every piece; the thread then
  // closes its own connection.
  stop = true;
  owner.join();
  EXPECT_EQ(got.size(), text.size());
  EXPECT_TRUE(got == text);
  XDestroyWindow(d, w);
  XCloseDisplay(d);
}
} // namespace
