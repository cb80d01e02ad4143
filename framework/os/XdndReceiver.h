// Receives file drops on one window of ours through the XDND protocol (version 5): announces the
// window as a drop target, accepts "text/uri-list" offers, fetches the dropped list and hands the
// local file paths (UTF-8, percent-decoded) over with the drop point in window pixels.
// UI thread: the thread that owns the Display connection.
#pragma once

#include <X11/Xlib.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace os
{

/// The local paths of a "text/uri-list" text: file URIs with an empty or "localhost" host,
/// percent-decoded; comments, other schemes and remote hosts are skipped.
std::vector<std::string> PathsFromUriList(std::string_view list);

class XdndReceiver
{
public:
  using DropFunc = std::function<void(const std::vector<std::string>& paths, int x, int y)>;

  /// Marks window (of display) as a drop target.
  XdndReceiver(Display* display, Window window, DropFunc onDrop);
  XdndReceiver(const XdndReceiver&) = delete;
  XdndReceiver& operator=(const XdndReceiver&) = delete;

  /// Handles XDND client messages and the dropped data; true when the event was one of them.
  bool HandleEvent(const XEvent& event);

private:
  void SendToSource(Atom type, long l1, long l2);
  void Reset();

  Display* mDisplay;
  Window mWindow;
  DropFunc mOnDrop;
  Atom mAware, mEnter, mPosition, mStatus, mLeave, mDrop, mFinished, mSelection, mTypeList, mActionCopy, mUriList,
      mProperty;
  Window mSource = None;
  bool mAcceptable = false;
  int mVersion = 0;
  int mX = 0, mY = 0;
};

} // namespace os
