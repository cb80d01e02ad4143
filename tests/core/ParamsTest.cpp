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
  EXPECT_EQ(kCcModParams[0].param, par_main_cutoff_hz);
  EXPECT_EQ(kCcModParams[26].param, par_preB_glide_ms);
  int frequencyRows = 0;
  for (const auto& row : kCcModParams)
    frequencyRows += row.isFrequency;
  EXPECT_EQ(frequencyRows, 3);

  EXPECT_EQ(morphRowOf(par_preFlt_A_hz), 11);
  EXPECT_EQ(kMorphParams[4].blend, morph::BlendKind::Circular);
  EXPECT_EQ(kMorphParams[53].param, par_preA_glide_ms);
  EXPECT_EQ(kMorphParams[59].param, par_preB_glide_always);
  std::set<int> morphable, random;
  for (const auto& row : kMorphParams)
    morphable.insert(row.param);
  for (int p : kRandomParams)
    random.insert(p);
  EXPECT_EQ(morphable.size(), kMorphParams.size()) << "each parameter has one morph row";
  EXPECT_EQ(random.size(), 26u);
  for (int p :
       {par_oversampling, par_morph_active, par_morph_x, par_morph_y, par_main_midi_note_on, par_main_pt_variation})
    EXPECT_EQ(morphRowOf(p), -1) << p;
  EXPECT_EQ(kNoteTrackerGroups[2].first, par_preB_midi_note_on);
}
