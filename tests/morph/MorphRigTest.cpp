// The field models, widths, snap zones, contrast and blend kinds of the morph rig, on small rigs.
#include "morph/MorphRig.h"
#include "tests/morph/MorphTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

using namespace yarvo;
using namespace yarvo::morph;
using namespace yarvo::test;

namespace
{

constexpr int kCutoffRow = morphRowOf(par_main_cutoff_hz); // a frequency row, linear
constexpr int kDriveRow = morphRowOf(par_main_drive); // linear
constexpr int kSaturationRow = morphRowOf(par_main_saturation_type); // circular
constexpr int kModelRow = morphRowOf(par_preFlt_A_pt); // nearest
static_assert(kCutoffRow >= 0 && kDriveRow >= 0 && kSaturationRow >= 0 && kModelRow >= 0);

/// A rig with square field units (aspect 1), no snap zones, and the given points active.
MorphRig rigWith(std::initializer_list<Placed> placed, int model = 1)
{
  MorphRig rig;
  rig.aspect = 1.0;
  rig.snapRadius = 0.0;
  rig.teleportSnapRadius = 0.0;
  rig.model = model;
  place(rig, placed);
  return rig;
}

Weights weightsOf(const MorphRig& rig, double x, double y, bool useEditPoint = true, double widthScale = 1.0)
{
  Weights widths{}, weights{};
  rig.pointWidths(widths);
  rig.computeWeights(x, y, weights, widths, useEditPoint, widthScale);
  return weights;
}

double sum(const Weights& w) { return std::accumulate(w.begin(), w.end(), 0.0); }

void expectNormalised(const Weights& w, const std::string& what)
{
  for (double v : w)
  {
    ASSERT_TRUE(std::isfinite(v)) << what;
    ASSERT_GE(v, 0.0) << what;
  }
  EXPECT_NEAR(sum(w), 1.0, 1e-12) << what;
}

} // namespace

TEST(MorphWeights, NoActivePointGivesNoWeightAndTheBlendFallsBackToPointZero)
{
  MorphRig rig = rigWith({});
  rig.points[0].values[kSaturationRow] = 0.3;
  rig.points[0].values[kModelRow] = 0.7;
  rig.points[0].values[kDriveRow] = 0.9;
  for (int model = 0; model < kNumFieldModels; ++model)
  {
    rig.model = model;
    EXPECT_EQ(sum(weightsOf(rig, 0.4, 0.6)), 0.0) << model;
    Values v{};
    rig.blendAt(0.4, 0.6, v);
    EXPECT_EQ(v[kDriveRow], 0.0) << model;
    EXPECT_EQ(v[kModelRow], 0.7) << model;
    EXPECT_EQ(v[kSaturationRow], 0.3) << model;
  }
}

TEST(MorphWeights, OnePointTakesEverythingAndAPositionOnAPointGivesItAlone)
{
  for (int model = 0; model < kNumFieldModels; ++model)
  {
    const MorphRig single = rigWith({{3, 0.2, 0.2}}, model);
    for (const auto& [x, y] : {std::pair{0.2, 0.2}, std::pair{0.9, 0.95}, std::pair{0.5, 0.5}})
    {
      const Weights w = weightsOf(single, x, y);
      EXPECT_DOUBLE_EQ(w[3], 1.0) << model << " at " << x << "," << y;
    }
    MorphRig three = rigWith({{1, 0.2, 0.2}, {2, 0.8, 0.3}, {4, 0.5, 0.9}}, model);
    three.snapRadius = 4.5 / 101.0; // default zones
    const Weights w = weightsOf(three, 0.8, 0.3);
    EXPECT_DOUBLE_EQ(w[2], 1.0) << model;
    EXPECT_EQ(w[1] + w[4], 0.0) << model;
  }
}

TEST(MorphWeights, GaussianModelsFollowTheirKernels)
{
  // Model 0: one width s = sigma * 0.6 * 0.3 for all points.
  MorphRig rig = rigWith({{1, 0.3, 0.5}, {2, 0.7, 0.5}}, 0);
  rig.sigma = 1.0;
  const double s = 0.18;
  const double d1 = 0.1 * 0.1, d2 = 0.3 * 0.3; // query at (0.4, 0.5)
  const double ratio = std::exp(-(d1 - d2) / (s * s));
  Weights w = weightsOf(rig, 0.4, 0.5);
  EXPECT_NEAR(w[1] / w[2], ratio, ratio * 1e-12);
  expectNormalised(w, "model 0");

  // Model 1: the width of each point is its second-nearest neighbour's distance (the only one here).
  rig.model = 1;
  rig.points[3] = {0.7, 0.9, true, 0, {}};
  Weights widths{};
  rig.pointWidths(widths);
  EXPECT_NEAR(widths[1], std::hypot(0.4, 0.4), 1e-12); // neighbours at 0.4 and 0.566: rank 2
  EXPECT_NEAR(widths[2], 0.4, 1e-12); // neighbours at 0.4 and 0.4
  EXPECT_EQ(widths[0], 1.0); // inactive
}

TEST(MorphWeights, WidthsTakeTheFractionalNeighbourRankAndNeverFallBelowTheFloor)
{
  MorphRig rig = rigWith({{1, 0.5, 0.5}, {2, 0.6, 0.5}, {3, 0.5, 0.8}});
  rig.neighborIndex[1] = 1.5;
  Weights widths{};
  rig.pointWidths(widths);
  EXPECT_NEAR(widths[1], 0.2, 1e-12); // between 0.1 and 0.3

  // Point 0 is nobody's neighbour but has a width of its own; coincident points get the floor.
  rig.points[0] = {0.5, 0.5, true, 0, {}};
  rig.points[4] = {0.5, 0.5, true, 0, {}};
  rig.neighborIndex[1] = 1.0;
  rig.pointWidths(widths);
  EXPECT_EQ(widths[1], 0.02);
  EXPECT_EQ(widths[0], 0.02);
  EXPECT_NEAR(widths[2], 0.1, 1e-12); // its nearest is point 1 or 4, not point 0

  // A rank past the farthest neighbour stops there.
  rig.neighborIndex[1] = 17.0;
  rig.pointWidths(widths);
  EXPECT_NEAR(widths[3], std::hypot(0.1, 0.3), 1e-12);
}

TEST(MorphWeights, TinyWidthsStayFiniteUnderEveryModel)
{
  // Points 0.001 apart have the floor width; with sigma at its minimum the Gaussian kernels are
  // 1.8e-4 wide, and a far query underflows every exponential.
  for (int model = 0; model < kNumFieldModels; ++model)
  {
    MorphRig rig = rigWith({{1, 0.100, 0.1}, {2, 0.101, 0.1}, {3, 0.9, 0.9}}, model);
    rig.setSigma(0.0);
    EXPECT_EQ(rig.sigma, 0.02);
    for (double widthScale : {1.0, 1e-9})
    {
      const Weights far = weightsOf(rig, 0.5, 0.45, true, widthScale);
      expectNormalised(far, "model " + std::to_string(model));
      Values v{};
      rig.blend(far, v);
      for (double value : v)
        ASSERT_TRUE(std::isfinite(value)) << model;
    }
  }
  MorphRig rig;
  rig.setSigma(std::nan(""));
  EXPECT_EQ(rig.sigma, 1.0);
}

TEST(MorphWeights, CompactKernelFadesToTheNearestPointWhereNoKernelReaches)
{
  // A tight cluster: every kernel ends within 0.16 of its point. Points 2 and 3 are equally near
  // the query; the lower index takes it.
  MorphRig rig = rigWith({{1, 0.1, 0.1}, {2, 0.2, 0.1}, {3, 0.1, 0.2}}, 2);
  const Weights w = weightsOf(rig, 0.9, 0.9);
  EXPECT_EQ(w[2], 1.0);
}

TEST(MorphWeights, TiesGoToTheLowerIndex)
{
  Weights w{};
  EXPECT_EQ(MorphRig::maxWeightPoint(w), 0);
  w[4] = 0.5;
  w[2] = 0.5;
  EXPECT_EQ(MorphRig::maxWeightPoint(w), 2);

  // Nearest rows at equal weights take the lower point; so do the snap and the model-4 samples.
  MorphRig rig = rigWith({{2, 0.25, 0.5}, {5, 0.75, 0.5}});
  rig.points[2].values[kModelRow] = 0.25;
  rig.points[5].values[kModelRow] = 0.75;
  for (int model = 0; model < kNumFieldModels; ++model)
  {
    rig.model = model;
    Values v{};
    rig.blendAt(0.5, 0.5, v);
    EXPECT_EQ(v[kModelRow], 0.25) << model;
  }
  EXPECT_EQ(rig.nearestActive(0.5, 0.5, 0), 2);
}

TEST(MorphWeights, NaturalNeighbourWeightsAreAreaSharesSharpenedBySigma)
{
  MorphRig rig = rigWith({{1, 0.3, 0.5}, {2, 0.7, 0.5}, {3, 0.5, 0.9}}, 4);
  rig.sigma = 2.0; // no sharpening
  const Weights nearOne = weightsOf(rig, 0.4, 0.55);
  expectNormalised(nearOne, "model 4");
  EXPECT_GT(nearOne[1], nearOne[2]);
  EXPECT_GT(nearOne[1], nearOne[3]);
  rig.sigma = 0.02; // sharpened by the 8th power: the nearest point dominates further
  const Weights sharp = weightsOf(rig, 0.4, 0.55);
  EXPECT_GT(sharp[1], nearOne[1]);
  for (int n : {5, 21})
  {
    rig.nnSamples = n;
    expectNormalised(weightsOf(rig, 0.45, 0.6), "samples " + std::to_string(n));
  }
}

TEST(MorphWeights, SnapZonesTakeOverInsideAndEaseInAcrossTheBand)
{
  MorphRig rig = rigWith({{0, 0.5, 0.5}, {1, 0.52, 0.5}, {2, 0.9, 0.5}}, 0);
  rig.teleportSnapRadius = 0.03;
  rig.snapRadius = 0.05;
  // Inside point 0's zone point 0 sounds alone, though point 1 is nearer.
  Weights w = weightsOf(rig, 0.515, 0.5);
  EXPECT_DOUBLE_EQ(w[0], 1.0);

  // Halfway across point 0's band (radius 0.03, band 0.0525): g = 1 - (1 - 0.5)^2 = 0.75, and the
  // user points' zones are not tried even though (x, y) is inside point 1's radius.
  const double d = 0.03 + 0.0525 / 2.0;
  MorphRig noSnap = rig;
  noSnap.teleportSnapRadius = noSnap.snapRadius = 0.0;
  const Weights model = weightsOf(noSnap, 0.5 + d, 0.5);
  w = weightsOf(rig, 0.5 + d, 0.5);
  EXPECT_NEAR(w[0], 0.75 * model[0] + 0.25, 1e-12);
  EXPECT_NEAR(w[1], 0.75 * model[1], 1e-12);

  // Outside point 0's band the nearest user point snaps.
  w = weightsOf(rig, 0.89, 0.5);
  EXPECT_DOUBLE_EQ(w[2], 1.0);
}

TEST(MorphWeights, TheEditPointSoundsAloneEvenWhenInactive)
{
  MorphRig rig = rigWith({{1, 0.3, 0.3}, {2, 0.7, 0.7}});
  rig.editPoint = 3;
  rig.points[3].values[kDriveRow] = 0.6;
  const Weights w = weightsOf(rig, 0.3, 0.3);
  EXPECT_EQ(w[3], 1.0);
  EXPECT_EQ(sum(w), 1.0);
  Values v{};
  rig.blendAt(0.3, 0.3, v); // as if nothing were edited
  EXPECT_EQ(v[kDriveRow], 0.0);
  Weights at{};
  rig.weightsAt(0.3, 0.3, at);
  EXPECT_EQ(at, w);
}

TEST(MorphBlend, ContrastSharpensTheCutoffRowsAndTheShapeWeights)
{
  MorphRig rig = rigWith({{1, 0.3, 0.5}, {2, 0.7, 0.5}}, 0);
  rig.points[1].values[kCutoffRow] = rig.points[1].values[kDriveRow] = 0.2;
  rig.points[2].values[kCutoffRow] = rig.points[2].values[kDriveRow] = 0.8;
  const Weights w = weightsOf(rig, 0.45, 0.5);
  Values plain{};
  rig.blend(w, plain);
  EXPECT_EQ(plain[kCutoffRow], plain[kDriveRow]); // no contrast: the same weights

  rig.cutoffContrast = 1.0;
  Values sharp{};
  rig.blend(w, sharp);
  const double a = std::pow(w[1] / w[1], 100.0), b = std::pow(w[2] / w[1], 100.0);
  EXPECT_NEAR(sharp[kCutoffRow], (0.2 * a + 0.8 * b) / (a + b), 1e-12);
  EXPECT_EQ(sharp[kDriveRow], plain[kDriveRow]);

  EXPECT_EQ(contrastExponent(0.0, 1), 1.0);
  EXPECT_EQ(contrastExponent(1.0, 1), 100.0);
  EXPECT_EQ(contrastExponent(1.0, 4), 8.0);
  EXPECT_EQ(contrastExponent(std::nan(""), 1), 1.0);

  // Exponent 100 on weights far below 1 still leaves the largest at its share, not 0/0.
  Weights tiny{};
  tiny[3] = 1e-200;
  tiny[5] = 0.5e-200;
  sharpenWeights(tiny, 100.0);
  EXPECT_NEAR(tiny[3], 1.0, 1e-12);
}

TEST(MorphBlend, CircularRowsTakeTheShortWayRoundAndFallBackWhenTheyCancel)
{
  MorphRig rig = rigWith({{1, 0.3, 0.5}, {2, 0.7, 0.5}});
  Weights half{};
  half[1] = half[2] = 0.5;
  struct Case
  {
    double a, b, expected;
  };
  for (const Case c : {Case{0.9, 0.2, 0.05}, Case{0.2, 0.9, 0.05}, Case{0.25, 0.75, 0.25}, Case{0.75, 0.25, 0.75},
                       Case{0.95, 0.05, 0.0}, Case{0.4, 0.6, 0.5}})
  {
    rig.points[1].values[kSaturationRow] = c.a;
    rig.points[2].values[kSaturationRow] = c.b;
    Values v{};
    rig.blend(half, v);
    EXPECT_NEAR(v[kSaturationRow], c.expected, 1e-12) << c.a << " " << c.b;
    EXPECT_GE(v[kSaturationRow], 0.0);
    EXPECT_LT(v[kSaturationRow], 1.0);
  }
}
