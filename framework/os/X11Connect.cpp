// See X11Connect.h.
#include "framework/os/X11Connect.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace os
{

_XDisplay* OpenX11Display(const char* name)
{
  const char* display = name ? name : std::getenv("DISPLAY");
  if (!display || !*display)
    return nullptr;
  constexpr int kTries = 25;
  for (int attempt = 0;; ++attempt)
  {
    if (Display* d = XOpenDisplay(name))
      return d;
    // Xlib does not tell a refusal for the moment from a missing server, so both are retried.
    if (attempt + 1 >= kTries)
      return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

} // namespace os
