// The editor's tab switch with a tooltip per tab. UI thread only.
#pragma once

#include "framework/graphics/IVButtonControls.h"
#include "ui/ITooltipHost.h"
#include "vocab/EditorNamespaces.h"

#include <string>
#include <vector>

namespace korvel::ui
{

class TooltipTabSwitchControl : public IVTabSwitchControl, public yarvo::ui::ITooltipHost
{
public:
  /// The tabs are stacked top to bottom unless told otherwise.
  TooltipTabSwitchControl(const IRECT& bounds, IActionFunction action, const std::vector<const char*>& labels,
                          const char* label, const IVStyle& style, EDirection direction = EDirection::Vertical);

  /// One tooltip per tab, in tab order.
  void setTooltips(std::vector<std::string> tooltips) { mTooltips = std::move(tooltips); }

  const char* tooltipText() override;
  IRECT tooltipRect() override;

private:
  std::vector<std::string> mTooltips;
};

} // namespace korvel::ui

namespace yarvo::ui
{

/// The editor's three pages, in tab order.
inline constexpr const char* kTabLabels[] = {"ALL ", "FREQS ", "USER "};
inline constexpr const char* kTabTooltips[] = {"layout with all the controls",
                                               "keytrack the filter cutoffs from midi notes",
                                               "customizable layout with what you actually use"};

/// The editor's tab switch: the three pages stacked vertically in the tab style, with their
/// tooltips.
korvel::ui::TooltipTabSwitchControl* makeEditorTabSwitch(const IRECT& bounds, IActionFunction action);

} // namespace yarvo::ui
