// The editor controller's hover help: the parameter tooltip table and the tooltips set by tag. UI
// thread.
#include "core/Korvel.h"

#include "framework/graphics/IGraphics.h"

using korvel::editor::EditorController;

void EditorController::initializeTooltips(IGraphics* graphics)
{
  korvel::ui::fillParamTooltips(mParamTooltips);
  if (graphics)
    korvel::ui::setCcMapButtonTooltips(*graphics);
}
