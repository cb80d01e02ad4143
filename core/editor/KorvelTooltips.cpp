// Korvel's hover help: the parameter tooltip table and the tooltips set by tag. UI thread.
#include "core/Korvel.h"

#include "framework/graphics/IGraphics.h"

void Korvel::initializeTooltips(IGraphics* graphics)
{
  yarvo::ui::fillParamTooltips(mParamTooltips);
  if (graphics)
    yarvo::ui::setCcMapButtonTooltips(*graphics);
}
