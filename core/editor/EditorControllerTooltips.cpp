// The editor controller's hover help: the parameter tooltip table and the tooltips set by tag. UI
// thread.
#include "core/editor/EditorController.h"

#include "framework/graphics/IGraphics.h"

using yarvo::editor::EditorController;

void EditorController::initializeTooltips(IGraphics* graphics)
{
  yarvo::ui::fillParamTooltips(mParamTooltips);
  if (graphics)
    yarvo::ui::setCcMapButtonTooltips(*graphics);
}
