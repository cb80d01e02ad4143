// The editor controller's window: the graphics the framework makes at each opening (its scale and
// the size of the morph's state), and the open editor's size following the morph's state. UI thread.
#include "core/editor/EditorController.h"

#include "files/Preferences.h"
#include "framework/graphics/EditorGraphics.h"

#include <algorithm>

using yarvo::editor::EditorController;

namespace
{
constexpr int kEditorWidth = 940;
constexpr int kEditorHeightMorph = 620;
constexpr int kEditorHeight = 200;
constexpr int kEditorFps = 60;
constexpr float kMaxUiScale = 20.f;
/// The smallest scale the editor takes: its texts fit down to the framework's readable floor
/// (IGraphics::kMinFittedTextSize) at scale 1, so a smaller scale would draw them below it.
constexpr float kMinUiScale = 1.f;
/// The largest scale the corner resizer reaches (the screen may allow less).
constexpr float kMaxDrawScale = 3.f;
} // namespace

IGraphics* EditorController::makeGraphics(IEditorDelegate& delegate, bool morphOn)
{
  // A scale restored from a state serves one opening; later ones read the preference again.
  if (!mState.uiScalePending)
    mState.uiScale = static_cast<float>(yarvo::Preferences::instance().uiScale());
  if (!(mState.uiScale > 0.f && mState.uiScale <= kMaxUiScale))
    mState.uiScale = 1.f;
  // A kept scale outside the resizer's range (an older version's, or one edited by hand) is
  // brought into it, not refused.
  mState.uiScale = std::clamp(mState.uiScale, kMinUiScale, kMaxDrawScale);
  mState.uiScalePending = false;
  auto* graphics =
      new IGraphics(delegate, kEditorWidth, morphOn ? kEditorHeightMorph : kEditorHeight, kEditorFps, mState.uiScale);
  graphics->SetScaleLimits(kMinUiScale, kMaxDrawScale);
  return graphics;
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
