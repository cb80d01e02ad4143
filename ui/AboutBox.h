// The editor's about box: the framework's about box over the editor's top area, filled with the
// product's lines (maker link, name and version, build, source revision, build date, framework
// link, host information) and laid out as a centred block of equal rows. UI thread only.
#pragma once

#include "framework/graphics/IRECT.h"

class IAboutBoxControl;
class IContainerBase;
struct IText;

namespace yarvo::ui
{

/// The text style of every line: light text centred in its row.
IText aboutLineText();

/// Makes the hidden about box for bounds (the editor's top area); formatWord names the plug-in
/// format of the module ("CLAP"). The caller attaches it with kTagAboutBox.
IAboutBoxControl* makeAboutBox(const IRECT& bounds, const char* formatWord);

/// Lays the box's children out in r: n rows of 1.2 line heights, the block centred vertically;
/// links narrowed to their measured label plus 4 pixels each side, centred horizontally.
void layoutAboutBox(IContainerBase* box, const IRECT& r);

} // namespace yarvo::ui
