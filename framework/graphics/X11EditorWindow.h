// X11EditorWindow: shows an editor (IGraphics) in an Xlib window embedded in a host's window. A
// click gives it the keyboard focus; losing the focus commits an open text entry. The editor
// paints with cairo into its own image surface; each frame copies the repainted area to the window
// (XPutImage of the surface's pixels on the usual 24-bit TrueColor visuals, cairo's xlib surface on
// others). The window owns its own display connection, turns X events into editor events (logical
// coordinates: pixels divided by the draw scale), and offers the platform services: cursors, the
// CLIPBOARD selection, XDND file drops, file prompts (a dialog program, else an in-editor path
// entry) and opening URLs or folders. Errors of its connection (a host that destroyed its window
// first) never reach Xlib's fatal default handler. Everything runs on the thread that drives it
// (the host's main thread).
#pragma once

#include "framework/graphics/IGraphicsPlatform.h"
#include "framework/os/FilePrompt.h"
#include "framework/plugin/IEditorWindow.h"

#include <cairo.h>

#include <map>
#include <memory>
#include <string>

struct _XDisplay; // Xlib's Display; its header stays out of ours (its macros clash with common names)
union _XEvent;
class IEditorDelegate;
class IGraphics;
class IPathEntryControl;
namespace os
{
class X11Clipboard;
class X11ErrorGuard;
class XdndReceiver;
} // namespace os

class X11EditorWindow final : public IEditorWindow, public IGraphicsPlatform
{
public:
  explicit X11EditorWindow(IEditorDelegate& delegate);
  ~X11EditorWindow() override;
  X11EditorWindow(const X11EditorWindow&) = delete;
  X11EditorWindow& operator=(const X11EditorWindow&) = delete;

  /// The window factory to install as a delegate's mMakeWindowFunc.
  static std::unique_ptr<IEditorWindow> Make(IEditorDelegate& delegate);

  // ---- IEditorWindow ----
  bool Create() override;
  bool Open(uintptr_t parent) override;
  void Close() override;
  bool Show(bool show) override;
  bool SetScale(double scale) override;
  void GetPixelSize(uint32_t& width, uint32_t& height) const override;
  bool FitToHostSize(uint32_t width, uint32_t height) override;
  int ConnectionFd() const override;
  void ProcessEvents() override;
  void OnFrameTimer() override;
  void OnIdleFrame(bool eventsWatched) override;
  /// Idle frames between two reads of the connection while the host watches it: the net for
  /// events that our own calls read off the connection (waiting for a reply) and that therefore
  /// never make the descriptor readable.
  static constexpr int kIdleFramesPerRead = 25;
  int FramePeriodMs() const override;
  bool IsResting() const override;
  bool RenderToPNG(const char* path) override;

  IGraphics* GetGraphics() const { return mGraphics.get(); }
  _XDisplay* GetDisplay() const { return mDisplay; }
  unsigned long GetWindow() const { return mWindow; }

  // ---- IGraphicsPlatform ----
  void SetMouseCursor(ECursor cursor) override;
  void HideMouseCursor(bool hide, bool lock) override;
  bool GetTextFromClipboard(std::string& text) override;
  bool SetTextInClipboard(const std::string& text) override;
  bool OpenURL(const std::string& url) override;
  void PromptForFile(const std::string& fileName, const std::string& dir, EFileAction action,
                     const std::string& extensions, FileCompletion completion) override;
  void PromptForDirectory(const std::string& dir, DirCompletion completion) override;
  /// The room from the host window's place to the screen's edges (the screen's size before the
  /// window opens): the editor never grows past it.
  bool GetRoomInPixels(int& width, int& height) const override;
  /// Asks the host first (mOnResize, unless the host is the one resizing); a refusal leaves the
  /// window as it is.
  bool OnEditorPixelSizeChanged(int width, int height) override;
  void OnAreaRepainted(const IRECT& area) override;

private:
  void HandleEvent(_XEvent& event);
  /// The frame's work after the events: prompts, animations, the repaint and the flush.
  void FrameAfterEvents(bool readConnection);
  void HandleButton(const _XEvent& event, bool press);
  void HandleMotion(_XEvent& event);
  void HandleKey(_XEvent& event, bool press);
  /// Copies a pixel rectangle of the editor's surface to the window.
  void Blit(int x, int y, int w, int h);
  void Prompt(const os::PromptRequest& request, os::PromptCompletion completion);
  unsigned long CursorFor(ECursor cursor);
  void DestroyWindow();

  IEditorDelegate& mDelegate;
  std::unique_ptr<IGraphics> mGraphics;

  _XDisplay* mDisplay = nullptr;
  unsigned long mWindow = 0;
  unsigned long mParent = 0;
  int mScreenWidth = 0, mScreenHeight = 0; ///< read when the editor is made, for the room before Open
  bool mHostSizing = false; ///< in FitToHostSize: the host is not asked again
  bool mWindowGone = false; ///< destroyed by the server along with the host's window
  cairo_surface_t* mXSurface = nullptr; ///< other visuals only
  struct _XGC* mGC = nullptr; ///< direct upload only
  bool mDirectUpload = false;
  std::unique_ptr<os::X11ErrorGuard> mErrorGuard;
  std::unique_ptr<os::X11Clipboard> mClipboard;
  std::unique_ptr<os::XdndReceiver> mDropTarget;
  std::map<ECursor, unsigned long> mCursors;
  unsigned long mBlankCursor = 0;
  ECursor mCursor = ECursor::ARROW;
  bool mCursorHidden = false;
  int mHiddenAtX = 0, mHiddenAtY = 0;
  bool mRestorePointer = false;

  unsigned int mButtons = 0; ///< Button1Mask / Button3Mask of the buttons we saw pressed
  float mLastX = 0.f, mLastY = 0.f;

  os::DialogToolPrompter mPrompter;
  IPathEntryControl* mPathEntry = nullptr;
  bool mLastFramePainted = true;
  int mIdleFramesUnread = 0; ///< idle frames since the connection was last read
  unsigned long mFlushedRequest = 0; ///< the next request's number at the last flush
};
