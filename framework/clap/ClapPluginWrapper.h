// Presents one PluginBase to a CLAP host as a clap_plugin. Host events are translated here, once,
// into the plug-in's own calls: parameter events become OnParamChange(kHost) before the block, note
// and MIDI events become IMidiMsg with their offsets, and the plug-in's edits and gestures become
// CLAP output events.
//
// Threads, as CLAP defines them: init, destroy, activate, deactivate, the extension queries, the
// parameter info and text calls and on_timer run on the main (UI) thread; start/stop_processing,
// reset and process on the audio thread; flush on the audio thread while active, else on the main
// thread. Edits made on the UI thread travel to the audio side through a lock-free queue; edits made
// on the audio thread inside process go straight to that block's output events.
//
// Lifecycle as a careful host expects it: activate is refused while active, for a rate that is no
// positive finite number and for a block size of 0 or above 2^24 frames; start_processing is
// refused while inactive; process answers CLAP_PROCESS_ERROR with silent outputs unless active and
// processing, and for a block longer than the activated maximum; deactivate also ends processing,
// and does nothing when inactive; reset runs only while active; destroy closes the editor and
// deactivates first.
#pragma once

#include "framework/clap/ClapAudioExtensionsAbi.h"
#include "framework/clap/ClapGui.h"
#include "framework/clap/ClapHostServicesAbi.h"
#include "framework/plugin/HostTimerSlot.h"
#include "framework/plugin/IdleTimerPacer.h"
#include "framework/plugin/PluginBase.h"
#include "framework/realtime/SpscQueue.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

class ClapPluginWrapper final : private IPluginHost
{
public:
  /// Takes ownership of plugin; the returned clap_plugin lives until the host calls destroy.
  ClapPluginWrapper(const clap_plugin_descriptor_t* descriptor, const clap_host_t* host,
                    std::unique_ptr<PluginBase> plugin);
  ~ClapPluginWrapper() override;
  ClapPluginWrapper(const ClapPluginWrapper&) = delete;
  ClapPluginWrapper& operator=(const ClapPluginWrapper&) = delete;

  const clap_plugin_t* GetClapPlugin() const { return &mClapPlugin; }
  PluginBase& GetPlugin() { return *mPlugin; }
  /// The wrapper behind a clap_plugin made by this class.
  static ClapPluginWrapper& FromClap(const clap_plugin_t* plugin) { return From(plugin); }
  ClapGui& Gui() { return *mGui; }
  /// Preset-load's from_location (main thread; ClapPresetExtensions.cpp): the plug-in loads the
  /// preset and the host hears of the new values at once; a refusal reaches the host's on_error
  /// with the plug-in's reason.
  bool LoadPresetFromHost(uint32_t kind, const char* location, const char* loadKey);
  /// The plug-in's presets as the host's preset list last counted them (taken anew where refresh
  /// says so, or where the host never counted), so that the entries it reads are the ones it
  /// counted (main thread; ClapPresetExtensions.cpp).
  const std::vector<PluginBase::HostPreset>& HostPresets(bool refresh)
  {
    if (refresh || !mHostPresetsTaken)
      mHostPresets = mPlugin->PresetsForHost();
    mHostPresetsTaken = true;
    return mHostPresets;
  }

  static constexpr int kMaxChannels = 2;

private:
  struct OutgoingEvent
  {
    uint16_t type; // CLAP_EVENT_PARAM_VALUE, _GESTURE_BEGIN or _GESTURE_END
    int paramIdx;
    double value;
  };

  static ClapPluginWrapper& From(const clap_plugin_t* plugin);
  /// The (inputs, outputs) of the selected channel configuration.
  std::pair<int, int> SelectedChannelConfig() const;

  /// While it lives, edits the plug-in makes on the constructing thread go straight to out (process
  /// and flush); elsewhere they are queued for the next process or flush.
  class EventScope
  {
  public:
    EventScope(ClapPluginWrapper& wrapper, const clap_output_events_t* out);
    ~EventScope();
    EventScope(const EventScope&) = delete;
    EventScope& operator=(const EventScope&) = delete;

  private:
    ClapPluginWrapper& mWrapper;
  };

  // ---- clap_plugin ----
  bool Init();
  bool Activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames);
  void Deactivate();
  /// Refused while not active.
  bool StartProcessing();
  /// Refused (CLAP_PROCESS_ERROR, silent outputs) unless active and processing.
  clap_process_status Process(const clap_process_t& process);
  const void* GetExtension(const char* id) const;

  // ---- events ----
  /// Parameter values first (OnParamChange(kHost)), then, when midi is true, notes and MIDI. True
  /// when a parameter's value changed.
  bool HandleInputEvents(const clap_input_events_t* in, uint32_t nFrames, bool midi);
  void HandleMidiEvent(const clap_event_header_t& header, uint32_t nFrames);
  /// Moves the edits queued on the UI thread into out.
  void DrainOutgoing(const clap_output_events_t* out);
  void PushOutgoing(const clap_output_events_t* out, const OutgoingEvent& event);
  void Send(const OutgoingEvent& event);

  // ---- IPluginHost ----
  void InformHostOfParamChange(int paramIdx, double plainValue) override;
  void BeginInformHostOfParamChange(int paramIdx) override;
  void EndInformHostOfParamChange(int paramIdx) override;
  void InformHostOfLatencyChange(int latency) override;
  void InformHostOfStateChange(bool reloaded) override;
  /// Main thread (ClapPresetExtensions.cpp): the host's preset-load loaded, unless it asked for
  /// this load itself.
  void InformHostOfPresetLoaded(const char* path, const char* name) override;
  /// Asks the host for on_main_thread, which wakes the resting idle timer.
  void RequestIdleTick() override;
  /// Asks the host for on_main_thread (any thread). Nothing waits on it alone: the idle timer
  /// stays on the host's loop until on_main_thread has come, and its tick does the same work.
  void RequestMainThread();

  // ---- the idle timer (main thread) ----
  bool RegisterIdleTimer(int periodMs);
  bool UnregisterIdleTimer();
  /// One idle tick: the plug-in's, the editor's idle frame, and the host notices that waited.
  void IdleTick();

  /// Main thread: tells the host of a state change that waited: new values (params rescan), then
  /// the change itself (mark_dirty).
  void DeliverStateChange();
  /// Tells the host (tail extension) when the plug-in's tail changed since it last heard of it.
  void DeliverTailChange();

  // ---- extensions ----
  bool ParamInfo(uint32_t index, clap_param_info_t& info) const;
  bool ValueToText(clap_id id, double value, char* out, uint32_t capacity) const;
  bool TextToValue(clap_id id, const char* text, double& value) const;
  bool AudioPortInfo(uint32_t index, bool isInput, clap_audio_port_info_t& info) const;
  bool AudioPortsConfig(uint32_t index, clap_audio_ports_config_t& config) const;
  bool SelectAudioPortsConfig(clap_id configId);
  /// The state extension (ClapPluginWrapperState.cpp).
  bool SaveState(const clap_ostream_t& stream) const;
  bool LoadState(const clap_istream_t& stream);

  static const clap_plugin_params_t sParams;
  static const clap_plugin_audio_ports_t sAudioPorts;
  static const clap_plugin_audio_ports_config_t sAudioPortsConfig;
  static const clap_plugin_note_ports_t sNotePorts;
  static const clap_plugin_latency_t sLatency;
  static const clap_plugin_tail_t sTail;
  static const clap_plugin_timer_support_t sTimerSupport;
  static const clap_plugin_state_t sState;

  const clap_host_t* mHost;
  std::unique_ptr<PluginBase> mPlugin;
  clap_plugin_t mClapPlugin{};
  const clap_host_params_t* mHostParams = nullptr;
  const clap_host_latency_t* mHostLatency = nullptr;
  const clap_host_tail_t* mHostTail = nullptr;
  const clap_host_timer_support_t* mHostTimer = nullptr;
  const clap_host_state_t* mHostState = nullptr;
  clap_id mTimerId = CLAP_INVALID_ID;

  bool mInitialised = false;
  bool mActive = false;
  bool mActivating = false;
  /// Between start_processing and stop_processing (or deactivate).
  std::atomic<bool> mProcessing{false};
  /// A state change not yet told to the host.
  std::atomic<bool> mDirtyPending{false};
  /// on_main_thread was asked for to wake the idle timer (not only to settle a timer change).
  std::atomic<bool> mWakeRequested{false};
  /// Values changed by a whole state or preset read, not yet rescanned by the host.
  std::atomic<bool> mValuesPending{false};
  /// Inside the host's own preset load (main thread).
  bool mInHostPresetLoad = false;
  std::vector<PluginBase::HostPreset> mHostPresets; ///< HostPresets (main thread)
  bool mHostPresetsTaken = false;
  int mLatencyKnownByHost = 0;
  uint32_t mTailKnownByHost = 0; ///< the tail the host last heard of (main thread)
  int mConfigIdx = 0; ///< the selected channel configuration
  int mMaxFrames = 0;
  std::vector<sample> mBuffers; ///< kMaxChannels input copies, then kMaxChannels outputs
  sample* mInputs[kMaxChannels] = {};
  sample* mOutputs[kMaxChannels] = {};

  /// The process or flush call under way: edits made on its thread go to its output events.
  std::atomic<bool> mInScope{false};
  std::atomic<std::thread::id> mScopeThread{};
  const clap_output_events_t* mScopeOutput = nullptr;

  /// UI thread -> audio side (process or flush): the plug-in's edits and gestures for the host.
  SpscQueue<OutgoingEvent> mOutgoing;

  /// The idle timer on the host's loop; the pacer decides its period.
  HostTimerSlot mIdleTimer;
  IdleTimerPacer mIdle;
  /// The editor; declared last so that it goes first, while the plug-in still exists.
  std::unique_ptr<ClapGui> mGui;
};
