// The hover-help texts: the table of parameter tooltips, the tooltips of the CC map buttons set
// by tag, and the rule that picks what the bubble shows for the control under the mouse.
// UI thread only.
#pragma once

#include "framework/graphics/IRECT.h"

#include <string>
#include <unordered_map>

class IControl;
class IGraphics;

namespace yarvo::ui
{

/// Parameter index -> tooltip; parameters without an entry have none of their own.
using ParamTooltips = std::unordered_map<int, std::string>;

/// Fills the table (emptied first) with every parameter tooltip.
void fillParamTooltips(ParamTooltips& table);

/// Sets the framework tooltips of the CC map buttons that exist in the editor (found by tag).
void setCcMapButtonTooltips(IGraphics& g);

/// What the bubble shows for a control: a text (empty: hide) and the rectangle it points at.
struct TooltipChoice
{
  std::string text;
  IRECT anchor;
};

/// The hovered part of a tooltip host when it has a text; else the control's own tooltip (at its
/// bounds); else the entry of its first parameter. No control gives an empty text.
TooltipChoice chooseTooltip(IControl* control, const ParamTooltips& table);

} // namespace yarvo::ui
