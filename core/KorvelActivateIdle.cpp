// Korvel's activation and idle duties of the audio path: latency reports on activation (host's
// calling thread) and from the idle timer (UI thread), the idle commit of a waiting editor edit
// and the tracked cutoffs shown on the editor (UI thread). SetLatency tells the host only when the value changed.
#include "core/Korvel.h"

#include <cmath>

void Korvel::OnActivate(bool active)
{
  if (!active)
    return;
  prepareBuffers(GetBlockSize());
  const double factor = std::exp2(GetParam(yarvo::par_oversampling)->Value());
  SetLatency(Oversampler::reportedLatency(static_cast<uint64_t>(factor)));
}

void Korvel::OnIdle()
{
  ccIdle();
  SetLatency(Oversampler::reportedLatency(static_cast<uint64_t>(mOversamplingFactor.load())));
  idleCommitPendingEdit(nowMs());
  if (GetEditorView())
    syncNoteTrackerReadouts();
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
