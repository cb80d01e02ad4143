// Keeps the X protocol errors of our own connections away from Xlib's default handler, which ends
// the whole process (the host, for a plug-in): a host may destroy its window, and ours inside it,
// before it closes the editor. Errors of guarded connections are counted and otherwise ignored;
// errors of other connections go to the handler that was there before. The handler is put back
// when the last connection leaves the guard. Guard calls: any thread (locked); a connection's
// errors arrive on the thread that owns it.
#pragma once

struct _XDisplay;

namespace os
{

class X11ErrorGuard
{
public:
  /// Guards display until the object ends.
  explicit X11ErrorGuard(_XDisplay* display);
  ~X11ErrorGuard();
  X11ErrorGuard(const X11ErrorGuard&) = delete;
  X11ErrorGuard& operator=(const X11ErrorGuard&) = delete;

  /// Waits for the server's answers to what was sent; true when an error of this connection
  /// arrived since the last call.
  bool Failed();

private:
  _XDisplay* mDisplay;
};

} // namespace os
