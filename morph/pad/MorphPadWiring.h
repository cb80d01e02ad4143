// Builds the editor's morph pad for a plug-in: its look and icons, and every callback wired to the
// morph controller, the preset manager and the CC map. The editor layout calls makeMorphPad while
// the morph is on and attaches the pad with the morph pad's tag (kTagMorphPad) in the "MORPH" group.
// UI thread only.
#pragma once

#include "framework/graphics/IRECT.h"

namespace yarvo::morph
{

class IMorphHost;
class MorphPadControl;

/// A new pad over bounds for plug-in (not attached; the caller hands it to the editor). Also
/// installs the controller's look listener, which finds the attached pad by its tag.
MorphPadControl* makeMorphPad(IMorphHost& plugin, const IRECT& bounds);

} // namespace yarvo::morph
