/*
 * Checks the saturation tables that initDspTables prepares and the reads built on them. Each of
 * the three types is compared with its curve. The prepared segment reads are compared bit for bit
 * with each table's own lookup, and they must come from a copy of the segments that occupies fewer
 * memory pages. Further cases cover the type value, which wraps with period 3 and blends
 * neighbouring types linearly, inputs beyond the table ends, non-finite inputs, and the generic
 * LUT's periodic and half-wave reads.
 */
#include "dsp/DspTables.h"
#include "dsp/Saturation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <unistd.h>

namespace
{

class Saturation : public ::testing::Test
{
protected:
  // Every fixture test reads state that initDspTables prepares, so it runs before each one.
  void SetUp() override { initDspTables(); }
};

TEST_F(Saturation, TablesFollowTheirCurvesWithinInterpolationError)
{
  struct Case
  {
    double type;
    double (*curve)(double);
  };
  // Type 2 follows tanh for positive x and asinh for the rest. The sweep over [-6, 6] in steps of
  // 0.0137 checks about 876 points per type.
  const Case cases[] = {{0.0, [](double x) { return std::tanh(x); }},
                        {1.0, [](double x) { return std::asinh(x); }},
                        {2.0, [](double x) { return x > 0 ? std::tanh(x) : std::asinh(x); }}};
  for (const Case& c : cases)
    for (double x = -6.0; x <= 6.0; x += 0.0137)
      EXPECT_NEAR(saturate(x, c.type), c.curve(x), 5e-5) << "type " << c.type << " x " << x;
}

// The reads take a copy of the segments whose flat ends (TANH beyond |x| of about 19, TASSYM
// above it) share their pages: the same bytes, in fewer pages of memory.
TEST_F(Saturation, ReadsTakeTheSegmentsFromACopyWhoseFlatEndsShareTheirPages)
{
  for (std::size_t t = 0; t < 3; ++t)
  {
    // The reads must point somewhere other than the segments' own storage, yet hold the same bytes
    // over the whole array.
    ASSERT_NE(saturationReads[t], saturationSegments[t].data()) << t;
    EXPECT_EQ(std::memcmp(saturationReads[t], saturationSegments[t].data(), sizeof(saturationSegments[t])), 0) << t;
  }
  // TANH's two ends and TASSYM's upper end span about 40 % of the three tables; each end takes one
  // page of its own (TASSYM's upper end TANH's).
  const std::size_t pages = sizeof(saturationSegments) / static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  // pages is the size of all three tables counted in pages. The distinct count must lie strictly
  // between a third and two thirds of it; with 300 pages, for example, 101 to 199 pass.
  EXPECT_LT(saturationDistinctPages(), pages * 2 / 3);
  EXPECT_GT(saturationDistinctPages(), pages / 3);
}

TEST_F(Saturation, PreparedSegmentsReadExactlyWhatTheTableLookupReads)
{
  // Across the whole table, both ends and the linear first step.
  for (unsigned t = 0; t < 3; ++t)
  {
    // Exact equality, sweeping past both table ends at ±128. The list adds the ends, points just
    // inside them, both signed zeros and a tiny positive value.
    for (double x = -130.0; x <= 130.0; x += 0.00731)
      ASSERT_EQ(saturationLookup(t, x), saturationTables[t].lookup(x)) << t << " " << x;
    for (double x : {-128.0, -127.99, -127.9375, 127.9, 127.9375, 0.0, -0.0, 1e-300})
      ASSERT_EQ(saturationLookup(t, x), saturationTables[t].lookup(x)) << t << " " << x;
  }
}

TEST_F(Saturation, TypeIsCircularAndBlendsNeighbours)
{
  for (double x : {-3.0, -0.7, 0.0, 0.31, 2.5, 40.0})
  {
    EXPECT_EQ(saturate(x, 3.0), saturate(x, 0.0));
    // Fractional types interpolate linearly. 2.5 blends type 2 with type 0, because type 3 wraps
    // to 0.
    EXPECT_DOUBLE_EQ(saturate(x, 1.5), 0.5 * (saturate(x, 1.0) + saturate(x, 2.0)));
    EXPECT_DOUBLE_EQ(saturate(x, 2.5), 0.5 * (saturate(x, 2.0) + saturate(x, 0.0)));
  }
}

TEST_F(Saturation, HoldsTheEndPointsOutsideTheTable)
{
  // Outside the table the output holds the end values. The top input is 127.9375, one sixteenth
  // below 128, and the bottom is -128.
  EXPECT_EQ(saturate(200.0, 0.0), std::tanh(127.9375));
  EXPECT_EQ(saturate(-200.0, 1.0), std::asinh(-128.0));
  EXPECT_EQ(saturate(1e300, 2.0), std::tanh(127.9375));
}

TEST_F(Saturation, NonFiniteInputsReadInsideTheTable)
{
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Infinities read the matching table end and NaN reads 0, both through the table directly and
  // through saturate with a fractional type.
  EXPECT_EQ(saturationTables[0].lookup(inf), std::tanh(127.9375));
  EXPECT_EQ(saturationTables[0].lookup(-inf), std::tanh(-128.0));
  EXPECT_EQ(saturationTables[0].lookup(nan), 0.0);
  EXPECT_EQ(saturate(nan, 1.3), 0.0);
}

TEST_F(Saturation, PeriodicReadsWrapAndHalfWaveIsAntisymmetric)
{
  yarvo::LUT<4096> sine;
  // The table holds half a sine period, sin(pi i / n). lookupHalfWave reads the second half of the
  // cycle negated, so phase 0.25 peaks at 1 and phase 0.75 at -1, while lookupPeriodic wraps phase
  // 1.25 to 0.25.
  sine.fill([](std::size_t n, double* p) {
    for (std::size_t i = 0; i < n; ++i)
      p[i] = std::sin(std::numbers::pi * static_cast<double>(i) / static_cast<double>(n));
  });
  EXPECT_NEAR(sine.lookupHalfWave(0.25), 1.0, 1e-6);
  EXPECT_NEAR(sine.lookupHalfWave(0.75), -1.0, 1e-6);
  EXPECT_NEAR(sine.lookupPeriodic(1.25), sine.lookupPeriodic(0.25), 1e-12);
  EXPECT_TRUE(std::isfinite(sine.lookupPeriodic(std::numeric_limits<double>::quiet_NaN())));
}

TEST(SaturationType, WrapsIntoOneCycle)
{
  // Types wrap into [0, 3): 3 becomes 0, -0.5 becomes 2.5, 7.25 loses two periods to become 1.25,
  // and NaN becomes 0.
  EXPECT_EQ(wrapSaturationType(3.0), 0.0);
  EXPECT_DOUBLE_EQ(wrapSaturationType(-0.5), 2.5);
  EXPECT_DOUBLE_EQ(wrapSaturationType(7.25), 1.25);
  EXPECT_EQ(wrapSaturationType(std::numeric_limits<double>::quiet_NaN()), 0.0);
}

} // namespace
