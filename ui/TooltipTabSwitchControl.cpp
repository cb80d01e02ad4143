// The tab switch's per-tab tooltips. UI thread only.
#include "ui/TooltipTabSwitchControl.h"

#include "ui/EditorLook.h"

namespace korvel::ui
{

TooltipTabSwitchControl::TooltipTabSwitchControl(const IRECT& bounds, IActionFunction action,
                                                 const std::vector<const char*>& labels, const char* label,
                                                 const IVStyle& style, EDirection direction)
  : IVTabSwitchControl(bounds, std::move(action), labels, label, style, EVShape::Rectangle, direction)
{}

const char* TooltipTabSwitchControl::tooltipText()
{
  // A negative index means no tab is hovered. An index past the tooltip list gives "", for example
  // a fourth tab when there are three tooltips.
  const int tab = GetMouseOverButton();
  return tab >= 0 && tab < static_cast<int>(mTooltips.size()) ? mTooltips[static_cast<size_t>(tab)].c_str() : "";
}

IRECT TooltipTabSwitchControl::tooltipRect()
{
  const int tab = GetMouseOverButton();
  // With no tab hovered, the whole switch serves as the tooltip anchor.
  return tab >= 0 && tab < NButtons() ? GetButtonRect(tab) : mRECT;
}

} // namespace korvel::ui

namespace yarvo::ui
{

korvel::ui::TooltipTabSwitchControl* makeEditorTabSwitch(const IRECT& bounds, IActionFunction action)
{
  // The label vector is built from kTabLabels, and the stacking direction is left at its vertical
  // default.
  auto* tabs = new korvel::ui::TooltipTabSwitchControl(
      bounds, std::move(action), {std::begin(kTabLabels), std::end(kTabLabels)}, "", makeTabStyle());
  // The tooltips are set in the same order as the labels, so index i explains tab i.
  tabs->setTooltips({std::begin(kTabTooltips), std::end(kTabTooltips)});
  return tabs;
}

} // namespace yarvo::ui
