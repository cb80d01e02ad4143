// See Vst3PluginWrapper.h. Lifetime, component, processing and the plug-in's edits towards the host.
#include "framework/vst3/Vst3PluginWrapper.h"

#include "framework/plugin/WrapperSupport.h"
#include "framework/vst3/Vst3PlugView.h"
#include "framework/vst3/Vst3Text.h"

#include <algorithm>
#include <cmath>

using wrapper::guarded;

namespace
{
constexpr size_t kOutgoingQueueSize = 1024;
/// MIDI messages one block can carry; further ones are dropped.
constexpr size_t kMaxMidiPerBlock = 2048;
/// Parameter queues merged into offset order; queues beyond this many are handled one after another.
constexpr int kMaxMergedQueues = 256;

template <class T>
void releaseRef(T*& object)
{
  if (object)
    object->release();
  object = nullptr;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// lifetime

Vst3PluginWrapper::Vst3PluginWrapper(std::unique_ptr<PluginBase> plugin)
  : mPlugin(std::move(plugin)),
    mUiThread(std::this_thread::get_id()),
    mMidi(kMaxMidiPerBlock),
    mMidiValues(std::make_unique<std::atomic<float>[]>(kMidiParams)),
    mHeldValues(std::make_unique<std::atomic<bool>[]>(static_cast<size_t>(mPlugin->NParams()))),
    mOutgoing(kOutgoingQueueSize),
    mIdle(*mPlugin,
          {[this](int periodMs) { return mIdleTimer.Set(periodMs); }, [this] { return mIdleTimer.Set(0); },
           [this] { IdleTick(); }, [this] { return IdleCanRest(); }},
          kRestingIdleMs)
{
  if (mPlugin->MaxNChannels(kOutput) == 1 && mPlugin->MaxNChannels(kInput) <= 1)
    mArrangement = vst3::kSpeakersMono;
  mPlugin->SetHost(this);
}

Vst3PluginWrapper::~Vst3PluginWrapper()
{
  terminate();
  mPlugin->SetHost(nullptr);
}

vst3::Result Vst3PluginWrapper::queryInterface(const vst3::Uid iid, void** object)
{
  if (!object)
    return vst3::kBadArgument;
  *object = nullptr;
  if (vst3::Unknown::kIid.Equals(iid) || vst3::Lifecycle::kIid.Equals(iid) || vst3::Component::kIid.Equals(iid))
    *object = static_cast<vst3::Component*>(this);
  else if (vst3::AudioProcessor::kIid.Equals(iid))
    *object = static_cast<vst3::AudioProcessor*>(this);
  else if (vst3::ProcessContextRequirements::kIid.Equals(iid))
    *object = static_cast<vst3::ProcessContextRequirements*>(this);
  else if (vst3::EditController::kIid.Equals(iid))
    *object = static_cast<vst3::EditController*>(this);
  else if (vst3::MidiMapping::kIid.Equals(iid) && mPlugin->DoesMIDIIn())
    *object = static_cast<vst3::MidiMapping*>(this);
  else if (vst3::TimerHandler::kIid.Equals(iid))
    *object = static_cast<vst3::TimerHandler*>(this);
  else
    return vst3::kNoInterface;
  addRef();
  return vst3::kOk;
}

uint32_t Vst3PluginWrapper::addRef() { return mRefs.fetch_add(1, std::memory_order_relaxed) + 1; }

uint32_t Vst3PluginWrapper::release()
{
  const uint32_t left = mRefs.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0)
    delete this;
  return left;
}

vst3::Result Vst3PluginWrapper::initialize(vst3::Unknown* context)
{
  // One object is component and controller: a host may initialise it once in each role.
  if (mInitialised)
    return vst3::kOk;
  mInitialised = true;
  mUiThread = std::this_thread::get_id();
  mPlugin->ResetAllParams();
  void* runLoop = nullptr;
  if (context && context->queryInterface(vst3::RunLoop::kIid.bytes, &runLoop) == vst3::kOk && runLoop)
  {
    mRunLoop = static_cast<vst3::RunLoop*>(runLoop);
    if (!DriveIdleOn(mRunLoop))
      releaseRef(mRunLoop);
  }
  return vst3::kOk;
}

vst3::Result Vst3PluginWrapper::terminate()
{
  if (mActive)
    setActive(false);
  if (mRunLoop)
    DriveIdleOn(nullptr);
  releaseRef(mRunLoop);
  releaseRef(mHandler2);
  releaseRef(mHandler);
  mInitialised = false;
  return vst3::kOk;
}

void Vst3PluginWrapper::onTimer()
{
  if (mIdleTimer.Due())
    mIdle.OnTimer();
}

void Vst3PluginWrapper::IdleTick()
{
  DeliverPending();
  guarded(0, [&] {
    mPlugin->RunIdleTick();
    return 0;
  });
  if (mAttachedView)
    mAttachedView->OnIdleTick();
}

bool Vst3PluginWrapper::IdleCanRest() const
{
  return !mRestartPending.load() && !mDirtyPending.load() && !mValuesPending.load() &&
      (!mAttachedView || mAttachedView->Resting());
}

bool Vst3PluginWrapper::DriveIdleOn(vst3::RunLoop* runLoop)
{
  // Outside the run loop's callbacks (initialize, terminate, the view's attached and removed): the
  // timer joins and leaves the run loop only here; resting merely skips its ticks.
  mIdle.Stop();
  mIdleTimer.Leave();
  return runLoop && mIdleTimer.Join(runLoop, this, IdleTimerPacer::kPeriodMs) && mIdle.Start();
}

bool Vst3PluginWrapper::DriveIdleFrom(vst3::RunLoop* runLoop)
{
  if (HasIdleTimer())
    return false; // the context's run loop drives it
  return DriveIdleOn(runLoop);
}

void Vst3PluginWrapper::RequestIdleTick()
{
  if (OnUiThread() && !InEditScope())
    mIdle.WakeSoon();
}

// ---------------------------------------------------------------------------------------------
// component

vst3::Result Vst3PluginWrapper::getControllerClassId(vst3::Uid)
{
  return vst3::kFalse; // no separate controller: this object answers for the edit controller
}

vst3::Result Vst3PluginWrapper::setIoMode(int32_t) { return vst3::kOk; }

int32_t Vst3PluginWrapper::getBusCount(int32_t mediaType, int32_t direction)
{
  if (mediaType == vst3::kMediaAudio)
    return direction == vst3::kBusInput ? (mPlugin->MaxNChannels(kInput) > 0 ? 1 : 0) : 1;
  if (mediaType == vst3::kMediaEvent && direction == vst3::kBusInput)
    return mPlugin->DoesMIDIIn() ? 1 : 0;
  return 0;
}

vst3::Result Vst3PluginWrapper::getBusInfo(int32_t mediaType, int32_t direction, int32_t index, vst3::BusInfo& info)
{
  if (index < 0 || index >= getBusCount(mediaType, direction))
    return vst3::kBadArgument;
  info = {};
  info.mediaType = mediaType;
  info.direction = direction;
  info.busType = vst3::kBusMain;
  info.flags = vst3::kBusDefaultActive;
  if (mediaType == vst3::kMediaAudio)
  {
    info.channelCount = BusChannels();
    vst3::ToUtf16(direction == vst3::kBusInput ? "Input" : "Output", info.name, 128);
  }
  else
  {
    info.channelCount = kMidiChannels;
    vst3::ToUtf16("MIDI Input", info.name, 128);
  }
  return vst3::kOk;
}

vst3::Result Vst3PluginWrapper::getRoutingInfo(vst3::RoutingInfo&, vst3::RoutingInfo&) { return vst3::kNotImplemented; }

vst3::Result Vst3PluginWrapper::activateBus(int32_t mediaType, int32_t direction, int32_t index, vst3::Bool8)
{
  return index >= 0 && index < getBusCount(mediaType, direction) ? vst3::kOk : vst3::kBadArgument;
}

vst3::Result Vst3PluginWrapper::setActive(vst3::Bool8 state)
{
  if (static_cast<bool>(state) == mActive)
    return vst3::kOk;
  if (state)
  {
    if (!guarded(false, [&] {
          mBuffers.assign(static_cast<size_t>(mMaxFrames) * 2 * kMaxChannels, 0.0);
          return true;
        }))
      return vst3::kOutOfMemory;
    for (int c = 0; c < kMaxChannels; ++c)
    {
      mInputs[c] = mBuffers.data() + static_cast<size_t>(c) * static_cast<size_t>(mMaxFrames);
      mOutputs[c] = mBuffers.data() + static_cast<size_t>(kMaxChannels + c) * static_cast<size_t>(mMaxFrames);
    }
    const int channels = BusChannels();
    mPlugin->SetSampleRateAndBlockSize(mSampleRate, mMaxFrames);
    mPlugin->SetChannelConnections(std::min(channels, mPlugin->MaxNChannels(kInput)), channels);
    mActive = true;
    mInSetActive = true;
    mPlugin->OnActivate(true);
    mInSetActive = false;
  }
  else
  {
    mActive = false;
    ApplyHeldValues(-1); // no block runs now: the values held for the next one apply here
    mInSetActive = true;
    mPlugin->OnActivate(false);
    mInSetActive = false;
  }
  return vst3::kOk;
}

// ---------------------------------------------------------------------------------------------
// audio processor

vst3::Result Vst3PluginWrapper::setBusArrangements(vst3::Speakers* inputs, int32_t numIns, vst3::Speakers* outputs,
                                                   int32_t numOuts)
{
  if (mActive || numOuts != 1 || !outputs || numIns != getBusCount(vst3::kMediaAudio, vst3::kBusInput) ||
      (numIns && !inputs))
    return vst3::kFalse;
  const vst3::Speakers wanted = outputs[0];
  if (numIns && inputs[0] != wanted)
    return vst3::kFalse;
  const int channels = wanted == vst3::kSpeakersMono ? 1 : (wanted == vst3::kSpeakersStereo ? 2 : 0);
  for (const auto& [ins, outs] : mPlugin->GetChannelIOConfigs())
    if (channels > 0 && outs == channels && (numIns == 0 || ins == channels))
    {
      mArrangement = wanted;
      return vst3::kTrue;
    }
  return vst3::kFalse;
}

vst3::Result Vst3PluginWrapper::getBusArrangement(int32_t direction, int32_t index, vst3::Speakers& arrangement)
{
  if (index != 0 || index >= getBusCount(vst3::kMediaAudio, direction))
    return vst3::kBadArgument;
  arrangement = mArrangement;
  return vst3::kOk;
}

vst3::Result Vst3PluginWrapper::canProcessSampleSize(int32_t size)
{
  return size == vst3::kSample32 || size == vst3::kSample64 ? vst3::kTrue : vst3::kFalse;
}

uint32_t Vst3PluginWrapper::getLatencySamples() { return static_cast<uint32_t>(mPlugin->GetLatency()); }

// The SDK's infinite tail is the largest uint32, which kInfiniteTail is.
uint32_t Vst3PluginWrapper::getTailSamples() { return mPlugin->GetTailSamples(); }

vst3::Result Vst3PluginWrapper::setupProcessing(vst3::ProcessSetup& setup)
{
  if (mActive || !(setup.sampleRate > 0.0) || !std::isfinite(setup.sampleRate) || setup.maxSamplesPerBlock <= 0 ||
      setup.maxSamplesPerBlock > (1 << 24) || canProcessSampleSize(setup.symbolicSampleSize) != vst3::kTrue)
    return vst3::kFalse;
  mSampleRate = setup.sampleRate;
  mMaxFrames = setup.maxSamplesPerBlock;
  mPlugin->SetSampleRateAndBlockSize(mSampleRate, mMaxFrames);
  mPlugin->OnReset();
  return vst3::kOk;
}

vst3::Result Vst3PluginWrapper::setProcessing(vst3::Bool8 state)
{
  if (!mActive)
    return state ? vst3::kFalse : vst3::kOk;
  if (!state)
    mPlugin->OnReset();
  return vst3::kOk;
}

Vst3PluginWrapper::EditScope::EditScope(Vst3PluginWrapper& wrapper, vst3::ParamChanges* out)
  : mWrapper(wrapper)
{
  mWrapper.mScopeOutput = out;
  mWrapper.mScopeThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
  mWrapper.mInScope.store(true, std::memory_order_release);
}

Vst3PluginWrapper::EditScope::~EditScope() { mWrapper.mInScope.store(false, std::memory_order_release); }

bool Vst3PluginWrapper::InEditScope() const
{
  return mInScope.load(std::memory_order_acquire) &&
      mScopeThread.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

vst3::Result Vst3PluginWrapper::process(vst3::ProcessData& data)
{
  const int32_t nFrames = data.numSamples;
  const bool wide = data.symbolicSampleSize == vst3::kSample64;
  vst3::AudioBuffers* hostOut = data.numOutputs > 0 ? data.outputs : nullptr;
  const uint32_t n = nFrames > 0 ? static_cast<uint32_t>(nFrames) : 0;
  bool quiet = false;
  auto writeOutputs = [&](bool silent) {
    if (!hostOut)
      return;
    for (int32_t c = 0; c < hostOut->numChannels; ++c)
    {
      const sample* src = (!silent && c < mPlugin->NChannelsConnected(kOutput)) ? mOutputs[c] : nullptr;
      if (wide && hostOut->channels64 && hostOut->channels64[c])
        wrapper::writeChannel(src, hostOut->channels64[c], n);
      else if (!wide && hostOut->channels32 && hostOut->channels32[c])
        wrapper::writeChannel(src, hostOut->channels32[c], n);
    }
    // While quiet, the channels of exact zeros (mostly all) carry the silence flag.
    hostOut->silenceFlags = 0;
    for (int32_t c = 0; quiet && c < std::min(hostOut->numChannels, 64); ++c)
      if (c >= mPlugin->NChannelsConnected(kOutput) ||
          std::all_of(mOutputs[c], mOutputs[c] + n, [](sample x) { return x == 0.0; }))
        hostOut->silenceFlags |= 1ull << c;
  };

  if (!mActive || nFrames < 0 || nFrames > mMaxFrames)
  {
    writeOutputs(true);
    return vst3::kFalse;
  }

  // Edits the plug-in makes on this thread during the block go to its output parameter changes.
  const EditScope scope(*this, data.outputParameterChanges);
  SetTransport(data.processContext);
  mMidiCount = 0;
  const bool held = ApplyHeldValues(nFrames > 0 ? 0 : -1);
  const bool changed = HandleParamChanges(data.inputParameterChanges, nFrames) || held;
  HandleEvents(data.inputEvents, nFrames);
  // A note or controller waits in the plug-in for the next block, where it may sound.
  const bool midi = mMidiCount > 0;
  FlushMidi();
  OutgoingEdit edit{};
  while (mOutgoing.Pop(edit))
    PushEdit(data.outputParameterChanges, edit);
  // Active is enough: not every host announces processing with setProcessing(true).
  if (nFrames == 0)
  {
    // A parameter flush. Its silence flags answer as a block's do: a host that stopped calling on
    // them learns that a changed value may sound (a resonance may start a loop ringing, which only
    // calls let out) and calls again.
    quiet = mPlugin->OutputIsQuiet() && !changed && !midi;
    writeOutputs(true);
    return vst3::kOk;
  }

  // The plug-in processes its own copies: hosts may share or reuse their input buffers.
  const vst3::AudioBuffers* hostIn = data.numInputs > 0 ? data.inputs : nullptr;
  for (int c = 0; c < kMaxChannels; ++c)
  {
    const bool present = hostIn && c < hostIn->numChannels;
    if (present && wide && hostIn->channels64 && hostIn->channels64[c])
      wrapper::readChannel(hostIn->channels64[c], mInputs[c], n);
    else if (present && !wide && hostIn->channels32 && hostIn->channels32[c])
      wrapper::readChannel(hostIn->channels32[c], mInputs[c], n);
    else
      std::fill_n(mInputs[c], n, 0.0);
    std::fill_n(mOutputs[c], n, 0.0);
  }
  mPlugin->ProcessBlock(mInputs, mOutputs, nFrames);
  mPlugin->AfterProcessBlock();
  quiet = mPlugin->OutputIsQuiet();
  writeOutputs(false);
  return vst3::kOk;
}

void Vst3PluginWrapper::SetTransport(const vst3::TransportInfo* context)
{
  ITimeInfo info;
  if (context)
  {
    const vst3::TransportInfo& t = *context;
    info.mSamplePos = static_cast<double>(t.projectTimeSamples);
    if (t.state & vst3::kTransportTempoValid)
      info.mTempo = t.tempo;
    if (t.state & vst3::kTransportMusicValid)
      info.mPPQPos = t.projectTimeMusic;
    if (t.state & vst3::kTransportTimeSigValid)
    {
      info.mNumerator = t.timeSigNumerator;
      info.mDenominator = t.timeSigDenominator;
    }
    info.mTransportIsRunning = t.state & vst3::kTransportPlaying;
    info.mTransportLoopEnabled = t.state & vst3::kTransportCycleActive;
    // No steady frame count (mSteadyFrame stays -1): the continuous time is the project's time
    // without loops, which a host may move, stop or leave standing while it skips calls, and
    // frames counted from it would move the damping over silence that was never there. Quiet
    // waits for the damping to settle instead.
  }
  mPlugin->SetTimeInfo(info);
}

bool Vst3PluginWrapper::HandleParamChanges(vst3::ParamChanges* changes, int32_t nFrames)
{
  if (!changes)
    return false;
  bool changed = false;
  const int32_t nQueues = std::max(0, changes->getParameterCount());
  auto offsetOf = [&](int32_t offset) { return nFrames > 0 ? std::clamp(offset, 0, nFrames - 1) : -1; };
  auto apply = [&](vst3::ParamQueue& queue, int32_t point) {
    int32_t offset = 0;
    double value = 0.0;
    if (queue.getPoint(point, offset, value) != vst3::kOk || !std::isfinite(value))
      return;
    value = std::clamp(value, 0.0, 1.0);
    const vst3::ParamId id = queue.getParameterId();
    if (IsMidiParam(id))
    {
      const int index = static_cast<int>(id - kMidiParamBase);
      mMidiValues[static_cast<size_t>(index)].store(static_cast<float>(value), std::memory_order_relaxed);
      IMidiMsg msg;
      msg.MakeControlChangeMsg(index % kMidiControllers, value, index / kMidiControllers,
                               std::max(0, offsetOf(offset)));
      AddMidi(msg);
      changed = true; // a controller may be bound to any value
      return;
    }
    const int idx = ParamIdx(id);
    if (const IParam* param = mPlugin->GetParam(idx))
    {
      const double before = param->Value();
      mPlugin->SetParameterValueFromHost(idx, param->FromNormalizedKeepingValue(value), offsetOf(offset));
      changed = changed || param->Value() != before;
    }
  };

  // Points of all queues in offset order (a stable merge: equal offsets keep queue order).
  int32_t cursor[kMaxMergedQueues] = {};
  const int32_t merged = std::min(nQueues, kMaxMergedQueues);
  for (;;)
  {
    int32_t best = -1;
    int32_t bestOffset = 0;
    for (int32_t q = 0; q < merged; ++q)
    {
      vst3::ParamQueue* queue = changes->getParameterData(q);
      if (!queue || cursor[q] >= queue->getPointCount())
        continue;
      int32_t offset = 0;
      double value = 0.0;
      if (queue->getPoint(cursor[q], offset, value) != vst3::kOk)
      {
        cursor[q] = queue->getPointCount(); // an unreadable queue is skipped
        continue;
      }
      if (best < 0 || offset < bestOffset)
      {
        best = q;
        bestOffset = offset;
      }
    }
    if (best < 0)
      break;
    apply(*changes->getParameterData(best), cursor[best]++);
  }
  for (int32_t q = merged; q < nQueues; ++q)
    if (vst3::ParamQueue* queue = changes->getParameterData(q))
      for (int32_t p = 0; p < queue->getPointCount(); ++p)
        apply(*queue, p);
  return changed;
}

void Vst3PluginWrapper::HandleEvents(vst3::EventList* events, int32_t nFrames)
{
  if (!events || !mPlugin->DoesMIDIIn())
    return;
  const int32_t count = events->getEventCount();
  for (int32_t i = 0; i < count; ++i)
  {
    vst3::Event e{};
    if (events->getEvent(i, e) != vst3::kOk || e.busIndex != 0)
      continue;
    const int offset = nFrames > 0 ? std::clamp(e.sampleOffset, 0, nFrames - 1) : 0;
    IMidiMsg msg;
    if (e.type == vst3::kEventNoteOn || e.type == vst3::kEventNoteOff)
    {
      const int16_t pitch = e.type == vst3::kEventNoteOn ? e.noteOn.pitch : e.noteOff.pitch;
      const int16_t channel = e.type == vst3::kEventNoteOn ? e.noteOn.channel : e.noteOff.channel;
      if (pitch < 0 || pitch > 127)
        continue;
      if (e.type == vst3::kEventNoteOn)
      {
        // A velocity that is no number counts as full; rounding it would raise the invalid flag.
        const float v = std::isnan(e.noteOn.velocity) ? 1.0f : std::clamp(e.noteOn.velocity, 0.0f, 1.0f);
        msg.MakeNoteOnMsg(pitch, std::max(1, static_cast<int>(std::lround(v * 127.0f))), offset, channel & 0x0F);
      }
      else
        msg.MakeNoteOffMsg(pitch, offset, channel & 0x0F);
      AddMidi(msg);
    }
  }
}

void Vst3PluginWrapper::AddMidi(const IMidiMsg& msg)
{
  if (mMidiCount < mMidi.size())
    mMidi[mMidiCount++] = msg; // a full block drops the rest rather than allocate
}

void Vst3PluginWrapper::FlushMidi()
{
  // Insertion sort by offset: stable, in place, and the lists are short and nearly sorted.
  for (size_t i = 1; i < mMidiCount; ++i)
  {
    const IMidiMsg msg = mMidi[i];
    size_t j = i;
    for (; j > 0 && mMidi[j - 1].mOffset > msg.mOffset; --j)
      mMidi[j] = mMidi[j - 1];
    mMidi[j] = msg;
  }
  for (size_t i = 0; i < mMidiCount; ++i)
    mPlugin->ProcessMidiMsg(mMidi[i]);
  mMidiCount = 0;
}

// ---------------------------------------------------------------------------------------------
// the plug-in's edits towards the host

void Vst3PluginWrapper::PushEdit(vst3::ParamChanges* out, const OutgoingEdit& edit)
{
  if (!out)
    return;
  const vst3::ParamId id = HostId(edit.paramIdx);
  int32_t index = 0;
  if (vst3::ParamQueue* queue = out->addParameterData(id, index))
    queue->addPoint(0, edit.normalized, index);
}

void Vst3PluginWrapper::InformHostOfParamChange(int paramIdx, double plainValue)
{
  const IParam* param = mPlugin->GetParam(paramIdx);
  if (!param)
    return;
  const OutgoingEdit edit{paramIdx, param->ToNormalized(plainValue)};
  if (InEditScope())
    PushEdit(mScopeOutput, edit); // inside process, on its thread
  else if (OnUiThread())
  {
    if (mHandler)
      mHandler->performEdit(HostId(paramIdx), edit.normalized);
  }
  else
    mOutgoing.Push(edit); // a full queue drops the edit rather than wait
}

// Gestures exist only on the UI thread's component handler; edits made on the audio thread reach the
// host as output parameter changes, which need none.
void Vst3PluginWrapper::BeginInformHostOfParamChange(int paramIdx)
{
  if (mHandler && OnUiThread() && !InEditScope())
    mHandler->beginEdit(HostId(paramIdx));
}

void Vst3PluginWrapper::EndInformHostOfParamChange(int paramIdx)
{
  if (mHandler && OnUiThread() && !InEditScope())
    mHandler->endEdit(HostId(paramIdx));
}

void Vst3PluginWrapper::InformHostOfLatencyChange(int)
{
  // A restart asked for from inside setActive would re-enter the host's activation; it waits for
  // the next idle tick, as does one asked for off the UI thread.
  mRestartPending.store(true, std::memory_order_relaxed);
  if (OnUiThread() && !mInSetActive)
    DeliverPending();
  mPlugin->RequestIdleTick();
}

void Vst3PluginWrapper::InformHostOfStateChange(bool reloaded)
{
  // Flags only: this may be the audio thread, and one edit of the user's may raise it several times.
  // The idle tick passes the change on once, after the edit is complete; without an idle tick it goes
  // at once when this is the UI thread outside process and setActive.
  if (reloaded)
    mValuesPending.store(true, std::memory_order_relaxed);
  mDirtyPending.store(true, std::memory_order_release);
  if (!HasIdleTimer() && OnUiThread() && !mInSetActive && !InEditScope())
    DeliverPending();
  mPlugin->RequestIdleTick(); // a resting idle timer passes it on
}

void Vst3PluginWrapper::DeliverPending()
{
  if (!mHandler)
    return; // kept until the host hands over its handler
  if (mRestartPending.exchange(false, std::memory_order_relaxed))
    mHandler->restartComponent(vst3::kRestartLatencyChanged);
  if (mValuesPending.exchange(false, std::memory_order_relaxed))
    mHandler->restartComponent(vst3::kRestartParamValuesChanged);
  if (mDirtyPending.exchange(false, std::memory_order_acquire) && mHandler2)
    mHandler2->setDirty(1);
}
