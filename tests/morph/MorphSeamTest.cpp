// The morph controller driven through a stand-in of its seam, without a whole plug-in: the sound it
// captures into its points, the values it pushes back on a selection, and the blend the audio
// thread plays from what it published.
#include "tests/common/RecordEdits.h"
#include "tests/common/MorphHostStandIn.h"
#include "vocab/ParamGroups.h"

#include <gtest/gtest.h>

using namespace yarvo;
using namespace yarvo::morph;

namespace
{

/// A distinct normalised value for each morph row.
double rowValue(int row) { return 0.1 + 0.8 * row / kNumValues; }

class MorphSeam : public testing::Test
{
protected:
  void SetUp() override
  {
    for (int r = 0; r < kNumValues; ++r)
      host.paramAt(kMorphParams[static_cast<size_t>(r)].param).SetNormalized(rowValue(r));
    morph.placeStartPoints();
  }

  test::MorphHostStandIn host;
  MorphController& morph = host.morphController();
};

TEST_F(MorphSeam, SelectingAPointPushesItsSoundThroughTheHostInGestures)
{
  for (int r = 0; r < kNumValues; ++r)
    host.paramAt(kMorphParams[static_cast<size_t>(r)].param).SetNormalized(0.0);
  host.calls = {};

  morph.selectPoint(0);

  for (int r = 0; r < kNumValues; ++r)
    EXPECT_NEAR(host.paramAt(kMorphParams[static_cast<size_t>(r)].param).GetNormalized(), rowValue(r), 1e-12)
        << "row " << r;
  EXPECT_EQ(host.calls.gesturesBegun, kNumValues);
  EXPECT_EQ(host.calls.gesturesEnded, kNumValues);
  EXPECT_EQ(host.calls.valuesToEditor, 1);
  EXPECT_FALSE(morph.applyingParams()); // the pushes are over
}

TEST_F(MorphSeam, TheAudioBlockBlendsThePublishedRigAtThePositionTheHostHolds)
{
  morph.setMorphParams(1.0, 0.3, 0.7);
  EXPECT_EQ(host.calls.seenParams, (std::vector<int>{par_morph_active, par_morph_x, par_morph_y}));
  EXPECT_EQ(host.calls.editorSyncs, 1);
  EXPECT_TRUE(morph.playsRig());

  MorphAudioBlend out;
  ASSERT_TRUE(morph.processAudioBlock(out));
  EXPECT_DOUBLE_EQ(morph.audioState().x, 0.3);
  EXPECT_DOUBLE_EQ(morph.audioState().y, 0.7);
  // Every point holds the sound captured at the start: any blend of them is that sound.
  for (int r = 0; r < kNumValues; ++r)
    EXPECT_NEAR(morph.audioState().blend[static_cast<size_t>(r)], rowValue(r), 1e-9) << "row " << r;
}

TEST_F(MorphSeam, AnEditOfTheUiRigReachesTheAudioBlockOnlyOnceItIsPublished)
{
  morph.setMorphParams(1.0, 0.5, 0.5);
  test::changeRig(morph, [](MorphRig& rig) {
    for (MorphPoint& point : rig.points)
      point.values[0] = 0.95;
  });
  MorphAudioBlend out;
  ASSERT_TRUE(morph.processAudioBlock(out));
  EXPECT_NEAR(morph.audioState().blend[0], rowValue(0), 1e-9);

  morph.publish();
  ASSERT_TRUE(morph.processAudioBlock(out));
  EXPECT_NEAR(morph.audioState().blend[0], 0.95, 1e-9);
}

} // namespace
