// The editor's tab switch with a tooltip per tab. UI thread only.
#pragma once

#include "framework/graphics/IVButtonControls.h"
#include "ui/ITooltipHost.h"

#include <string>
#include <vector>

namespace korvel::ui
{

class TooltipTabSwitchControl : public IVTabSwitchControl, public yarvo::ui::ITooltipHost
{
public:
  TooltipTabSwitchControl(const IRECT& bounds, IActionFunction action, const std::vector<const char*>& labels,
                          const char* label, const IVStyle& style);

  /// One tooltip per tab, in tab order.
  void setTooltips(std::vector<std::string> tooltips) { mTooltips = std::move(tooltips); }

  const char* tooltipText() override;
  IRECT tooltipRect() override;

private:
  std::vector<std::string> mTooltips;
};

} // namespace korvel::ui
