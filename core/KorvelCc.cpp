// Korvel's MIDI CC side: the controls' CC actions, the CC part of the idle routine, CC modulation
// of processed values and the CC pieces of the state chunk. UI thread, except ccModulatedValue,
// cutoffTracked and paramChangeNeedsUiThread (any thread).
#include "core/Korvel.h"
#include "presets/PresetManager.h"

#include "midi_cc/CCDisplayControl.h"
#include "midi_cc/CCMessageTag.h"
#include "midi_cc/CcModTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace yarvo;
using namespace yarvo::midi_cc;

namespace
{
/// The note-tracking switch of each tracked cutoff, in kTrackedCutoffs order.
constexpr std::array<int, kNumNoteTrackerGroups> kTrackerSwitches = {par_main_midi_note_on, par_preA_midi_note_on,
                                                                     par_preB_midi_note_on};
/// The CC-channel setting of each tracked cutoff, in kTrackedCutoffs order.
constexpr std::array<int, kNumNoteTrackerGroups> kTrackerCcChannels = {
    par_main_midi_cc_channel, par_preA_midi_cc_channel, par_preB_midi_cc_channel};
} // namespace

void Korvel::initializeCc()
{
  // Until the preset manager exists the prompts start in the system's default folder.
  mCCFileOrchestrator = std::make_unique<CCFileOrchestrator<CCMediator<Korvel>>>(
      &mCCMediator, "Korvel", "1.3.0", [] { return std::string(); },
      [this] {
        mCCMediator.refreshCcLocksKeepingSound();
        updateTrackerCcRecords();
      });
  mCCFileOrchestrator->setExtraSectionHooks([this](YarvoFile& file) { writeCcModEntries(mCcState, file); },
                                            [this](const YarvoFile& file) { readCcModEntries(mCcState, file); });
  mCCFileOrchestrator->beforeApply = [this] { recordMappingUndoStep(); };
  // The trackers' CC channels hold for the cutoffs' bindings from the start, so a binding that
  // comes from a file or a learn answers what the tab shows, "all" included.
  for (size_t s = 0; s < kTrackerCcChannels.size(); ++s)
    setCutoffCcChannel(kTrackedCutoffs[s], static_cast<int>(GetParam(kTrackerCcChannels[s])->Value()));
  // A parameter an absolute binding comes to own leaves the morph's blend: it first takes the
  // value the blend plays, so the sound stays.
  mCCMediator.beforeCcOwns = [this](const CCMediator<Korvel>::ParamSet& taken) {
    if (mMorphController)
      mMorphController->keepHeardSound(taken);
  };
}

void Korvel::recordMappingUndoStep()
{
  // The state before the mapping change becomes one Mapping step: undoing it brings these bindings
  // back. Nothing is recorded while the instance is still being built.
  if (mPresetManager)
    mPresetManager->recordMappingStep();
}

bool Korvel::cutoffTracked(int param) const
{
  for (size_t s = 0; s < kTrackedCutoffs.size(); ++s)
    if (kTrackedCutoffs[s] == param)
      return GetParam(kTrackerSwitches[s])->Value() > 0.5;
  return false;
}

bool Korvel::paramChangeNeedsUiThread(int) const
{
  // None: off the UI thread the morph switch only sets its flags (the capture of a sound and the
  // publish of the rig are the editor's and the idle tick's), so a controller switches the morph
  // from its own span, as it moves the position.
  return false;
}

double Korvel::ccModulatedValue(int param, double value) const
{
  const IParam* definition = GetParam(param);
  return definition ? mCcState.modulatedValue(param, value, *definition) : value;
}

void Korvel::updateTrackerCcRecords()
{
  for (size_t s = 0; s < kTrackedCutoffs.size(); ++s)
    mTrackerCcRecords[s] = mCCMediator.ccForParam(kTrackedCutoffs[s]);
}

void Korvel::ccIdle()
{
  mCCMediator.refreshCcLocks();
  mCCMediator.pushControlStates();
  updateTrackerCcRecords();
  updateCCDisplays(GetEditorView(), mCCMediator.map(), mCcState);
}

void Korvel::forceCcModulate(int cutoffParam)
{
  mCcState.setCcModeInEffect(cutoffParam, 1); // its own mode comes back when the tracker is switched off
  mCcState.setCcAbsolute(cutoffParam, false);
}

void Korvel::releaseCcModulate(int cutoffParam) { mCCMediator.releaseTrackedCutoff(cutoffParam); }

void Korvel::setCutoffCcChannel(int cutoffParam, int channel)
{
  for (size_t s = 0; s < kTrackedCutoffs.size(); ++s)
    if (kTrackedCutoffs[s] == cutoffParam)
      mCCMediator.setTrackerCcChannel(static_cast<int>(s), channel);
}

void Korvel::dispatchControlChange(const IMidiMsg& msg)
{
  if (mCCMediator.map().learnArmedForAudio())
  {
    // A controller that arrives during a learn may complete a binding (audio thread: the wrapper
    // passes this on from its idle tick).
    mCCMediator.applyMidiCCWhileLearning(msg);
    InformHostOfStateChange(false);
  }
  else
    mCCMediator.applyMidiCC(msg);
}

bool Korvel::ControllerActs(int controller, int channel) const
{
  // As the controllers act: a channel set for a cutoff and not written into the map yet counts.
  const CCBindings bindings = mCCMediator.map().actingBindings();
  const auto found = bindings.find(controller);
  return found != bindings.end() && std::any_of(found->second.begin(), found->second.end(), [&](const CCBinding& b) {
           return channelMatches(b.channel, channel);
         });
}

void Korvel::afterCcStateRead()
{
  // The bindings read answer the CC channels of the parameters read with them.
  for (size_t s = 0; s < kTrackerCcChannels.size(); ++s)
    setCutoffCcChannel(kTrackedCutoffs[s], static_cast<int>(GetParam(kTrackerCcChannels[s])->Value()));
  mCCMediator.map().applyCutoffChannels();
  mCCMediator.refreshUI();
  mCCMediator.refreshCcLocks();
  updateTrackerCcRecords();
}

bool Korvel::writeCcPieces(IByteChunk& chunk) const
{
  mCCMediator.map().serialize(chunk);
  writeCcModTable(mCcState, chunk);
  return true;
}

int Korvel::readCcPieces(const IByteChunk& chunk, int pos, int32_t version)
{
  CCMap& map = mCCMediator.map();
  CCBindings before = map.bindings();
  pos = map.unserialize(chunk, pos, version);
  if (pos < 0)
    return -1;
  pos = readCcModTable(mCcState, chunk, pos);
  if (pos < 0)
    map.replace(std::move(before)); // both pieces or neither
  return pos;
}

void Korvel::clearCcMap()
{
  recordMappingUndoStep();
  mCCMediator.map().clearAll();
  mCCMediator.refreshUI();
  for (const CcModParam& row : kCcModParams)
    resetParamCcState(row.param);
  updateTrackerCcRecords();
}

bool Korvel::OnMessage(int msgTag, int ctrlTag, int dataSize, const void* pData)
{
  // The controls call ccAction and ccDepthChange; a CC action sent as a framework message is
  // decoded into the same calls.
  if (msgTag < kFirstCCMessageTag || msgTag > kLastCCMessageTag)
    return PluginBase::OnMessage(msgTag, ctrlTag, dataSize, pData);
  if (!pData || dataSize < ccMessagePayloadSize(msgTag))
    return true; // a message of ours without its payload: nothing to do
  int32_t p = 0;
  std::memcpy(&p, pData, sizeof p);
  if (msgTag == kCCSetDepth)
  {
    float change = 0.0f;
    std::memcpy(&change, static_cast<const char*>(pData) + sizeof p, sizeof change);
    ccDepthChange(p, change);
  }
  else
    ccAction(static_cast<CCMessageTag>(msgTag), p);
  return true;
}

void Korvel::ccAction(CCMessageTag action, int32_t p)
{
  CCMap& map = mCCMediator.map();
  const bool isParam = p >= 0 && p < kNumParams;
  const int row = ccModRow(p);
  const double value = isParam ? GetParam(p)->GetNormalized() : 0.0;
  const CCBinding* target = map.findEntry(map.editParam());
  bool updateTrackers = true;

  switch (action)
  {
    case kCCTarget: map.setEditParam(p); break;
    case kCCLearn:
      if (!isParam)
        break; // a learn for no parameter would only leave a dead binding
      recordMappingUndoStep();
      map.startLearn(p, 0);
      mCCMediator.refreshUI();
      updateParamLock(p, 0);
      mEditor.showLearnNotice(p);
      break;
    case kCCClear:
      recordMappingUndoStep();
      map.removeParam(p);
      resetParamCcState(p);
      break;
    case kCCInvert:
      if (target)
        map.setEntryRange(map.editParam(), target->max, target->min);
      break;
    case kCCSetMin:
      if (target)
        map.setEntryRange(map.editParam(), value, target->max);
      break;
    case kCCSetMax:
      if (target)
        map.setEntryRange(map.editParam(), target->min, value);
      break;
    case kCCAbsolute: updateParamLock(p, 0); break;
    case kCCModulate: updateParamLock(p, 1); break;
    case kCCSetDepth: return; // it carries a change: ccDepthChange
    case kCCNegateDepth:
      updateTrackers = false;
      if (row >= 0 && !mCcState.modBipolar(row))
        mCcState.setModDepth(row, -mCcState.modDepth(row));
      break;
    case kCCToggleBipolar:
      updateTrackers = false;
      if (row >= 0)
        mCcState.setModBipolar(row, !mCcState.modBipolar(row));
      break;
    case kCCCancelLearn:
      mEditor.showLearnNotice(-1);
      if (map.cancelLearn())
        mEditor.showStripNotice("CC learn cancelled");
      mCCMediator.refreshUI();
      break;
    default: return;
  }
  if (updateTrackers)
    updateTrackerCcRecords();
  // The bindings and their settings are part of the saved state.
  if (action != kCCTarget)
    InformHostOfStateChange(false);
}

void Korvel::ccDepthChange(int32_t p, float change)
{
  if (const int row = ccModRow(p); row >= 0 && std::isfinite(change))
  {
    double depth = std::clamp(static_cast<double>(change), -kMaxDepth, kMaxDepth);
    if (kCcModParams[static_cast<size_t>(row)].isFrequency)
    {
      const IParam& param = *GetParam(p);
      const double v = param.Value();
      const double w = param.Constrain(param.FromNormalized(std::clamp(param.GetNormalized() + change, 0.0, 1.0)));
      depth = v > 0.0 && w > 0.0 ? std::log2(w / v) : 0.0;
    }
    mCcState.setModDepth(row, depth);
    mCcState.setModBipolar(row, false);
  }
  InformHostOfStateChange(false); // the modulation rows are part of the saved state
}
