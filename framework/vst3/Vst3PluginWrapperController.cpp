// The edit controller side of Vst3PluginWrapper: parameter list, values, texts and the host's
// component handler. UI thread.
#include "framework/vst3/Vst3PluginWrapper.h"

#include "framework/plugin/WrapperSupport.h"
#include "framework/vst3/Vst3PlugView.h"
#include "framework/vst3/Vst3Text.h"

#include <cmath>
#include <cstring>
#include <string>

#include <fmt/format.h>

using wrapper::guarded;

vst3::Result Vst3PluginWrapper::setComponentState(vst3::Stream*)
{
  return vst3::kOk; // component and controller are one object: the values are already here
}

int32_t Vst3PluginWrapper::getParameterCount()
{
  return mPlugin->NParams() + (mPlugin->DoesMIDIIn() ? kMidiParams : 0);
}

vst3::Result Vst3PluginWrapper::getParameterInfo(int32_t index, vst3::ParamInfo& info)
{
  if (index < 0 || index >= getParameterCount())
    return vst3::kBadArgument;
  info = {};
  if (index >= mPlugin->NParams())
  {
    // A MIDI controller the host may map onto this hidden parameter.
    const int midi = index - mPlugin->NParams();
    info.id = kMidiParamBase + static_cast<vst3::ParamId>(midi);
    const std::string title = fmt::format("MIDI CC {} ch {}", midi % kMidiControllers, midi / kMidiControllers + 1);
    vst3::ToUtf16(title.c_str(), info.title, 128);
    vst3::ToUtf16(title.c_str(), info.shortTitle, 128);
    info.flags = vst3::kParamCanAutomate | vst3::kParamHidden;
    return vst3::kOk;
  }
  const IParam& param = *mPlugin->GetParam(index);
  info.id = HostId(index);
  vst3::ToUtf16(param.GetName(), info.title, 128);
  vst3::ToUtf16(param.GetName(), info.shortTitle, 128);
  vst3::ToUtf16(param.GetLabel(), info.units, 128);
  if (param.Type() == IParam::kTypeEnum && param.NDisplayTexts() > 0)
    info.stepCount = param.NDisplayTexts() - 1;
  else if (param.GetStepped() && param.GetStep() > 0.0)
    info.stepCount = static_cast<int32_t>(std::lround(param.GetRange() / param.GetStep()));
  info.defaultNormalizedValue = param.GetDefault(true);
  if (param.GetCanAutomate())
    info.flags |= vst3::kParamCanAutomate;
  if (param.Type() == IParam::kTypeEnum)
    info.flags |= vst3::kParamIsList;
  return vst3::kOk;
}

vst3::Result Vst3PluginWrapper::getParamStringByValue(vst3::ParamId id, vst3::ParamNumber normalized,
                                                      vst3::Text128 text)
{
  const IParam* param = mPlugin->GetParam(ParamIdx(id));
  if (!param || !text || !std::isfinite(normalized)) // no text names a value that is not one
    return vst3::kFalse;
  return guarded(vst3::kInternalError, [&] {
    WDL_String display;
    param->GetDisplay(param->Constrain(param->FromNormalized(normalized)), false,
                      display); // units are the host's to add
    vst3::ToUtf16(display.Get(), text, 128);
    return vst3::kOk;
  });
}

vst3::Result Vst3PluginWrapper::getParamValueByString(vst3::ParamId id, vst3::Utf16* text,
                                                      vst3::ParamNumber& normalized)
{
  const IParam* param = mPlugin->GetParam(ParamIdx(id));
  if (!param || !text)
    return vst3::kFalse;
  return guarded(vst3::kInternalError, [&] {
    double plain = 0.0;
    if (!param->StringToValue(vst3::FromUtf16(text, 128).c_str(), plain) || !std::isfinite(plain))
      return vst3::kFalse;
    normalized = param->ToNormalized(plain);
    return vst3::kOk;
  });
}

vst3::ParamNumber Vst3PluginWrapper::normalizedParamToPlain(vst3::ParamId id, vst3::ParamNumber normalized)
{
  const IParam* param = mPlugin->GetParam(ParamIdx(id));
  return param && std::isfinite(normalized) ? param->FromNormalized(normalized) : normalized;
}

vst3::ParamNumber Vst3PluginWrapper::plainParamToNormalized(vst3::ParamId id, vst3::ParamNumber plain)
{
  const IParam* param = mPlugin->GetParam(ParamIdx(id));
  return param && std::isfinite(plain) ? param->ToNormalized(plain) : plain;
}

vst3::ParamNumber Vst3PluginWrapper::getParamNormalized(vst3::ParamId id)
{
  if (IsMidiParam(id))
    return mMidiValues[id - kMidiParamBase].load(std::memory_order_relaxed);
  const IParam* param = mPlugin->GetParam(ParamIdx(id));
  return param ? param->GetNormalized() : 0.0;
}

vst3::Result Vst3PluginWrapper::setParamNormalized(vst3::ParamId id, vst3::ParamNumber normalized)
{
  const int idx = ParamIdx(id);
  const IParam* param = mPlugin->GetParam(idx);
  if (!param || !std::isfinite(normalized))
    return IsMidiParam(id) ? vst3::kOk : vst3::kFalse;
  const double plain = param->FromNormalizedKeepingValue(normalized);
  if (!mActive)
  {
    mPlugin->SetParameterValueFromHost(idx, plain, -1);
    return vst3::kOk;
  }
  // While active the parameter handler belongs to the audio thread. The value is stored at once, so
  // that it reads back and is saved whether or not a block comes; the handler runs for it at the
  // start of the next block (ApplyHeldValues), or at deactivation when none comes.
  mPlugin->StoreParameterValueFromHost(idx, plain);
  mHeldValues[static_cast<size_t>(idx)].store(true, std::memory_order_relaxed);
  mAnyHeldValue.store(true, std::memory_order_release);
  return vst3::kOk;
}

bool Vst3PluginWrapper::ApplyHeldValues(int sampleOffset)
{
  if (!mAnyHeldValue.exchange(false, std::memory_order_acquire))
    return false;
  for (int i = 0; i < mPlugin->NParams(); ++i)
    if (mHeldValues[static_cast<size_t>(i)].exchange(false, std::memory_order_acq_rel))
      mPlugin->OnParamChange(i, kHost, sampleOffset);
  return true;
}

void Vst3PluginWrapper::DropHeldValues()
{
  mAnyHeldValue.store(false, std::memory_order_relaxed);
  for (int i = 0; i < mPlugin->NParams(); ++i)
    mHeldValues[static_cast<size_t>(i)].store(false, std::memory_order_relaxed);
}

vst3::Result Vst3PluginWrapper::setComponentHandler(vst3::ComponentHandler* handler)
{
  if (handler == mHandler)
    return vst3::kOk;
  if (handler)
    handler->addRef();
  if (mHandler2)
    mHandler2->release();
  mHandler2 = nullptr;
  if (mHandler)
    mHandler->release();
  mHandler = handler;
  void* second = nullptr;
  if (handler && handler->queryInterface(vst3::ComponentHandler2::kIid.bytes, &second) == vst3::kOk)
    mHandler2 = static_cast<vst3::ComponentHandler2*>(second);
  DeliverPending();
  return vst3::kOk;
}

int Vst3PluginWrapper::ParamIdx(vst3::ParamId id) const
{
  // ToVst3ParamId clears the top bit: the plug-in's id is the VST3 id with or without it. Any other
  // id, including one the host reserves, names no parameter.
  for (const uint32_t pluginId : {id, id | vst3::kFirstHostReservedId})
  {
    const int idx = mPlugin->GetParamIdxFromHostId(pluginId);
    if (idx >= 0 && HostId(idx) == id)
      return idx;
  }
  return -1;
}

vst3::PlugView* Vst3PluginWrapper::createView(vst3::IdText name)
{
  if (!name || std::strcmp(name, "editor") != 0)
    return nullptr;
  return Vst3PlugView::Create(*this, *mPlugin);
}

vst3::Result Vst3PluginWrapper::getMidiControllerAssignment(int32_t busIndex, int16_t channel, int16_t controller,
                                                            vst3::ParamId& id)
{
  if (busIndex != 0 || channel < 0 || channel >= kMidiChannels || controller < 0 || controller >= kMidiControllers ||
      !mPlugin->DoesMIDIIn())
    return vst3::kFalse;
  id = kMidiParamBase + static_cast<vst3::ParamId>(channel * kMidiControllers + controller);
  return vst3::kTrue;
}
