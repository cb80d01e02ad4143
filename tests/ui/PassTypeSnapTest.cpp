// The response models behind the pass-type snap and the choice of the nearest pass type.
#include "dsp/StageCoeffs.h"
#include "ui/PassTypeSnap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace korvel::ui;

namespace
{

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::array<double, 5> stageOf(int passType, double depth = 1.0, double tilt = 0.0)
{
  const StageCoeffs s = computeStageCoeffs(passType, depth, tilt);
  return {s.u, s.y1, s.y2, s.y3, s.y4};
}

} // namespace

TEST(ResponseModels, ComplexDivisionIsScaledAndRefusesDegenerateDivisors)
{
  std::complex<double> z{1.0, 2.0};
  complexDivide(z, {3.0, 4.0});
  EXPECT_NEAR(z.real(), 11.0 / 25.0, 1e-15);
  EXPECT_NEAR(z.imag(), 2.0 / 25.0, 1e-15);

  // Parts near the top of the range would overflow a plain |w|^2.
  z = {1e300, 1e300};
  complexDivide(z, {1e300, 1e300});
  EXPECT_DOUBLE_EQ(z.real(), 1.0);
  EXPECT_DOUBLE_EQ(z.imag(), 0.0);

  for (const std::complex<double> w : {std::complex<double>{0.0, 0.0}, {kInf, 1.0}, {1.0, kNaN}, {-kInf, kInf}})
  {
    z = {1.0, 1.0};
    complexDivide(z, w);
    EXPECT_TRUE(std::isnan(z.real()) && std::isnan(z.imag())) << w;
  }
}

TEST(ResponseModels, MagnitudesAtKnownPointsAndTheFloor)
{
  const std::array<double, 5> lp = stageOf(kPassLP), ap = stageOf(kPassAP);
  // Four stages at the cutoff: |1 / (1 + j)|^4 = 1/4.
  EXPECT_NEAR(ladderMixMagnitudeDb(lp, 0.0, 1000.0), 20.0 * std::log10(0.25), 1e-9);
  // With k = 3 the same point is lifted back to unity: (-1/4) / (1 - 3/4).
  EXPECT_NEAR(ladderMixMagnitudeDb(lp, 3.0, 1000.0), 0.0, 1e-9);
  for (const double hz : {20.0, 700.0, 20000.0})
    EXPECT_NEAR(ladderMixMagnitudeDb(ap, 0.0, hz), 0.0, 1e-9) << "the all-pass is flat at " << hz;
  EXPECT_NEAR(svfMixMagnitudeDb({1.0, 0.0, 0.0}, 0.7071, 1000.0), 20.0 * std::log10(0.7071), 1e-9);
  EXPECT_NEAR(svfMixMagnitudeDb({0.0, 0.0, 1.0}, 4.0, 1000.0), 20.0 * std::log10(4.0), 1e-9);

  // Degenerate input reads the floor (or a number), never not-a-number.
  EXPECT_EQ(ladderMixMagnitudeDb({0, 0, 0, 0, 0}, 0.0, 1000.0), -60.0);
  EXPECT_EQ(ladderMixMagnitudeDb(lp, 0.0, 1e9), -60.0) << "far above the cutoff";
  EXPECT_EQ(svfMixMagnitudeDb({1.0, 1.0, 0.0}, 0.7071, 1000.0), -60.0) << "the notch itself";
  EXPECT_EQ(ladderMixMagnitudeDb(lp, 0.0, kNaN), -60.0);
  EXPECT_EQ(svfMixMagnitudeDb({kNaN, 0.0, 0.0}, 4.0, 1000.0), -60.0);
  EXPECT_FALSE(std::isnan(ladderMixMagnitudeDb({kInf, -kInf, 0, 0, 0}, 3.0, 0.0)));
  EXPECT_FALSE(std::isnan(svfMixMagnitudeDb({1.0, 0.0, 0.0}, 0.0, 1000.0)));
}

TEST(PassTypeSnap, EveryPassTypeSnapsToItself)
{
  std::vector<MainSnapCandidate> all;
  for (int t = 0; t < kNumMainPassTypes; ++t)
    all.push_back({t, 1.0, 0.0});
  for (int t = 0; t < kNumMainPassTypes; ++t)
  {
    EXPECT_EQ(ladderMixDistance(stageOf(t), stageOf(t)), 0.0);
    EXPECT_EQ(nearestMainPassType(stageOf(t), all), t);
  }
  const std::vector<int> pre = {0, 1, 2, 3, 4};
  for (const int t : pre)
    EXPECT_EQ(nearestPrePassType(prePassTypeShape(t), pre), t);
}

TEST(PassTypeSnap, ABlendSnapsToTheNearestCandidateOnly)
{
  const std::array<double, 5> nearlyLowPass = {0.0, 0.0, 0.05, 0.1, 0.85};
  const std::vector<MainSnapCandidate> all = {{0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {4, 1, 0}, {5, 1, 0}};
  EXPECT_EQ(nearestMainPassType(nearlyLowPass, all), kPassLP);

  // A mix of BP and BR chooses between those two, built with their own depth and tilt.
  const MainSnapCandidate bp{kPassBP, 0.5, 0.4}, br{kPassBR, 0.7, -0.3};
  std::array<double, 5> mix{};
  const std::array<double, 5> a = stageOf(bp.passType, bp.depth, bp.tilt), b = stageOf(br.passType, br.depth, br.tilt);
  for (size_t i = 0; i < 5; ++i)
    mix[i] = 0.8 * a[i] + 0.2 * b[i];
  const std::vector<MainSnapCandidate> mixed = {bp, br};
  EXPECT_EQ(nearestMainPassType(mix, mixed), kPassBP);
  for (size_t i = 0; i < 5; ++i)
    mix[i] = 0.1 * a[i] + 0.9 * b[i];
  EXPECT_EQ(nearestMainPassType(mix, mixed), kPassBR);

  // Equal candidates: the first; nothing to choose from, or a shape that is no number: none.
  const std::vector<MainSnapCandidate> twins = {{kPassHP, 1, 0}, {kPassHP, 1, 0}};
  EXPECT_EQ(nearestMainPassType(stageOf(kPassHP), twins), kPassHP);
  EXPECT_EQ(nearestMainPassType(stageOf(kPassHP), {}), -1);
  EXPECT_EQ(nearestMainPassType({kNaN, 0, 0, 0, 1}, all), -1);
  EXPECT_EQ(nearestPrePassType({1.0, kInf, 0.0}, std::vector<int>{0, 1}), -1);
  const int restricted = nearestPrePassType({0.9, 0.1, 0.0}, std::vector<int>{1, 2});
  EXPECT_TRUE(restricted == 1 || restricted == 2) << "only the candidates count, not the LP it is near";
}
