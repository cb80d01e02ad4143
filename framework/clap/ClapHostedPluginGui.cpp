// ClapHostedPlugin: the host's timers, file descriptors and main-thread callbacks served by a main loop, and the
// plug-in's editor embedded in a window of ours. Main thread only.
#include "framework/clap/ClapHostedPlugin.h"

#include "framework/clap/ClapEditorSnapshotAbi.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>
#include <utility>

// Ids count up from 1 (1, 2, 3 ...) and are never handed out twice by this counter, so an id the
// plug-in unregistered cannot match a newer timer. When a loop is attached the timer is served at
// once; otherwise AttachMainLoop serves it later. The result is always true.
bool ClapHostedPlugin::RegisterTimer(uint32_t periodMs, clap_id& id)
{
  id = mNextTimerId++;
  mTimers.push_back({id, periodMs, 0});
  if (mLoop)
    ServeTimer(mTimers.back());
  return true;
}

// An unknown id gives false. The loop's timer is removed only when one was added (loopId not 0),
// and this happens before the entry is erased.
bool ClapHostedPlugin::UnregisterTimer(clap_id id)
{
  const auto it = std::find_if(mTimers.begin(), mTimers.end(), [id](const HostTimer& t) { return t.id == id; });
  if (it == mTimers.end())
    return false;
  if (mLoop && it->loopId)
    mLoop->RemoveTimer(it->loopId);
  mTimers.erase(it);
  return true;
}

// A negative descriptor is refused, and so is one that is already registered, so each descriptor
// appears at most once in mFds and in the loop.
bool ClapHostedPlugin::RegisterFd(int fd, clap_posix_fd_flags_t flags)
{
  if (fd < 0 || std::any_of(mFds.begin(), mFds.end(), [fd](const HostFd& f) { return f.fd == fd; }))
    return false;
  mFds.push_back({fd, flags});
  if (mLoop)
    ServeFd(mFds.back());
  return true;
}

bool ClapHostedPlugin::UnregisterFd(int fd)
{
  const auto it = std::find_if(mFds.begin(), mFds.end(), [fd](const HostFd& f) { return f.fd == fd; });
  if (it == mFds.end())
    return false;
  if (mLoop)
    mLoop->RemoveFd(fd);
  mFds.erase(it);
  return true;
}

// The callback captures the clap id rather than the HostTimer: mTimers is a vector, so a later
// push_back or erase may move the entry while the loop still holds the callback. The loop's id is
// stored back so that UnregisterTimer and AttachMainLoop can remove it.
void ClapHostedPlugin::ServeTimer(HostTimer& timer)
{
  const clap_id id = timer.id;
  timer.loopId = mLoop->AddTimer(static_cast<int>(timer.periodMs), [this, id] {
    if (mTimerSupport && mTimerSupport->on_timer)
      mTimerSupport->on_timer(mPlugin, id);
  });
}

// CLAP flags become poll events and back again. For example, READ|WRITE registers POLLIN|POLLOUT,
// and a revents of POLLHUP reaches on_fd as CLAP_POSIX_FD_ERROR. The loop passes the descriptor
// back as which.
void ClapHostedPlugin::ServeFd(const HostFd& fd)
{
  short events = 0;
  if (fd.flags & CLAP_POSIX_FD_READ)
    events |= POLLIN;
  if (fd.flags & CLAP_POSIX_FD_WRITE)
    events |= POLLOUT;
  mLoop->AddFd(fd.fd, events, [this](int which, int revents) {
    clap_posix_fd_flags_t flags = 0;
    if (revents & POLLIN)
      flags |= CLAP_POSIX_FD_READ;
    if (revents & POLLOUT)
      flags |= CLAP_POSIX_FD_WRITE;
    if (revents & (POLLERR | POLLHUP | POLLNVAL))
      flags |= CLAP_POSIX_FD_ERROR;
    if (mFdSupport && mFdSupport->on_fd)
      mFdSupport->on_fd(mPlugin, which, flags);
  });
}

// Everything is first removed from the old loop, with each timer's loopId reset to 0, and then
// added to the new one; attaching the same loop again re-registers all of it. A request_callback
// made while no loop was attached is answered at the end.
void ClapHostedPlugin::AttachMainLoop(os::MainLoop* loop)
{
  if (mLoop)
  {
    for (HostTimer& t : mTimers)
      if (t.loopId)
        mLoop->RemoveTimer(std::exchange(t.loopId, 0));
    for (const HostFd& f : mFds)
      mLoop->RemoveFd(f.fd);
    if (mWakeFd >= 0)
      mLoop->RemoveFd(mWakeFd);
  }
  mLoop = loop;
  if (!mLoop)
    return;
  for (HostTimer& t : mTimers)
    ServeTimer(t);
  for (const HostFd& f : mFds)
    ServeFd(f);
  // The plug-in's request_callback wakes the loop through this descriptor; on_main_thread follows.
  if (mWakeFd >= 0)
    mLoop->AddFd(mWakeFd, POLLIN, [this](int fd, int) {
      // Reads the pending wake-up count off the descriptor so the loop stops reporting it. The
      // result is not needed, because whether on_main_thread runs depends on the pending request.
      uint64_t count = 0;
      [[maybe_unused]] const ssize_t read = ::read(fd, &count, sizeof count);
      RunMainThreadCallback();
    });
  if (mCallbackPending.load())
    RunMainThreadCallback();
}

// Opening an open editor returns true and changes nothing. Once create has succeeded, a failed
// set_parent destroys the editor again, so no half-made editor is left behind and mEditorOpen
// stays false.
bool ClapHostedPlugin::OpenEditor(unsigned long parent, std::string& error)
{
  if (mEditorOpen)
    return true;
  if (!mGui)
  {
    error = "the plug-in has no editor";
    return false;
  }
  if (!mGui->is_api_supported(mPlugin, CLAP_WINDOW_API_X11, false))
  {
    error = "the plug-in's editor does not support embedding in an X11 window";
    return false;
  }
  if (!mGui->create(mPlugin, CLAP_WINDOW_API_X11, false))
  {
    error = "the plug-in could not create its editor";
    return false;
  }
  clap_window_t window{};
  window.api = CLAP_WINDOW_API_X11;
  window.x11 = parent;
  if (!mGui->set_parent(mPlugin, &window))
  {
    mGui->destroy(mPlugin);
    error = "the plug-in's editor could not open its window (is DISPLAY set?)";
    return false;
  }
  mGui->show(mPlugin);
  mEditorOpen = true;
  return true;
}

void ClapHostedPlugin::CloseEditor()
{
  if (!mEditorOpen)
    return;
  mGui->hide(mPlugin);
  mGui->destroy(mPlugin);
  mEditorOpen = false;
}

std::pair<uint32_t, uint32_t> ClapHostedPlugin::EditorSize() const
{
  uint32_t w = 0, h = 0;
  if (!mGui || !mGui->get_size(mPlugin, &w, &h))
    return {0, 0};
  return {w, h};
}

bool ClapHostedPlugin::EditorSnapshot(const std::string& path, std::string& error) const
{
  const auto* snapshot =
      static_cast<const korvel_plugin_editor_snapshot_t*>(mPlugin->get_extension(mPlugin, KORVEL_EXT_EDITOR_SNAPSHOT));
  if (!snapshot || !snapshot->render_png)
  {
    error = "the plug-in cannot render its editor offscreen";
    return false;
  }
  // errno is cleared first so that a value left over from earlier calls is not reported as the
  // plug-in's reason.
  errno = 0;
  if (!snapshot->render_png(mPlugin, path.c_str()))
  {
    // The plug-in leaves why the file was not written in errno (0 when the picture failed).
    const int failure = errno;
    error =
        "the editor could not be rendered into " + path + (failure ? std::string(": ") + std::strerror(failure) : "");
    return false;
  }
  return true;
}
