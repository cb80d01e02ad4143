/*
 * Checks the parameter table as a built plug-in exposes it: the counts, which indices a host may
 * not automate, the start values, names, types and shapes, the host ids, and how CC modulation
 * moves curved parameters. Each test gets a fresh instance from the fixture, so no test sees
 * another's edits.
 */
#include "core/Korvel.h"
#include "vocab/Params.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace yarvo;

class KorvelParams : public testing::Test
{
protected:
  std::unique_ptr<Korvel> plugin = std::make_unique<Korvel>(InstanceInfo{});
  // Returns the instance's own definition by reference; every use below passes an index under
  // kNumParams.
  const IParam& param(int i) const { return *plugin->GetParam(i); }
};

TEST_F(KorvelParams, EveryParameterAndThoseThatCannotBeAutomated)
{
  ASSERT_EQ(plugin->NParams(), kNumParams);
  EXPECT_EQ(plugin->NPresets(), 73);
  // Each index is followed by a space, so the expected string also ends in one; any change to
  // which parameters are automatable changes this exact list.
  std::string notAutomatable;
  for (int i = 0; i < kNumParams; ++i)
    if (!param(i).GetCanAutomate())
      notAutomatable += std::to_string(i) + " ";
  EXPECT_EQ(notAutomatable, "17 18 19 31 32 33 39 40 41 47 48 49 55 74 75 76 ");
}

TEST_F(KorvelParams, NewInstanceStartsAtTheDefaults)
{
  EXPECT_EQ(param(par_morph_active).Value(), 1.0);
  EXPECT_EQ(param(par_morph_x).Value(), 0.5);
  EXPECT_EQ(param(par_morph_y).Value(), 46.0 / 101.0);
  EXPECT_EQ(param(par_preFlt_A_hz).Value(), 20000.0);
  EXPECT_EQ(param(par_preFlt_B_hz).Value(), 1.0);
  EXPECT_EQ(param(par_preFlt_B_pt).Value(), 1.0);
  EXPECT_EQ(param(par_damping_thresh).Value(), -80.0);
  EXPECT_EQ(param(par_main_ub_y4).Value(), 1.0);
  EXPECT_EQ(param(par_preFlt_B_ub_hp).Value(), 1.0);
}

TEST_F(KorvelParams, KindsNamesAndShapesFollowTheTable)
{
  EXPECT_STREQ(param(par_main_cutoff_hz).GetName(), "main hz");
  EXPECT_STREQ(param(par_preA_midi_note_on).GetName(), "pre A hz midi note mode");
  EXPECT_STREQ(param(par_preB_glide_always).GetName(), "pre B glide mode");
  EXPECT_STREQ(param(par_main_midi_cc_channel).GetName(), "main CC ch");
  EXPECT_EQ(param(par_main_midi_note_channel).NDisplayTexts(), 17);
  EXPECT_EQ(param(par_preA_note_semi_shift).GetMin(), -12.0);
  EXPECT_EQ(param(par_preA_note_semi_shift).Type(), IParam::kTypeInt);
  EXPECT_EQ(param(par_main_cutoff_note_anchored).GetFlags(),
            IParam::kFlagCannotAutomate | IParam::kFlagStepped | IParam::kFlagMeta);
  EXPECT_EQ(param(par_main_pass_type).GetMax(), 5.0);
  EXPECT_EQ(param(par_main_cutoff_hz).GetShape().exponent, 2.5);
  EXPECT_EQ(param(par_preFlt_A_res).GetShape().exponent, 0.125);
  EXPECT_EQ(param(par_dry_wet).GetShapeKind(), IParam::EShapeKind::Linear);
  // The empty label and group are required of every parameter, not only of those checked above.
  for (int i = 0; i < kNumParams; ++i)
  {
    EXPECT_STREQ(param(i).GetLabel(), "");
    EXPECT_STREQ(param(i).GetGroup(), "");
  }
}

TEST_F(KorvelParams, CcModulationOfCurvedParametersWorksOnNormalisedValues)
{
  // Additive modulation by a quarter moves every parameter's normalised value by a quarter, whatever
  // its shape: a curved parameter is moved along its curve, not by a quarter of its plain range.
  // The cutoffs are moved in octaves instead.
  for (int row = 0; row < kNumCcModParams; ++row)
  {
    // Each row pairs a parameter with a frequency flag, and flagged rows are skipped here.
    const auto& [p, isFrequency] = kCcModParams[static_cast<size_t>(row)];
    if (isFrequency)
      continue;
    const IParam& definition = param(p);
    // Mode 1 with depth 0.25 at full amount is what this test treats as a quarter of additive
    // modulation, so a start at normalised 0.3 is expected to land at 0.55.
    plugin->ccState().setCcMode(p, 1);
    plugin->ccState().setModDepth(row, 0.25);
    plugin->ccState().setModAmount(row, 1.0);
    const double from = definition.FromNormalized(0.3);
    const double moved = definition.ToNormalized(plugin->ccModulatedValue(p, from));
    // A stepped parameter can only land on a step, so the tolerance widens by one step in
    // normalised terms: a 0..5 parameter with step 1 gets 0.2 of slack, while a continuous one
    // gets only 1e-9.
    const double step =
        definition.GetStepped() ? definition.GetStep() / (definition.GetMax() - definition.GetMin()) : 0;
    // The expected value also goes through Constrain, so it is snapped in the same way as the
    // modulated one.
    EXPECT_NEAR(moved, definition.ToNormalized(definition.Constrain(definition.FromNormalized(0.55))), step + 1e-9)
        << definition.GetName();
  }
}

TEST_F(KorvelParams, HostIdsAreTheStableIds)
{
  // The id is fixed for each parameter and the lookup works in both directions.
  EXPECT_EQ(plugin->GetParamHostId(par_main_cutoff_hz), 0xD5BA803Fu);
  EXPECT_EQ(plugin->GetParamIdxFromHostId(0xD5BA803Fu), par_main_cutoff_hz);
  EXPECT_EQ(plugin->GetParamIdxFromHostId(par_main_cutoff_hz), -1); // the index is not an id
}
