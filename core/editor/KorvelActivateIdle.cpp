// Korvel's idle duties of the audio path: latency reports from the idle timer (UI thread; the
// audio driver reports it on activation), the idle commit of a waiting editor edit, the
// morph's idle duties, the tracked cutoffs and the readouts shown on the editor (UI thread).
// SetLatency tells the host only when the value changed. The passes that bring the editor's
// controls in line with the plug-in's state run only on a tick where something they read changed
// (a fingerprint of their inputs), so an idle editor costs next to nothing; those passes are the
// editor controller's. A tick that finds nothing to do lets the idle timer rest (IdleCanRest); the
// audio thread's changes ask for a tick through IdleInputsGeneration. The editor's own duties of the tick (preferences, host information, enabled
// states, hover help) are in KorvelIdleSync.cpp.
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
  busy |= mCCMediator.onIdle(false); // what the audio thread and the editor queued; the sync comes below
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
      busy = true;
    }
  }
  if (mEditorSyncRequest.exchange(false))
  {
    mEditor.syncMorphToHost();
    busy = true;
  }
  if (mHostInfoChanged.exchange(false))
    mEditor.updateHostInfo();
  // The passes over the controls run only when something they read changed. The fingerprint is
  // taken before them: what they change themselves (a tracked cutoff) makes one more run.
  if (const uint64_t fingerprint = mEditor.editorSyncFingerprint(); fingerprint != mEditor.mSyncedFingerprint)
  {
    mEditor.mSyncedFingerprint = fingerprint;
    mEditor.syncEditorToState();
    busy = true;
  }
  mEditor.updateTooltip();
  mIdleQuiet = !busy && !mEditPending && !mEditor.preferencesPending();
}

uint64_t Korvel::IdleInputsGeneration() const
{
  yarvo::StateFingerprint f;
  f.add(ccStateGeneration());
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

void EditorController::syncEditorToState()
{
  mHost.syncCcState();
  mHost.morph()->syncUI();
  if (mHost.editorView())
    syncNoteTrackerReadouts();
  syncFrequencyReadouts();
  syncMainStageReadouts();
  syncPreFilterReadouts();
  syncMorphDrivenControls();
  syncFreqModDepthReadouts();
}

uint64_t EditorController::editorSyncFingerprint() const
{
  yarvo::StateFingerprint f;
  const IEditorView* view = mHost.editorView();
  f.add(view);
  if (const auto* g = dynamic_cast<const IGraphics*>(view))
  {
    f.add(g->ControlsGeneration());
    f.add(g->Width());
    f.add(g->Height());
  }
  f.add(mHost.currentTab());
  f.add(mHost.userTabEditing());
  f.add(mHost.stripCollapsed());
  f.add(mHost.paramValuesGeneration()); // the values, the CC modes and modulation by their generations
  f.add(mHost.ccState().ccStateGeneration());
  for (const auto& [cc, bindings] : mHost.ccMap().bindings())
    for (const yarvo::midi_cc::CCBinding& b : bindings)
    {
      f.add(cc);
      f.add(b.param);
      f.add(b.cc);
      f.add(b.min);
      f.add(b.max);
      f.add(b.channel);
    }
  for (int i = 0; i < yarvo::NoteModeController::kNumTrackers; ++i)
  {
    const yarvo::NoteTracker& tracker = mHost.noteTrackers().tracker(i);
    f.add(tracker.settings.noteModeOn.load());
    f.add(tracker.sounding.load());
    f.add(tracker.readoutHz.load());
  }
  const yarvo::morph::MorphController& morph = *mHost.morph();
  const yarvo::morph::MorphState& state = morph.state();
  f.add(morph.rigGeneration());
  f.add(state.pointScale);
  f.add(state.settingsMode);
  f.add(state.lockPosition);
  f.add(state.lockSound);
  f.add(state.selection);
  f.add(morph.isActive());
  f.add(morph.playsRig());
  f.add(morph.inParamGesture());
  f.add(morph.xyLearnState);
  return f.value();
}

void EditorController::syncMorphToHost()
{
  mHost.morph()->finishPendingExit();
  updateEditorSize();
  updateHostInfo();
}

void EditorController::syncNoteTrackerReadouts()
{
  for (int i = 0; i < yarvo::NoteModeController::kNumTrackers; ++i)
  {
    const yarvo::NoteTracker& tracker = mHost.noteTrackers().tracker(i);
    const double hz = tracker.readoutHz;
    if (!tracker.settings.noteModeOn || !(hz > 0.0))
      continue;
    const int cutoffParam = yarvo::NoteModeController::cutoffParam(i);
    IParam* param = mHost.param(cutoffParam);
    param->Set(hz);
    mHost.sendValueToEditor(cutoffParam, param->GetNormalized(), true);
  }
}
