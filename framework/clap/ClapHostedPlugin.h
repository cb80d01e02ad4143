// Host side: one plug-in instance created from a ClapModule with our own clap_host. It offers the
// host extensions a plug-in may ask for (parameters, latency, timers, file descriptors, editor, log,
// thread check, state, preset-load) and records what the plug-in requested, and wraps the plug-in's calls for
// korvel-host and the tests. Timers and descriptors are served by an attached os::MainLoop.
// Drive it from one thread (that thread counts as the main thread; Process marks the audio role).
#pragma once

#include "framework/clap/ClapAudioExtensionsAbi.h"
#include "framework/clap/ClapEventLists.h"
#include "framework/clap/ClapHostServicesAbi.h"
#include "framework/clap/ClapModule.h"
#include "framework/os/MainLoop.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class ClapHostedPlugin
{
public:
  /// What the plug-in asked of the host so far.
  struct Requests
  {
    int restart = 0;
    int process = 0;
    int callback = 0;
    int flush = 0;
    int latencyChanged = 0;
    int paramsRescan = 0;
    int paramsRescanValues = 0; ///< rescans asking for CLAP_PARAM_RESCAN_VALUES
    int stateDirty = 0;
    int guiResize = 0;
    int guiClosed = 0;
    /// What the host's preset-load heard, in order: "loaded KIND LOCATION KEY" and "error KIND
    /// LOCATION KEY: MESSAGE" (a null text as "-").
    std::vector<std::string> presetLoad;
  };

  /// Creates and initialises the plug-in pluginId of module; null with a reason in error.
  static std::unique_ptr<ClapHostedPlugin> Create(const ClapModule& module, const char* pluginId, std::string& error);
  /// Creates the plug-in with make (given our host) and initialises it; null with a reason in error.
  static std::unique_ptr<ClapHostedPlugin>
  CreateWith(const std::function<const clap_plugin_t*(const clap_host_t*)>& make, std::string& error);
  /// Deactivates the plug-in when needed and destroys it.
  ~ClapHostedPlugin();
  ClapHostedPlugin(const ClapHostedPlugin&) = delete;
  ClapHostedPlugin& operator=(const ClapHostedPlugin&) = delete;

  const clap_plugin_t& Plugin() const { return *mPlugin; }
  const clap_plugin_params_t* Params() const { return mParams; }
  const clap_plugin_audio_ports_config_t* AudioPortsConfig() const { return mAudioPortsConfig; }
  const clap_plugin_gui_t* Gui() const { return mGui; }
  const Requests& GetRequests() const { return mRequests; }

  // ---- parameters ----
  std::vector<clap_param_info_t> ParamInfos() const;
  std::optional<double> ParamValue(clap_id id) const;
  std::optional<std::string> ValueToText(clap_id id, double value) const;
  std::optional<double> TextToValue(clap_id id, const std::string& text) const;
  /// Sends in to the plug-in outside processing and collects what it sends back into out.
  void Flush(const ClapInputEventList& in, ClapOutputEventList& out);

  // ---- state (ClapHostedPluginState.cpp) ----
  /// The plug-in's state as the host stores it; empty when it has no state extension or its save
  /// fails. writeLimit caps the bytes the host's stream accepts per write call.
  std::optional<std::vector<uint8_t>> SaveState(size_t writeLimit = SIZE_MAX) const;
  /// Hands bytes to the plug-in's state load, at most readLimit bytes per read call; failAfter
  /// makes the stream report an error once that many bytes were read. The plug-in's answer.
  bool LoadState(const std::vector<uint8_t>& bytes, size_t readLimit = SIZE_MAX, size_t failAfter = SIZE_MAX) const;

  // ---- ports ----
  std::vector<clap_audio_port_info_t> AudioPortInfos(bool isInput) const;
  std::vector<clap_note_port_info_t> NotePortInfos(bool isInput) const;
  uint32_t LatencySamples() const;

  // ---- processing ----
  bool Activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames);
  bool IsActive() const { return mActive; }
  void Deactivate();
  bool StartProcessing();
  void StopProcessing();
  /// One block of 32-bit audio: inputs[nIn][nFrames] -> outputs[nOut][nFrames]. Starts processing
  /// first when the plug-in is active and not processing yet.
  clap_process_status Process(float* const* inputs, uint32_t nIn, float* const* outputs, uint32_t nOut,
                              uint32_t nFrames, const ClapInputEventList& in, ClapOutputEventList& out,
                              int64_t steadyTime = -1);
  /// The plug-in's tail (tail extension) in samples; 0 without the extension.
  uint32_t TailSamples() const;
  /// Fires every timer the plug-in registered, once, after the plug-in's on_main_thread when it
  /// asked for it (request_callback).
  void RunTimers();
  /// Calls the plug-in's on_main_thread when it asked for it since the last call; true when it did.
  /// An attached main loop does this by itself.
  bool RunMainThreadCallback();
  int NTimers() const { return static_cast<int>(mTimers.size()); }
  int NFds() const { return static_cast<int>(mFds.size()); }

  // ---- main loop and editor (ClapHostedPluginGui.cpp) ----
  /// Serves the plug-in's timers, descriptors and main-thread callbacks from loop from now on (null
  /// detaches; the loop must outlive this object or be detached first).
  void AttachMainLoop(os::MainLoop* loop);
  /// Creates the plug-in's editor for "x11", embeds it in parent and shows it; false with a
  /// reason in error.
  bool OpenEditor(unsigned long parent, std::string& error);
  /// Hides and destroys the editor.
  void CloseEditor();
  bool EditorIsOpen() const { return mEditorOpen; }
  /// The editor's size as the plug-in reports it (0 x 0 without an editor).
  std::pair<uint32_t, uint32_t> EditorSize() const;
  /// Renders the editor into a PNG file through the module's snapshot extension (no display needed).
  bool EditorSnapshot(const std::string& path, std::string& error) const;
  /// Called when the editor asks for a new size; its answer goes back to the plug-in.
  std::function<bool(uint32_t width, uint32_t height)> mOnEditorResize;

private:
  ClapHostedPlugin();
  static ClapHostedPlugin& From(const clap_host_t* host);
  const void* HostExtension(const char* id) const;

  clap_host_t mHost{};
  const clap_plugin_t* mPlugin = nullptr;
  const clap_plugin_params_t* mParams = nullptr;
  const clap_plugin_audio_ports_t* mAudioPorts = nullptr;
  const clap_plugin_audio_ports_config_t* mAudioPortsConfig = nullptr;
  const clap_plugin_note_ports_t* mNotePorts = nullptr;
  const clap_plugin_latency_t* mLatency = nullptr;
  const clap_plugin_timer_support_t* mTimerSupport = nullptr;
  bool mActive = false;
  bool mProcessing = false;
  bool mInProcess = false;
  std::thread::id mMainThread;
  Requests mRequests;
  struct HostTimer
  {
    clap_id id;
    uint32_t periodMs;
    int loopId; ///< 0 while no loop serves it
  };
  struct HostFd
  {
    int fd;
    clap_posix_fd_flags_t flags;
  };
  bool RegisterTimer(uint32_t periodMs, clap_id& id);
  bool UnregisterTimer(clap_id id);
  bool RegisterFd(int fd, clap_posix_fd_flags_t flags);
  bool UnregisterFd(int fd);
  void ServeTimer(HostTimer& timer);
  void ServeFd(const HostFd& fd);

  /// request_callback (any thread): the request, and the descriptor that wakes the attached loop.
  void RequestCallback();
  std::atomic<bool> mCallbackPending{false};
  int mWakeFd = -1;

  std::vector<HostTimer> mTimers;
  std::vector<HostFd> mFds;
  clap_id mNextTimerId = 1;
  os::MainLoop* mLoop = nullptr;
  const clap_plugin_gui_t* mGui = nullptr;
  const clap_plugin_posix_fd_support_t* mFdSupport = nullptr;
  bool mEditorOpen = false;
};
