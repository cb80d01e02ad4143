/*
 * Checks SoftClipper with a 6 dB ceiling and a 6 dB knee. Inputs up to magnitude 1 pass unchanged,
 * and the knee bends the curve up to about 3. Beyond that the output holds the ceiling of
 * 10^(6/20), about 1.9953, for either sign and for infinity. The curve is continuous and never
 * falls, and a zero knee clips hard.
 */
#include "dsp/SoftClipper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

SoftClipper engineClipper()
{
  SoftClipper clipper;
  clipper.setCeilingDb(6.0);
  clipper.setKneeDb(6.0);
  return clipper;
}

TEST(SoftClipper, LeavesTheKneeStartAloneBendsThroughTheKneeAndHoldsTheCeiling)
{
  const double ceiling = std::pow(10.0, 6.0 / 20.0);
  struct Case
  {
    double in;
    double out;
    double tolerance;
  };
  // Zero tolerance means exact: below 1 the input is untouched, and from 3 upwards, up to 1e6 and
  // infinity, the output is exactly the ceiling.
  const Case cases[] = {
      {0.5, 0.5, 0.0},
      {-0.9, -0.9, 0.0},
      {1.0, 1.0, 1e-12},
      {-1.0, -1.0, 1e-12},
      {2.0, 1.7488, 1e-3},
      {-2.0, -1.7488, 1e-3},
      {2.9905, ceiling, 1e-6},
      {3.0, ceiling, 0.0},
      {-3.0, -ceiling, 0.0},
      {1e6, ceiling, 0.0},
      {std::numeric_limits<double>::infinity(), ceiling, 0.0},
  };
  const SoftClipper clipper = engineClipper();
  for (const Case& c : cases)
    EXPECT_NEAR(clipper.processSample(c.in), c.out, c.tolerance) << c.in;
  EXPECT_NEAR(ceiling, 1.9953, 1e-4);
}

TEST(SoftClipper, KneeIsContinuousAndMonotonic)
{
  const SoftClipper clipper = engineClipper();
  // Steps of 0.001 from 0.9 to 3.2. The output may not fall, and a rise of at most 0.0011 per step
  // rules out any jump.
  double last = clipper.processSample(0.9);
  for (double x = 0.9; x < 3.2; x += 0.001)
  {
    const double y = clipper.processSample(x);
    EXPECT_GE(y, last - 1e-15) << x;
    EXPECT_LT(y - last, 0.0011) << x;
    last = y;
  }
}

TEST(SoftClipper, ZeroKneeClipsHard)
{
  SoftClipper clipper;
  // A 0 dB ceiling is 1.0 in linear terms, so with no knee everything above it is cut flat.
  clipper.setCeilingDb(0.0);
  clipper.setKneeDb(0.0);
  EXPECT_EQ(clipper.processSample(0.99), 0.99);
  EXPECT_EQ(clipper.processSample(1.5), 1.0);
  EXPECT_EQ(clipper.processSample(-7.0), -1.0);
}

} // namespace
