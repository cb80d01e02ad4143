// Korvel's side of the editor controller's host interface (core/editor/IEditorHost.h): one-line
// forwards to the members and calls the controller may use. The calls that the morph's host shares
// (param, sendEditorValue, markStateChanged, editorView, sendValuesToEditor, requestEditorSync,
// presets, refreshCcDisplays) are answered in KorvelMorph.cpp. UI thread.
#include "core/Korvel.h"

// ---- the host information ----

yarvo::HostInfo::Reading Korvel::takeHostInfo() { return mHostInfo.take(); }

// ---- the open editor, parameters, note trackers ----

void Korvel::setLayoutFunction(std::function<void(IGraphics*)> layout) { mLayoutFunc = std::move(layout); }
void Korvel::runLayout(IGraphics* graphics)
{
  if (mLayoutFunc)
    mLayoutFunc(graphics);
}
void Korvel::sendValueToEditor(int paramIdx, double value, bool normalized)
{
  SendParameterValueFromDelegate(paramIdx, value, normalized);
}
uint64_t Korvel::paramValuesGeneration() const { return ParamValuesGeneration(); }
const yarvo::NoteModeController& Korvel::noteTrackers() const { return mNoteModeController; }

// ---- CC ----

const yarvo::midi_cc::CCMap& Korvel::ccMap() const { return mCCMediator.map(); }
void Korvel::syncCcState() { ccIdle(); }
void Korvel::refreshTrackerCcRecords() { updateTrackerCcRecords(); }
void Korvel::clearCcMapFromEditor() { clearCcMap(); }
bool Korvel::ccFilesReady() const { return mCCFileOrchestrator != nullptr; }
std::string Korvel::ccFileName() const { return mCCFileOrchestrator->defaultFileName(); }
std::string Korvel::ccFileFolder() const
{
  return mCCFileOrchestrator->folder ? mCCFileOrchestrator->folder() : std::string();
}
bool Korvel::saveCcFile(const std::string& path) { return mCCFileOrchestrator->saveToFile(path); }
yarvo::midi_cc::CCFileLoadResult Korvel::loadCcFile(const std::string& path, std::string& refusal)
{
  return mCCFileOrchestrator->loadFromFile(path, &refusal);
}

// ---- the morph, random patches ----

bool Korvel::morphIsActive() const { return morphActive(); }
bool Korvel::morphDrives(int paramIdx) const { return morphDrivesParam(paramIdx); }
yarvo::morph::IMorphHost& Korvel::morphHost() { return *this; }
void Korvel::randomizeSound() { randomize(); }
void Korvel::mutateSound() { mutate(); }
