// See X11ErrorGuard.h.
#include "framework/os/X11ErrorGuard.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace os
{
namespace
{
struct Registry
{
  std::mutex lock;
  // The first entry that matches a connection receives its error count.
  std::vector<std::pair<Display*, int>> displays; ///< guarded connections and their error counts
  XErrorHandler previous = nullptr;
};

Registry& registry()
{
  static Registry r;
  return r;
}

// Errors of guarded connections are only counted; others go to the saved handler, called after the
// lock is released.
int guardHandler(Display* display, XErrorEvent* error)
{
  XErrorHandler previous = nullptr;
  {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.lock);
    for (auto& [d, errors] : r.displays)
      if (d == display)
      {
        ++errors;
        return 0;
      }
    previous = r.previous;
  }
  return previous ? previous(display, error) : 0;
}
} // namespace

X11ErrorGuard::X11ErrorGuard(_XDisplay* display)
  : mDisplay(display)
{
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.lock);
  // Installed once, by the first guard; the handler it replaces is saved.
  if (r.displays.empty())
    r.previous = XSetErrorHandler(guardHandler);
  r.displays.emplace_back(display, 0);
}

X11ErrorGuard::~X11ErrorGuard()
{
  // Waits for the answers still due, so their errors are counted here rather than passed to the
  // previous handler.
  XSync(mDisplay, False); // answers to our last requests still come to us
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.lock);
  std::erase_if(r.displays, [this](const auto& entry) { return entry.first == mDisplay; });
  if (r.displays.empty())
  {
    // Put the previous handler back unless someone replaced ours meanwhile.
    const XErrorHandler current = XSetErrorHandler(r.previous);
    // If the handler found is not ours, it is put back so the other replacement stays.
    if (current != guardHandler)
      XSetErrorHandler(current);
    r.previous = nullptr;
  }
}

bool X11ErrorGuard::Failed()
{
  XSync(mDisplay, False);
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.lock);
  for (auto& [d, errors] : r.displays)
    if (d == mDisplay)
      return std::exchange(errors, 0) > 0;
  return false;
}

} // namespace os
