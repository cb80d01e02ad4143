// See Vst3PlugView.h.
#include "framework/vst3/Vst3PlugView.h"

#include "framework/plugin/PluginBase.h"
#include "framework/plugin/WrapperSupport.h"
#include "framework/vst3/Vst3PluginWrapper.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

using wrapper::guarded;

Vst3PlugView* Vst3PlugView::Create(Vst3PluginWrapper& owner, PluginBase& plugin)
{
  // A plug-in without a window maker has no editor, as does a window whose Create fails.
  if (!plugin.mMakeWindowFunc)
    return nullptr;
  return guarded(static_cast<Vst3PlugView*>(nullptr), [&]() -> Vst3PlugView* {
    std::unique_ptr<IEditorWindow> window = plugin.mMakeWindowFunc();
    if (!window || !window->Create())
      return nullptr;
    auto* view = new Vst3PlugView(owner, plugin, std::move(window));
    // OnUIOpen runs only once the view exists; the destructor pairs it with OnUIClose.
    plugin.OnUIOpen();
    return view;
  });
}

// The pacer's callbacks give it the window only while attached, set the frame timer to the
// window's frame period or to 0, and report whether the X connection is being watched.
Vst3PlugView::Vst3PlugView(Vst3PluginWrapper& owner, PluginBase& plugin, std::unique_ptr<IEditorWindow> window)
  : mOwner(owner),
    mPlugin(plugin),
    mWindow(std::move(window)),
    mFrames({[this] { return mAttached ? mWindow.get() : nullptr; },
             [this] { return mFrameTimer.Set(mWindow->FramePeriodMs()); }, [this] { return mFrameTimer.Set(0); },
             [this] { return mRegisteredFd >= 0; }})
{
  // The view keeps its owner alive, since mPlugin belongs to it; the destructor releases it last.
  mOwner.addRef();
  // The editor's resize requests go to the host's frame as a rect at the origin, e.g. 800 by 600
  // gives {0, 0, 800, 600}. They fail when there is no frame or the host refuses.
  mWindow->mOnResize = [this](uint32_t width, uint32_t height) {
    vst3::ViewRect rect{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
    return mFrame && mFrame->resizeView(this, &rect) == vst3::kOk;
  };
}

Vst3PlugView::~Vst3PlugView()
{
  // Detaches from the run loop first, so no timer or fd callback reaches a view being torn down.
  removed();
  guarded(0, [&] {
    mPlugin.OnUIClose();
    return 0;
  });
  mWindow->Close();
  mWindow.reset();
  // The run loop is released only after the window is gone.
  ReleaseRunLoop();
  // Releasing the owner may free the plug-in, so nothing touches mPlugin after this.
  mOwner.release();
}

vst3::Result Vst3PlugView::queryInterface(const vst3::Uid iid, void** object)
{
  if (!object)
    return vst3::kBadArgument;
  *object = nullptr;
  // The timer and fd interfaces are this same view, handed to the run loop in attached.
  if (vst3::Unknown::kIid.Equals(iid) || vst3::PlugView::kIid.Equals(iid))
    *object = static_cast<vst3::PlugView*>(this);
  else if (vst3::TimerHandler::kIid.Equals(iid))
    *object = static_cast<vst3::TimerHandler*>(this);
  else if (vst3::FdHandler::kIid.Equals(iid))
    *object = static_cast<vst3::FdHandler*>(this);
  else
    return vst3::kNoInterface;
  addRef();
  return vst3::kOk;
}

uint32_t Vst3PlugView::addRef() { return mRefs.fetch_add(1, std::memory_order_relaxed) + 1; }

uint32_t Vst3PlugView::release()
{
  // The count starts at 1, so the caller of Create holds the first reference.
  const uint32_t left = mRefs.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0)
    delete this;
  return left;
}

vst3::Result Vst3PlugView::isPlatformTypeSupported(vst3::IdText type)
{
  // Only the X11 embed type is accepted; a null type gives kFalse.
  return type && !std::strcmp(type, vst3::kPlatformX11) ? vst3::kTrue : vst3::kFalse;
}

vst3::Result Vst3PlugView::setFrame(vst3::PlugFrame* frame)
{
  if (mAttached && frame != mFrame)
    removed(); // the timers belong to the old frame's run loop
  // Drops the run loop reference that the previous frame's queryInterface added. A null frame
  // leaves the view with no run loop, and attached then fails.
  ReleaseRunLoop();
  mFrame = frame;
  void* runLoop = nullptr;
  if (frame && frame->queryInterface(vst3::RunLoop::kIid.bytes, &runLoop) == vst3::kOk && runLoop)
    mRunLoop = static_cast<vst3::RunLoop*>(runLoop);
  return vst3::kOk;
}

void Vst3PlugView::ReleaseRunLoop()
{
  if (mRunLoop)
    mRunLoop->release();
  mRunLoop = nullptr;
}

vst3::Result Vst3PlugView::attached(void* parent, vst3::IdText type)
{
  // A view is attached once; hosts make a new view to show the editor again.
  if (mAttached || mWasAttached || !parent || isPlatformTypeSupported(type) != vst3::kTrue || !mRunLoop)
    return vst3::kFalse;
  // The parent pointer is the X window id, passed on as an integer.
  if (!guarded(false, [&] { return mWindow->Open(reinterpret_cast<uintptr_t>(parent)); }))
    return vst3::kFalse;
  // The frame timer joins the run loop here and leaves it in removed: a paused one skips its frames.
  if (!mFrameTimer.Join(mRunLoop, this, mWindow->FramePeriodMs()) || !mFrames.Start())
  {
    // Undoes the join and hides the window; mAttached stays false, so removed does nothing.
    mFrameTimer.Leave();
    mWindow->Show(false);
    return vst3::kFalse;
  }
  mAttached = true;
  mWasAttached = true;
  mOwner.SetAttachedView(this);
  const int fd = mWindow->ConnectionFd();
  // Watching the connection is optional; on failure mRegisteredFd stays -1 and Resting never
  // holds.
  if (fd >= 0 && mRunLoop->registerEventHandler(this, fd) == vst3::kOk)
    mRegisteredFd = fd;
  if (!mOwner.HasIdleTimer())
    mDrivesIdle = mOwner.DriveIdleFrom(mRunLoop);
  mWindow->Show(true);
  return vst3::kOk;
}

vst3::Result Vst3PlugView::removed()
{
  // Not attached: nothing to undo. This makes the destructor's call harmless after the host's own
  // removed.
  if (!mAttached)
    return vst3::kOk;
  // Steps run in reverse of attached, each undoing what attached registered.
  if (mRegisteredFd >= 0)
    mRunLoop->unregisterEventHandler(this);
  mRegisteredFd = -1;
  mFrames.Stop();
  mFrameTimer.Leave();
  mOwner.SetAttachedView(nullptr);
  if (mDrivesIdle)
    mOwner.DriveIdleFrom(nullptr);
  mDrivesIdle = false;
  mAttached = false;
  mWindow->Show(false);
  return vst3::kOk;
}

vst3::Result Vst3PlugView::getSize(vst3::ViewRect* size)
{
  if (!size)
    return vst3::kBadArgument;
  uint32_t width = 0, height = 0;
  mWindow->GetPixelSize(width, height);
  *size = {0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
  // A zero width or height gives kFalse, with the zero rect still written.
  return width > 0 && height > 0 ? vst3::kOk : vst3::kFalse;
}

vst3::Result Vst3PlugView::onSize(vst3::ViewRect* newSize)
{
  // The host confirms the size the editor asked for, or gives a smaller one, which the editor's
  // scale then fits (a larger one later brings it back up to the user's scale; the user's scale
  // and the project stay as they are).
  if (!newSize)
    return vst3::kFalse;
  // Computed in 64 bits: right = INT32_MAX with left = INT32_MIN gives 4294967295, which would
  // overflow int32.
  const int64_t w = static_cast<int64_t>(newSize->right) - newSize->left;
  const int64_t h = static_cast<int64_t>(newSize->bottom) - newSize->top;
  if (w <= 0 || h <= 0)
    return vst3::kFalse;
  // Clamped so that any positive 64-bit extent fits the window's uint32 size.
  const auto width = static_cast<uint32_t>(std::min<int64_t>(w, UINT32_MAX));
  const auto height = static_cast<uint32_t>(std::min<int64_t>(h, UINT32_MAX));
  return guarded(false, [&] { return mWindow->FitToHostSize(width, height); }) ? vst3::kOk : vst3::kFalse;
}

vst3::Result Vst3PlugView::checkSizeConstraint(vst3::ViewRect* rect)
{
  vst3::ViewRect now{};
  if (!rect || getSize(&now) != vst3::kOk)
    return vst3::kBadArgument;
  // The rect keeps its origin and takes the current size: {10, 20, 500, 500} with an 800 by 600
  // editor becomes {10, 20, 810, 620}.
  rect->right = rect->left + now.right;
  rect->bottom = rect->top + now.bottom;
  return vst3::kOk;
}

void Vst3PlugView::onTimer()
{
  // Due filters out the ticks of a paused frame timer, which stays registered with the run loop.
  if (mFrameTimer.Due())
    mFrames.OnFrameTimer();
}

void Vst3PlugView::onFDIsSet(int fd)
{
  // Events on a stale fd or after removed are ignored; new events also wake the owner's idle
  // timer.
  if (mAttached && fd == mRegisteredFd)
  {
    mFrames.OnEvents();
    mOwner.WakeIdle();
  }
}
