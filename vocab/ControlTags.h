// The editor's control tags: how code outside the layout (the idle routine, the preset strip, the
// CC side, the morph) finds a control in a rebuilt editor. Plain constants.
#pragma once

#include "vocab/EditorNamespaces.h"

namespace korvel::ui
{

enum ControlTag : int
{
  kTagAboutBox = 7,
  kTagHostTimeLine = 1040,
  kTagSampleRateLine = 1041,
  kTagBufferSizeLine = 1042,
  kTagIoLine = 1043,
  kTagHostInfo = 1044,
  kTagSaveCcMap = 1050,
  kTagLoadCcMap = 1051,
  kTagCopyCcMap = 1052,
  kTagPasteCcMap = 1053,
  kTagCcFileLabel = 1054,
  kTagRandomize = 1060,
  kTagMutate = 1061,
  kTagMainStageReadout = 1062,
  kTagPreAStageReadout = 1063,
  kTagPreBStageReadout = 1064,
  kTagMorphPad = 1065,
  kTagPresetStrip = 1066,
  kTagClearCcMap = 1067,
  kTagUserTabPanel = 1068,
  kTagHoverHelp = 1070,
  kTagPresetBrowser = 1071,
};

} // namespace korvel::ui
