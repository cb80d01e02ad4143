// Korvel's activation and idle duties of the audio path: latency reports on activation (host's
// calling thread) and from the idle timer (UI thread), the idle commit of a waiting editor edit, the
// morph's idle duties, the tracked cutoffs and the readouts shown on the editor (UI thread).
// SetLatency tells the host only when the value changed. The editor's own duties of the tick
// (preferences, host information, enabled states, hover help) are in KorvelIdleSync.cpp.
#include "core/Korvel.h"

#include <cmath>

void Korvel::OnActivate(bool active)
{
  if (!active)
    return;
  prepareBuffers(GetBlockSize());
  mMorphController->prepareAudioCopy(); // the first morph block plays the current rig
  const double factor = std::exp2(GetParam(yarvo::par_oversampling)->Value());
  SetLatency(Oversampler::reportedLatency(static_cast<uint64_t>(factor)));
}

void Korvel::OnIdle()
{
  saveEditorPreferences();
  ccIdle();
  SetLatency(Oversampler::reportedLatency(static_cast<uint64_t>(mOversamplingFactor.load())));
  idleCommitPendingEdit(mClockMs());
  mMorphController->onIdle();
  if (const int learn = mMorphController->xyLearnState; learn == 1 || learn == 2)
  {
    // The morph pad's X/Y learn ends once its parameter has a binding.
    if (mCCMediator.map().ccForParam(learn == 1 ? yarvo::par_morph_x : yarvo::par_morph_y) != -1)
    {
      mMorphController->xyLearnState = 0;
      if (IEditorView* view = GetEditorView())
        view->SetAllControlsDirty();
    }
  }
  mMorphController->syncUI();
  if (mEditorSyncRequest.exchange(false))
    syncMorphToHost();
  if (mHostInfoChanged.exchange(false))
    updateHostInfo();
  if (GetEditorView())
    syncNoteTrackerReadouts();
  syncFrequencyReadouts();
  syncMainStageReadouts();
  syncPreFilterReadouts();
  syncMorphDrivenControls();
  syncFreqModDepthReadouts();
  updateTooltip();
}

void Korvel::syncMorphToHost()
{
  mMorphController->finishPendingExit();
  updateEditorSize();
  updateHostInfo();
}

void Korvel::syncNoteTrackerReadouts()
{
  for (int i = 0; i < yarvo::NoteModeController::kNumTrackers; ++i)
  {
    const yarvo::NoteTracker& tracker = mNoteModeController.tracker(i);
    const double hz = tracker.readoutHz;
    if (!tracker.settings.noteModeOn || !(hz > 0.0))
      continue;
    const int cutoffParam = yarvo::NoteModeController::cutoffParam(i);
    IParam* param = GetParam(cutoffParam);
    param->Set(hz);
    SendParameterValueFromDelegate(cutoffParam, param->GetNormalized(), true);
  }
}
