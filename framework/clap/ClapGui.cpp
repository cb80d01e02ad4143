// See ClapGui.h.
#include "framework/clap/ClapGui.h"

#include "framework/clap/ClapPluginWrapper.h"
#include "framework/plugin/PluginBase.h"
#include "framework/plugin/WrapperSupport.h"

#include <cerrno>
#include <cstring>

namespace
{
ClapGui& guiOf(const clap_plugin_t* plugin) { return ClapPluginWrapper::FromClap(plugin).Gui(); }

bool isX11(const char* api) { return api && !std::strcmp(api, CLAP_WINDOW_API_X11); }

using wrapper::guarded;
} // namespace

ClapGui::ClapGui(PluginBase& plugin, const clap_host_t* host)
  : mPlugin(plugin),
    mHost(host),
    mFrameTimerSlot({[this](int periodMs) { return RegisterFrameTimer(periodMs); }, [this] { UnregisterFrameTimer(); },
                     [this] {
                       if (mHost && mHost->request_callback)
                         mHost->request_callback(mHost);
                     }}),
    mFrames({[this] { return mWindow.get(); },
             [this] { return mWindow && mFrameTimerSlot.Set(mWindow->FramePeriodMs()); },
             [this] { return mFrameTimerSlot.Set(0); }, [this] { return mRegisteredFd >= 0; }})
{}

ClapGui::~ClapGui() { Destroy(); }

void ClapGui::Init()
{
  if (!mHost || !mHost->get_extension)
    return;
  mHostGui = static_cast<const clap_host_gui_t*>(mHost->get_extension(mHost, CLAP_EXT_GUI));
  mHostTimer = static_cast<const clap_host_timer_support_t*>(mHost->get_extension(mHost, CLAP_EXT_TIMER_SUPPORT));
  mHostFd = static_cast<const clap_host_posix_fd_support_t*>(mHost->get_extension(mHost, CLAP_EXT_POSIX_FD_SUPPORT));
}

bool ClapGui::IsApiSupported(const char* api, bool isFloating) const
{
  // The editor lives in the host's window. The answer is about the window API only: a host probes it
  // with a bare host of its own, and what the instance's host lacks refuses create instead.
  return isX11(api) && !isFloating && mPlugin.mMakeWindowFunc;
}

bool ClapGui::Create(const char* api, bool isFloating)
{
  if (mWindow || !IsApiSupported(api, isFloating))
    return false;
  if (!mHostTimer || !mHostTimer->register_timer)
  {
    // The editor draws on the host's timers.
    const auto* log = mHost && mHost->get_extension
        ? static_cast<const clap_host_log_t*>(mHost->get_extension(mHost, CLAP_EXT_LOG))
        : nullptr;
    if (log && log->log)
      log->log(mHost, CLAP_LOG_ERROR, "no editor: the host offers no timers (timer-support), on which it draws");
    return false;
  }
  return guarded(false, [&] {
    std::unique_ptr<IEditorWindow> window = mPlugin.mMakeWindowFunc();
    if (!window || !window->Create())
      return false;
    window->mOnResize = [this](uint32_t width, uint32_t height) {
      return mHostGui && mHostGui->request_resize && mHostGui->request_resize(mHost, width, height);
    };
    mWindow = std::move(window);
    if (!mFrames.Start())
    {
      mWindow.reset();
      return false;
    }
    mParented = false;
    mPlugin.OnUIOpen();
    return true;
  });
}

void ClapGui::Destroy()
{
  if (!mWindow)
    return;
  if (mRegisteredFd >= 0 && mHostFd && mHostFd->unregister_fd)
    mHostFd->unregister_fd(mHost, mRegisteredFd);
  mRegisteredFd = -1;
  mFrames.Stop();
  mFrameTimerSlot.Stop(); // a paused timer whose removal waited
  mFrameTimer = CLAP_INVALID_ID;
  guarded(0, [&] {
    mPlugin.OnUIClose();
    return 0;
  });
  mWindow->Close();
  mWindow.reset();
  mParented = false;
}

bool ClapGui::SetScale(double scale)
{
  // The editor's scale is the user's own (the "ui_scale" preference, or the state's), kept across
  // sessions; a host factor on top would be stored with it and compound at every opening. So the
  // call is ignored, as CLAP allows, and the host learns it from the answer.
  (void)scale;
  return false;
}

bool ClapGui::GetSize(uint32_t& width, uint32_t& height) const
{
  if (!mWindow)
    return false;
  mWindow->GetPixelSize(width, height);
  return width > 0 && height > 0;
}

bool ClapGui::SetSize(uint32_t width, uint32_t height)
{
  // The size follows the editor; a host window smaller than it (a resize asked for and not fully
  // granted) makes its scale smaller, a larger one brings it back up to the user's scale. Neither
  // changes the user's scale nor marks the project.
  return mWindow && guarded(false, [&] { return mWindow->FitToHostSize(width, height); });
}

bool ClapGui::SetParent(const clap_window_t& window)
{
  if (!mWindow || mParented || !isX11(window.api) || window.x11 == 0)
    return false;
  if (!guarded(false, [&] { return mWindow->Open(static_cast<uintptr_t>(window.x11)); }))
    return false;
  mParented = true;
  const int fd = mWindow->ConnectionFd();
  if (fd >= 0 && mHostFd && mHostFd->register_fd && mHostFd->register_fd(mHost, fd, CLAP_POSIX_FD_READ))
    mRegisteredFd = fd;
  return true;
}

bool ClapGui::Show(bool show) { return mWindow && mParented && mWindow->Show(show); }

bool ClapGui::RenderToPNG(const char* path)
{
  if (!path)
    return false;
  if (mWindow)
    return guarded(false, [&] { return mWindow->RenderToPNG(path); });
  if (!mPlugin.mMakeWindowFunc)
    return false;
  return guarded(false, [&] {
    std::unique_ptr<IEditorWindow> window = mPlugin.mMakeWindowFunc();
    if (!window || !window->Create())
      return false;
    mPlugin.OnUIOpen();
    const bool ok = window->RenderToPNG(path);
    const int failure = errno; // why the file was not written, for the host
    mPlugin.OnUIClose();
    window->Close();
    errno = failure;
    return ok;
  });
}

bool ClapGui::OnTimer(clap_id timerId)
{
  if (!mWindow || timerId != mFrameTimer || mFrameTimer == CLAP_INVALID_ID)
    return false;
  mFrames.OnFrameTimer();
  return true;
}

void ClapGui::OnFd(int fd, clap_posix_fd_flags_t flags)
{
  (void)flags;
  if (mWindow && fd == mRegisteredFd)
  {
    mFrames.OnEvents();
    if (mOnEvents)
      mOnEvents();
  }
}

void ClapGui::OnIdleTick() { mFrames.OnIdleTick(); }

bool ClapGui::RegisterFrameTimer(int periodMs)
{
  clap_id timer = CLAP_INVALID_ID;
  if (!mWindow || !mHostTimer || !mHostTimer->register_timer ||
      !mHostTimer->register_timer(mHost, static_cast<uint32_t>(periodMs), &timer))
    return false;
  mFrameTimer = timer;
  return true;
}

bool ClapGui::UnregisterFrameTimer()
{
  if (mFrameTimer == CLAP_INVALID_ID || !mHostTimer || !mHostTimer->unregister_timer ||
      !mHostTimer->unregister_timer(mHost, mFrameTimer))
    return false;
  mFrameTimer = CLAP_INVALID_ID;
  return true;
}

const clap_plugin_gui_t ClapGui::sGuiExtension = {
    [](const clap_plugin_t* p, const char* api, bool isFloating) { return guiOf(p).IsApiSupported(api, isFloating); },
    [](const clap_plugin_t*, const char** api, bool* isFloating) {
      if (!api || !isFloating)
        return false;
      *api = CLAP_WINDOW_API_X11;
      *isFloating = false;
      return true;
    },
    [](const clap_plugin_t* p, const char* api, bool isFloating) { return guiOf(p).Create(api, isFloating); },
    [](const clap_plugin_t* p) { guiOf(p).Destroy(); },
    [](const clap_plugin_t* p, double scale) { return guiOf(p).SetScale(scale); },
    [](const clap_plugin_t* p, uint32_t* width, uint32_t* height) {
      return width && height && guiOf(p).GetSize(*width, *height);
    },
    [](const clap_plugin_t*) { return false; }, // can_resize
    [](const clap_plugin_t*, clap_gui_resize_hints_t*) { return false; }, // get_resize_hints
    [](const clap_plugin_t*, uint32_t*, uint32_t*) { return false; }, // adjust_size
    [](const clap_plugin_t* p, uint32_t width, uint32_t height) { return guiOf(p).SetSize(width, height); },
    [](const clap_plugin_t* p, const clap_window_t* window) { return window && guiOf(p).SetParent(*window); },
    [](const clap_plugin_t*, const clap_window_t*) { return false; }, // set_transient: no floating window
    [](const clap_plugin_t*, const char*) {}, // suggest_title
    [](const clap_plugin_t* p) { return guiOf(p).Show(true); },
    [](const clap_plugin_t* p) { return guiOf(p).Show(false); },
};

const clap_plugin_posix_fd_support_t ClapGui::sFdExtension = {
    [](const clap_plugin_t* p, int fd, clap_posix_fd_flags_t flags) { guiOf(p).OnFd(fd, flags); },
};

const korvel_plugin_editor_snapshot_t ClapGui::sSnapshotExtension = {
    [](const clap_plugin_t* p, const char* path) { return guiOf(p).RenderToPNG(path); },
};
