// See X11EditorWindow.h.
#include "framework/graphics/X11EditorWindow.h"

#include "framework/os/X11Connect.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/IPathEntryControl.h"
#include "framework/graphics/ITextEntryControl.h"
#include "framework/graphics/X11Keys.h"
#include "framework/os/ChildProcess.h"
#include "framework/os/X11Clipboard.h"
#include "framework/os/X11ErrorGuard.h"
#include "framework/os/XdndReceiver.h"
#include "framework/plugin/IEditorDelegate.h"

#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <cairo-xlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace
{
constexpr long kEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
    KeyReleaseMask | EnterWindowMask | LeaveWindowMask | FocusChangeMask | StructureNotifyMask;

unsigned int cursorShape(ECursor cursor)
{
  switch (cursor)
  {
    case ECursor::ARROW: return XC_left_ptr;
    case ECursor::IBEAM: return XC_xterm;
    case ECursor::WAIT:
    case ECursor::APPSTARTING: return XC_watch;
    case ECursor::CROSS: return XC_crosshair;
    case ECursor::UPARROW: return XC_sb_up_arrow;
    case ECursor::SIZENWSE: return XC_bottom_right_corner;
    case ECursor::SIZENESW: return XC_bottom_left_corner;
    case ECursor::SIZEWE: return XC_sb_h_double_arrow;
    case ECursor::SIZENS: return XC_sb_v_double_arrow;
    case ECursor::SIZEALL: return XC_fleur;
    case ECursor::INO: return XC_X_cursor;
    case ECursor::HAND: return XC_hand2;
    case ECursor::HELP: return XC_question_arrow;
  }
  return XC_left_ptr;
}

/// The folder part of a path ("" when it names none).
std::string parentFolder(const std::string& path)
{
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos)
    return {};
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}
} // namespace

X11EditorWindow::X11EditorWindow(IEditorDelegate& delegate)
  : mDelegate(delegate)
{}

X11EditorWindow::~X11EditorWindow() { Close(); }

std::unique_ptr<IEditorWindow> X11EditorWindow::Make(IEditorDelegate& delegate)
{
  return std::make_unique<X11EditorWindow>(delegate);
}

// ---- life cycle ----

bool X11EditorWindow::Create()
{
  if (mGraphics)
    return true;
  if (!mDelegate.mMakeGraphicsFunc)
    return false;
  mGraphics.reset(mDelegate.mMakeGraphicsFunc());
  if (!mGraphics)
    return false;
  mGraphics->SetPlatform(this);
  mGraphics->OpenEditor();
  // A host sizes its window from the editor's size before it embeds it: a scale kept from a larger
  // screen shrinks to this one already (its place on the screen is known once the window opens).
  if (_XDisplay* display = os::OpenX11Display())
  {
    mScreenWidth = DisplayWidth(display, DefaultScreen(display));
    mScreenHeight = DisplayHeight(display, DefaultScreen(display));
    XCloseDisplay(display);
    mGraphics->FitToRoom();
  }
  return true;
}

bool X11EditorWindow::Open(uintptr_t parent)
{
  if (!mGraphics || mDisplay || parent == 0)
    return false;
  mDisplay = os::OpenX11Display();
  if (!mDisplay)
    return false;
  mErrorGuard = std::make_unique<os::X11ErrorGuard>(mDisplay);
  const int screen = DefaultScreen(mDisplay);
  mParent = static_cast<Window>(parent);
  // A scale kept from a larger screen shrinks to the room below and right of the host's window
  // before the window takes its size (the host learns the new size through mOnResize).
  mGraphics->FitToRoom();
  XSetWindowAttributes attrs{};
  attrs.event_mask = kEventMask;
  attrs.background_pixmap = None; // the editor paints every pixel
  attrs.border_pixel = 0;
  mErrorGuard->Failed();
  mWindow =
      XCreateWindow(mDisplay, mParent, 0, 0, static_cast<unsigned>(mGraphics->WindowWidth()),
                    static_cast<unsigned>(mGraphics->WindowHeight()), 0, DefaultDepth(mDisplay, screen), InputOutput,
                    DefaultVisual(mDisplay, screen), CWEventMask | CWBackPixmap | CWBorderPixel, &attrs);
  if (!mWindow || mErrorGuard->Failed()) // a parent id the server does not know
  {
    mWindow = 0;
    DestroyWindow();
    return false;
  }
  // The editor's image (cairo ARGB32, native byte order) goes to the window as it is when the
  // window's visual keeps pixels the same way; other visuals take cairo's xlib surface.
  const Visual* visual = DefaultVisual(mDisplay, screen);
  const int depth = DefaultDepth(mDisplay, screen);
  mDirectUpload = (depth == 24 || depth == 32) && visual->red_mask == 0xFF0000 && visual->green_mask == 0x00FF00 &&
      visual->blue_mask == 0x0000FF;
  if (mDirectUpload)
    mGC = XCreateGC(mDisplay, mWindow, 0, nullptr);
  else
    mXSurface = cairo_xlib_surface_create(mDisplay, mWindow, DefaultVisual(mDisplay, screen), mGraphics->WindowWidth(),
                                          mGraphics->WindowHeight());
  mClipboard = std::make_unique<os::X11Clipboard>(mDisplay, mWindow);
  mDropTarget = std::make_unique<os::XdndReceiver>(
      mDisplay, mWindow, [this](const std::vector<std::string>& paths, int x, int y) {
        const float s = mGraphics->GetDrawScale();
        mGraphics->OnDrop(paths.front().c_str(), static_cast<float>(x) / s, static_cast<float>(y) / s);
      });
  XDefineCursor(mDisplay, mWindow, CursorFor(mCursor));
  mGraphics->DrawFullFrame();
  XFlush(mDisplay);
  return true;
}

void X11EditorWindow::DestroyWindow()
{
  if (!mDisplay)
    return;
  mDropTarget.reset();
  mClipboard.reset();
  if (mXSurface)
  {
    cairo_surface_finish(mXSurface);
    cairo_surface_destroy(mXSurface);
    mXSurface = nullptr;
  }
  if (mGC)
    XFreeGC(mDisplay, mGC);
  mGC = nullptr;
  for (auto& [shape, cursor] : mCursors)
    XFreeCursor(mDisplay, cursor);
  mCursors.clear();
  if (mBlankCursor)
    XFreeCursor(mDisplay, mBlankCursor);
  mBlankCursor = 0;
  // The host may have destroyed its window, and ours with it, already: the guard takes the error.
  if (mWindow && !mWindowGone)
    XDestroyWindow(mDisplay, mWindow);
  mWindow = 0;
  mParent = 0;
  mWindowGone = false;
  mErrorGuard.reset();
  XCloseDisplay(mDisplay);
  mDisplay = nullptr;
}

void X11EditorWindow::Close()
{
  if (mGraphics)
  {
    mGraphics->CloseEditor();
    mGraphics->RemoveAllControls();
    mPathEntry = nullptr;
  }
  mGraphics.reset(); // before the window: the editor's surface and controls go first
  DestroyWindow();
}

bool X11EditorWindow::Show(bool show)
{
  if (!mDisplay)
    return false;
  if (show)
    XMapRaised(mDisplay, mWindow);
  else
    XUnmapWindow(mDisplay, mWindow);
  XFlush(mDisplay);
  return true;
}

bool X11EditorWindow::SetScale(double scale)
{
  if (!mGraphics || !(scale > 0.) || !std::isfinite(scale))
    return false;
  mGraphics->Resize(mGraphics->Width(), mGraphics->Height(), static_cast<float>(scale));
  return std::fabs(mGraphics->GetDrawScale() - scale) < 1e-6;
}

void X11EditorWindow::GetPixelSize(uint32_t& width, uint32_t& height) const
{
  width = mGraphics ? static_cast<uint32_t>(mGraphics->WindowWidth()) : 0;
  height = mGraphics ? static_cast<uint32_t>(mGraphics->WindowHeight()) : 0;
}

bool X11EditorWindow::FitToHostSize(uint32_t width, uint32_t height)
{
  uint32_t w = 0, h = 0;
  GetPixelSize(w, h);
  if (!mGraphics || (w == width && h == height))
    return w == width && h == height && w > 0;
  const int logicalW = mGraphics->Width(), logicalH = mGraphics->Height();
  const float fit =
      mGraphics->GetFittingScale(logicalW, logicalH, static_cast<int>(std::min<uint32_t>(width, 1u << 20)),
                                 static_cast<int>(std::min<uint32_t>(height, 1u << 20)));
  // A smaller window shrinks the editor; a larger one gives back what an earlier fit took, up to
  // the user's scale. The user's scale itself stays.
  const float scale = std::min(std::max(mGraphics->GetDrawScale(), mGraphics->GetUserScale()), fit);
  if (scale != mGraphics->GetDrawScale())
  {
    const bool wasHostSizing = std::exchange(mHostSizing, true);
    mGraphics->Resize(logicalW, logicalH, scale);
    mHostSizing = wasHostSizing;
  }
  GetPixelSize(w, h);
  return w == width && h == height;
}

int X11EditorWindow::ConnectionFd() const { return mDisplay ? ConnectionNumber(mDisplay) : -1; }

int X11EditorWindow::FramePeriodMs() const
{
  const int fps = mGraphics && mGraphics->FPS() > 0 ? mGraphics->FPS() : 60;
  return std::max(1, static_cast<int>(1000 / fps));
}

bool X11EditorWindow::RenderToPNG(const char* path)
{
  return mGraphics && path && mGraphics->RenderToPNG(path, mGraphics->GetDrawScale());
}

// ---- events ----

void X11EditorWindow::ProcessEvents()
{
  if (!mDisplay)
    return;
  // Events are taken one at a time: a handler may close the window (and the connection).
  while (mDisplay && XPending(mDisplay) > 0)
  {
    XEvent event;
    XNextEvent(mDisplay, &event);
    HandleEvent(event);
  }
}

void X11EditorWindow::OnFrameTimer()
{
  ProcessEvents();
  mIdleFramesUnread = 0;
  FrameAfterEvents(true);
}

void X11EditorWindow::OnIdleFrame(bool eventsWatched)
{
  if (!eventsWatched || ++mIdleFramesUnread >= kIdleFramesPerRead)
  {
    OnFrameTimer();
    return;
  }
  // What arrives on the connection wakes the host, which hands it to ProcessEvents before this
  // tick: only events already read are left to take, without another read of the connection.
  while (mDisplay && XEventsQueued(mDisplay, QueuedAlready) > 0)
  {
    XEvent event;
    XNextEvent(mDisplay, &event);
    HandleEvent(event);
  }
  FrameAfterEvents(false);
}

void X11EditorWindow::FrameAfterEvents(bool readConnection)
{
  os::ReapDetached();
  if (os::IFilePrompter* prompter = os::GetFilePrompterOverride())
    prompter->Poll();
  mPrompter.Poll();
  if (mPathEntry)
    mPathEntry->Poll();
  mLastFramePainted = mGraphics && !mGraphics->OnFrame().Empty();
  if (!mDisplay)
    return;
  // XFlush also reads the connection: a frame that must not read it flushes only when a request
  // was made since the last flush.
  if (readConnection || XNextRequest(mDisplay) != mFlushedRequest)
    XFlush(mDisplay);
  mFlushedRequest = XNextRequest(mDisplay);
}

bool X11EditorWindow::IsResting() const
{
  // Events that our own calls read into Xlib's queue make the connection no more readable: they
  // would wait there while the timers rest.
  return !mLastFramePainted && mGraphics && mGraphics->IsResting() && !mPrompter.HasPending() && !mPathEntry &&
      !os::GetFilePrompterOverride() && !(mDisplay && XEventsQueued(mDisplay, QueuedAlready) > 0);
}

void X11EditorWindow::HandleEvent(XEvent& event)
{
  if (mClipboard && mClipboard->HandleEvent(event))
    return;
  if (mDropTarget && mDropTarget->HandleEvent(event))
    return;
  if (!mGraphics)
    return;
  switch (event.type)
  {
    case DestroyNotify:
      if (event.xdestroywindow.window == mWindow)
        mWindowGone = true; // the host destroyed its window with ours in it
      break;
    case Expose: Blit(event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height); break;
    case ButtonPress:
    case ButtonRelease: HandleButton(event, event.type == ButtonPress); break;
    case MotionNotify: HandleMotion(event); break;
    case LeaveNotify:
      if (!mButtons && event.xcrossing.mode == NotifyNormal)
        mGraphics->OnMouseOut();
      break;
    case FocusOut:
      // Typing went elsewhere: an open text entry keeps what was typed, as a click outside would.
      if (event.xfocus.mode == NotifyNormal && event.xfocus.detail != NotifyInferior &&
          event.xfocus.detail != NotifyPointer && mGraphics->IsTextEntryOpen())
        mGraphics->GetTextEntryControl()->Commit();
      break;
    case KeyPress:
    case KeyRelease: HandleKey(event, event.type == KeyPress); break;
    default: break;
  }
}

void X11EditorWindow::HandleButton(const XEvent& xevent, bool press)
{
  const XButtonEvent& event = xevent.xbutton;
  const float s = mGraphics->GetDrawScale();
  const float x = static_cast<float>(event.x) / s, y = static_cast<float>(event.y) / s;
  IMouseMod mod(event.state & Button1Mask, event.state & Button3Mask, event.state & ShiftMask,
                event.state & ControlMask, event.state & Mod1Mask);
  if (event.button == Button4 || event.button == Button5)
  {
    if (press)
      mGraphics->OnMouseWheel(x, y, mod, event.button == Button4 ? 1.f : -1.f);
    return;
  }
  if (event.button != Button1 && event.button != Button3)
    return;
  const unsigned int mask = event.button == Button1 ? Button1Mask : Button3Mask;
  mod.L = event.button == Button1;
  mod.R = event.button == Button3;
  mLastX = x;
  mLastY = y;
  if (press)
  {
    // Keys go to the editor once it was clicked, as in any window.
    XSetInputFocus(mDisplay, mWindow, RevertToParent, event.time);
    mButtons |= mask;
    mGraphics->OnMouseDown(x, y, mod);
  }
  else if (mButtons & mask)
  {
    mButtons &= ~mask;
    mGraphics->OnMouseUp(x, y, mod);
  }
}

void X11EditorWindow::HandleMotion(XEvent& event)
{
  // Only the latest position of a run of motion matters; other events keep their order.
  XEvent next;
  while (XEventsQueued(mDisplay, QueuedAlready) > 0 && XPeekEvent(mDisplay, &next) == 1 && next.type == MotionNotify &&
         next.xmotion.window == mWindow)
    XNextEvent(mDisplay, &event);
  const XMotionEvent& motion = event.xmotion;
  const float s = mGraphics->GetDrawScale();
  const float x = static_cast<float>(motion.x) / s, y = static_cast<float>(motion.y) / s;
  const IMouseMod mod(mButtons & Button1Mask, mButtons & Button3Mask, motion.state & ShiftMask,
                      motion.state & ControlMask, motion.state & Mod1Mask);
  if (mButtons)
    mGraphics->OnMouseDrag(x, y, x - mLastX, y - mLastY, mod);
  else
    mGraphics->OnMouseOver(x, y, mod);
  mLastX = x;
  mLastY = y;
}

void X11EditorWindow::HandleKey(XEvent& xevent, bool press)
{
  XKeyEvent& event = xevent.xkey;
  KeySym keysym = NoSymbol;
  char ignored[8];
  XLookupString(&event, ignored, sizeof(ignored), &keysym, nullptr); // applies Shift and Lock
  const IKeyPress key = KeyPressFromKeysym(keysym, event.state);
  if (key.VK == kVK_NONE && !key.utf8[0])
    return;
  const float s = mGraphics->GetDrawScale();
  const float x = static_cast<float>(event.x) / s, y = static_cast<float>(event.y) / s;
  if (press)
    mGraphics->OnKeyDown(x, y, key);
  else
    mGraphics->OnKeyUp(x, y, key);
}

// ---- drawing and size ----

void X11EditorWindow::Blit(int x, int y, int w, int h)
{
  if ((!mXSurface && !mGC) || !mGraphics || mWindowGone || w <= 0 || h <= 0)
    return;
  cairo_surface_t* image = mGraphics->GetSurface();
  if (!image)
  {
    mGraphics->DrawFullFrame(); // paints and then shows the whole surface
    return;
  }
  cairo_surface_flush(image);
  const int width = cairo_image_surface_get_width(image), height = cairo_image_surface_get_height(image);
  x = std::max(0, x);
  y = std::max(0, y);
  w = std::min(w, width - x);
  h = std::min(h, height - y);
  if (w <= 0 || h <= 0)
    return;
  if (mGC)
  {
    XImage* ximage =
        XCreateImage(mDisplay, DefaultVisual(mDisplay, DefaultScreen(mDisplay)),
                     static_cast<unsigned>(DefaultDepth(mDisplay, DefaultScreen(mDisplay))), ZPixmap, 0,
                     reinterpret_cast<char*>(cairo_image_surface_get_data(image)), static_cast<unsigned>(width),
                     static_cast<unsigned>(height), 32, cairo_image_surface_get_stride(image));
    if (!ximage)
      return;
    ximage->byte_order = LSBFirst; // cairo's pixels are native 32-bit words (this is a little-endian build)
    XPutImage(mDisplay, mWindow, mGC, ximage, x, y, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h));
    ximage->data = nullptr; // the pixels belong to the editor's surface
    XDestroyImage(ximage);
    return;
  }
  cairo_t* cr = cairo_create(mXSurface);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, image, 0., 0.);
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(mXSurface);
}

void X11EditorWindow::OnAreaRepainted(const IRECT& area)
{
  const IRECT px = area.GetScaled(mGraphics ? mGraphics->GetDrawScale() : 1.f).GetPixelAligned();
  Blit(static_cast<int>(px.L), static_cast<int>(px.T), static_cast<int>(px.W()), static_cast<int>(px.H()));
  if (mDisplay)
    XFlush(mDisplay);
}

bool X11EditorWindow::GetRoomInPixels(int& width, int& height) const
{
  if (!mDisplay)
  {
    width = mScreenWidth;
    height = mScreenHeight;
    return width > 0 && height > 0;
  }
  const int screen = DefaultScreen(mDisplay);
  width = DisplayWidth(mDisplay, screen);
  height = DisplayHeight(mDisplay, screen);
  // The editor sits at the host window's origin: it has the room from there to the screen's
  // right and bottom edges. A window off the screen (or gone) leaves the screen's size.
  const Window root = RootWindow(mDisplay, screen);
  int x = 0, y = 0;
  Window child = 0;
  if (!mParent || mParent == root)
    return width > 0 && height > 0;
  const bool placed = XTranslateCoordinates(mDisplay, mParent, root, 0, 0, &x, &y, &child);
  if (!mErrorGuard->Failed() && placed && x < width && y < height)
  {
    width -= std::max(x, 0);
    height -= std::max(y, 0);
  }
  return width > 0 && height > 0;
}

bool X11EditorWindow::OnEditorPixelSizeChanged(int width, int height)
{
  if (width <= 0 || height <= 0)
    return true;
  // Before the window exists (the scale fitting the screen as it opens) the host only learns the
  // size: it has shown nothing larger.
  if (!mHostSizing && mOnResize && !mOnResize(static_cast<uint32_t>(width), static_cast<uint32_t>(height)) && mWindow)
    return false;
  if (mDisplay && mWindow)
  {
    // The host may have given another size while it answered: the window takes the editor's.
    width = mGraphics->WindowWidth();
    height = mGraphics->WindowHeight();
    XResizeWindow(mDisplay, mWindow, static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (mXSurface)
      cairo_xlib_surface_set_size(mXSurface, width, height);
    XFlush(mDisplay);
  }
  return true;
}

// ---- cursors ----

unsigned long X11EditorWindow::CursorFor(ECursor cursor)
{
  if (auto it = mCursors.find(cursor); it != mCursors.end())
    return it->second;
  const Cursor c = XCreateFontCursor(mDisplay, cursorShape(cursor));
  mCursors[cursor] = c;
  return c;
}

void X11EditorWindow::SetMouseCursor(ECursor cursor)
{
  IGraphicsPlatform::SetMouseCursor(cursor);
  mCursor = cursor;
  if (mDisplay && !mCursorHidden)
  {
    XDefineCursor(mDisplay, mWindow, CursorFor(cursor));
    XFlush(mDisplay);
  }
}

void X11EditorWindow::HideMouseCursor(bool hide, bool lock)
{
  IGraphicsPlatform::HideMouseCursor(hide, lock);
  if (!mDisplay || hide == mCursorHidden)
    return;
  mCursorHidden = hide;
  if (hide)
  {
    if (!mBlankCursor)
    {
      static const char empty[8] = {};
      const Pixmap pixmap = XCreateBitmapFromData(mDisplay, mWindow, empty, 8, 8);
      XColor black{};
      mBlankCursor = XCreatePixmapCursor(mDisplay, pixmap, pixmap, &black, &black, 0, 0);
      XFreePixmap(mDisplay, pixmap);
    }
    XDefineCursor(mDisplay, mWindow, mBlankCursor);
    // A locked cursor comes back where it was hidden, however far the drag went.
    mRestorePointer = lock;
    const float s = mGraphics->GetDrawScale();
    mHiddenAtX = static_cast<int>(mLastX * s);
    mHiddenAtY = static_cast<int>(mLastY * s);
  }
  else
  {
    if (mRestorePointer)
      XWarpPointer(mDisplay, None, mWindow, 0, 0, 0, 0, mHiddenAtX, mHiddenAtY);
    XDefineCursor(mDisplay, mWindow, CursorFor(mCursor));
  }
  XFlush(mDisplay);
}

// ---- clipboard, URLs, prompts ----

bool X11EditorWindow::GetTextFromClipboard(std::string& text)
{
  if (!mClipboard)
    return IGraphicsPlatform::GetTextFromClipboard(text);
  return mClipboard->GetText(text);
}

bool X11EditorWindow::SetTextInClipboard(const std::string& text)
{
  if (!mClipboard)
    return IGraphicsPlatform::SetTextInClipboard(text);
  return mClipboard->SetText(text);
}

bool X11EditorWindow::OpenURL(const std::string& url)
{
  IGraphicsPlatform::OpenURL(url);
  return os::OpenWithDesktop(url);
}

void X11EditorWindow::Prompt(const os::PromptRequest& request, os::PromptCompletion completion)
{
  os::IFilePrompter* prompter = os::GetFilePrompterOverride();
  if (!prompter)
    prompter = &mPrompter;
  if (prompter->Prompt(request, completion))
    return;
  // No dialog program: the path is typed into the editor.
  if (!mGraphics)
  {
    completion("");
    return;
  }
  if (mPathEntry)
    mPathEntry->Poll();
  const char* caption = request.kind == os::EPromptKind::OpenFile ? "Open file:"
      : request.kind == os::EPromptKind::SaveFile                 ? "Save as:"
                                                                  : "Folder:";
  const bool save = request.kind == os::EPromptKind::SaveFile;
  std::string start = request.dir;
  if (request.kind != os::EPromptKind::ChooseFolder && !start.empty() && start.back() != '/')
    start += "/"; // the start folder, to be followed by a file name
  if (save && !request.fileName.empty())
    start += request.fileName;
  mPathEntry = IPathEntryControl::Open(
      *mGraphics, caption, start,
      [this, completion](const std::string& path) {
        mPathEntry = nullptr;
        completion(path);
      },
      save, request.kind == os::EPromptKind::ChooseFolder ? std::string() : request.extensions,
      // A folder is typed whole (nothing follows the start folder): typing replaces it.
      request.kind == os::EPromptKind::ChooseFolder);
}

void X11EditorWindow::PromptForFile(const std::string& fileName, const std::string& dir, EFileAction action,
                                    const std::string& extensions, FileCompletion completion)
{
  os::PromptRequest request;
  request.kind = action == EFileAction::Save ? os::EPromptKind::SaveFile : os::EPromptKind::OpenFile;
  request.dir = dir;
  request.fileName = fileName;
  request.extensions = extensions;
  request.title = action == EFileAction::Save ? "Save" : "Open";
  Prompt(request, [completion, dir](const std::string& path) {
    if (completion)
      completion(path, path.empty() ? dir : parentFolder(path));
  });
}

void X11EditorWindow::PromptForDirectory(const std::string& dir, DirCompletion completion)
{
  os::PromptRequest request;
  request.kind = os::EPromptKind::ChooseFolder;
  request.dir = dir;
  request.title = "Choose a folder";
  Prompt(request, [completion](const std::string& path) {
    if (completion)
      completion(path);
  });
}
