// See X11Clipboard.h.
#include "framework/os/X11Clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <poll.h>
#include <vector>

namespace os
{
namespace
{
// Steady-clock milliseconds; the deadlines below are absolute values on this clock.
long nowMs()
{
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

/// Every clipboard of this process, for reads between them.
struct Registry
{
  // Guards the list, which clipboards join in their constructor and leave in their destructor.
  std::mutex lock;
  std::vector<X11Clipboard*> clipboards;
};

Registry& registry()
{
  static Registry r;
  return r;
}

/// Polls the connection for up to ms milliseconds; false when nothing arrived.
bool waitReadable(Display* display, long ms)
{
  // Events Xlib has already buffered do not make the socket readable, so the queue is checked
  // before polling.
  if (XPending(display) > 0)
    return true;
  pollfd fd{ConnectionNumber(display), POLLIN, 0};
  return ::poll(&fd, 1, static_cast<int>(ms < 0 ? 0 : ms)) > 0;
}
} // namespace

X11Clipboard::X11Clipboard(Display* display, Window window)
  : mDisplay(display),
    mWindow(window)
{
  // mProperty names the property on our window where an owner puts the converted text.
  mClipboard = XInternAtom(display, "CLIPBOARD", False);
  mUtf8 = XInternAtom(display, "UTF8_STRING", False);
  mTargets = XInternAtom(display, "TARGETS", False);
  mText = XInternAtom(display, "TEXT", False);
  mIncr = XInternAtom(display, "INCR", False);
  mProperty = XInternAtom(display, "KORVEL_CLIPBOARD", False);
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.lock);
  r.clipboards.push_back(this);
}

X11Clipboard::~X11Clipboard()
{
  {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.lock);
    std::erase(r.clipboards, this);
  }
  // The selection is released only while the server still names our window, since another client
  // may have taken it.
  if (mOwned && XGetSelectionOwner(mDisplay, mClipboard) == mWindow)
    XSetSelectionOwner(mDisplay, mClipboard, None, CurrentTime);
}

bool X11Clipboard::SetText(const std::string& text)
{
  mOwnText = text;
  XSetSelectionOwner(mDisplay, mClipboard, mWindow, CurrentTime);
  // The text is kept even when refused, but GetText and AnswerRequest use it only while mOwned is
  // set.
  mOwned = XGetSelectionOwner(mDisplay, mClipboard) == mWindow;
  XFlush(mDisplay);
  return mOwned;
}

bool X11Clipboard::GetText(std::string& text, int timeoutMs)
{
  text.clear();
  // Our own text is returned without asking the server; an empty text reports false.
  if (mOwned)
  {
    text = mOwnText;
    return !text.empty();
  }
  const Window owner = XGetSelectionOwner(mDisplay, mClipboard);
  if (owner == None)
    return false;
  {
    // Window ids are unique on the server, whichever connection made them.
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.lock);
    // Another clipboard of this process counts only while it still believes it owns the selection.
    const auto it = std::find_if(r.clipboards.begin(), r.clipboards.end(),
                                 [owner](const X11Clipboard* c) { return c->mWindow == owner && c->mOwned; });
    if (it != r.clipboards.end())
    {
      text = (*it)->mOwnText;
      return !text.empty();
    }
  }
  const long deadline = nowMs() + timeoutMs;
  // Property changes are watched from the start: a large text's first piece may follow at once.
  XWindowAttributes attrs;
  XGetWindowAttributes(mDisplay, mWindow, &attrs);
  XSelectInput(mDisplay, mWindow, attrs.your_event_mask | PropertyChangeMask);
  // Removes a leftover value, so an earlier read's data cannot be taken for this answer.
  XDeleteProperty(mDisplay, mWindow, mProperty);
  XConvertSelection(mDisplay, mClipboard, mUtf8, mProperty, mWindow, CurrentTime);
  XFlush(mDisplay);
  XEvent event;
  // A SelectionNotify whose property is None means the owner could not convert to UTF8_STRING.
  const bool ok = WaitForEvent(SelectionNotify, event, deadline) && event.xselection.property != None &&
      ReadProperty(text, deadline) && !text.empty();
  XSelectInput(mDisplay, mWindow, attrs.your_event_mask);
  if (!ok)
    text.clear();
  return ok;
}

bool X11Clipboard::ReadProperty(std::string& text, long deadlineMs)
{
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  // Deleting while reading, as True asks, removes the property; for an incremental transfer that
  // deletion asks the owner for the next piece.
  if (XGetWindowProperty(mDisplay, mWindow, mProperty, 0, 0x1FFFFFFF, True, AnyPropertyType, &type, &format, &count,
                         &remaining, &data) != Success)
    return false;
  if (type != mIncr)
  {
    if (data && format == 8)
      text.assign(reinterpret_cast<const char*>(data), count);
    if (data)
      XFree(data);
    // Text of any other type is still assigned, but the false result makes GetText clear it.
    return type == mUtf8 || type == XA_STRING || type == mText;
  }
  // A large text arrives in pieces: each deletion of the property asks for the next one; an empty
  // piece ends it.
  if (data)
    XFree(data);
  for (;;)
  {
    XEvent event;
    if (!WaitForEvent(PropertyNotify, event, deadlineMs))
      return false;
    // Our own deletions and changes to other properties are skipped.
    if (event.xproperty.atom != mProperty || event.xproperty.state != PropertyNewValue)
      continue;
    data = nullptr;
    if (XGetWindowProperty(mDisplay, mWindow, mProperty, 0, 0x1FFFFFFF, True, AnyPropertyType, &type, &format, &count,
                           &remaining, &data) != Success)
      return false;
    // A typed but empty piece ends the transfer; text is appended before the loop returns.
    const bool end = type != None && count == 0;
    if (data && format == 8)
      text.append(reinterpret_cast<const char*>(data), count);
    if (data)
      XFree(data);
    if (end)
      return true;
    // type None: a notice of a value already read (the INCR marker itself, for one)
  }
}

bool X11Clipboard::WaitForEvent(int type, XEvent& event, long deadlineMs)
{
  for (;;)
  {
    // Requests for our own selection must still be answered while we wait.
    XEvent request;
    // Other clients asking for our selection are answered even while we wait.
    while (XCheckTypedWindowEvent(mDisplay, mWindow, SelectionRequest, &request))
      HandleEvent(request);
    // Takes only an event of the wanted type on our window; every other event stays queued for the
    // caller's event loop.
    if (XCheckTypedWindowEvent(mDisplay, mWindow, type, &event))
      return true;
    const long left = deadlineMs - nowMs();
    if (left <= 0)
      return false;
    // The poll result is ignored: the loop checks the queue and the deadline again.
    waitReadable(mDisplay, left);
  }
}

void X11Clipboard::AnswerRequest(const XSelectionRequestEvent& request)
{
  XSelectionEvent reply{};
  reply.type = SelectionNotify;
  reply.display = request.display;
  reply.requestor = request.requestor;
  reply.selection = request.selection;
  reply.target = request.target;
  reply.time = request.time;
  // Old clients name no property: the target then serves as one.
  reply.property = request.property != None ? request.property : request.target;
  // A property of None in the reply tells the requestor its request was refused.
  if (!mOwned || request.selection != mClipboard)
    reply.property = None;
  else if (request.target == mTargets)
  {
    // Four atoms in format 32, one for each target we can convert to.
    const Atom targets[] = {mTargets, mUtf8, XA_STRING, mText};
    XChangeProperty(mDisplay, request.requestor, reply.property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(targets), 4);
  }
  else if (request.target == mUtf8 || request.target == XA_STRING || request.target == mText)
  {
    // A request for TEXT is answered with data of type UTF8_STRING.
    const Atom type = request.target == mText ? mUtf8 : request.target;
    // The whole text goes into one property; this code never sends it in pieces.
    XChangeProperty(mDisplay, request.requestor, reply.property, type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(mOwnText.data()), static_cast<int>(mOwnText.size()));
  }
  else
    reply.property = None;
  XSendEvent(mDisplay, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
  XFlush(mDisplay);
}

bool X11Clipboard::HandleEvent(const XEvent& event)
{
  // Only requests naming our window as owner of CLIPBOARD are answered here.
  if (event.type == SelectionRequest && event.xselectionrequest.owner == mWindow &&
      event.xselectionrequest.selection == mClipboard)
  {
    AnswerRequest(event.xselectionrequest);
    return true;
  }
  if (event.type == SelectionClear && event.xselectionclear.window == mWindow &&
      event.xselectionclear.selection == mClipboard)
  {
    // Another client took the selection, so our text is dropped.
    mOwned = false;
    mOwnText.clear();
    return true;
  }
  return false;
}

} // namespace os
