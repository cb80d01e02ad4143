// Ids of the placeable controls that are not parameters (parameters use their index, below kNumParams,
// the user tab's spacers -1 to -9). The enumerator names are the words layout files store.
#pragma once

namespace yarvo
{

enum EAltControls : int
{
  kAlt_BreakXY = 10000,
  kAlt_DriveXY = 10001,
  // Note-tracking blocks: 10004 + 4 * cutoff (main, pre A, pre B) + block (notes, glide, CC).
  kAlt_BlockMainCutoffNotes = 10004,
  kAlt_BlockMainCutoffGlide = 10005,
  kAlt_BlockMainCutoffCC = 10006,
  kAlt_BlockPreACutoffNotes = 10008,
  kAlt_BlockPreACutoffGlide = 10009,
  kAlt_BlockPreACutoffCC = 10010,
  kAlt_BlockPreBCutoffNotes = 10012,
  kAlt_BlockPreBCutoffGlide = 10013,
  kAlt_BlockPreBCutoffCC = 10014,
  kAlt_MainStageCoeffs = 10015,
  kAlt_PreAStageCoeffs = 10016,
  kAlt_PreBStageCoeffs = 10017,
  kAlt_LabelFreq = 10100,
  kAlt_LabelRes = 10101,
  kAlt_LabelMain = 10102,
  kAlt_LabelPreA = 10103,
  kAlt_LabelPreB = 10104,
  kAlt_LabelMainFreq = 10105,
  kAlt_LabelPreAFreq = 10106,
  kAlt_LabelPreBFreq = 10107,
  kAlt_LabelDamping = 10108,
};

} // namespace yarvo
