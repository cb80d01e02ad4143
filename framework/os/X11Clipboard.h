// The X11 CLIPBOARD selection for one window of ours: owning it (answering other clients' requests
// from the event loop) and reading it from another client with a bounded wait. Text is UTF-8.
// When the owner is another clipboard of this process (another editor of the same host, whose
// connection is served by the same thread and so could not answer while we wait), its text is
// taken directly. UI thread: the thread that owns the Display connection.
#pragma once

#include <X11/Xlib.h>

#include <string>

namespace os
{

class X11Clipboard
{
public:
  /// window must belong to display and live as long as this object.
  X11Clipboard(Display* display, Window window);
  ~X11Clipboard();
  X11Clipboard(const X11Clipboard&) = delete;
  X11Clipboard& operator=(const X11Clipboard&) = delete;

  /// Takes the CLIPBOARD selection with this text; false when the server refused.
  bool SetText(const std::string& text);
  /// The clipboard's text: our own when we own it, else asked from the owner, waiting at most
  /// timeoutMs for the answer. False (and empty text) when there is none or no answer came.
  bool GetText(std::string& text, int timeoutMs = 1000);

  /// Handles the selection events meant for us; true when the event was one of them.
  bool HandleEvent(const XEvent& event);

private:
  void AnswerRequest(const XSelectionRequestEvent& request);
  /// Waits for an event of type on our window, answering selection requests meanwhile.
  bool WaitForEvent(int type, XEvent& event, long deadlineMs);
  bool ReadProperty(std::string& text, long deadlineMs);

  Display* mDisplay;
  Window mWindow;
  Atom mClipboard, mUtf8, mTargets, mText, mIncr, mProperty;
  std::string mOwnText;
  bool mOwned = false;
};

} // namespace os
