#include "dsp/BreakShapes.h"
#include "dsp/DspTables.h"
#include "dsp/LadderFilter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

TEST(BreakShapes, CharacterPicksPureShapesNearWholeNumbersAndBlendsBetween)
{
  struct Case
  {
    double character;
    int a;
    int b;
    double blend;
  };
  const Case cases[] = {{2.05, 2, 2, 0.0},  {2.5, 2, 3, 0.5},    {2.95, 3, 3, 0.0},   {0.0, 0, 0, 0.0},
                        {9.3, 9, 10, 0.25}, {10.0, 10, 10, 0.0}, {14.0, 10, 10, 0.0}, {-1.0, 0, 0, 0.0}};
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
  const BreakShapeFn quantise = breakShapeFunction(1);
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
    int index;
    double x;
    double v;
    double want;
  };
  const Case cases[] = {
      {0, 0.25, 0.0, 0.5},
      {0, -0.25, 0.0, -0.5},
      {2, 0.5, 1.0, std::tanh(0.25) * 4.0},
      {5, 0.5, 0.3, 0.5},
      {5, -0.95, 1.0, std::pow(std::sin((0.5 - 0.95) * 32.0), 3.0)},
      {7, 0.1, 1.0, std::sin(2.4)},
      {9, 0.0, 0.5, 0.0},
      {10, 0.5, 0.3, 0.5},
      {10, 0.705, 0.3, std::fmod((0.705 + 0.2) * 4.0, 1.5)},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(breakShapeFunction(c.index)(c.x, c.v, 0.0), c.want, 1e-4) << "shape " << c.index << " x " << c.x;
}

TEST(BreakShapes, EveryShapeIsFiniteOverTheSignalRange)
{
  initDspTables();
  for (int s = 0; s < kNumBreakShapes; ++s)
    for (double v : {0.0, 0.5, 1.0})
      for (double x = -4.0; x <= 4.0; x += 0.01)
        ASSERT_TRUE(std::isfinite(breakShapeFunction(s)(x, v, 1.5))) << s << " " << x;
}

} // namespace
