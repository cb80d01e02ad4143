// See PluginBase.h.
#include "framework/plugin/PluginBase.h"

#include <algorithm>
#include <cstring>

// Configured counts below zero are treated as zero. Each parameter gets the shared generation
// counter, so a change to any value moves ParamValuesGeneration. The connections start at the
// widest channel configuration, so a host that never calls SetChannelConnections still gets every
// channel processed.
PluginBase::PluginBase(const PluginConfig& config)
  : mConfig(config),
    mChannelIO(ParseChannelIO(config.channelIOStr)),
    mPresets(static_cast<size_t>(std::max(0, config.nPresets))),
    mLatency(config.latency),
    mChangedByHost(std::make_unique<std::atomic<bool>[]>(static_cast<size_t>(std::max(0, config.nParams))))
{
  mParams.reserve(static_cast<size_t>(std::max(0, config.nParams)));
  for (int i = 0; i < config.nParams; ++i)
  {
    mParams.push_back(std::make_unique<IParam>());
    mParams.back()->SetChangeCounter(&mParamValuesGeneration);
  }
  SetChannelConnections(MaxNChannels(kInput), MaxNChannels(kOutput));
}

PluginBase::~PluginBase() = default;

// Takes the largest count for the route over all configurations. For example, (1,1) and (2,2) give
// 2 for either route; no configurations give 0.
int PluginBase::MaxNChannels(ERoute route) const
{
  int result = 0;
  for (const auto& [ins, outs] : mChannelIO)
    result = std::max(result, route == kInput ? ins : outs);
  return result;
}

IParam* PluginBase::GetParam(int paramIdx)
{
  return paramIdx >= 0 && paramIdx < NParams() ? mParams[static_cast<size_t>(paramIdx)].get() : nullptr;
}

const IParam* PluginBase::GetParam(int paramIdx) const
{
  return paramIdx >= 0 && paramIdx < NParams() ? mParams[static_cast<size_t>(paramIdx)].get() : nullptr;
}

// The default mapping is the identity. With 5 parameters, host id 3 gives 3 and id 5 gives -1. The
// unsigned compare also refuses ids that would be negative as int.
int PluginBase::GetParamIdxFromHostId(uint32_t hostId) const
{
  return hostId < static_cast<uint32_t>(NParams()) ? static_cast<int>(hostId) : -1;
}

// ---- default operations ----
void PluginBase::OnParamChange(int, EParamSource, int) {}
void PluginBase::OnParamChangeUI(int, EParamSource) {}
void PluginBase::ProcessMidiMsg(const IMidiMsg&) {}
void PluginBase::OnReset() {}
void PluginBase::OnActivate(bool) {}
void PluginBase::OnIdle() {}
void PluginBase::OnUIOpen() {}
void PluginBase::OnUIClose() {}
bool PluginBase::OnMessage(int, int, int, const void*) { return false; }
void PluginBase::OnRestoreState() { SendCurrentParamValuesFromDelegate(); }

// Output channels with a matching input get a copy of it, and the rest get silence. With 1 input
// and 2 outputs, output 1 is zero-filled; inputs beyond the output count are dropped.
void PluginBase::ProcessBlock(sample** inputs, sample** outputs, int nFrames)
{
  const int nIn = NChannelsConnected(kInput);
  const int nOut = NChannelsConnected(kOutput);
  for (int c = 0; c < nOut; ++c)
  {
    if (c < nIn)
      std::copy_n(inputs[c], nFrames, outputs[c]);
    else
      std::fill_n(outputs[c], nFrames, 0.0);
  }
}

bool PluginBase::SerializeState(IByteChunk& chunk) const { return SerializeParams(chunk); }
int PluginBase::UnserializeState(const IByteChunk& chunk, int startPos) { return UnserializeParams(chunk, startPos); }

// Returns true when something was appended, or when there are no parameters to write.
bool PluginBase::SerializeParams(IByteChunk& chunk) const
{
  const int before = chunk.Size();
  for (const auto& param : mParams)
  {
    const double value = param->Value();
    chunk.Put(&value);
  }
  return chunk.Size() > before || mParams.empty();
}

// Every value is read into a temporary vector before any is applied. A chunk that ends early
// returns -1 with the parameters untouched.
int PluginBase::UnserializeParams(const IByteChunk& chunk, int startPos)
{
  if (startPos < 0)
    return -1;
  std::vector<double> values(mParams.size());
  int pos = startPos;
  for (double& value : values)
  {
    pos = chunk.Get(&value, pos);
    if (pos < 0)
      return -1;
  }
  // All values are set before any callback runs, so OnParamChange for one parameter already sees
  // the recalled values of all the others.
  for (int i = 0; i < NParams(); ++i)
    mParams[static_cast<size_t>(i)]->Set(values[static_cast<size_t>(i)]);
  for (int i = 0; i < NParams(); ++i)
  {
    OnParamChange(i, kPresetRecall, -1);
    OnParamChangeUI(i, kPresetRecall);
  }
  return pos;
}

// ---- editor delegate ----
void PluginBase::SendParameterValueFromUI(int paramIdx, double normalizedValue)
{
  IParam* param = GetParam(paramIdx);
  if (!param)
    return;
  // The host hears of the change before the plug-in's own OnParamChange runs.
  param->SetNormalized(normalizedValue);
  if (mHost)
    mHost->InformHostOfParamChange(paramIdx, param->Value());
  OnParamChange(paramIdx, kUI, -1);
}

void PluginBase::BeginInformHostOfParamChangeFromUI(int paramIdx) { BeginInformHostOfParamChange(paramIdx); }
void PluginBase::EndInformHostOfParamChangeFromUI(int paramIdx) { EndInformHostOfParamChange(paramIdx); }

void PluginBase::SendArbitraryMsgFromUI(int msgTag, int ctrlTag, int dataSize, const void* pData)
{
  OnMessage(msgTag, ctrlTag, dataSize, pData);
}

void PluginBase::SendCurrentParamValuesFromDelegate()
{
  for (int i = 0; i < NParams(); ++i)
    SendParameterValueFromDelegate(i, mParams[static_cast<size_t>(i)]->Value(), false);
}

// ---- host notifications ----
void PluginBase::InformHostOfParamChange(int paramIdx, double normalizedValue)
{
  // The normalized value is converted and constrained, so the host receives a plain value as in
  // SendParameterValueFromUI.
  const IParam* param = GetParam(paramIdx);
  if (mHost && param)
    mHost->InformHostOfParamChange(paramIdx, param->Constrain(param->FromNormalized(normalizedValue)));
}

void PluginBase::BeginInformHostOfParamChange(int paramIdx)
{
  if (mHost && GetParam(paramIdx))
    mHost->BeginInformHostOfParamChange(paramIdx);
}

void PluginBase::EndInformHostOfParamChange(int paramIdx)
{
  if (mHost && GetParam(paramIdx))
    mHost->EndInformHostOfParamChange(paramIdx);
}

void PluginBase::InformHostOfStateChange(bool reloaded)
{
  if (mHost)
    mHost->InformHostOfStateChange(reloaded);
}

void PluginBase::InformHostOfPresetLoaded(const char* path, const char* name)
{
  if (mHost)
    mHost->InformHostOfPresetLoaded(path, name);
}

// ---- presets ----
IPreset* PluginBase::GetPreset(int presetIdx)
{
  return presetIdx >= 0 && presetIdx < NPresets() ? &mPresets[static_cast<size_t>(presetIdx)] : nullptr;
}

const IPreset* PluginBase::GetPreset(int presetIdx) const
{
  return presetIdx >= 0 && presetIdx < NPresets() ? &mPresets[static_cast<size_t>(presetIdx)] : nullptr;
}

bool PluginBase::RestorePreset(int presetIdx)
{
  const IPreset* preset = GetPreset(presetIdx);
  if (!preset || !preset->mInitialized)
    return false;
  // RestoreStateChunk runs OnRestoreState on a partial read too, but the preset only counts as
  // restored, and the host is only told, when the read succeeded.
  if (RestoreStateChunk(preset->mChunk, 0) < 0)
    return false;
  InformHostOfStateChange(true);
  return true;
}

int PluginBase::RestoreStateChunk(const IByteChunk& chunk, int startPos)
{
  const int pos = UnserializeState(chunk, startPos);
  // A failed read that had already applied part of the state still refreshes the editor and
  // derived state. The tick request wakes a resting idle timer so the editor shows the result.
  if (pos >= 0 || LastStateReadApplied())
  {
    OnRestoreState();
    RequestIdleTick();
  }
  return pos;
}

// ---- latency and host information ----
void PluginBase::SetLatency(int latency)
{
  // Negative latencies are stored as 0. exchange returns the previous value, so setting 128 twice
  // informs the host only once.
  latency = std::max(0, latency);
  if (mLatency.exchange(latency, std::memory_order_relaxed) != latency && mHost)
    mHost->InformHostOfLatencyChange(latency);
}

int PluginBase::NChannelsConnected(ERoute route) const
{
  return mChannelsConnected[route].load(std::memory_order_relaxed);
}

void PluginBase::SetSampleRateAndBlockSize(double sampleRate, int blockSize)
{
  mSampleRate.store(sampleRate, std::memory_order_relaxed);
  mBlockSize.store(blockSize, std::memory_order_relaxed);
}

void PluginBase::SetChannelConnections(int nInputs, int nOutputs)
{
  mChannelsConnected[kInput].store(nInputs, std::memory_order_relaxed);
  mChannelsConnected[kOutput].store(nOutputs, std::memory_order_relaxed);
}

void PluginBase::SetTimeInfo(const ITimeInfo& timeInfo)
{
  // The full transport is copied for the audio thread. The sample position is also kept in an
  // atomic so other threads can read it.
  mTimeInfo = timeInfo;
  mSamplePos.store(timeInfo.mSamplePos, std::memory_order_relaxed);
}

void PluginBase::ResetAllParams()
{
  for (int i = 0; i < NParams(); ++i)
    OnParamChange(i, kReset, -1);
}

void PluginBase::SetParameterValueFromHost(int paramIdx, double plainValue, int sampleOffset)
{
  IParam* param = GetParam(paramIdx);
  if (!param)
    return;
  // The value is stored before the flag is set, so the idle tick that takes the flag sends the new
  // value. The release store pairs with the acquire exchange in RunIdleTick.
  param->Set(plainValue);
  OnParamChange(paramIdx, kHost, sampleOffset);
  mChangedByHost[static_cast<size_t>(paramIdx)].store(true, std::memory_order_release);
  RequestIdleTick();
}

void PluginBase::StoreParameterValueFromHost(int paramIdx, double plainValue)
{
  if (IParam* param = GetParam(paramIdx))
  {
    param->Set(plainValue);
    mChangedByHost[static_cast<size_t>(paramIdx)].store(true, std::memory_order_release);
    RequestIdleTick();
  }
}

void PluginBase::RunIdleTick()
{
  // Cleared first: whatever changes during the tick asks for the next one.
  mIdleRequested.store(false, std::memory_order_seq_cst);
  // A plain read first: a tick with no host change makes no locked exchange per parameter.
  for (int i = 0; i < NParams(); ++i)
    if (std::atomic<bool>& changed = mChangedByHost[static_cast<size_t>(i)];
        changed.load(std::memory_order_relaxed) && changed.exchange(false, std::memory_order_acquire))
      SendParameterValueFromDelegate(i, mParams[static_cast<size_t>(i)]->Value(), false);
  // OnIdle runs after the host's changes have reached the editor.
  OnIdle();
}

void PluginBase::AfterProcessBlock()
{
  // The tail too: the idle tick tells the host of a change, and it may follow the sound a few
  // blocks after the parameters moved.
  const uint64_t inputs = ParamValuesGeneration() + IdleInputsGeneration() * 0x9E3779B97F4A7C15ull +
      GetTailSamples() * 0xC2B2AE3D27D4EB4Full;
  // The parameter generation, IdleInputsGeneration and the tail are folded into one value and
  // compared with the last block's. A tick is requested only when that value moved, so an
  // unchanged block costs no request.
  if (inputs != mIdleInputsAfterBlock)
  {
    mIdleInputsAfterBlock = inputs;
    RequestIdleTick();
  }
}

void PluginBase::RequestIdleTick()
{
  // A plain read first: while a request waits, further changes cost no locked instruction.
  if (mIdleRequested.load(std::memory_order_relaxed) || mIdleRequested.exchange(true, std::memory_order_seq_cst))
    return;
  // Only the caller that turned the flag from false to true gets here. The host is called only
  // while the timer rests, because a running timer will see the request on its next tick.
  if (mIdleResting.load(std::memory_order_seq_cst) && mHost)
    mHost->RequestIdleTick();
}

bool PluginBase::BeginIdleRest()
{
  // Resting is published before the request flag is checked, mirroring RequestIdleTick's order.
  // Either a concurrent request sees the rest and wakes the host, or this sees the request and
  // backs out.
  mIdleResting.store(true, std::memory_order_seq_cst);
  if (!mIdleRequested.load(std::memory_order_seq_cst))
    return true;
  mIdleResting.store(false, std::memory_order_seq_cst);
  return false;
}
