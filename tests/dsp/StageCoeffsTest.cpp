/*
 * Checks computeStageCoeffs, which turns a pass type, a depth and a tilt into five mix weights: u
 * for the input and y1 to y4 for the four stages. It also checks the conversion of a single
 * variation value into depth and tilt, and the feedback highpass amount for each pass type.
 */
#include "dsp/StageCoeffs.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{

// DOUBLE_EQ allows a few units in the last place, so weights derived by blending need not be
// exact.
void expectCoeffs(const StageCoeffs& got, const StageCoeffs& want, const char* what)
{
  EXPECT_DOUBLE_EQ(got.u, want.u) << what;
  EXPECT_DOUBLE_EQ(got.y1, want.y1) << what;
  EXPECT_DOUBLE_EQ(got.y2, want.y2) << what;
  EXPECT_DOUBLE_EQ(got.y3, want.y3) << what;
  EXPECT_DOUBLE_EQ(got.y4, want.y4) << what;
}

TEST(StageCoeffs, DepthAndTiltGiveTheDocumentedMixes)
{
  struct Case
  {
    const char* what;
    int type;
    double depth;
    double tilt;
    StageCoeffs want;
  };
  // Depth walks the rows in quarter steps and blends between them; for LP, depth 0.125 lies
  // halfway between the input (depth 0) and stage 1 (depth 0.25), giving 0.5 each. Depth 0 gives
  // the plain input whatever the tilt, depth above 1 holds the last row, and an unknown type falls
  // back to LP.
  const Case cases[] = {
      {"LP full depth is the four-stage low-pass", kPassLP, 1.0, 0.0, {0, 0, 0, 0, 1}},
      {"LP half depth", kPassLP, 0.5, 0.0, {0, 0, 1, 0, 0}},
      {"LP depth 1/8 blends input and stage 1", kPassLP, 0.125, 0.0, {0.5, 0.5, 0, 0, 0}},
      {"BP full depth", kPassBP, 1.0, 0.0, {0, 0, 4, -8, 4}},
      {"BR half depth", kPassBR, 0.5, 0.0, {1, -2, 2, 0, 0}},
      {"P half depth", kPassP, 0.5, 0.0, {1, 0, 2, -4, 2}},
      {"HP has no tilt rows", kPassHP, 1.0, 0.7, {1, -4, 6, -4, 1}},
      {"AP ignores depth and tilt", kPassAP, 0.2, -0.4, {1, -8, 24, -32, 16}},
      {"BP tilt -1 gives the first tilt row", kPassBP, 1.0, -1.0, {0, 0, 0, 2, -2}},
      {"BR tilt +1 gives the last tilt row", kPassBR, 1.0, 1.0, {1, -4, 7, -6, 2}},
      {"tilt changes nothing at depth 0", kPassBP, 0.0, -0.6, {1, 0, 0, 0, 0}},
      {"depth above 1 holds the last row", kPassHP, 3.0, 0.0, {1, -4, 6, -4, 1}},
      {"unknown pass type gives the low-pass", 9, 1.0, 0.0, {0, 0, 0, 0, 1}},
  };
  for (const Case& c : cases)
    expectCoeffs(computeStageCoeffs(c.type, c.depth, c.tilt), c.want, c.what);
}

// Tilt rows sit at -1, -0.5, 0, 0.5 and 1. Halfway from R0 {0,0,0,2,-2} gives {0,0,1,0,-1}, so R1
// is {0,0,2,-2,0}. Halfway from the base {0,0,4,-8,4} gives {0,1,0,-3,2}, so R3 is {0,2,-4,2,0}.
TEST(StageCoeffs, TiltBlendsBetweenNeighbouringCandidates)
{
  // BP at depth 1: tilt -0.75 is halfway between R0 = T0 and R1 = T1.
  expectCoeffs(computeStageCoeffs(kPassBP, 1.0, -0.75), {0, 0, 1, 0, -1}, "halfway R0-R1");
  // Tilt +0.25 is halfway between R2 = the base row and R3 = T2.
  expectCoeffs(computeStageCoeffs(kPassBP, 1.0, 0.25), {0, 1, 0, -3, 2}, "halfway R2-R3");
}

TEST(StageCoeffs, NonFiniteDepthAndTiltStayDefined)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // NaN counts as 0 for both depth and tilt, so BR gives the plain input.
  expectCoeffs(computeStageCoeffs(kPassBR, nan, nan), {1, 0, 0, 0, 0}, "NaN counts as 0");
}

TEST(StageCoeffs, LegacyVariationConvertsToDepthAndTilt)
{
  struct Case
  {
    int type;
    double variation;
    double depth;
    double tilt;
  };
  // In these cases LP and HP give depth 1 - variation, P gives depth equal to variation, and AP
  // and an unknown type give depth 1. BP and BR start moving the tilt once variation reaches 0.4.
  const Case cases[] = {
      {kPassLP, 0.25, 0.75, 0.0}, {kPassHP, 1.0, 0.0, 0.0},  {kPassAP, 0.3, 1.0, 0.0},  {kPassP, 0.4, 0.4, 0.0},
      {kPassBP, 0.1, 0.75, 0.0},  {kPassBR, 0.1, 0.75, 0.0}, {kPassBP, 0.4, 0.5, -0.5}, {kPassBR, 0.65, 0.5, -1.0},
      {kPassBP, 0.7, 0.5, 0.5},   {kPassBR, 0.9, 0.5, 0.75}, {7, 0.5, 1.0, 0.0},
  };
  for (const Case& c : cases)
  {
    // These sentinels lie outside any valid result, so a call that left either output unset fails.
    double depth = -1.0;
    double tilt = -9.0;
    ptVariationToDepthTilt(c.type, c.variation, depth, tilt);
    EXPECT_DOUBLE_EQ(depth, c.depth) << c.type << " " << c.variation;
    EXPECT_DOUBLE_EQ(tilt, c.tilt) << c.type << " " << c.variation;
  }
}

TEST(StageCoeffs, FeedbackHighpassFollowsThePassType)
{
  // Expected highpass amounts indexed by pass type number, one for each main pass type.
  const double want[] = {1, 0, 0, 0, 1, 1};
  for (int t = 0; t < kNumMainPassTypes; ++t)
    EXPECT_EQ(mainFeedbackHighpass(t), want[t]) << t;
}

} // namespace
