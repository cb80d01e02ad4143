// See ClapPluginWrapper.h.
#include "framework/clap/ClapPluginWrapper.h"
#include "framework/clap/ClapPresetAbi.h"
#include "framework/plugin/WrapperSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

namespace
{
// Capacity of mOutgoing, which holds the plug-in's edits made off the processing thread until the
// next process or flush drains them.
constexpr size_t kOutgoingQueueSize = 1024;
/// A host without request_callback cannot be asked for a tick: its resting idle timer goes on slowly.
/// (The change of period waits for an on_main_thread, which such a host does not call: there the
/// full timer goes on.)
constexpr int kRestingNetMs = 250;

using wrapper::copyText;
using wrapper::guarded;
using wrapper::readChannel;
using wrapper::writeChannel;
} // namespace

// ---------------------------------------------------------------------------------------------
// construction and the clap_plugin table

ClapPluginWrapper::ClapPluginWrapper(const clap_plugin_descriptor_t* descriptor, const clap_host_t* host,
                                     std::unique_ptr<PluginBase> plugin)
  : mHost(host),
    mPlugin(std::move(plugin)),
    mOutgoing(kOutgoingQueueSize),
    mIdleTimer({[this](int periodMs) { return RegisterIdleTimer(periodMs); }, [this] { UnregisterIdleTimer(); },
                [this] { RequestMainThread(); }}),
    mIdle(*mPlugin,
          {[this](int periodMs) { return mIdleTimer.Set(periodMs); }, [this] { return mIdleTimer.Set(0); },
           [this] { IdleTick(); }, [this] { return !mDirtyPending.load() && mGui->Resting(); }},
          host && host->request_callback ? 0 : kRestingNetMs),
    mGui(std::make_unique<ClapGui>(*mPlugin, host))
{
  // Events from the editor wake the framework's idle machinery (mIdle) out of its rest.
  mGui->mOnEvents = [this] { mIdle.Wake(); };
  // Selects the last configuration. With no configurations, max turns -1 into 0, and
  // SelectedChannelConfig then answers {0, 0} because 0 is not below a size of 0.
  mConfigIdx = std::max(0, static_cast<int>(mPlugin->GetChannelIOConfigs().size()) - 1); // the widest
  mPlugin->SetHost(this);
  // Every callback below finds the wrapper again through plugin_data in From, so plugin_data must
  // be set before the host calls any of them.
  mClapPlugin.desc = descriptor;
  mClapPlugin.plugin_data = this;
  mClapPlugin.init = [](const clap_plugin_t* p) { return From(p).Init(); };
  // destroy deletes the wrapper itself; its destructor closes the editor, deactivates the plug-in
  // and stops the timers.
  mClapPlugin.destroy = [](const clap_plugin_t* p) { delete &From(p); };
  mClapPlugin.activate = [](const clap_plugin_t* p, double sr, uint32_t minFrames, uint32_t maxFrames) {
    return From(p).Activate(sr, minFrames, maxFrames);
  };
  mClapPlugin.deactivate = [](const clap_plugin_t* p) { From(p).Deactivate(); };
  mClapPlugin.start_processing = [](const clap_plugin_t* p) { return From(p).StartProcessing(); };
  // stop_processing only clears the flag. Process then answers with an error and silent outputs
  // until start_processing sets the flag again.
  mClapPlugin.stop_processing = [](const clap_plugin_t* p) {
    From(p).mProcessing.store(false, std::memory_order_relaxed);
  };
  // reset reaches the plug-in only while it is active.
  mClapPlugin.reset = [](const clap_plugin_t* p) {
    if (From(p).mActive)
      From(p).mPlugin->OnReset();
  };
  mClapPlugin.process = [](const clap_plugin_t* p, const clap_process_t* process) {
    return process ? From(p).Process(*process) : CLAP_PROCESS_ERROR;
  };
  mClapPlugin.get_extension = [](const clap_plugin_t* p, const char* id) { return From(p).GetExtension(id); };
  mClapPlugin.on_main_thread = [](const clap_plugin_t* p) {
    // Timer changes asked for inside the host's timer callbacks are made here, before anything
    // else asks for new ones.
    From(p).mIdleTimer.Settle();
    From(p).mGui->SettleTimers();
    From(p).DeliverStateChange();
    // The flag is exchanged, so several wake requests from any thread between two on_main_thread
    // calls wake the idle machinery once.
    if (From(p).mWakeRequested.exchange(false, std::memory_order_acq_rel))
      From(p).mIdle.Wake();
  };
}

// Teardown runs in order: editor first, then deactivation (OnActivate(false)), then the idle
// machinery. The plug-in's host pointer is cleared last.
ClapPluginWrapper::~ClapPluginWrapper()
{
  mGui.reset(); // an editor the host left open closes before the plug-in goes
  if (mActive)
    Deactivate();
  mIdle.Stop();
  mIdleTimer.Stop(); // a resting timer whose removal waited
  mPlugin->SetHost(nullptr);
}

// Gives {inputs, outputs} of the selected configuration, or {0, 0} when mConfigIdx is out of
// range.
std::pair<int, int> ClapPluginWrapper::SelectedChannelConfig() const
{
  const auto& configs = mPlugin->GetChannelIOConfigs();
  return static_cast<size_t>(mConfigIdx) < configs.size() ? configs[static_cast<size_t>(mConfigIdx)]
                                                          : std::pair<int, int>{0, 0};
}

ClapPluginWrapper& ClapPluginWrapper::From(const clap_plugin_t* plugin)
{
  return *static_cast<ClapPluginWrapper*>(plugin->plugin_data);
}

// Host extension pointers stay null when the host lacks get_extension or the extension, and every
// later use checks them for null.
bool ClapPluginWrapper::Init()
{
  if (mInitialised)
    return true; // a second init must not register a second idle timer
  mInitialised = true;
  if (mHost && mHost->get_extension)
  {
    mHostParams = static_cast<const clap_host_params_t*>(mHost->get_extension(mHost, CLAP_EXT_PARAMS));
    mHostLatency = static_cast<const clap_host_latency_t*>(mHost->get_extension(mHost, CLAP_EXT_LATENCY));
    mHostTail = static_cast<const clap_host_tail_t*>(mHost->get_extension(mHost, CLAP_EXT_TAIL));
    mHostTimer = static_cast<const clap_host_timer_support_t*>(mHost->get_extension(mHost, CLAP_EXT_TIMER_SUPPORT));
    mHostState = static_cast<const clap_host_state_t*>(mHost->get_extension(mHost, CLAP_EXT_STATE));
  }
  mGui->Init();
  // The framework's idle timer: the plug-in's OnIdle every 20 ms on the main thread while anything
  // changes; it rests while nothing does.
  mIdle.Start();
  // The latency and tail the host starts with become the baselines, so only later differences are
  // reported to it.
  mLatencyKnownByHost = mPlugin->GetLatency();
  mTailKnownByHost = mPlugin->GetTailSamples();
  return true;
}

bool ClapPluginWrapper::Activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames)
{
  (void)minFrames;
  // The form !(sampleRate > 0.0) also rejects NaN. This refuses a second activation, a rate that
  // is 0, negative, NaN or infinite, and block sizes of 0 or above 2^24 frames.
  if (mActive || !(sampleRate > 0.0) || !std::isfinite(sampleRate) || maxFrames == 0 || maxFrames > (1u << 24))
    return false;
  if (!guarded(false, [&] {
        // One buffer holds 2 * kMaxChannels channels of maxFrames samples each, inputs first and
        // outputs after. With maxFrames 512, channel c's input starts at c * 512 and its output at
        // (kMaxChannels + c) * 512. The allocation runs inside guarded with false as its fallback.
        mBuffers.assign(static_cast<size_t>(maxFrames) * 2 * kMaxChannels, 0.0);
        return true;
      }))
    return false;
  mMaxFrames = static_cast<int>(maxFrames);
  for (int c = 0; c < kMaxChannels; ++c)
  {
    mInputs[c] = mBuffers.data() + static_cast<size_t>(c) * maxFrames;
    mOutputs[c] = mBuffers.data() + static_cast<size_t>(kMaxChannels + c) * maxFrames;
  }

  const auto [ins, outs] = SelectedChannelConfig();
  // While mActivating is true, a latency change reported by the plug-in goes to the host's
  // latency.changed instead of request_restart.
  mActivating = true;
  mPlugin->SetSampleRateAndBlockSize(sampleRate, static_cast<int>(maxFrames));
  mPlugin->SetChannelConnections(std::min(ins, kMaxChannels), std::min(outs, kMaxChannels));
  mPlugin->OnActivate(true);
  mPlugin->ResetAllParams();
  mPlugin->OnReset();
  // A latency that differs from the baseline, for example one that grew from 0 to 64 with the new
  // sample rate, is reported while mActivating still holds.
  if (mPlugin->GetLatency() != mLatencyKnownByHost)
    InformHostOfLatencyChange(mPlugin->GetLatency());
  mActivating = false;
  mActive = true;
  return true;
}

void ClapPluginWrapper::Deactivate()
{
  // Deactivating an inactive plug-in does nothing.
  if (!mActive)
    return;
  mProcessing.store(false, std::memory_order_relaxed); // a host that skipped stop_processing
  mActive = false;
  mPlugin->OnActivate(false);
}

// ---------------------------------------------------------------------------------------------
// processing (audio thread)

bool ClapPluginWrapper::StartProcessing()
{
  // Only an active plug-in can start processing. Otherwise this returns false and Process keeps
  // answering with errors.
  if (!mActive)
    return false;
  mProcessing.store(true, std::memory_order_relaxed);
  return true;
}

// While the scope lives, Send pushes straight into out. The thread id and output are stored before
// the release store of mInScope, so a Send whose acquire load sees true also sees them.
ClapPluginWrapper::EventScope::EventScope(ClapPluginWrapper& wrapper, const clap_output_events_t* out)
  : mWrapper(wrapper)
{
  mWrapper.mScopeOutput = out;
  mWrapper.mScopeThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
  mWrapper.mInScope.store(true, std::memory_order_release);
}

// Only mInScope is cleared; Send looks at the output pointer only while mInScope is true.
ClapPluginWrapper::EventScope::~EventScope() { mWrapper.mInScope.store(false, std::memory_order_release); }

// Input events are applied and queued edits are drained before the audio is copied, so parameter
// changes take effect in this block.
clap_process_status ClapPluginWrapper::Process(const clap_process_t& process)
{
  const uint32_t nFrames = process.frames_count;
  // Only the first output port is written.
  clap_audio_buffer_t* hostOut = process.audio_outputs_count > 0 ? process.audio_outputs : nullptr;
  const uint32_t nHostOut = hostOut ? hostOut->channel_count : 0;
  bool quiet = false;
  auto writeOutputs = [&](bool silent) {
    if (!hostOut)
      return;
    for (uint32_t c = 0; c < nHostOut; ++c)
    {
      // When silent, every channel gets no source; otherwise so do host channels beyond the
      // plug-in's connected outputs. The 32-bit buffer is preferred over the 64-bit one.
      const sample* src =
          (!silent && c < static_cast<uint32_t>(mPlugin->NChannelsConnected(kOutput))) ? mOutputs[c] : nullptr;
      if (hostOut->data32 && hostOut->data32[c])
        writeChannel(src, hostOut->data32[c], nFrames);
      else if (hostOut->data64 && hostOut->data64[c])
        writeChannel(src, hostOut->data64[c], nFrames);
    }
    // While quiet, the channels that hold one value throughout (exact zeros, mostly) say so.
    hostOut->constant_mask = 0;
    // One bit per channel covers at most 64 channels, and the mask stays 0 unless the plug-in
    // reported quiet. With 2 host channels and 1 connected output, channel 1 is marked outright,
    // and channel 0 is marked only if every sample equals its first.
    for (uint32_t c = 0; quiet && c < std::min(nHostOut, 64u); ++c)
      if (c >= static_cast<uint32_t>(mPlugin->NChannelsConnected(kOutput)) ||
          std::all_of(mOutputs[c], mOutputs[c] + nFrames, [&](sample x) { return x == mOutputs[c][0]; }))
        hostOut->constant_mask |= 1ull << c;
  };

  // An inactive or stopped plug-in, or a block longer than the maxFrames given to Activate (the
  // size of the buffers), gets silent outputs and an error.
  if (!mActive || !mProcessing.load(std::memory_order_relaxed) || nFrames > static_cast<uint32_t>(mMaxFrames))
  {
    writeOutputs(true);
    return CLAP_PROCESS_ERROR;
  }

  // Edits the plug-in makes on this thread during the block go straight to its output events.
  const EventScope scope(*this, process.out_events);
  if (process.transport)
  {
    const clap_event_transport_t& t = *process.transport;
    ITimeInfo info;
    if (t.flags & CLAP_TRANSPORT_HAS_TEMPO)
      info.mTempo = t.tempo;
    // song_pos_seconds is fixed-point in CLAP_SECTIME_FACTOR units. Dividing gives seconds, and
    // the sample rate turns those into samples: 2 s at 48000 Hz is sample 96000.
    if (t.flags & CLAP_TRANSPORT_HAS_SECONDS_TIMELINE)
      info.mSamplePos =
          static_cast<double>(t.song_pos_seconds) / static_cast<double>(CLAP_SECTIME_FACTOR) * mPlugin->GetSampleRate();
    if (t.flags & CLAP_TRANSPORT_HAS_BEATS_TIMELINE)
    {
      info.mPPQPos = static_cast<double>(t.song_pos_beats) / static_cast<double>(CLAP_BEATTIME_FACTOR);
      // Without a seconds timeline, the position comes from beats and tempo: 8 beats at 120 bpm is
      // 8 * 60 / 120 = 4 s, which is sample 192000 at 48000 Hz.
      if (!(t.flags & CLAP_TRANSPORT_HAS_SECONDS_TIMELINE) && info.mTempo > 0.0)
        info.mSamplePos = info.mPPQPos * 60.0 / info.mTempo * mPlugin->GetSampleRate();
    }
    if (t.flags & CLAP_TRANSPORT_HAS_TIME_SIGNATURE)
    {
      info.mNumerator = t.tsig_num;
      info.mDenominator = t.tsig_denom;
    }
    // The flag tests are narrowed to bool, so any set bit counts as true.
    info.mTransportIsRunning = t.flags & CLAP_TRANSPORT_IS_PLAYING;
    info.mTransportLoopEnabled = t.flags & CLAP_TRANSPORT_IS_LOOP_ACTIVE;
    info.mSteadyFrame = process.steady_time;
    mPlugin->SetTimeInfo(info);
  }
  else
  {
    // Without transport, the plug-in still gets the steady frame counter, and every other field
    // keeps its default.
    ITimeInfo info;
    info.mSteadyFrame = process.steady_time;
    mPlugin->SetTimeInfo(info);
  }

  // Parameter values come first, then notes and MIDI, because the third argument is true.
  HandleInputEvents(process.in_events, nFrames, true);
  // Edits queued from other threads since the last block leave with this block's output events.
  DrainOutgoing(process.out_events);

  // The plug-in processes its own copies: hosts may share or reuse their input buffers.
  const clap_audio_buffer_t* hostIn = process.audio_inputs_count > 0 ? process.audio_inputs : nullptr;
  // For each channel, 32-bit host data is used first, then 64-bit, and otherwise zeros. Channels
  // beyond the host's count or without a buffer therefore play silence.
  for (int c = 0; c < kMaxChannels; ++c)
  {
    const uint32_t channel = static_cast<uint32_t>(c);
    if (hostIn && channel < hostIn->channel_count && hostIn->data32 && hostIn->data32[c])
      readChannel(hostIn->data32[c], mInputs[c], nFrames);
    else if (hostIn && channel < hostIn->channel_count && hostIn->data64 && hostIn->data64[c])
      readChannel(hostIn->data64[c], mInputs[c], nFrames);
    else
      std::fill_n(mInputs[c], nFrames, 0.0);
  }
  // A zero-frame block still applies its events but does not run ProcessBlock. quiet stays false,
  // so the answer is CONTINUE.
  if (nFrames > 0)
  {
    mPlugin->ProcessBlock(mInputs, mOutputs, static_cast<int>(nFrames));
    mPlugin->AfterProcessBlock();
    quiet = mPlugin->OutputIsQuiet();
  }
  writeOutputs(false);
  // Quiet: the host may stop calling until its input is no longer quiet.
  return quiet ? CLAP_PROCESS_CONTINUE_IF_NOT_QUIET : CLAP_PROCESS_CONTINUE;
}

// Works in two passes: first every parameter value, then, only when midi is true, every core event
// again for notes. All of a block's parameter changes are therefore set before any note is
// handled. The result tells whether some parameter's value actually changed.
bool ClapPluginWrapper::HandleInputEvents(const clap_input_events_t* in, uint32_t nFrames, bool midi)
{
  if (!in || !in->size || !in->get)
    return false;
  bool changed = false;
  const uint32_t count = in->size(in);
  for (uint32_t i = 0; i < count; ++i)
  {
    const clap_event_header_t* header = in->get(in, i);
    // Only parameter value events in the core space that are at least full-size are read; anything
    // else is skipped in this pass.
    if (!header || header->space_id != CLAP_CORE_EVENT_SPACE_ID || header->type != CLAP_EVENT_PARAM_VALUE ||
        header->size < sizeof(clap_event_param_value_t))
      continue;
    const auto& event = *reinterpret_cast<const clap_event_param_value_t*>(header);
    const int paramIdx = mPlugin->GetParamIdxFromHostId(event.param_id);
    if (paramIdx >= 0 && std::isfinite(event.value))
    {
      const IParam* param = mPlugin->GetParam(paramIdx);
      const double before = param ? param->Value() : 0.0;
      mPlugin->SetParameterValueFromHost(paramIdx, event.value,
                                         nFrames ? static_cast<int>(std::min(header->time, nFrames - 1)) : -1);
      // Values are compared before and after, so an event that repeats the current value does not
      // count as a change.
      changed = changed || (param && param->Value() != before);
    }
  }
  if (!midi)
    return changed;
  for (uint32_t i = 0; i < count; ++i)
  {
    const clap_event_header_t* header = in->get(in, i);
    if (header && header->space_id == CLAP_CORE_EVENT_SPACE_ID)
      HandleMidiEvent(*header, nFrames);
  }
  return changed;
}

void ClapPluginWrapper::HandleMidiEvent(const clap_event_header_t& header, uint32_t nFrames)
{
  if (!mPlugin->DoesMIDIIn())
    return;
  // Offsets are clamped to the last frame; with nFrames 0 every event lands at 0.
  const int offset = static_cast<int>(std::min(header.time, nFrames ? nFrames - 1 : 0));
  IMidiMsg msg;
  if ((header.type == CLAP_EVENT_NOTE_ON || header.type == CLAP_EVENT_NOTE_OFF) &&
      header.size >= sizeof(clap_event_note_t))
  {
    const auto& note = reinterpret_cast<const clap_event_note_t&>(header);
    if (note.key < 0 || note.key > 127)
      return; // a wildcard note (-1) names no single MIDI note
    // A wildcard channel (-1) becomes channel 0, and any other channel keeps its low four bits, so
    // 17 becomes 1.
    const int channel = note.channel < 0 ? 0 : note.channel & 0x0F;
    // std::clamp passes NaN through, and rounding it would raise the invalid-operation exception
    // under the host's floating-point environment: a velocity that is no number counts as full.
    const double velocity = std::isnan(note.velocity) ? 1.0 : std::clamp(note.velocity, 0.0, 1.0);
    // Velocity 0 to 1 is scaled to 1 to 127: 0.5 gives lround(63.5) = 64, and 0 is raised to 1,
    // because a MIDI note-on with velocity 0 reads as a note-off.
    if (header.type == CLAP_EVENT_NOTE_ON)
      msg.MakeNoteOnMsg(note.key, std::max(1, static_cast<int>(std::lround(velocity * 127.0))), offset, channel);
    else
      msg.MakeNoteOffMsg(note.key, offset, channel);
  }
  else if (header.type == CLAP_EVENT_MIDI && header.size >= sizeof(clap_event_midi_t))
  {
    const auto& midi = reinterpret_cast<const clap_event_midi_t&>(header);
    // Raw MIDI bytes pass through unchanged, with the same clamped offset.
    msg = IMidiMsg(offset, midi.data[0], midi.data[1], midi.data[2]);
  }
  else
    return;
  mPlugin->ProcessMidiMsg(msg);
}

// ---------------------------------------------------------------------------------------------
// the plug-in's edits towards the host

void ClapPluginWrapper::PushOutgoing(const clap_output_events_t* out, const OutgoingEvent& event)
{
  // Without an output list or try_push, the event goes nowhere. The host id is looked up from the
  // parameter index at push time.
  if (!out || !out->try_push)
    return;
  const clap_id id = mPlugin->GetParamHostId(event.paramIdx);
  if (event.type == CLAP_EVENT_PARAM_VALUE)
  {
    clap_event_param_value_t value{};
    // The header holds size, time 0, the core space, the type and flags 0. The note, port, channel
    // and key fields are -1, CLAP's wildcard, so the value applies to the parameter as a whole.
    value.header = {sizeof(value), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
    value.param_id = id;
    value.note_id = -1;
    value.port_index = -1;
    value.channel = -1;
    value.key = -1;
    value.value = event.value;
    out->try_push(out, &value.header);
  }
  else
  {
    clap_event_param_gesture_t gesture{};
    // Gesture begin and end share one layout, and event.type chooses which one this is.
    gesture.header = {sizeof(gesture), 0, CLAP_CORE_EVENT_SPACE_ID, event.type, 0};
    gesture.param_id = id;
    out->try_push(out, &gesture.header);
  }
}

void ClapPluginWrapper::DrainOutgoing(const clap_output_events_t* out)
{
  OutgoingEvent event{};
  while (mOutgoing.Pop(event))
    PushOutgoing(out, event);
}

static_assert(std::atomic<std::thread::id>::is_always_lock_free, "Send runs on the audio thread");

// The thread check matters: an edit made on the UI thread while the audio thread is inside process
// must not push into that block's output list. Such an edit is queued, and the host is asked for a
// flush, so it leaves through flush or the next process.
void ClapPluginWrapper::Send(const OutgoingEvent& event)
{
  if (mInScope.load(std::memory_order_acquire) &&
      mScopeThread.load(std::memory_order_relaxed) == std::this_thread::get_id())
  {
    PushOutgoing(mScopeOutput, event); // inside process or flush, on its thread
    return;
  }
  mOutgoing.Push(event); // a full queue drops the event rather than wait
  if (mHostParams && mHostParams->request_flush)
    mHostParams->request_flush(mHost);
}

void ClapPluginWrapper::InformHostOfParamChange(int paramIdx, double plainValue)
{
  Send({CLAP_EVENT_PARAM_VALUE, paramIdx, plainValue});
}

void ClapPluginWrapper::BeginInformHostOfParamChange(int paramIdx)
{
  Send({CLAP_EVENT_PARAM_GESTURE_BEGIN, paramIdx, 0.0});
}
void ClapPluginWrapper::EndInformHostOfParamChange(int paramIdx)
{
  Send({CLAP_EVENT_PARAM_GESTURE_END, paramIdx, 0.0});
}

void ClapPluginWrapper::InformHostOfLatencyChange(int latency)
{
  // Hosts accept a new latency only while the plug-in is being activated; an active plug-in asks to be
  // restarted and reports the new value from its next activation.
  if (mActivating)
  {
    // The baseline moves only here. After a restart request it keeps the old value, so the next
    // Activate sees the difference and reports it.
    mLatencyKnownByHost = latency;
    if (mHostLatency && mHostLatency->changed)
      mHostLatency->changed(mHost);
  }
  else if (mActive && mHost && mHost->request_restart)
    mHost->request_restart(mHost);
}

void ClapPluginWrapper::DeliverTailChange()
{
  // The tail follows the patch as the audio thread plays it; the host hears of a change from the
  // idle timer (main thread).
  const uint32_t tail = mPlugin->GetTailSamples();
  // An unchanged tail does nothing, so the idle tick can call this on every tick.
  if (tail == mTailKnownByHost)
    return;
  mTailKnownByHost = tail;
  if (mHostTail && mHostTail->changed)
    mHostTail->changed(mHost);
}

void ClapPluginWrapper::InformHostOfStateChange(bool reloaded)
{
  // The host hears of it once, on the main thread, from on_main_thread or the idle timer, whichever
  // comes first after the edit (this may be the audio thread, and one edit may raise it several times).
  if (reloaded)
    mValuesPending.store(true, std::memory_order_relaxed);
  // Only the first edit since the last delivery sets the flag and asks for on_main_thread; later
  // edits find it already set.
  if (!mDirtyPending.exchange(true, std::memory_order_acq_rel))
  {
    mWakeRequested.store(true, std::memory_order_release);
    RequestMainThread();
  }
}

void ClapPluginWrapper::RequestIdleTick()
{
  // Any thread; PluginBase calls it once per tick at most, and only while the idle timer rests.
  mWakeRequested.store(true, std::memory_order_release);
  RequestMainThread();
}

void ClapPluginWrapper::RequestMainThread()
{
  if (mHost && mHost->request_callback)
    mHost->request_callback(mHost);
}

// The host's id is kept in mTimerId, and on_timer compares against it to tell the idle timer from
// the editor's timers.
bool ClapPluginWrapper::RegisterIdleTimer(int periodMs)
{
  clap_id timer = CLAP_INVALID_ID;
  if (!mHostTimer || !mHostTimer->register_timer ||
      !mHostTimer->register_timer(mHost, static_cast<uint32_t>(periodMs), &timer))
    return false;
  mTimerId = timer;
  return true;
}

bool ClapPluginWrapper::UnregisterIdleTimer()
{
  // mTimerId is invalid afterwards in every case. The result is false when no timer was registered
  // or the host refused.
  const clap_id timer = std::exchange(mTimerId, CLAP_INVALID_ID);
  return timer != CLAP_INVALID_ID && mHostTimer && mHostTimer->unregister_timer &&
      mHostTimer->unregister_timer(mHost, timer);
}

// Each tick runs the plug-in's idle work, then the editor's, then the pending state and tail
// notices.
void ClapPluginWrapper::IdleTick()
{
  mPlugin->RunIdleTick();
  mGui->OnIdleTick();
  DeliverStateChange();
  DeliverTailChange();
}

void ClapPluginWrapper::DeliverStateChange()
{
  // A read state or preset may have changed any value: the host reads them all again (no
  // automation is recorded from a values rescan).
  if (mValuesPending.exchange(false, std::memory_order_relaxed) && mHostParams && mHostParams->rescan)
    mHostParams->rescan(mHost, CLAP_PARAM_RESCAN_VALUES);
  if (mHostState && mHostState->mark_dirty && mDirtyPending.exchange(false, std::memory_order_acquire))
    mHostState->mark_dirty(mHost);
}

// ---------------------------------------------------------------------------------------------
// extensions

const void* ClapPluginWrapper::GetExtension(const char* id) const
{
  // Every returned table is static and shared by all instances; each callback finds its instance
  // through From. Note ports are offered only with MIDI in or out, the editor and snapshot only
  // when the plug-in can make a window, and any other id is answered by ClapPresetExtension.
  if (!id)
    return nullptr;
  if (!std::strcmp(id, CLAP_EXT_PARAMS))
    return &sParams;
  if (!std::strcmp(id, CLAP_EXT_AUDIO_PORTS))
    return &sAudioPorts;
  if (!std::strcmp(id, CLAP_EXT_AUDIO_PORTS_CONFIG))
    return &sAudioPortsConfig;
  if (!std::strcmp(id, CLAP_EXT_NOTE_PORTS) && (mPlugin->DoesMIDIIn() || mPlugin->DoesMIDIOut()))
    return &sNotePorts;
  if (!std::strcmp(id, CLAP_EXT_LATENCY))
    return &sLatency;
  if (!std::strcmp(id, CLAP_EXT_TAIL))
    return &sTail;
  if (!std::strcmp(id, CLAP_EXT_TIMER_SUPPORT))
    return &sTimerSupport;
  if (!std::strcmp(id, CLAP_EXT_GUI) && mPlugin->mMakeWindowFunc)
    return &ClapGui::sGuiExtension;
  if (!std::strcmp(id, CLAP_EXT_POSIX_FD_SUPPORT))
    return &ClapGui::sFdExtension;
  if (!std::strcmp(id, KORVEL_EXT_EDITOR_SNAPSHOT) && mPlugin->mMakeWindowFunc)
    return &ClapGui::sSnapshotExtension;
  if (!std::strcmp(id, CLAP_EXT_STATE))
    return &sState;
  return ClapPresetExtension(id);
}

bool ClapPluginWrapper::ParamInfo(uint32_t index, clap_param_info_t& info) const
{
  const IParam* param = mPlugin->GetParam(static_cast<int>(index));
  if (!param || index >= static_cast<uint32_t>(mPlugin->NParams()))
    return false;
  info = {};
  info.id = mPlugin->GetParamHostId(static_cast<int>(index));
  if (param->GetCanAutomate())
    info.flags |= CLAP_PARAM_IS_AUTOMATABLE;
  if (param->GetStepped())
    info.flags |= CLAP_PARAM_IS_STEPPED;
  // Both enum and bool parameters report CLAP_PARAM_IS_ENUM. Name and group are copied into the
  // fixed-size arrays with copyText.
  if (param->Type() == IParam::kTypeEnum || param->Type() == IParam::kTypeBool)
    info.flags |= CLAP_PARAM_IS_ENUM;
  copyText(info.name, sizeof(info.name), param->GetName());
  copyText(info.module, sizeof(info.module), param->GetGroup());
  info.min_value = param->GetMin();
  info.max_value = param->GetMax();
  info.default_value = param->GetDefault();
  return true;
}

bool ClapPluginWrapper::ValueToText(clap_id id, double value, char* out, uint32_t capacity) const
{
  const IParam* param = mPlugin->GetParam(mPlugin->GetParamIdxFromHostId(id));
  if (!param || !out || capacity == 0 || !std::isfinite(value)) // no text names a value that is not one
    return false;
  // The text is built inside guarded, with false as its fallback.
  return guarded(false, [&] {
    WDL_String text;
    wrapper::paramValueText(*param, value, text);
    copyText(out, capacity, text.Get());
    return true;
  });
}

bool ClapPluginWrapper::TextToValue(clap_id id, const char* text, double& value) const
{
  const IParam* param = mPlugin->GetParam(mPlugin->GetParamIdxFromHostId(id));
  return param && text && guarded(false, [&] { return param->StringToValue(text, value); });
}

// Offers one main port per direction with id 0, whose channel count is the selected
// configuration's count capped at kMaxChannels; a count of 0 means no port. With the configuration
// {1, 2}, the input is mono with 1 channel and the output stereo with 2.
bool ClapPluginWrapper::AudioPortInfo(uint32_t index, bool isInput, clap_audio_port_info_t& info) const
{
  const auto [ins, outs] = SelectedChannelConfig();
  const int channels = std::min(isInput ? ins : outs, kMaxChannels);
  if (index != 0 || channels == 0)
    return false;
  info = {};
  info.id = 0;
  copyText(info.name, sizeof(info.name), isInput ? "main in" : "main out");
  info.flags = CLAP_AUDIO_PORT_IS_MAIN;
  info.channel_count = static_cast<uint32_t>(channels);
  info.port_type = channels == 1 ? CLAP_PORT_MONO : CLAP_PORT_STEREO;
  info.in_place_pair = CLAP_INVALID_ID;
  return true;
}

// A configuration's id is its index. Its name follows from the counts: {1, 1} is "mono", {2, 2} is
// "stereo" and {1, 2} is "custom".
bool ClapPluginWrapper::AudioPortsConfig(uint32_t index, clap_audio_ports_config_t& config) const
{
  const auto& configs = mPlugin->GetChannelIOConfigs();
  if (index >= configs.size())
    return false;
  const int ins = std::min(configs[index].first, kMaxChannels);
  const int outs = std::min(configs[index].second, kMaxChannels);
  config = {};
  config.id = index;
  copyText(config.name, sizeof(config.name),
           ins == 1 && outs == 1 ? "mono" : (ins == 2 && outs == 2 ? "stereo" : "custom"));
  config.input_port_count = ins > 0 ? 1 : 0;
  config.output_port_count = outs > 0 ? 1 : 0;
  config.has_main_input = ins > 0;
  config.main_input_channel_count = static_cast<uint32_t>(ins);
  config.main_input_port_type = ins == 1 ? CLAP_PORT_MONO : CLAP_PORT_STEREO;
  config.has_main_output = outs > 0;
  config.main_output_channel_count = static_cast<uint32_t>(outs);
  config.main_output_port_type = outs == 1 ? CLAP_PORT_MONO : CLAP_PORT_STEREO;
  return true;
}

bool ClapPluginWrapper::SelectAudioPortsConfig(clap_id configId)
{
  // A selection is refused while active or when out of range. It is used by the next Activate and
  // by the port infos.
  if (mActive || configId >= mPlugin->GetChannelIOConfigs().size())
    return false;
  mConfigIdx = static_cast<int>(configId);
  return true;
}

// The table's callbacks in order: count, info, value, value to text, text to value, and flush.
const clap_plugin_params_t ClapPluginWrapper::sParams = {
    [](const clap_plugin_t* p) { return static_cast<uint32_t>(From(p).mPlugin->NParams()); },
    [](const clap_plugin_t* p, uint32_t index, clap_param_info_t* info) {
      return info && From(p).ParamInfo(index, *info);
    },
    [](const clap_plugin_t* p, clap_id id, double* value) {
      const IParam* param = From(p).mPlugin->GetParam(From(p).mPlugin->GetParamIdxFromHostId(id));
      if (!param || !value)
        return false;
      *value = param->Value();
      return true;
    },
    [](const clap_plugin_t* p, clap_id id, double value, char* out, uint32_t capacity) {
      return From(p).ValueToText(id, value, out, capacity);
    },
    [](const clap_plugin_t* p, clap_id id, const char* text, double* value) {
      return value && From(p).TextToValue(id, text, *value);
    },
    [](const clap_plugin_t* p, const clap_input_events_t* in, const clap_output_events_t* out) {
      // flush applies parameter values only: nFrames 0 gives each event offset -1, and midi is
      // false.
      ClapPluginWrapper& self = From(p);
      // Edits made in answer to these events go to out: the UI thread's queue has one producer only.
      const EventScope scope(self, out);
      // A host that stopped calling on a quiet answer calls again only for input or events: a
      // changed value may start a sound (a resonance that self-oscillates), so it asks.
      if (self.HandleInputEvents(in, 0, false) && self.mActive && self.mPlugin->OutputIsQuiet() &&
          self.mHost->request_process)
        self.mHost->request_process(self.mHost);
      // Edits queued from other threads leave here too, after the ones pushed inside the scope.
      self.DrainOutgoing(out);
    },
};

const clap_plugin_audio_ports_t ClapPluginWrapper::sAudioPorts = {
    [](const clap_plugin_t* p, bool isInput) {
      clap_audio_port_info_t info;
      // The count is 1 when port 0 exists and 0 otherwise.
      return From(p).AudioPortInfo(0, isInput, info) ? 1u : 0u;
    },
    [](const clap_plugin_t* p, uint32_t index, bool isInput, clap_audio_port_info_t* info) {
      return info && From(p).AudioPortInfo(index, isInput, *info);
    },
};

const clap_plugin_audio_ports_config_t ClapPluginWrapper::sAudioPortsConfig = {
    [](const clap_plugin_t* p) { return static_cast<uint32_t>(From(p).mPlugin->GetChannelIOConfigs().size()); },
    [](const clap_plugin_t* p, uint32_t index, clap_audio_ports_config_t* config) {
      return config && From(p).AudioPortsConfig(index, *config);
    },
    [](const clap_plugin_t* p, clap_id configId) { return From(p).SelectAudioPortsConfig(configId); },
};

const clap_plugin_note_ports_t ClapPluginWrapper::sNotePorts = {
    [](const clap_plugin_t* p, bool isInput) {
      return (isInput ? From(p).mPlugin->DoesMIDIIn() : From(p).mPlugin->DoesMIDIOut()) ? 1u : 0u;
    },
    [](const clap_plugin_t* p, uint32_t index, bool isInput, clap_note_port_info_t* info) {
      const bool exists = isInput ? From(p).mPlugin->DoesMIDIIn() : From(p).mPlugin->DoesMIDIOut();
      if (!info || index != 0 || !exists)
        return false;
      *info = {};
      info->id = 0;
      // Notes in the CLAP or MIDI dialect are accepted, and MIDI is preferred.
      info->supported_dialects = CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI;
      info->preferred_dialect = CLAP_NOTE_DIALECT_MIDI;
      copyText(info->name, sizeof(info->name), isInput ? "MIDI in" : "MIDI out");
      return true;
    },
};

// Reports the plug-in's current latency, which may differ from what the host was told until the
// next activation.
const clap_plugin_latency_t ClapPluginWrapper::sLatency = {
    [](const clap_plugin_t* p) { return static_cast<uint32_t>(From(p).mPlugin->GetLatency()); },
};

// Any thread; INT32_MAX or more means infinite, which kInfiniteTail is.
const clap_plugin_tail_t ClapPluginWrapper::sTail = {
    [](const clap_plugin_t* p) { return From(p).mPlugin->GetTailSamples(); },
};

const clap_plugin_timer_support_t ClapPluginWrapper::sTimerSupport = {
    [](const clap_plugin_t* p, clap_id timerId) {
      ClapPluginWrapper& self = From(p);
      // The guard spans the dispatch, so timer changes asked for inside it wait for on_main_thread
      // to settle them.
      const HostTimerSlot::InTimerCallback inCallback;
      // Any id other than the idle timer's belongs to the editor's timers.
      if (timerId == self.mTimerId)
        self.mIdle.OnTimer();
      else
        self.mGui->OnTimer(timerId);
    },
};
