// See ClapHostedPlugin.h.
#include "framework/clap/ClapHostedPlugin.h"
#include "framework/clap/ClapPresetAbi.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/eventfd.h>
#include <unistd.h>
#include <string>

namespace
{
/// "KIND LOCATION KEY" of a preset as the host's preset-load hears it, a null text as "-".
std::string presetText(uint32_t kind, const char* location, const char* key)
{
  // Kind 1, location "a.preset" and a null key give "1 a.preset -".
  return std::to_string(kind) + " " + (location ? location : "-") + " " + (key ? key : "-");
}
} // namespace

ClapHostedPlugin& ClapHostedPlugin::From(const clap_host_t* host)
{
  // host_data is set to this in the constructor, so the cast holds only for hosts built by this
  // class.
  return *static_cast<ClapHostedPlugin*>(host->host_data);
}

ClapHostedPlugin::ClapHostedPlugin()
  : mMainThread(std::this_thread::get_id())
{
  mHost.clap_version = CLAP_VERSION_INIT;
  // Links the C struct back to this object; From reads it in every callback.
  mHost.host_data = this;
  mHost.name = "korvel-host";
  mHost.vendor = "YarvoAudio";
  mHost.url = "";
  mHost.version = "1.0.0";
  // Captureless lambdas convert to C function pointers; each finds its object through From.
  mHost.get_extension = [](const clap_host_t* h, const char* id) { return From(h).HostExtension(id); };
  // Restart and process requests are only counted here, for the caller to read and act on.
  mHost.request_restart = [](const clap_host_t* h) { ++From(h).mRequests.restart; };
  mHost.request_process = [](const clap_host_t* h) { ++From(h).mRequests.process; };
  mHost.request_callback = [](const clap_host_t* h) { From(h).RequestCallback(); };
  // Nonblocking, close-on-exec eventfd starting at 0; on failure it is -1, and RequestCallback
  // still marks a callback pending but wakes nothing.
  mWakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

void ClapHostedPlugin::RequestCallback()
{
  // Counts every request, including those merged into one already pending.
  ++mRequests.callback;
  // exchange returns the old flag, so only the first request since the last run writes to the
  // eventfd: several requests merge into one wake and one on_main_thread. acq_rel because
  // request_callback may come from another thread.
  if (!mCallbackPending.exchange(true, std::memory_order_acq_rel) && mWakeFd >= 0)
  {
    const uint64_t one = 1;
    // Adds 1 to the eventfd's 8-byte counter; being nonblocking it never waits, and the result is
    // ignored.
    [[maybe_unused]] const ssize_t written = ::write(mWakeFd, &one, sizeof one);
  }
}

bool ClapHostedPlugin::RunMainThreadCallback()
{
  // The flag is cleared before on_main_thread runs, so a request made during that callback sets it
  // again and wakes the loop again instead of being lost.
  if (!mCallbackPending.exchange(false, std::memory_order_acq_rel))
    return false;
  if (mPlugin && mPlugin->on_main_thread)
    mPlugin->on_main_thread(mPlugin);
  return true;
}

const void* ClapHostedPlugin::HostExtension(const char* id) const
{
  // Function-local statics, built once and shared by every instance; they keep no per-instance
  // state, and each callback reaches its object through From(h).
  static const clap_host_params_t params = {
      [](const clap_host_t* h, clap_param_rescan_flags flags) {
        ++From(h).mRequests.paramsRescan;
        // A rescan of values is counted both as a rescan and separately.
        if (flags & CLAP_PARAM_RESCAN_VALUES)
          ++From(h).mRequests.paramsRescanValues;
      },
      [](const clap_host_t*, clap_id, clap_param_clear_flags) {},
      [](const clap_host_t* h) { ++From(h).mRequests.flush; },
  };
  static const clap_host_latency_t latency = {[](const clap_host_t* h) { ++From(h).mRequests.latencyChanged; }};
  static const clap_host_state_t state = {[](const clap_host_t* h) { ++From(h).mRequests.stateDirty; }};
  static const clap_host_log_t log = {[](const clap_host_t*, clap_log_severity severity, const char* msg) {
    // Plug-in log lines go to stderr with the severity as a number; a null msg prints as empty.
    std::fprintf(stderr, "[plug-in log %d] %s\n", static_cast<int>(severity), msg ? msg : "");
  }};
  static const clap_host_timer_support_t timers = {
      [](const clap_host_t* h, uint32_t periodMs, clap_id* timerId) {
        // A null timerId is refused before anything is registered.
        return timerId && From(h).RegisterTimer(periodMs, *timerId);
      },
      [](const clap_host_t* h, clap_id timerId) { return From(h).UnregisterTimer(timerId); },
  };
  static const clap_host_posix_fd_support_t fds = {
      [](const clap_host_t* h, int fd, clap_posix_fd_flags_t flags) { return From(h).RegisterFd(fd, flags); },
      [](const clap_host_t* h, int fd, clap_posix_fd_flags_t flags) {
        // Modify is unregister then register; when the fd was not registered, the unregister fails
        // and nothing is registered.
        return From(h).UnregisterFd(fd) && From(h).RegisterFd(fd, flags);
      },
      [](const clap_host_t* h, int fd) { return From(h).UnregisterFd(fd); },
  };
  static const clap_host_gui_t gui = {
      [](const clap_host_t*) {},
      [](const clap_host_t* h, uint32_t width, uint32_t height) {
        ClapHostedPlugin& self = From(h);
        ++self.mRequests.guiResize;
        // With no handler set, the resize is granted; otherwise the handler's answer is returned.
        return !self.mOnEditorResize || self.mOnEditorResize(width, height);
      },
      [](const clap_host_t*) { return true; },
      [](const clap_host_t*) { return true; },
      [](const clap_host_t* h, bool) { ++From(h).mRequests.guiClosed; },
  };
  static const clap_host_preset_load_t presetLoad = {
      [](const clap_host_t* h, uint32_t kind, const char* location, const char* key, int32_t, const char* msg) {
        // Each preset-load outcome is appended as text in arrival order: kind 1, location
        // "a.preset", null key and null msg give "error 1 a.preset -: -".
        From(h).mRequests.presetLoad.push_back("error " + presetText(kind, location, key) + ": " + (msg ? msg : "-"));
      },
      [](const clap_host_t* h, uint32_t kind, const char* location, const char* key) {
        From(h).mRequests.presetLoad.push_back("loaded " + presetText(kind, location, key));
      },
  };
  // This host runs start, stop and process on the calling thread, so mInProcess decides: main
  // thread means the creating thread outside those calls, audio thread means inside them.
  static const clap_host_thread_check_t threads = {
      [](const clap_host_t* h) { return std::this_thread::get_id() == From(h).mMainThread && !From(h).mInProcess; },
      [](const clap_host_t* h) { return From(h).mInProcess; },
  };
  // A null id returns nothing rather than reaching strcmp.
  if (!id)
    return nullptr;
  if (!std::strcmp(id, CLAP_EXT_PARAMS))
    return &params;
  if (!std::strcmp(id, CLAP_EXT_LATENCY))
    return &latency;
  if (!std::strcmp(id, CLAP_EXT_STATE))
    return &state;
  if (!std::strcmp(id, CLAP_EXT_LOG))
    return &log;
  if (!std::strcmp(id, CLAP_EXT_TIMER_SUPPORT))
    return &timers;
  if (!std::strcmp(id, CLAP_EXT_THREAD_CHECK))
    return &threads;
  if (!std::strcmp(id, CLAP_EXT_POSIX_FD_SUPPORT))
    return &fds;
  if (!std::strcmp(id, CLAP_EXT_GUI))
    return &gui;
  if (!std::strcmp(id, CLAP_EXT_PRESET_LOAD))
    return &presetLoad;
  // An unknown id returns null, telling the plug-in the host lacks that extension.
  return nullptr;
}

std::unique_ptr<ClapHostedPlugin> ClapHostedPlugin::Create(const ClapModule& module, const char* pluginId,
                                                           std::string& error)
{
  const clap_plugin_factory_t& factory = module.Factory();
  // made records whether the factory produced a plug-in, so CreateWith's generic error is replaced
  // by one naming the id; when init fails, made is true and the init error stays.
  bool made = false;
  auto hosted = CreateWith(
      [&](const clap_host_t* host) {
        const clap_plugin_t* plugin = factory.create_plugin(&factory, host, pluginId);
        made = plugin != nullptr;
        return plugin;
      },
      error);
  if (!made)
    error = std::string("the factory made no plug-in for id ") + (pluginId ? pluginId : "(null)");
  return hosted;
}

std::unique_ptr<ClapHostedPlugin>
ClapHostedPlugin::CreateWith(const std::function<const clap_plugin_t*(const clap_host_t*)>& make, std::string& error)
{
  // The host is built before the plug-in, so &mHost already has its final heap address when the
  // plug-in receives it; the unique_ptr moving later does not move the object.
  std::unique_ptr<ClapHostedPlugin> hosted(new ClapHostedPlugin());
  hosted->mPlugin = make(&hosted->mHost);
  if (!hosted->mPlugin)
  {
    error = "no plug-in was made";
    return nullptr;
  }
  // Returning null here destroys hosted, whose destructor calls the plug-in's destroy because
  // mPlugin is already set.
  if (!hosted->mPlugin->init(hosted->mPlugin))
  {
    error = "the plug-in's init failed";
    return nullptr; // the destructor destroys it
  }
  // Extensions are looked up only after a successful init; any may be null, and every method below
  // checks its pointer before use.
  auto ext = [&](const char* id) { return hosted->mPlugin->get_extension(hosted->mPlugin, id); };
  hosted->mParams = static_cast<const clap_plugin_params_t*>(ext(CLAP_EXT_PARAMS));
  hosted->mAudioPorts = static_cast<const clap_plugin_audio_ports_t*>(ext(CLAP_EXT_AUDIO_PORTS));
  hosted->mAudioPortsConfig = static_cast<const clap_plugin_audio_ports_config_t*>(ext(CLAP_EXT_AUDIO_PORTS_CONFIG));
  hosted->mNotePorts = static_cast<const clap_plugin_note_ports_t*>(ext(CLAP_EXT_NOTE_PORTS));
  hosted->mLatency = static_cast<const clap_plugin_latency_t*>(ext(CLAP_EXT_LATENCY));
  hosted->mTimerSupport = static_cast<const clap_plugin_timer_support_t*>(ext(CLAP_EXT_TIMER_SUPPORT));
  hosted->mGui = static_cast<const clap_plugin_gui_t*>(ext(CLAP_EXT_GUI));
  hosted->mFdSupport = static_cast<const clap_plugin_posix_fd_support_t*>(ext(CLAP_EXT_POSIX_FD_SUPPORT));
  return hosted;
}

ClapHostedPlugin::~ClapHostedPlugin()
{
  // With no plug-in made, only the eventfd needs closing.
  if (!mPlugin)
  {
    if (mWakeFd >= 0)
      ::close(mWakeFd);
    return;
  }
  // Teardown runs in the reverse of setup: editor, processing, activation, then destroy.
  CloseEditor();
  if (mProcessing)
    StopProcessing();
  if (mActive)
    Deactivate();
  mPlugin->destroy(mPlugin);
  AttachMainLoop(nullptr);
  if (mWakeFd >= 0)
    ::close(mWakeFd);
}

std::vector<clap_param_info_t> ClapHostedPlugin::ParamInfos() const
{
  std::vector<clap_param_info_t> infos;
  if (!mParams)
    return infos;
  // Indices run from 0 to count - 1; entries whose get_info fails are skipped, so a position in
  // the result need not equal the plug-in's index.
  const uint32_t count = mParams->count(mPlugin);
  for (uint32_t i = 0; i < count; ++i)
  {
    clap_param_info_t info{};
    if (mParams->get_info(mPlugin, i, &info))
      infos.push_back(info);
  }
  return infos;
}

std::optional<double> ClapHostedPlugin::ParamValue(clap_id id) const
{
  double value = 0;
  if (mParams && mParams->get_value(mPlugin, id, &value))
    return value;
  return std::nullopt;
}

std::optional<std::string> ClapHostedPlugin::ValueToText(clap_id id, double value) const
{
  // A zeroed 256-byte buffer; the plug-in is told its full size, and the string ends at the first
  // NUL.
  char text[256] = {};
  if (mParams && mParams->value_to_text(mPlugin, id, value, text, sizeof(text)))
    return std::string(text);
  return std::nullopt;
}

std::optional<double> ClapHostedPlugin::TextToValue(clap_id id, const std::string& text) const
{
  double value = 0;
  if (mParams && mParams->text_to_value(mPlugin, id, text.c_str(), &value))
    return value;
  return std::nullopt;
}

void ClapHostedPlugin::Flush(const ClapInputEventList& in, ClapOutputEventList& out)
{
  // Without the params extension a flush does nothing and out stays unchanged.
  if (mParams)
    mParams->flush(mPlugin, in.Get(), out.Get());
}

namespace
{
/// Every port an audio-ports or note-ports extension lists on one side.
template <class Info, class Extension>
std::vector<Info> portInfos(const Extension* extension, const clap_plugin_t* plugin, bool isInput)
{
  std::vector<Info> infos;
  // A null extension gives a count of 0, so the loop never dereferences it.
  const uint32_t count = extension ? extension->count(plugin, isInput) : 0;
  for (uint32_t i = 0; i < count; ++i)
  {
    Info info{};
    if (extension->get(plugin, i, isInput, &info))
      infos.push_back(info);
  }
  return infos;
}
} // namespace

std::vector<clap_audio_port_info_t> ClapHostedPlugin::AudioPortInfos(bool isInput) const
{
  return portInfos<clap_audio_port_info_t>(mAudioPorts, mPlugin, isInput);
}

std::vector<clap_note_port_info_t> ClapHostedPlugin::NotePortInfos(bool isInput) const
{
  return portInfos<clap_note_port_info_t>(mNotePorts, mPlugin, isInput);
}

// A plug-in without the latency extension reports 0.
uint32_t ClapHostedPlugin::LatencySamples() const { return mLatency ? mLatency->get(mPlugin) : 0; }

bool ClapHostedPlugin::Activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames)
{
  // A second activation is refused without calling the plug-in.
  if (mActive)
    return false;
  // mActive takes activate's answer, so a failed activation leaves the plug-in inactive.
  mActive = mPlugin->activate(mPlugin, sampleRate, minFrames, maxFrames);
  return mActive;
}

void ClapHostedPlugin::Deactivate()
{
  if (!mActive)
    return;
  // The editor is closed and processing stopped before the plug-in is deactivated.
  CloseEditor();
  if (mProcessing)
    StopProcessing();
  mPlugin->deactivate(mPlugin);
  mActive = false;
}

bool ClapHostedPlugin::StartProcessing()
{
  if (!mActive || mProcessing)
    return false;
  // While start_processing runs, the thread check answers audio thread, not main.
  mInProcess = true;
  mProcessing = mPlugin->start_processing(mPlugin);
  mInProcess = false;
  return mProcessing;
}

void ClapHostedPlugin::StopProcessing()
{
  if (!mProcessing)
    return;
  mInProcess = true;
  mPlugin->stop_processing(mPlugin);
  mInProcess = false;
  // mProcessing is cleared whatever stop_processing did.
  mProcessing = false;
}

clap_process_status ClapHostedPlugin::Process(float* const* inputs, uint32_t nIn, float* const* outputs, uint32_t nOut,
                                              uint32_t nFrames, const ClapInputEventList& in, ClapOutputEventList& out,
                                              int64_t steadyTime)
{
  // Processing starts on the first block after activation.
  if (mActive && !mProcessing)
    StartProcessing(); // as hosts do, on the audio thread before its first block
  // One 32-bit port per side with nIn or nOut channels, latency 0 and constant mask 0; const_cast
  // only adapts the pointer to the field's type.
  clap_audio_buffer_t inBuffer{const_cast<float**>(inputs), nullptr, nIn, 0, 0};
  clap_audio_buffer_t outBuffer{const_cast<float**>(outputs), nullptr, nOut, 0, 0};
  clap_process_t process{};
  process.steady_time = steadyTime;
  process.frames_count = nFrames;
  // No transport is passed, so the plug-in sees null.
  process.transport = nullptr;
  // With no channels on a side, that side gets no port at all.
  process.audio_inputs = nIn ? &inBuffer : nullptr;
  process.audio_inputs_count = nIn ? 1 : 0;
  process.audio_outputs = nOut ? &outBuffer : nullptr;
  process.audio_outputs_count = nOut ? 1 : 0;
  process.in_events = in.Get();
  process.out_events = out.Get();
  // mInProcess brackets the call so the thread check answers audio thread during it.
  mInProcess = true;
  const clap_process_status status = mPlugin->process(mPlugin, &process);
  mInProcess = false;
  return status;
}

uint32_t ClapHostedPlugin::TailSamples() const
{
  // The tail extension is looked up on every call rather than kept from init.
  const auto* tail = static_cast<const clap_plugin_tail_t*>(mPlugin->get_extension(mPlugin, CLAP_EXT_TAIL));
  // A plug-in without the tail extension, or without its get, reports 0.
  return tail && tail->get ? tail->get(mPlugin) : 0;
}

void ClapHostedPlugin::RunTimers()
{
  // A pending main-thread callback runs first, even when the plug-in has no timer support.
  RunMainThreadCallback();
  if (!mTimerSupport)
    return;
  // The ids are copied first so that a timer registered or removed inside on_timer does not
  // disturb the loop; every timer present at the start fires once per call, whatever its period.
  std::vector<clap_id> ids;
  for (const HostTimer& t : mTimers)
    ids.push_back(t.id);
  for (clap_id id : ids)
    mTimerSupport->on_timer(mPlugin, id);
}
