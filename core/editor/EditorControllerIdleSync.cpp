// The editor controller's side of the idle tick: the sync passes over the controls (run when the
// fingerprint of what they read changed), the editor following the plug-in's state by control tag
// and kind (host information, enabled states, the hover-help switch and bubble), and the editor's
// own settings becoming preferences once the editor has settled on them. UI thread; every
// step does nothing while no editor is open and skips controls that the editor does not carry.
#include "core/editor/EditorController.h"

#include "core/HoverHelp.h"
#include "core/editor/StateFingerprint.h"
#include "dsp/NoteModeController.h"
#include "midi_cc/CCMap.h"
#include "midi_cc/CcModState.h"
#include "vocab/Params.h"
#include "files/Preferences.h"
#include "framework/graphics/EditorGraphics.h"
#include "morph/MorphController.h"
#include "ui/ControlState.h"
#include "ui/ParamControls.h"
#include "vocab/ControlTags.h"
#include "ui/Readouts.h"
#include "ui/TooltipBubbleControl.h"
#include "ui/UserTabPanel.h"

#include <cmath>

using yarvo::editor::EditorController;

using yarvo::ui::setDisabledIfChanged;

namespace
{
constexpr float kMaxUiScale = 20.f;
} // namespace

void EditorController::onUIOpen()
{
  mHost.sendValuesToEditor();
  updateEditorSize();
  mHost.requestEditorSync();
}

// ---- preferences ----

void EditorController::editorScaleChanged(float scale)
{
  if (!(scale > 0.f && scale <= kMaxUiScale))
    return; // no scale the editor could be opened with again
  if (scale != mState.uiScale)
    mUiScaleSavePending = mUiScaleMarkPending = true;
  mState.uiScale = scale;
}

void EditorController::setHoverHelp(bool enabled)
{
  yarvo::hoverHelpEnabled = enabled;
  yarvo::Preferences::instance().storeHoverHelp(enabled);
}

void EditorController::saveEditorPreferences()
{
  IGraphics* g = editorGraphics(mHost.editorView());
  // A drag marks the host's state once, when it ends (or the editor closed on it).
  if (mUiScaleMarkPending && !(g && g->IsUserResizing()))
  {
    mUiScaleMarkPending = false;
    mHost.markStateChanged();
  }
  if (!g)
    return; // the requests wait for the editor
  yarvo::Preferences& prefs = yarvo::Preferences::instance();
  // The scale is saved once the user has let go of the window's corner: the user's own scale,
  // whatever a host's window has fitted the editor to since.
  if (mUiScaleSavePending && !g->IsUserResizing())
  {
    mUiScaleSavePending = false;
    prefs.storeUiScale(mState.uiScale);
  }
  // The look is saved once no control holds the mouse (a slider drag saves once, at its end).
  if (mMorphLookSavePending && !g->GetCapturedControl())
  {
    mMorphLookSavePending = false;
    prefs.storeMorphView(mHost.morph()->look());
  }
}

// ---- host information ----

bool EditorController::updateHostInfo()
{
  IGraphics* g = editorGraphics(mHost.editorView());
  if (!g)
    return false; // the changes stay raised until an editor shows them
  mHostInfoLines.apply(mHost.takeHostInfo());
  // Written every time, so that an editor built again (a new opening, a morph switch) shows what
  // is known even when nothing changed since.
  mHostInfoLines.show(*g);
  return true;
}

// ---- enabled states ----

void EditorController::syncMorphDrivenControls()
{
  IGraphics* g = editorGraphics(mHost.editorView());
  if (!g)
    return;
  const yarvo::morph::MorphState& state = mHost.morph()->state();
  // Randomize and mutate would change nothing while the morph plays locked sounds.
  const bool soundLocked = mHost.morphIsActive() && !state.settingsMode && state.lockSound;
  for (const int tag : {korvel::ui::kTagRandomize, korvel::ui::kTagMutate})
    if (IControl* c = g->GetControlWithTag(tag))
      setDisabledIfChanged(*c, soundLocked);
  const bool driven = morphDrivesSound();
  g->ForMatchingControls<korvel::ui::SectionLabelControl>(
      [driven](korvel::ui::SectionLabelControl* label) { setDisabledIfChanged(*label, driven); });
}

// ---- hover help ----

void EditorController::updateTooltip()
{
  IGraphics* g = editorGraphics(mHost.editorView());
  if (!g)
    return;
  const bool enabled = yarvo::hoverHelpEnabled;
  if (IControl* toggle = g->GetControlWithTag(korvel::ui::kTagHoverHelp))
  {
    const double shown = enabled ? 1.0 : 0.0;
    if (toggle->GetValue() != shown)
    {
      toggle->SetValue(shown);
      toggle->SetDirty(false);
    }
  }
  auto* bubble =
      g->NBubbleControls() > 0 ? dynamic_cast<korvel::ui::TooltipBubbleControl*>(g->GetBubbleControl(0)) : nullptr;
  if (!bubble)
    return;
  // A bar too narrow for its text shows it in the bubble, with hover help or without: dragged
  // (the bar put it there) or hovered.
  IControl* captured = g->GetCapturedControl();
  const auto* bar = dynamic_cast<const yarvo::ui::FillSliderControl*>(captured ? captured : g->GetMouseOver());
  const std::string barText = bar ? bar->hiddenText() : std::string();
  // An open menu covers what the bubble would explain (and the menu keeps the hover where the
  // pointer was when it opened).
  if ((!enabled && barText.empty()) || g->IsPopupMenuOpen())
  {
    bubble->hide();
    return;
  }
  if (captured)
  {
    // A drag keeps what the bubble shows, but a cell dragged on the user tab needs to see where
    // it can drop: the bubble goes.
    const auto* panel = dynamic_cast<yarvo::ui::UserTabPanel*>(g->GetControlWithTag(korvel::ui::kTagUserTabPanel));
    if (panel && panel->drag().active)
      bubble->hide();
    return;
  }
  IControl* hovered = g->GetMouseOver();
  yarvo::ui::TooltipChoice choice =
      enabled ? yarvo::ui::chooseTooltip(hovered, mParamTooltips) : yarvo::ui::TooltipChoice{};
  // A knob the morph plays says what unlocks it.
  if (!choice.text.empty() && hovered->GetParamIdx() >= 0 && mHost.morphDrives(hovered->GetParamIdx()))
    choice.text += "\n\nlocked while the morph plays: " + morphLockedHint();
  if (!barText.empty())
  {
    choice.text = choice.text.empty() ? barText : barText + "\n\n" + choice.text;
    if (choice.anchor.Empty())
      choice.anchor = hovered->GetRECT();
  }
  if (choice.text.empty())
    bubble->hide();
  else
    bubble->show(hovered, choice.anchor, choice.text.c_str());
}

// ---- the sync passes over the controls ----

bool EditorController::syncMorphIfRequested()
{
  if (!mState.syncRequest.exchange(false))
    return false;
  syncMorphToHost();
  return true;
}

bool EditorController::syncEditorIfStateChanged()
{
  const uint64_t fingerprint = editorSyncFingerprint();
  if (fingerprint == mSyncedFingerprint)
    return false;
  mSyncedFingerprint = fingerprint;
  syncEditorToState();
  return true;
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
  f.add(mState.currentTab);
  f.add(mState.userTabEditing);
  f.add(mState.stripCollapsed);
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
  f.add(static_cast<int32_t>(morph.xyLearn()));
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
