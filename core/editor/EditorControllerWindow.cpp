// The editor controller's window: the graphics the framework makes at each opening (its scale and
// the size of the morph's state), and the open editor's size following the morph's state. UI thread.
#include "core/editor/EditorController.h"

#include "files/Preferences.h"
#include "framework/graphics/EditorGraphics.h"

using yarvo::editor::EditorController;

namespace
{
constexpr int kEditorWidth = 940;
constexpr int kEditorHeightMorph = 620;
constexpr int kEditorHeight = 200;
constexpr int kEditorFps = 60;
constexpr float kMaxUiScale = 20.f;
} // namespace

IGraphics* EditorController::makeGraphics(IEditorDelegate& delegate, bool morphOn)
{
  // A scale restored from a state serves one opening; later ones read the preference again.
  if (!mState.uiScalePending)
    mState.uiScale = static_cast<float>(yarvo::Preferences::instance().uiScale());
  if (!(mState.uiScale > 0.f && mState.uiScale <= kMaxUiScale))
    mState.uiScale = 1.f;
  mState.uiScalePending = false;
  return new IGraphics(delegate, kEditorWidth, morphOn ? kEditorHeightMorph : kEditorHeight, kEditorFps,
                       mState.uiScale);
}

void EditorController::updateEditorSize()
{
  auto* graphics = editorGraphics(mHost.editorView());
  if (!graphics)
    return;
  const bool morphOn = mHost.morphIsActive();
  const int height = morphOn ? kEditorHeightMorph : kEditorHeight;
  if (graphics->Height() == height && mLayoutMorphActive == morphOn)
    return;
  graphics->Resize(kEditorWidth, height, graphics->GetDrawScale());
  mHost.runLayout(graphics); // the controls are built again for the morph's state
  mHost.sendValuesToEditor();
  graphics->SetAllControlsDirty();
}
