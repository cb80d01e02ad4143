#include "vocab/ParamGroups.h"
#include "vocab/Params.h"

#include <gtest/gtest.h>

#include <set>

using namespace yarvo;

TEST(Params, StableIdsAreFnv1aOfTheKeys)
{
  EXPECT_EQ(fnv1a32(""), 0x811C9DC5u);
  EXPECT_EQ(fnv1a32("a"), 0xE40C292Cu);
  EXPECT_EQ(kParamIds[par_main_cutoff_hz], 0xD5BA803Fu);
  std::set<uint32_t> distinct(kParamIds.begin(), kParamIds.end());
  EXPECT_EQ(distinct.size(), static_cast<size_t>(kNumParams));
}

TEST(Params, LooksUpEveryIdAndNothingElse)
{
  for (int i = 0; i < kNumParams; ++i)
    EXPECT_EQ(paramIndexFromId(kParamIds[static_cast<size_t>(i)]), i);
  // sorted as unsigned numbers: ids at or above 0x80000000 come last
  EXPECT_LT(kParamIdsSorted.front().id, kParamIdsSorted.back().id);
  EXPECT_GE(kParamIdsSorted.back().id, 0x80000000u);
  for (uint32_t missing : {0u, 1u, 0xFFFFFFFFu, 0x80000000u, kParamIds[par_main_cutoff_hz] + 1})
    EXPECT_EQ(paramIndexFromId(missing), -1) << missing;
  EXPECT_EQ(paramIndexFromKey("par_main_pt_tilt"), par_main_pt_tilt);
  EXPECT_EQ(paramIndexFromKey("par_main_pt_til"), -1);
}

TEST(Params, SharedListsNameTheRightParameters)
{
  // The three cutoffs, and only they, are frequencies in the CC and the morph tables; the
  // saturation type, and only it, is blended on the circle.
  const std::set<int> cutoffs = {par_main_cutoff_hz, par_preFlt_A_hz, par_preFlt_B_hz};
  for (const auto& row : kCcModParams)
    EXPECT_EQ(row.isFrequency != 0, cutoffs.contains(row.param)) << kParamKeys[static_cast<size_t>(row.param)];
  for (const auto& row : kMorphParams)
  {
    EXPECT_EQ(row.isFrequency != 0, cutoffs.contains(row.param)) << kParamKeys[static_cast<size_t>(row.param)];
    EXPECT_EQ(row.blend == morph::BlendKind::Circular, row.param == par_main_saturation_type)
        << kParamKeys[static_cast<size_t>(row.param)];
  }
  for (int cutoff : cutoffs)
  {
    EXPECT_GE(ccModRowOf(cutoff), 0) << cutoff;
    EXPECT_GE(morphRowOf(cutoff), 0) << cutoff;
  }
  // Random patches draw sounds for the morph's points: every drawn parameter is morphed.
  for (int p : kRandomParams)
    EXPECT_GE(morphRowOf(p), 0) << kParamKeys[static_cast<size_t>(p)];
  // The morph's own parameters, the oversampling and what only the editor or a note tracker's
  // switch reads are not morphed.
  for (int p :
       {par_oversampling, par_morph_active, par_morph_x, par_morph_y, par_main_midi_note_on, par_main_pt_variation})
    EXPECT_EQ(morphRowOf(p), -1) << p;
  EXPECT_EQ(kNoteTrackerGroups[2].first, par_preB_midi_note_on);
}
