// Point discs on the pad are pushed apart, also when they sit exactly on each other.
#include "morph/pad/MorphSpacing.h"
#include "tests/morph/MorphTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace yarvo::morph;
using namespace yarvo::test;

namespace
{} // namespace

TEST(MorphSpacing, AnOverlappingDiscIsPushedOutAlongTheLineToExactlyTheDistance)
{
  PadPos p{103.f, 104.f};
  pushApart(p, {100.f, 100.f}, 27.f, 2, 3);
  EXPECT_NEAR(distance(p, {100.f, 100.f}), 27.f, 1e-4f);
  EXPECT_NEAR(p.x - 100.f, 27.f * 0.6f, 1e-4f); // along (3, 4) / 5
  PadPos far{200.f, 100.f};
  pushApart(far, {100.f, 100.f}, 27.f, 2, 3);
  EXPECT_EQ(far.x, 200.f); // far enough: unchanged
}

TEST(MorphSpacing, CoincidentDiscsAreSentApartOnOppositeSidesWhicheverMoves)
{
  const PadPos at{300.f, 200.f};
  const double theta = (17.0 * 2 + 4) * 2.3999631;
  const float m = 27.f;

  PadPos lower = at; // point 2 pushed from point 4
  pushApart(lower, at, m, 2, 4);
  EXPECT_NEAR(distance(lower, at), m, 1e-3f);
  EXPECT_NEAR(lower.x - at.x, m * std::cos(theta), 1e-3);
  EXPECT_NEAR(lower.y - at.y, m * std::sin(theta), 1e-3);

  PadPos higher = at; // point 4 pushed from point 2: the lower one stays on the theta side
  pushApart(higher, at, m, 4, 2);
  EXPECT_NEAR(higher.x - at.x, -m * std::cos(theta), 1e-3);
  EXPECT_NEAR(higher.y - at.y, -m * std::sin(theta), 1e-3);

  PadPos group = at;
  pushOutside(group, at, m);
  EXPECT_NEAR(group.x, at.x + m, 1e-4f);
  EXPECT_EQ(group.y, at.y);
}
