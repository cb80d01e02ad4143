// The CLAP editor of one plug-in instance ("clap.gui" for the "x11" window API, embedded in the
// host's window). The editor runs entirely on the host's main thread: the host's timer-support
// drives the frame timer (the idle timer belongs to the wrapper and runs with or without an
// editor) and its posix-fd-support reports the X connection's events, which also wake the wrapper's
// resting idle timer. A host without posix-fd-support still works: each frame reads the connection
// first (and the idle timer never rests). A host without timer-support gets no editor: create
// refuses and says why in the host's log. Main thread only.
#pragma once

#include "framework/clap/ClapEditorSnapshotAbi.h"
#include "framework/clap/ClapHostServicesAbi.h"
#include "framework/plugin/FrameTimerPacer.h"
#include "framework/plugin/HostTimerSlot.h"
#include "framework/plugin/IEditorWindow.h"

#include <functional>
#include <memory>

class PluginBase;

class ClapGui
{
public:
  ClapGui(PluginBase& plugin, const clap_host_t* host);
  /// Destroys an editor the host left open.
  ~ClapGui();
  ClapGui(const ClapGui&) = delete;
  ClapGui& operator=(const ClapGui&) = delete;

  /// Looks up the host's extensions (from the plug-in's init).
  void Init();

  bool IsApiSupported(const char* api, bool isFloating) const;
  bool Create(const char* api, bool isFloating);
  void Destroy();
  /// Ignored (false): the editor keeps the user's scale.
  bool SetScale(double scale);
  bool GetSize(uint32_t& width, uint32_t& height) const;
  /// The host's window has this size: true when the editor has it too (it shrinks to fit a
  /// smaller one, not below its least scale).
  bool SetSize(uint32_t width, uint32_t height);
  bool SetParent(const clap_window_t& window);
  bool Show(bool show);

  /// Renders the editor (a temporary one when none is open) into a PNG file; needs no display.
  bool RenderToPNG(const char* path);

  /// A host timer fired; true when it was the frame timer. The frame timer pauses while the
  /// editor rests (see FrameTimerPacer).
  bool OnTimer(clap_id timerId);
  /// Events on the connection; they bring a paused frame timer back.
  void OnFd(int fd, clap_posix_fd_flags_t flags);
  /// After the plug-in's idle tick: it draws for a paused frame timer.
  void OnIdleTick();
  /// Makes a frame timer change that waited for the end of the host's timer callback (see
  /// HostTimerSlot); from the plug-in's on_main_thread.
  void SettleTimers() { mFrameTimerSlot.Settle(); }
  /// True when no editor is open, or when it rests (its frame timer paused) and the host watches
  /// its connection, so that events wake it: the idle timer may rest too.
  bool Resting() const { return !mWindow || (mFrames.Paused() && mRegisteredFd >= 0); }
  /// Called after events on the connection were handled (the wrapper wakes its idle timer).
  std::function<void()> mOnEvents;

  static const clap_plugin_gui_t sGuiExtension;
  static const clap_plugin_posix_fd_support_t sFdExtension;
  static const korvel_plugin_editor_snapshot_t sSnapshotExtension;

private:
  PluginBase& mPlugin;
  const clap_host_t* mHost;
  const clap_host_gui_t* mHostGui = nullptr;
  const clap_host_timer_support_t* mHostTimer = nullptr;
  const clap_host_posix_fd_support_t* mHostFd = nullptr;

  std::unique_ptr<IEditorWindow> mWindow;
  clap_id mFrameTimer = CLAP_INVALID_ID;
  bool RegisterFrameTimer(int periodMs);
  bool UnregisterFrameTimer();
  HostTimerSlot mFrameTimerSlot;
  FrameTimerPacer mFrames;
  int mRegisteredFd = -1;
  bool mParented = false;
};
