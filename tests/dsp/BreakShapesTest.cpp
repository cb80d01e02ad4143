/*
 * Tests the break shapes of the ladder filter. It checks how a break character picks two shapes
 * and a blend between them, the quantiser's steps, and sample values of several shapes. It also
 * checks that every shape stays finite over inputs from -4 to 4. Each shape is fetched through
 * breakShapeFunction and called with an input, a variation and a third argument.
 */
#include "dsp/BreakShapes.h"
#include "dsp/DspTables.h"
#include "dsp/LadderFilter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using namespace breakshape;

TEST(BreakShapes, CharacterPicksPureShapesNearWholeNumbersAndBlendsBetween)
{
  struct Case
  {
    double character;
    BreakShape a;
    BreakShape b;
    double blend;
  };
  // Characters within 0.05 of a whole number give one pure shape, e.g. 2.05 gives square alone,
  // while 2.5 blends square and quintic by 0.5 and 9.3 blends sine sum and glitch by 0.25.
  // Characters below 0 or above 10 clamp to the end shapes.
  const Case cases[] = {{2.05, kSquare, kSquare, 0.0},   {2.5, kSquare, kQuintic, 0.5},
                        {2.95, kQuintic, kQuintic, 0.0}, {0.0, kSignedRoot, kSignedRoot, 0.0},
                        {9.3, kSineSum, kGlitch, 0.25},  {10.0, kGlitch, kGlitch, 0.0},
                        {14.0, kGlitch, kGlitch, 0.0},   {-1.0, kSignedRoot, kSignedRoot, 0.0}};
  LadderFilter ladder;
  for (const Case& c : cases)
  {
    ladder.setBreakCharacter(c.character);
    EXPECT_EQ(ladder.breakShapeA(), breakShapeFunction(c.a)) << c.character;
    EXPECT_EQ(ladder.breakShapeB(), breakShapeFunction(c.b)) << c.character;
    EXPECT_NEAR(ladder.breakBlend(), c.blend, 1e-12) << c.character;
  }
}

TEST(BreakShapes, QuantiseStepsFollowTheVariation)
{
  const BreakShapeFn quantise = breakShapeFunction(kQuantise);
  // With variation 1 the steps are whole units toward zero (0.9 to 0, -1.7 to -1); with variation
  // 0 they are quarters (0.3 to 0.25).
  EXPECT_EQ(quantise(0.9, 1.0, 0.0), 0.0);
  EXPECT_EQ(quantise(-1.7, 1.0, 0.0), -1.0);
  EXPECT_EQ(quantise(0.3, 0.0, 0.0), 0.25);
  EXPECT_EQ(quantise(-0.3, 0.0, 0.0), -0.25);
}

TEST(BreakShapes, SelectedShapesMatchTheirCurves)
{
  initDspTables();
  struct Case
  {
    BreakShape shape;
    double x;
    double v;
    double want;
  };
  const Case cases[] = {
      {kSignedRoot, 0.25, 0.0, 0.5},
      {kSignedRoot, -0.25, 0.0, -0.5},
      {kSquare, 0.5, 1.0, std::tanh(0.25) * 4.0},
      {kNegativeRipple, 0.5, 0.3, 0.5},
      {kNegativeRipple, -0.95, 1.0, std::pow(std::sin((0.5 - 0.95) * 32.0), 3.0)},
      {kSineFold, 0.1, 1.0, std::sin(2.4)},
      {kSineSum, 0.0, 0.5, 0.0},
      {kGlitch, 0.5, 0.3, 0.5},
      {kGlitch, 0.705, 0.3, std::fmod((0.705 + 0.2) * 4.0, 1.5)},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(breakShapeFunction(c.shape)(c.x, c.v, 0.0), c.want, 1e-4) << "shape " << c.shape << " x " << c.x;
}

TEST(BreakShapes, EveryShapeIsFiniteOverTheSignalRange)
{
  initDspTables();
  // ASSERT ends the test at the first non-finite value, so one failing shape reports once rather
  // than hundreds of times.
  for (int s = 0; s < kNumBreakShapes; ++s)
    for (double v : {0.0, 0.5, 1.0})
      for (double x = -4.0; x <= 4.0; x += 0.01)
        ASSERT_TRUE(std::isfinite(breakShapeFunction(static_cast<BreakShape>(s))(x, v, 1.5))) << s << " " << x;
}

} // namespace
