// Presents one PluginBase to a VST3 host as a single object that is component, audio processor and
// edit controller at once (the host finds the controller by asking the component for it).
//
// Host calls are translated here, once, into the plug-in's own calls: parameter change queues become
// OnParamChange(kHost) at their sample offsets before the block, note events and the MIDI controllers
// the host maps onto hidden parameters become IMidiMsg, and the plug-in's edits and gestures become
// component-handler calls (UI thread) or output parameter changes (audio thread, inside process).
//
// Threads, as VST3 defines them: initialize, terminate, the bus, state, parameter and text calls,
// setActive and setupProcessing run on the UI thread; process (and usually setProcessing) on the
// audio thread. The idle tick runs on the host's run loop when the host context offers one.
#pragma once

#include "framework/plugin/IdleTimerPacer.h"
#include "framework/vst3/Vst3RunLoopTimer.h"
#include "framework/plugin/PluginBase.h"
#include "framework/realtime/SpscQueue.h"
#include "framework/vst3/Vst3ControllerAbi.h"
#include "framework/vst3/Vst3ParamIds.h"
#include "framework/vst3/Vst3ProcessingAbi.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

class Vst3PlugView;

namespace vst3
{

/// Component::setState/getState and EditController::setState/getState share their names and
/// signatures; these two bases give each its own overrider.
class ComponentSide : public Component
{
public:
  Result setState(Stream* state) final { return setComponentStream(state); }
  Result getState(Stream* state) final { return getComponentStream(state); }
  virtual Result setComponentStream(Stream* state) = 0;
  virtual Result getComponentStream(Stream* state) = 0;

protected:
  ~ComponentSide() = default;
};

class ControllerSide : public EditController
{
public:
  Result setState(Stream*) final { return kOk; } // the controller keeps no state of its own
  Result getState(Stream*) final { return kOk; }

protected:
  ~ControllerSide() = default;
};

} // namespace vst3

class Vst3PluginWrapper final : public vst3::ComponentSide,
                                public vst3::AudioProcessor,
                                public vst3::ProcessContextRequirements,
                                public vst3::ControllerSide,
                                public vst3::MidiMapping,
                                public vst3::TimerHandler,
                                private IPluginHost
{
public:
  /// Takes ownership of plugin. The object starts with one reference, which the creator releases.
  explicit Vst3PluginWrapper(std::unique_ptr<PluginBase> plugin);
  Vst3PluginWrapper(const Vst3PluginWrapper&) = delete;
  Vst3PluginWrapper& operator=(const Vst3PluginWrapper&) = delete;

  PluginBase& GetPlugin() { return *mPlugin; }
  /// True when the host context's run loop drives the idle tick.
  bool HasIdleTimer() const { return mRunLoop != nullptr; }
  /// The editor view attached now (null when none is): it hears of each idle tick.
  void SetAttachedView(Vst3PlugView* view) { mAttachedView = view; }
  /// Without a run loop of its own the instance's idle timer runs on the attached view's (null when
  /// the view goes); true when it runs.
  bool DriveIdleFrom(vst3::RunLoop* runLoop);
  /// Events reached the editor (UI thread): a resting idle timer comes back and ticks at once.
  void WakeIdle() { mIdle.Wake(); }

  static constexpr int kMaxChannels = 2;
  static constexpr int kMidiChannels = 16;
  static constexpr int kMidiControllers = 128;
  /// The hidden parameters that carry MIDI controllers: id = base + channel * 128 + controller.
  static constexpr vst3::ParamId kMidiParamBase = vst3::kMidiParamBase;
  static constexpr int kMidiParams = kMidiChannels * kMidiControllers;
  static_assert(kMidiParams == static_cast<int>(vst3::kMidiParamCount));
  /// VST3 offers no main-thread callback that the audio thread could ask for: a resting idle timer
  /// goes on at this period, and the first slow tick that finds a change brings the full one back.
  static constexpr int kRestingIdleMs = 200;

  // ---- Unknown ----
  vst3::Result queryInterface(const vst3::Uid iid, void** object) override;
  uint32_t addRef() override;
  uint32_t release() override;

  // ---- Lifecycle (shared by component and controller) ----
  vst3::Result initialize(vst3::Unknown* context) override;
  vst3::Result terminate() override;

  // ---- Component ----
  vst3::Result getControllerClassId(vst3::Uid classId) override;
  vst3::Result setIoMode(int32_t mode) override;
  int32_t getBusCount(int32_t mediaType, int32_t direction) override;
  vst3::Result getBusInfo(int32_t mediaType, int32_t direction, int32_t index, vst3::BusInfo& info) override;
  vst3::Result getRoutingInfo(vst3::RoutingInfo& in, vst3::RoutingInfo& out) override;
  vst3::Result activateBus(int32_t mediaType, int32_t direction, int32_t index, vst3::Bool8 state) override;
  vst3::Result setActive(vst3::Bool8 state) override;
  /// The state chunk followed by the int32 bypass flag (Vst3PluginWrapperState.cpp).
  vst3::Result setComponentStream(vst3::Stream* state) override;
  vst3::Result getComponentStream(vst3::Stream* state) override;

  // ---- AudioProcessor ----
  vst3::Result setBusArrangements(vst3::Speakers* inputs, int32_t numIns, vst3::Speakers* outputs,
                                  int32_t numOuts) override;
  vst3::Result getBusArrangement(int32_t direction, int32_t index, vst3::Speakers& arrangement) override;
  vst3::Result canProcessSampleSize(int32_t symbolicSampleSize) override;
  uint32_t getLatencySamples() override;
  vst3::Result setupProcessing(vst3::ProcessSetup& setup) override;
  vst3::Result setProcessing(vst3::Bool8 state) override;
  vst3::Result process(vst3::ProcessData& data) override;
  uint32_t getTailSamples() override;

  // ---- ProcessContextRequirements: the transport fields SetTransport reads ----
  static constexpr uint32_t kContextFieldsRead =
      vst3::kNeedProjectTimeMusic | vst3::kNeedTempo | vst3::kNeedTimeSignature | vst3::kNeedTransportState;
  uint32_t getProcessContextRequirements() override { return kContextFieldsRead; }

  // ---- EditController (Vst3PluginWrapperController.cpp) ----
  vst3::Result setComponentState(vst3::Stream* state) override;
  int32_t getParameterCount() override;
  vst3::Result getParameterInfo(int32_t index, vst3::ParamInfo& info) override;
  vst3::Result getParamStringByValue(vst3::ParamId id, vst3::ParamNumber normalized, vst3::Text128 text) override;
  vst3::Result getParamValueByString(vst3::ParamId id, vst3::Utf16* text, vst3::ParamNumber& normalized) override;
  vst3::ParamNumber normalizedParamToPlain(vst3::ParamId id, vst3::ParamNumber normalized) override;
  vst3::ParamNumber plainParamToNormalized(vst3::ParamId id, vst3::ParamNumber plain) override;
  vst3::ParamNumber getParamNormalized(vst3::ParamId id) override;
  vst3::Result setParamNormalized(vst3::ParamId id, vst3::ParamNumber normalized) override;
  vst3::Result setComponentHandler(vst3::ComponentHandler* handler) override;
  vst3::PlugView* createView(vst3::IdText name) override;

  // ---- MidiMapping ----
  vst3::Result getMidiControllerAssignment(int32_t busIndex, int16_t channel, int16_t controller,
                                           vst3::ParamId& id) override;

  // ---- TimerHandler: the idle tick ----
  void onTimer() override;

private:
  ~Vst3PluginWrapper();

  struct OutgoingEdit
  {
    int paramIdx;
    double normalized;
  };

  /// While it lives, edits the plug-in makes on the constructing thread go to out.
  class EditScope
  {
  public:
    EditScope(Vst3PluginWrapper& wrapper, vst3::ParamChanges* out);
    ~EditScope();
    EditScope(const EditScope&) = delete;
    EditScope& operator=(const EditScope&) = delete;

  private:
    Vst3PluginWrapper& mWrapper;
  };

  bool OnUiThread() const { return std::this_thread::get_id() == mUiThread; }
  bool InEditScope() const;
  /// Channels of the current main bus arrangement.
  int BusChannels() const { return mArrangement == vst3::kSpeakersMono ? 1 : 2; }
  /// The parameter index of a VST3 id, or -1 for any id the wrapper never gave out (also for the
  /// hidden MIDI parameters and ids in the host's range). No allocation: audio thread too.
  int ParamIdx(vst3::ParamId id) const;
  /// The VST3 id of a parameter (Vst3ParamIds.h).
  vst3::ParamId HostId(int paramIdx) const { return vst3::ToVst3ParamId(mPlugin->GetParamHostId(paramIdx)); }
  static bool IsMidiParam(vst3::ParamId id) { return vst3::IsMidiParamId(id); }

  /// Parameter points in offset order (OnParamChange(kHost)); MIDI controller points become messages.
  /// True when a value changed or a controller point came.
  bool HandleParamChanges(vst3::ParamChanges* changes, int32_t nFrames);
  void HandleEvents(vst3::EventList* events, int32_t nFrames);
  /// Hands the gathered messages to the plug-in in offset order.
  void FlushMidi();
  void AddMidi(const IMidiMsg& msg);
  void SetTransport(const vst3::TransportInfo* context);
  void PushEdit(vst3::ParamChanges* out, const OutgoingEdit& edit);
  /// Passes restarts and state changes that waited for the UI thread to the component handler.
  void DeliverPending();
  /// OnParamChange(kHost) for the values setParamNormalized stored while active (audio thread, or
  /// the UI thread once processing has stopped). No allocation, no lock. True when any were held.
  bool ApplyHeldValues(int sampleOffset);
  /// Forgets the held values: a state read has replaced them (UI thread).
  void DropHeldValues();

  // ---- IPluginHost ----
  void InformHostOfParamChange(int paramIdx, double plainValue) override;
  void BeginInformHostOfParamChange(int paramIdx) override;
  void EndInformHostOfParamChange(int paramIdx) override;
  void InformHostOfLatencyChange(int latency) override;
  void InformHostOfStateChange(bool reloaded) override;
  /// On the UI thread the full idle timer comes back; elsewhere the slow one finds the change.
  void RequestIdleTick() override;

  /// Moves the idle timer to runLoop (the context's, or the attached view's; null: none) and starts
  /// its pacing there; true when it runs.
  bool DriveIdleOn(vst3::RunLoop* runLoop);
  void IdleTick();
  bool IdleCanRest() const;

  std::atomic<uint32_t> mRefs{1};
  std::unique_ptr<PluginBase> mPlugin;
  std::thread::id mUiThread;
  vst3::ComponentHandler* mHandler = nullptr;
  vst3::ComponentHandler2* mHandler2 = nullptr; ///< the same handler's dirty flag, when it has one
  vst3::RunLoop* mRunLoop = nullptr;
  Vst3PlugView* mAttachedView = nullptr; ///< not counted: the view holds the wrapper and clears this

  bool mInitialised = false;
  bool mActive = false;
  bool mInSetActive = false;
  double mSampleRate = 44100.0;
  int mMaxFrames = 1024;
  vst3::Speakers mArrangement = vst3::kSpeakersStereo;
  int32_t mBypass = 0; ///< the host's bypass flag, kept with the state
  std::vector<sample> mBuffers; ///< kMaxChannels input copies, then kMaxChannels outputs
  sample* mInputs[kMaxChannels] = {};
  sample* mOutputs[kMaxChannels] = {};

  /// MIDI of the block being prepared (notes and mapped controllers), preallocated.
  std::vector<IMidiMsg> mMidi;
  size_t mMidiCount = 0;
  /// Last value per hidden MIDI parameter, for getParamNormalized.
  std::unique_ptr<std::atomic<float>[]> mMidiValues;
  /// UI thread -> audio thread: per parameter, a value setParamNormalized stored while active whose
  /// handler has not run yet; mAnyHeldValue says whether any is set.
  std::unique_ptr<std::atomic<bool>[]> mHeldValues;
  std::atomic<bool> mAnyHeldValue{false};

  std::atomic<bool> mInScope{false};
  std::atomic<std::thread::id> mScopeThread{};
  vst3::ParamChanges* mScopeOutput = nullptr;
  /// Edits made outside the UI thread and outside process: sent with the next block's output.
  SpscQueue<OutgoingEdit> mOutgoing;
  /// A latency change seen off the UI thread, for the next idle tick.
  std::atomic<bool> mRestartPending{false};
  /// A state change not yet told to the host (dirty flag), and whether the values need re-reading.
  std::atomic<bool> mDirtyPending{false};
  std::atomic<bool> mValuesPending{false};

  /// The idle timer on its run loop (mRunLoop, or the view's while it is attached); the pacer
  /// decides which of its firings tick.
  Vst3RunLoopTimer mIdleTimer;
  IdleTimerPacer mIdle;
};
