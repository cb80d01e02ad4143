#include "dsp/DspTables.h"
#include "dsp/FastExp2.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

TEST(FastExp2, ZeroReadsTheCentreOfTheFirstStep)
{
  initDspTables();
  EXPECT_FLOAT_EQ(static_cast<float>(fastExp2(0.0)), 1.00008464f);
  // In single precision 2^(0.5/4096) rounds to 1 + 710 ulp.
  EXPECT_EQ(exp2Table[0], 710);
}

TEST(FastExp2, DetuneRatiosAreWithinTwelveBitResolution)
{
  initDspTables();
  // Cents of detune per side (detune / 2 to each channel); relative resolution of one table step.
  const double step = std::exp2(1.0 / 4096.0) - 1.0;
  for (double cents : {-100.0, -37.5, -1.0, 1.0, 12.0, 50.0, 100.0})
  {
    for (double sign : {-1.0, 1.0})
    {
      const double x = sign * cents / 2400.0;
      EXPECT_NEAR(fastExp2(x) / std::exp2(x), 1.0, step) << cents << " " << sign;
    }
  }
  EXPECT_NEAR(fastExp2(1.0 / 24.0), std::exp2(1.0 / 24.0), 2e-4);
  EXPECT_NEAR(fastExp2(-1.0 / 24.0), std::exp2(-1.0 / 24.0), 2e-4);
}

TEST(FastExp2, OutOfRangeExponentsStayFinite)
{
  initDspTables();
  EXPECT_EQ(fastExp2(std::nan("")), fastExp2(0.0));
  EXPECT_TRUE(std::isfinite(fastExp2(1e12)));
  EXPECT_GT(fastExp2(-1e12), 0.0);
  EXPECT_LT(fastExp2(-1e12), 1e-37);
}

} // namespace
