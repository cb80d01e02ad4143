// Layout words of control ids. Pure lookups over constant tables; any thread.
#include "files/ControlKeys.h"

#include "vocab/Params.h"
#include "vocab/EAltControls.h"

namespace yarvo
{

// Each entry pairs an id with its enumerator's spelling; both lookups scan the rows in order and
// return the first match.
const std::array<AltControlKey, 23> kAltControlKeys{{
    {kAlt_BreakXY, "kAlt_BreakXY"},
    {kAlt_DriveXY, "kAlt_DriveXY"},
    {kAlt_LabelFreq, "kAlt_LabelFreq"},
    {kAlt_LabelRes, "kAlt_LabelRes"},
    {kAlt_LabelMain, "kAlt_LabelMain"},
    {kAlt_LabelPreA, "kAlt_LabelPreA"},
    {kAlt_LabelPreB, "kAlt_LabelPreB"},
    {kAlt_LabelMainFreq, "kAlt_LabelMainFreq"},
    {kAlt_LabelPreAFreq, "kAlt_LabelPreAFreq"},
    {kAlt_LabelPreBFreq, "kAlt_LabelPreBFreq"},
    {kAlt_LabelDamping, "kAlt_LabelDamping"},
    {kAlt_BlockMainCutoffNotes, "kAlt_BlockMainCutoffNotes"},
    {kAlt_BlockMainCutoffGlide, "kAlt_BlockMainCutoffGlide"},
    {kAlt_BlockMainCutoffCC, "kAlt_BlockMainCutoffCC"},
    {kAlt_BlockPreACutoffNotes, "kAlt_BlockPreACutoffNotes"},
    {kAlt_BlockPreACutoffGlide, "kAlt_BlockPreACutoffGlide"},
    {kAlt_BlockPreACutoffCC, "kAlt_BlockPreACutoffCC"},
    {kAlt_BlockPreBCutoffNotes, "kAlt_BlockPreBCutoffNotes"},
    {kAlt_BlockPreBCutoffGlide, "kAlt_BlockPreBCutoffGlide"},
    {kAlt_BlockPreBCutoffCC, "kAlt_BlockPreBCutoffCC"},
    {kAlt_MainStageCoeffs, "kAlt_MainStageCoeffs"},
    {kAlt_PreAStageCoeffs, "kAlt_PreAStageCoeffs"},
    {kAlt_PreBStageCoeffs, "kAlt_PreBStageCoeffs"},
}};

std::string controlKeyOf(int id)
{
  // Ids in the parameter range always take the parameter key, so this table is consulted only for
  // ids outside 0..kNumParams-1.
  if (id >= 0 && id < kNumParams)
    return std::string(kParamKeys[static_cast<std::size_t>(id)]);
  // A linear scan; ids that appear in neither list give an empty string.
  for (const AltControlKey& row : kAltControlKeys)
    if (row.id == id)
      return std::string(row.key);
  return {};
}

int controlIdOf(std::string_view key)
{
  // Parameter keys are searched first, so a word present in both lists resolves to the parameter
  // index. Matching is exact and case-sensitive.
  for (std::size_t i = 0; i < kParamKeys.size(); ++i)
    if (kParamKeys[i] == key)
      return static_cast<int>(i);
  for (const AltControlKey& row : kAltControlKeys)
    if (row.key == key)
      return row.id;
  // Words found in neither list give -1.
  return -1;
}

} // namespace yarvo
