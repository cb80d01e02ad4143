// The framework's plug-in base: parameters, preset slots, editor-delegate calls, host notifications,
// latency and host information. A product derives from it and overrides the virtual operations; a
// wrapper (framework/clap) connects one instance to a host through IPluginHost and the "wrapper side"
// calls below.
//
// Threads: ProcessBlock, ProcessMidiMsg and OnParamChange(kHost / kDelegate) run on the audio thread;
// everything else on the UI (main) thread unless a comment says otherwise. Parameter values are
// atomic and may be read anywhere. The wrapper drives the 20 ms idle timer (RunIdleTick), which
// sends the values the host changed to the editor. While the idle tick has nothing to do the wrapper
// may rest its timer (IdleTimerPacer); whatever changes what the tick reads then asks for a tick
// (RequestIdleTick), from any thread.
#pragma once

#include "framework/plugin/EParamSource.h"
#include "framework/plugin/IByteChunk.h"
#include "framework/plugin/IEditorDelegate.h"
#include "framework/plugin/IMidiMsg.h"
#include "framework/plugin/IParam.h"
#include "framework/plugin/IPluginHost.h"
#include "framework/plugin/IPreset.h"
#include "framework/plugin/ITimeInfo.h"
#include "framework/plugin/PluginConfig.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using sample = double;

enum ERoute
{
  kInput = 0,
  kOutput = 1
};

class PluginBase : public IEditorDelegate
{
public:
  explicit PluginBase(const PluginConfig& config);
  ~PluginBase() override;
  PluginBase(const PluginBase&) = delete;
  PluginBase& operator=(const PluginBase&) = delete;

  // ---- identity and configuration ----
  int GetPluginVersion() const { return mConfig.vendorVersion; }
  int32_t GetUniqueID() const { return mConfig.uniqueID; }
  bool DoesMIDIIn() const { return mConfig.plugDoesMidiIn; }
  bool DoesMIDIOut() const { return mConfig.plugDoesMidiOut; }
  /// The (inputs, outputs) pairs of the channel I/O string.
  const std::vector<std::pair<int, int>>& GetChannelIOConfigs() const { return mChannelIO; }
  /// The largest channel count any configuration gives the route.
  int MaxNChannels(ERoute route) const;

  // ---- parameters ----
  int NParams() const override { return static_cast<int>(mParams.size()); }
  IParam* GetParam(int paramIdx) override;
  const IParam* GetParam(int paramIdx) const override;
  /// Moves on every change of any parameter's value, from any thread (relaxed): while it stands
  /// still, no value changed, so a reader that follows the values can skip looking at them.
  uint64_t ParamValuesGeneration() const { return mParamValuesGeneration.load(std::memory_order_relaxed); }
  /// The id under which hosts know the parameter (automation, stored sessions). Default: the index.
  virtual uint32_t GetParamHostId(int paramIdx) const { return static_cast<uint32_t>(paramIdx); }
  /// The index of a host id, or -1. Must be safe on the audio thread (no allocation, no lock).
  virtual int GetParamIdxFromHostId(uint32_t hostId) const;

  // ---- operations the plug-in overrides ----
  /// After a parameter's value was stored. sampleOffset is the position in the block, or -1.
  virtual void OnParamChange(int paramIdx, EParamSource source, int sampleOffset = -1);
  /// After each parameter read by a state or preset restore (UI thread).
  virtual void OnParamChangeUI(int paramIdx, EParamSource source);
  /// One block of audio (audio thread). inputs are the framework's own writable copies of the host's
  /// inputs; every output channel is written by the caller even when this leaves it untouched.
  /// The default passes the inputs through.
  virtual void ProcessBlock(sample** inputs, sample** outputs, int nFrames);
  /// After ProcessBlock (audio thread): true when that block's input was silent and its output had
  /// decayed below audibility, so that the outputs hold exact zeros and a host may stop calling
  /// until input comes back. The plug-in sets it in ProcessBlock; false by default.
  bool OutputIsQuiet() const { return mOutputQuiet; }
  /// Samples of output that may follow the end of the input (any thread, never blocks);
  /// kInfiniteTail when the plug-in may go on sounding on its own. Default 0.
  virtual uint32_t GetTailSamples() const { return 0; }
  static constexpr uint32_t kInfiniteTail = 0xFFFFFFFFu;
  /// One incoming MIDI message of the coming block (audio thread), before ProcessBlock.
  virtual void ProcessMidiMsg(const IMidiMsg& msg);
  /// Processing (re)starts: the sample rate or block size may have changed.
  virtual void OnReset();
  /// The host activates or deactivates processing (host's calling thread).
  virtual void OnActivate(bool active);
  /// The idle timer, every 20 ms on the UI thread.
  virtual void OnIdle();
  /// The editor was opened and its controls built.
  virtual void OnUIOpen();
  /// The editor is about to close.
  virtual void OnUIClose();
  /// A message from a control (SendArbitraryMsgFromUI). True when handled.
  virtual bool OnMessage(int msgTag, int ctrlTag, int dataSize, const void* pData);
  /// After a state or preset was read successfully. The default sends every value to the editor.
  virtual void OnRestoreState();
  /// Appends the whole state to chunk. The default writes the parameter values.
  virtual bool SerializeState(IByteChunk& chunk) const;
  /// Reads the state from startPos; returns the position after it, or -1. The default reads the
  /// parameter values.
  virtual int UnserializeState(const IByteChunk& chunk, int startPos);

  /// After an UnserializeState that returned -1: true when it had already applied part of the state
  /// (the editor and anything derived from the state then need OnRestoreState all the same).
  virtual bool LastStateReadApplied() const { return false; }
  /// Reads a state chunk from startPos and calls OnRestoreState when the read succeeded or changed
  /// anything. Returns UnserializeState's answer.
  int RestoreStateChunk(const IByteChunk& chunk, int startPos);

  /// Every parameter's plain value as a double, in index order.
  bool SerializeParams(IByteChunk& chunk) const;
  /// Reads what SerializeParams wrote. Nothing is applied unless all values are there; then every
  /// value is set and passed to OnParamChange(kPresetRecall) and OnParamChangeUI.
  int UnserializeParams(const IByteChunk& chunk, int startPos);

  // ---- editor delegate (UI thread) ----
  /// Stores the value, informs the host, then calls OnParamChange(kUI) synchronously.
  void SendParameterValueFromUI(int paramIdx, double normalizedValue) override;
  void BeginInformHostOfParamChangeFromUI(int paramIdx) override;
  void EndInformHostOfParamChangeFromUI(int paramIdx) override;
  void SendArbitraryMsgFromUI(int msgTag, int ctrlTag = -1, int dataSize = 0, const void* pData = nullptr) override;
  void SendCurrentParamValuesFromDelegate() override;

  // ---- host notifications (UI thread, or the audio thread inside a block) ----
  void InformHostOfParamChange(int paramIdx, double normalizedValue);
  void BeginInformHostOfParamChange(int paramIdx);
  void EndInformHostOfParamChange(int paramIdx);
  /// The state changed outside a parameter edit (IPluginHost::InformHostOfStateChange). Any thread;
  /// never allocates or blocks. Preset loads through this class raise it themselves.
  void InformHostOfStateChange(bool reloaded);
  /// A preset was loaded on the plug-in's own initiative (IPluginHost::InformHostOfPresetLoaded).
  void InformHostOfPresetLoaded(const char* path, const char* name);

  // ---- preset slots (UI thread) ----
  int NPresets() const { return static_cast<int>(mPresets.size()); }
  IPreset* GetPreset(int presetIdx);
  const IPreset* GetPreset(int presetIdx) const;
  /// Reads the slot's chunk through UnserializeState and, on success, calls OnRestoreState.
  bool RestorePreset(int presetIdx);
  /// Writes the whole state (SerializeState) as a ".fxp" program file at the UTF-8 path, named
  /// after the file. True only once the complete file is on the disk; an old file at the path is
  /// either replaced whole or left as it was.
  bool SavePresetAsFXP(const char* path) const;
  /// Reads a ".fxp" program file of this plug-in and restores its state, then calls OnRestoreState.
  /// False for a missing, foreign, truncated or damaged file; when the refused read had applied
  /// part of the state (LastStateReadApplied), the state from before the call is put back, so a
  /// failed load changes nothing.
  bool LoadPresetFromFXP(const char* path);

  /// Why a preset file was refused: LoadPresetFromFXP does not tell the causes apart.
  static constexpr const char* kPresetFileRefusal = "the file is missing, damaged or not a preset of this plug-in";
  /// One preset the plug-in offers hosts.
  struct HostPreset
  {
    std::string name;
    std::string path; ///< the ".fxp" file of a user preset; empty for a preset of the plug-in
  };
  /// The presets hosts may choose from, in the plug-in's list order. Default: the filled slots.
  virtual std::vector<HostPreset> PresetsForHost();
  /// A preset chosen by the host: the ".fxp" file at `path` when it is not empty, else the
  /// plug-in's preset called `name`. True when it was loaded; when not, and refusal is given, it
  /// says why, for the host to show. Default: LoadPresetFromFXP, or RestorePreset of the first
  /// slot with that name.
  virtual bool LoadPresetForHost(const char* path, const char* name, std::string* refusal = nullptr);
  /// Main thread. True when a control change of controller (0 to 127) on channel (1 to 16) acts
  /// on the plug-in now. Default: none does.
  virtual bool ControllerActs(int controller, int channel) const;

  // ---- latency ----
  int GetLatency() const { return mLatency.load(std::memory_order_relaxed); }
  /// Stores the latency in samples and tells the host when it changed (UI thread).
  void SetLatency(int latency);

  // ---- host information ----
  double GetSampleRate() const { return mSampleRate.load(std::memory_order_relaxed); }
  int GetBlockSize() const { return mBlockSize.load(std::memory_order_relaxed); }
  int NChannelsConnected(ERoute route) const;
  /// The transport of the current block (audio thread).
  const ITimeInfo& GetTimeInfo() const { return mTimeInfo; }
  /// The transport position in samples of the latest block, or -1 (any thread).
  double GetSamplePos() const { return mSamplePos.load(std::memory_order_relaxed); }

  // ---- wrapper side: called only by the wrappers ----
  void SetHost(IPluginHost* host) { mHost = host; }
  void SetSampleRateAndBlockSize(double sampleRate, int blockSize);
  void SetChannelConnections(int nInputs, int nOutputs);
  /// Audio thread, before the block.
  void SetTimeInfo(const ITimeInfo& timeInfo);
  /// Passes every parameter through OnParamChange(kReset).
  void ResetAllParams();
  /// A value from the host: stores it, calls OnParamChange(kHost) and marks it for the editor.
  /// Audio thread (or the main thread while not processing); never allocates.
  void SetParameterValueFromHost(int paramIdx, double plainValue, int sampleOffset);
  /// A value from the host stored and marked for the editor without OnParamChange, which the
  /// wrapper calls later on the thread that owns it (any thread; never allocates).
  void StoreParameterValueFromHost(int paramIdx, double plainValue);
  /// The idle timer's body (UI thread): sends values the host changed to the editor, then OnIdle.
  void RunIdleTick();
  /// After each ProcessBlock (audio thread): asks for an idle tick when the block changed a
  /// parameter value, the tail or what IdleInputsGeneration follows.
  void AfterProcessBlock();

  // ---- idle rest: the idle timer may stop while nothing changes ----
  /// Something the idle tick reads or shows changed: a resting idle timer comes back (through
  /// IPluginHost::RequestIdleTick). Any thread, the audio thread too: no lock, no allocation, no
  /// system call; once per tick at most does it reach the host.
  void RequestIdleTick();
  /// After a tick (UI thread): true when the plug-in has nothing for its idle tick to do until
  /// RequestIdleTick, an editor event or a host call. The default (false) keeps the timer running.
  virtual bool IdleCanRest() const { return false; }
  /// The wrapper's idle timer is about to rest (UI thread): false, and no rest, when a tick was
  /// asked for meanwhile. From then on RequestIdleTick reaches the host.
  bool BeginIdleRest();
  /// The idle timer runs again (UI thread).
  void EndIdleRest() { mIdleResting.store(false, std::memory_order_seq_cst); }

protected:
  void SetOutputQuiet(bool quiet) { mOutputQuiet = quiet; }
  /// Moves whenever something the idle tick reads, beyond the parameter values, changed on the
  /// audio thread (AfterProcessBlock compares it block by block). Audio thread: no lock, no
  /// allocation. Default 0.
  virtual uint64_t IdleInputsGeneration() const { return 0; }

private:
  const PluginConfig mConfig;
  std::vector<std::pair<int, int>> mChannelIO;
  std::vector<std::unique_ptr<IParam>> mParams;
  std::atomic<uint64_t> mParamValuesGeneration{0}; ///< every parameter's change counter
  std::vector<IPreset> mPresets;
  IPluginHost* mHost = nullptr;

  std::atomic<int> mLatency{0};
  std::atomic<double> mSampleRate{44100.0};
  std::atomic<int> mBlockSize{0};
  std::atomic<int> mChannelsConnected[2] = {0, 0};
  ITimeInfo mTimeInfo;
  std::atomic<double> mSamplePos{-1.0};
  bool mOutputQuiet = false; ///< audio thread only

  /// Audio thread -> UI thread: one flag per parameter the host changed since the last idle tick,
  /// taken by the UI thread with an exchange (never overflows, sends each parameter once).
  std::unique_ptr<std::atomic<bool>[]> mChangedByHost;

  /// A tick was asked for since the last one began; the idle timer rests (both seq_cst: a request
  /// either sees the rest and calls the host, or the rest sees the request and does not begin).
  std::atomic<bool> mIdleRequested{false};
  std::atomic<bool> mIdleResting{false};
  uint64_t mIdleInputsAfterBlock = 0; ///< audio thread only
};
