// The editor shown in a native window, as the plug-in wrappers see it. The graphics layer
// implements it (an X11 window drawn with cairo); a wrapper creates it through the delegate's
// mMakeWindowFunc, embeds it in the host's window and drives it from the host's main thread with
// two timers (the frame timer and the 20 ms idle timer) and the connection's file descriptor.
// Everything here runs on that one thread.
#pragma once

#include <cstdint>
#include <functional>

class IEditorWindow
{
public:
  virtual ~IEditorWindow() = default;

  /// Builds the editor: runs the delegate's graphics factory and layout. No display is needed yet.
  virtual bool Create() = 0;
  /// Opens the window as a child of parent (a native window id, not 0). False when there is no
  /// display or the window cannot be made.
  virtual bool Open(uintptr_t parent) = 0;
  /// Closes the window and destroys the editor (every control).
  virtual void Close() = 0;
  virtual bool Show(bool show) = 0;
  /// Sets the scale the host asks for; false when the window cannot take it.
  virtual bool SetScale(double scale) = 0;
  /// The window's size in pixels (the editor's logical size times its scale); before Open, the
  /// size the editor takes on the screen.
  virtual void GetPixelSize(uint32_t& width, uint32_t& height) const = 0;
  /// The host's window now has this size: an editor larger than it takes a smaller scale (no less
  /// than its least) to fit in it; a larger window gives back what such a fit took, up to the
  /// user's scale. True when the editor's size is now exactly that.
  virtual bool FitToHostSize(uint32_t width, uint32_t height)
  {
    uint32_t w = 0, h = 0;
    GetPixelSize(w, h);
    return w == width && h == height;
  }
  /// The display connection's descriptor to watch for reading, or -1.
  virtual int ConnectionFd() const = 0;
  /// Handles what arrived on the connection.
  virtual void ProcessEvents() = 0;
  /// One frame: events, animations and a repaint of what is dirty.
  virtual void OnFrameTimer() = 0;
  /// The idle tick's frame while the frame timer rests. eventsWatched: the host watches
  /// ConnectionFd and hands what arrives on it to ProcessEvents, so the frame need not read the
  /// connection itself on every tick.
  virtual void OnIdleFrame(bool eventsWatched)
  {
    (void)eventsWatched;
    OnFrameTimer();
  }
  virtual int FramePeriodMs() const = 0;
  /// True when the last frame painted nothing and nothing waits for frames (an animation, an open
  /// menu or text entry, a held button, a pending prompt): the frame timer may pause until an event
  /// or the idle tick brings something to paint.
  virtual bool IsResting() const { return false; }
  /// Renders the editor into a PNG file without a display.
  virtual bool RenderToPNG(const char* path) = 0;

  /// The editor's pixel size changed by itself (the editor resized); true when the host agreed
  /// (it may also have given another size through FitToHostSize, even before answering). On
  /// false the window keeps its size, and a change of scale alone is taken back.
  std::function<bool(uint32_t width, uint32_t height)> mOnResize;
};
