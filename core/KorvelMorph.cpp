// Korvel's hooks into the morph controller (the switch and position, edits of morphed parameters)
// and its side of the morph's host interface, which the morph calls on the UI thread (param and
// requestEditorSync also on the thread of a parameter change).
#include "core/Korvel.h"

using yarvo::morph::MorphController;

// With no controller built, the morph counts as off; otherwise the controller's own switch
// decides.
bool Korvel::morphActive() const { return mMorphController && mMorphController->isActive(); }

// True only while the controller is pushing its own values into parameters. The change handler
// checks this to keep those pushes out of the repeat filter's exceptions, the edit capture and the
// user-blend exits.
bool Korvel::morphApplyingParams() const { return mMorphController && mMorphController->applyingParams(); }

// The change handler calls this for parameters from par_morph_active to par_morph_y. The change is
// dropped while no controller exists.
void Korvel::morphParamChange(int paramIdx, double value, EParamSource source)
{
  if (mMorphController)
    mMorphController->onMorphParamChange(paramIdx, value, source);
}

// Reached from the change handler for each change that passes its repeat filter: after a note
// tracker takes its parameter, or from the main user-blend step on both of its paths. It is a
// no-op without a controller.
void Korvel::morphParamEdited(int paramIdx, EParamSource source)
{
  if (mMorphController)
    mMorphController->onParamEdited(paramIdx, source);
}

// ---- the morph's host ----

IParam* Korvel::param(int paramIdx) { return GetParam(paramIdx); }
const IParam* Korvel::param(int paramIdx) const { return GetParam(paramIdx); }
// Unqualified, so this calls Korvel's own override. That override skips the position parameters
// and, while morphApplyingParams holds, only tells the host.
void Korvel::beginEditorGesture(int paramIdx) { BeginInformHostOfParamChangeFromUI(paramIdx); }
void Korvel::sendEditorValue(int paramIdx, double normalized) { SendParameterValueFromUI(paramIdx, normalized); }
void Korvel::endEditorGesture(int paramIdx) { EndInformHostOfParamChangeFromUI(paramIdx); }
// Host gestures go straight to the host-facing calls and bypass the editor-gesture overrides.
void Korvel::beginHostGesture(int paramIdx) { BeginInformHostOfParamChange(paramIdx); }
void Korvel::endHostGesture(int paramIdx) { EndInformHostOfParamChange(paramIdx); }
void Korvel::informHostOfValue(int paramIdx, double normalized) { InformHostOfParamChange(paramIdx, normalized); }
// Writing into the repeat filter's cache makes the change handler treat a later arrival of this
// same value as a repeat.
void Korvel::noteParamSeen(int paramIdx, double value) { mValueCache[static_cast<size_t>(paramIdx)] = value; }
bool Korvel::ccOwnsParam(int paramIdx) const { return mCcState.ccAbsolute(paramIdx); }
bool Korvel::cutoffNoteTracked(int paramIdx) const { return cutoffTracked(paramIdx); }
IEditorView* Korvel::editorView() const { return GetEditorView(); }
void Korvel::sendValuesToEditor() { SendCurrentParamValuesFromDelegate(); }
void Korvel::requestEditorSync()
{
  // This only queues the sync and asks for an idle tick; the editor's work happens on that tick.
  mEditor.requestSync();
  RequestIdleTick();
}
void Korvel::requestLookSave() { mEditor.requestMorphLookSave(); }
bool Korvel::saveState(IByteChunk& chunk) const { return SerializeState(chunk); }
// Reading starts at position 0 of the chunk, and checkFullState checks from there too.
int Korvel::restoreState(const IByteChunk& chunk) { return UnserializeState(chunk, 0); }
int Korvel::checkFullState(const IByteChunk& chunk) const { return checkState(chunk, 0); }
bool Korvel::writeStateExtras(IByteChunk& chunk) const { return mStateExtras.writeStateExtras(chunk); }
int Korvel::readStateExtras(const IByteChunk& chunk, int pos) { return mStateExtras.readStateExtras(chunk, pos); }
// The two differ only in the flag handed to InformHostOfStateChange.
void Korvel::markStateChanged() { InformHostOfStateChange(false); }
void Korvel::markValuesReloaded() { InformHostOfStateChange(true); }
int32_t Korvel::pluginId() const { return GetUniqueID(); }
int Korvel::pluginVersion() const { return GetPluginVersion(); }
yarvo::PresetManager* Korvel::presets() const { return presetManager(); }
const IPreset* Korvel::presetSlot(int slot) const { return GetPreset(slot); }
yarvo::midi_cc::CCMap& Korvel::ccMap() { return mCCMediator.map(); }
void Korvel::refreshCcDisplays() { mCCMediator.refreshUI(); }
void Korvel::clearCcState(int paramIdx) { resetParamCcState(paramIdx); }
yarvo::PatchRandomizer& Korvel::patchRandomizer() { return mPatchRandomizer; }
const std::vector<std::map<int, double>>& Korvel::seedSounds() const { return seedPresetValues; }
const std::vector<int>& Korvel::seedSoundSlots() const { return seedPresetIndices; }
// Dereferences without a check, unlike the guarded hooks above, so callers must know the
// controller exists.
yarvo::morph::MorphController& Korvel::morphController() { return *mMorphController; }
