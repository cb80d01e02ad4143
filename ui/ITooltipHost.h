// ITooltipHost: a control with several parts (tabs, zones, toolbar buttons) adds it as a second
// base to give the hover help of the part under the mouse. UI thread only.
#pragma once

#include "framework/graphics/IRECT.h"

namespace yarvo::ui
{

class ITooltipHost
{
public:
  virtual ~ITooltipHost() = default;
  /// The text of the hovered part; never null, empty when that part has none.
  virtual const char* tooltipText() = 0;
  /// The rectangle the bubble points at: the hovered part, else the whole control.
  virtual IRECT tooltipRect() = 0;
};

} // namespace yarvo::ui
