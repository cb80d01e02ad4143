// Korvel's editor: the graphics factory run by the framework at each opening, the layout function,
// and the X11 window that shows it; the editor controller's size for the morph's state. UI thread.
#include "core/Korvel.h"

#include "vocab/Params.h"
#include "files/Preferences.h"
#include "framework/graphics/EditorGraphics.h"
#include "framework/graphics/X11EditorWindow.h"

using yarvo::editor::EditorController;

namespace
{
constexpr int kEditorWidth = 940;
constexpr int kEditorHeightMorph = 620;
constexpr int kEditorHeight = 200;
constexpr int kEditorFps = 60;
constexpr float kMaxUiScale = 20.f;
} // namespace

void Korvel::installEditor()
{
  mMakeGraphicsFunc = [this]() -> IGraphics* {
    // A scale restored from a state serves one opening; later ones read the preference again.
    if (!mUiScalePending)
      mUiScale = static_cast<float>(yarvo::Preferences::instance().uiScale());
    if (!(mUiScale > 0.f && mUiScale <= kMaxUiScale))
      mUiScale = 1.f;
    mUiScalePending = false;
    const bool morphOn = GetParam(yarvo::par_morph_active)->Value() > 0.5;
    return new IGraphics(*this, kEditorWidth, morphOn ? kEditorHeightMorph : kEditorHeight, kEditorFps, mUiScale);
  };
  mEditor.initializeLayout();
  mMakeWindowFunc = [this] { return X11EditorWindow::Make(*this); };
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
  if (mHost.layoutFunction())
    mHost.layoutFunction()(graphics); // the controls are built again for the morph's state
  mHost.sendValuesToEditor();
  graphics->SetAllControlsDirty();
}
