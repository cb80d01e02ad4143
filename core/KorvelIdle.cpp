// Korvel's idle duties: latency reports from the idle timer (UI thread; the audio driver reports it
// on activation), the idle commit of a waiting editor edit, the morph's idle duties and the editor's
// sync (UI thread).
// SetLatency tells the host only when the value changed. The passes that bring the editor's
// controls in line with the plug-in's state run only on a tick where something they read changed
// (a fingerprint of their inputs), so an idle editor costs next to nothing; those passes are the
// editor controller's. A tick that finds nothing to do lets the idle timer rest (IdleCanRest); the
// audio thread's changes ask for a tick through IdleInputsGeneration. The editor's duties of the
// tick (sync passes, preferences, host information, enabled states, hover help) are in
// core/editor/EditorControllerIdleSync.cpp.
#include "core/Korvel.h"

#include "core/editor/StateFingerprint.h"
#include "framework/graphics/IGraphics.h"

#include <cmath>

using yarvo::editor::EditorController;

void Korvel::OnIdle()
{
  // A tick that changes something may lead to more (a pass's own changes, a rebuilt editor): only
  // ticks that find nothing to do count towards the idle timer's rest.
  bool busy = false;
  mEditor.saveEditorPreferences();
  const bool ccMapChanged = mCCMediator.onIdle(false); // what the audio thread and the editor queued
  busy |= ccMapChanged; // the sync comes below
  mEditor.followLearnNotice(ccMapChanged);
  SetLatency(Oversampler::reportedLatency(static_cast<uint64_t>(mAudio.oversamplingFactor())));
  idleCommitPendingEdit(mClockMs());
  mMorphController->onIdle();
  if (mMorphController->endXyLearnOnceBound())
  {
    if (IEditorView* view = GetEditorView())
      view->SetAllControlsDirty();
    busy = true;
  }
  busy |= mEditor.syncMorphIfRequested();
  if (mHostInfoChanged.exchange(false))
    mEditor.updateHostInfo();
  // The passes over the controls run only when something they read changed.
  busy |= mEditor.syncEditorIfStateChanged();
  mEditor.updateTooltip();
  mIdleQuiet = !busy && !mEditPending && !mEditor.preferencesPending();
}

uint64_t Korvel::IdleInputsGeneration() const
{
  yarvo::StateFingerprint f;
  f.add(mCcState.ccStateGeneration());
  f.add(mCCMediator.map().learnArmedForAudio()); // taken by a learn that captured
  f.add(mHostInfo.changedBeyondTransport());
  for (int i = 0; i < yarvo::NoteModeController::kNumTrackers; ++i)
  {
    const yarvo::NoteTracker& tracker = mNoteModeController.tracker(i);
    f.add(tracker.sounding.load());
    f.add(tracker.readoutHz.load());
  }
  return f.value();
}
