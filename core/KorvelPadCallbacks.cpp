// What the morph pad's buttons, menus and gestures do to the plug-in: selection, point sounds,
// host gestures of the position, undoable point edits, the X/Y learn of the position's CCs, the
// rig on the clipboard, the history and the pad's look. UI thread.
#include "core/Korvel.h"
#include "core/Params.h"
#include "framework/graphics/IGraphics.h"
#include "morph/MorphPersistence.h"
#include "presets/PresetManager.h"

void Korvel::padSelectionChanged(unsigned mask)
{
  if (!mMorphController)
    return;
  yarvo::morph::MorphState& state = mMorphController->state();
  // With sound and position both locked outside the settings mode, only clearing the selection
  // (mask 0) gets through; any other selection change is ignored.
  if (!state.settingsMode && state.lockSound && state.lockPosition && mask != 0)
    return;
  // Bits beyond kAllPointsMask are dropped. updateEditPoint then derives rig.editPoint from the
  // new selection.
  state.selection = mask & yarvo::morph::kAllPointsMask;
  state.updateEditPoint();
  const int editPoint = state.rig.editPoint;
  // A negative edit point means there is no single point to edit, so the state is only published
  // and the editor redrawn.
  if (editPoint < 0)
  {
    mMorphController->publish();
    markEditorDirty();
    return;
  }
  mMorphController->selectPoint(editPoint);
  // Once a point is selected, the preset manager's baseline is reset and the sound is marked
  // modified.
  if (yarvo::PresetManager* manager = presetManager())
  {
    manager->resetBaseline();
    manager->modified = true;
  }
}

void Korvel::padCopyPointSound(int point)
{
  // Out-of-range points are ignored. The copied identity is what padPointSound attaches when
  // fromCopiedSound is set.
  if (mMorphController && point >= 0 && point < yarvo::morph::kNumPoints)
    mMorphController->copiedIdentity = mMorphController->pointIdentities[static_cast<size_t>(point)];
}

void Korvel::padPointSound(unsigned mask, const yarvo::morph::Values& values, bool fromCopiedSound)
{
  if (!mMorphController)
    return;
  const yarvo::PresetManager::PatchIdentity identity =
    fromCopiedSound ? mMorphController->copiedIdentity : yarvo::PresetManager::PatchIdentity{};
  mMorphController->writePoints(mask, values, std::nullopt, identity);
}

void Korvel::padDragGesture(bool begin)
{
  // Each axis gets its own host gesture, X first, then Y.
  for (int param : {yarvo::par_morph_x, yarvo::par_morph_y})
  {
    if (begin)
      BeginInformHostOfParamChange(param);
    else
      EndInformHostOfParamChange(param);
  }
}

void Korvel::padEditGesture(bool begin)
{
  if (!mMorphController)
    return;
  yarvo::morph::MorphController& morph = *mMorphController;
  yarvo::PresetManager* manager = presetManager();
  if (begin)
  {
    // A second begin during a gesture is ignored, so the snapshot from the first begin stays.
    // Without a preset manager no gesture starts, and the end only publishes.
    if (morph.editGestureActive || !manager)
      return;
    morph.editChunk.Clear();
    // The full state before the gesture; it is handed, with the undo depth, to recordEditSince at
    // the end.
    SerializeState(morph.editChunk);
    // Steps recorded during the gesture fold into the one step it records at its end.
    mPadEditUndoDepth = manager->undoSteps.size();
    morph.editGestureActive = true;
    return;
  }
  if (morph.editGestureActive)
  {
    morph.editGestureActive = false;
    if (manager)
      manager->recordEditSince(morph.editChunk, mPadEditUndoDepth);
  }
  morph.publish();
}

void Korvel::padLearnPosition(int axis)
{
  if (!mMorphController)
    return;
  // xyLearnState is 1 while X learns, 2 while Y learns, and 0 when nothing learns. Asking again
  // for the axis being learned cancels that learn.
  const int mode = axis == 0 ? 1 : 2;
  yarvo::midi_cc::CCMap& map = mCCMediator.map();
  if (mMorphController->xyLearnState == mode)
  {
    map.cancelLearn(); // the binding the learn took away comes back
    mMorphController->xyLearnState = 0;
  }
  else
  {
    map.startLearn(axis == 0 ? yarvo::par_morph_x : yarvo::par_morph_y, 1);
    mMorphController->xyLearnState = mode;
  }
  markEditorDirty();
}

void Korvel::padSwapPositionCcs()
{
  mCCMediator.map().swapParams(yarvo::par_morph_x, yarvo::par_morph_y);
  mCCMediator.refreshUI();
  markEditorDirty();
}

void Korvel::padClearPositionCcs()
{
  yarvo::midi_cc::CCMap& map = mCCMediator.map();
  map.cancelLearn(); // a binding a learn took away is back, and forgotten below with the rest
  // An undo step is recorded only when at least one axis has a binding, so clearing nothing adds
  // no history.
  if (map.ccForParam(yarvo::par_morph_x) != -1 || map.ccForParam(yarvo::par_morph_y) != -1)
    recordMappingUndoStep(); // forgetting bindings stays undoable
  map.removeParam(yarvo::par_morph_x);
  map.removeParam(yarvo::par_morph_y);
  if (mMorphController)
    mMorphController->xyLearnState = 0;
  markEditorDirty();
}

Korvel::PositionLearnInfo Korvel::padPositionLearnInfo() const
{
  // The fields are, in order, the learn state, X's CC and Y's CC. With no controller the learn
  // state reads 0.
  return {mMorphController ? mMorphController->xyLearnState : 0, mCCMediator.ccForParam(yarvo::par_morph_x),
          mCCMediator.ccForParam(yarvo::par_morph_y)};
}

void Korvel::padCopyRig()
{
  auto* g = dynamic_cast<IGraphics*>(GetEditorView());
  // Only a graphics editor that is open takes clipboard text; in every other case nothing happens.
  if (g && g->IsOpen() && mMorphController)
    g->SetTextInClipboard(yarvo::morph::buildRigFile(*mMorphController).toString().c_str());
}

void Korvel::padUndo(bool redo)
{
  yarvo::PresetManager* manager = presetManager();
  if (!manager)
    return;
  if (redo)
    manager->redo();
  else
    manager->undo();
  markEditorDirty();
}

bool Korvel::padCanUndo() const
{
  const yarvo::PresetManager* manager = presetManager();
  // Undo is offered while an edit is pending or while there are more steps than the floor. For
  // example, floor 2 with 2 steps and nothing pending gives false.
  return manager && (manager->pending || manager->undoSteps.size() > manager->undoFloor);
}

bool Korvel::padCanRedo() const
{
  const yarvo::PresetManager* manager = presetManager();
  return manager && !manager->redoSteps.empty();
}

void Korvel::padLookChanged(float brightness, int isoLevels, float gridStep)
{
  if (!mMorphController)
    return;
  // The values are only stored on the controller; nothing redraws here.
  mMorphController->lineBrightness = brightness;
  mMorphController->isoLevels = isoLevels;
  mMorphController->gridStep = gridStep;
}
