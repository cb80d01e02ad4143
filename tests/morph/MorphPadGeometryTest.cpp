// The morph pad's point geometry: field positions on the screen and back, snap radii fitted to the
// drawn discs, hit tests, and point drags with the rules that keep discs apart.
#include "morph/pad/MorphPadGeometry.h"
#include "morph/MorphState.h"
#include "tests/morph/MorphTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>

using namespace yarvo::morph;
using namespace yarvo::test;

namespace
{

/// The pad the editor builds at scale 1: 908 x 404 px.
constexpr float kD = 18.f; // disc radius at point scale 1

struct PadFixture : ::testing::Test
{
  PadFixture()
  {
    for (MorphPoint& p : state.rig.points)
      p = MorphPoint{};
    geo.updateGeometry(kPad);
    // The user points wait along the top, out of every test's way.
    for (int i = 1; i <= 5; ++i)
      put(i, 100.f + 150.f * static_cast<float>(i), kPad.T + 30.f, false);
  }
  /// Puts point i at a pixel of the pad.
  void put(int i, float x, float y, bool active)
  {
    const FieldPos f = geo.toField({x, y});
    MorphPoint& p = state.rig.points[static_cast<size_t>(i)];
    p.x = f.x;
    p.y = f.y;
    p.active = active;
  }
  PadPos at(int i) const { return geo.pointScreenPos(i); }
  /// A press on point lead at its centre and a drag that moves the mouse by (dx, dy).
  void drag(int lead, float dx, float dy)
  {
    geo.captureStartPositions();
    const PadPos p = at(lead);
    geo.dragPoints(lead, p.x + dx, p.y + dy);
  }
  void expectFinite() const
  {
    for (const MorphPoint& p : state.rig.points)
    {
      ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
      ASSERT_TRUE(p.x >= 0.0 && p.x <= 1.0 && p.y >= 0.0 && p.y <= 1.0);
    }
  }

  PadModelStandIn model;
  MorphState& state = model.record;
  MorphPadGeometry geo{model};
};

// ---- mapping ----

TEST(MorphPadMapping, FieldToScreenAndBackAtSeveralSizes)
{
  PadModelStandIn model;
  MorphPadGeometry geo{model};
  for (const IRECT pad :
       {kPad, IRECT{0.f, 0.f, 300.f, 150.f}, IRECT{5.f, 7.f, 1205.f, 807.f}, IRECT{-40.f, 3.f, 10.f, 43.f}})
  {
    geo.updateGeometry(pad);
    const std::string what = std::to_string(pad.W()) + " x " + std::to_string(pad.H());
    // y points up: the field's top-left corner is the pad's (L, T).
    const PadPos topLeft = geo.toScreen(0.0, 1.0), bottomRight = geo.toScreen(1.0, 0.0);
    EXPECT_EQ(topLeft.x, pad.L) << what;
    EXPECT_EQ(topLeft.y, pad.T) << what;
    EXPECT_EQ(bottomRight.x, pad.R) << what;
    EXPECT_EQ(bottomRight.y, pad.B) << what;
    for (const FieldPos f : {FieldPos{0.0, 0.0}, FieldPos{1.0, 1.0}, FieldPos{0.25, 0.75}, FieldPos{0.123, 0.987}})
    {
      const FieldPos back = geo.toField(geo.toScreen(f.x, f.y));
      EXPECT_NEAR(back.x, f.x, 1e-6) << what;
      EXPECT_NEAR(back.y, f.y, 1e-6) << what;
    }
  }
}

TEST_F(PadFixture, CentresAreClampedIntoThePadInsetByTheirRadius)
{
  state.rig.points[3] = {0.0, 1.0, true};
  state.rig.points[0] = {1.0, 0.0, true};
  EXPECT_EQ(at(3).x, kPad.L + kD);
  EXPECT_EQ(at(3).y, kPad.T + kD);
  EXPECT_EQ(at(0).x, kPad.R - 15.f); // the teleport disc is smaller
  EXPECT_EQ(at(0).y, kPad.B - 15.f);
  const PadPos marker = geo.markerScreenPos(-1.0, 2.0);
  EXPECT_EQ(marker.x, kPad.L + 6.f);
  EXPECT_EQ(marker.y, kPad.T + 6.f);
  // A drag target beyond the pad stops the morph position where the marker is drawn.
  const FieldPos morph = geo.morphPositionAt(kPad.L - 100.f, kPad.B + 100.f);
  EXPECT_NEAR(morph.x, 6.0 / 908.0, 1e-6);
  EXPECT_NEAR(morph.y, 6.0 / 404.0, 1e-6);
}

// ---- geometry update ----

TEST_F(PadFixture, SnapRadiiAndAspectFollowThePadAndThePointScale)
{
  EXPECT_NEAR(state.rig.aspect, 227.0 / 101.0, 1e-6);
  EXPECT_NEAR(state.rig.snapRadius, 4.5 / 101.0, 1e-7);
  EXPECT_NEAR(state.rig.teleportSnapRadius, 3.75 / 101.0, 1e-7);

  state.pointScale = 2.0;
  geo.updateGeometry(kPad);
  EXPECT_NEAR(state.rig.snapRadius, 9.0 / 101.0, 1e-7);

  const MorphRig before = state.rig;
  EXPECT_EQ(geo.updateGeometry({0.f, 50.f, 300.f, 50.f}), 0u); // no height: the rig is left alone
  EXPECT_EQ(state.rig.aspect, before.aspect);
  EXPECT_EQ(state.rig.snapRadius, before.snapRadius);
}

TEST_F(PadFixture, PointsPinnedByTheBorderMoveOntoTheirDiscsSoTheySnapWhereTheyAreDrawn)
{
  state.rig.points[2] = {0.0, 1.0, true}; // drawn 18 px in from the corner
  state.rig.points[4] = {0.5, 0.5, true}; // well inside
  state.rig.points[9] = {0.0, 0.0, false}; // never drawn while inactive
  state.rig.points[0] = {1.0, 0.0, false}; // point 0 is always drawn
  const MorphPoint inside = state.rig.points[4];

  const uint32_t moved = geo.updateGeometry(kPad);
  EXPECT_EQ(moved, (1u << 0) | (1u << 2));
  EXPECT_EQ(state.rig.points[4].x, inside.x);
  EXPECT_EQ(state.rig.points[9].x, 0.0);
  const PadPos drawn = at(2);
  const FieldPos centre = geo.toField(drawn);
  EXPECT_NEAR(state.rig.points[2].x, centre.x, 1e-9);
  EXPECT_NEAR(state.rig.points[2].y, centre.y, 1e-9);

  // The marker on the disc's centre hears point 2 alone.
  Weights w{};
  state.rig.weightsAt(centre.x, centre.y, w);
  EXPECT_NEAR(w[2], 1.0, 1e-9);
  EXPECT_EQ(geo.updateGeometry(kPad), 0u); // fitting twice moves nothing
}

// ---- hit tests ----

TEST_F(PadFixture, HitTestsFindTheTopMostDiscAndBreakTiesToTheLowerNumber)
{
  geo.updateGeometry({0.f, 0.f, 1024.f, 512.f}); // pixels and field units map exactly
  put(0, 400.f, 400.f, true);
  put(1, 400.f, 400.f, true); // under point 0
  put(2, 600.f, 400.f, true);
  put(3, 630.f, 400.f, true); // 30 px right of point 2
  put(4, 300.f, 300.f, false);
  put(5, 300.f, 500.f, true);
  put(7, 800.f, 300.f, true); // points above 5 are never hit from the pad
  state.rig.points[8] = {0.0, 0.0, true};

  struct Case
  {
    float x, y;
    int expected;
  };
  for (const Case c : {
           Case{400.f, 400.f, 0}, // point 0 lies on top
           Case{400.f, 416.f, 1}, // outside point 0's 15 px, inside point 1's 18 px
           Case{615.f, 400.f, 2}, // as near to 2 as to 3: the lower number
           Case{616.f, 400.f, 3}, // nearer to 3
           Case{312.f, 300.f, -1}, // 12 px from inactive point 4: its hit radius is 9 px
           Case{309.f, 300.f, 4},
           Case{312.f, 500.f, 5}, // 12 px from an active point
           Case{800.f, 300.f, -1},
           Case{50.f, 50.f, -1},
       })
    EXPECT_EQ(geo.pointAt(c.x, c.y), c.expected) << c.x << ", " << c.y;

  // Hits use the drawn centre, not the field position.
  state.rig.points[1] = {0.0, 0.0, true};
  EXPECT_EQ(geo.hitPoint(kD, 512.f - kD), 1);
  EXPECT_EQ(geo.hitPoint(1.f, 511.f), -1);
  EXPECT_TRUE(geo.hitMarker(6.f, 506.f, 0.0, 0.0));
  EXPECT_TRUE(geo.hitMarker(12.f, 506.f, 0.0, 0.0));
  EXPECT_FALSE(geo.hitMarker(12.5f, 506.f, 0.0, 0.0));
}

// ---- drags ----

TEST_F(PadFixture, ASingleDragFollowsTheMouseAndStaysOnThePad)
{
  struct Case
  {
    float dx, dy;
    PadPos expected;
  };
  for (const Case c : {
           Case{40.f, -25.f, {440.f, 375.f}},
           Case{-1000.f, 0.f, {kPad.L + kD, 400.f}},
           Case{1000.f, 1000.f, {kPad.R - kD, kPad.B - kD}},
       })
  {
    put(1, 400.f, 400.f, true);
    put(3, 800.f, 260.f, false); // far away: keeps its exact place
    const MorphPoint still = state.rig.points[3];
    drag(1, c.dx, c.dy);
    EXPECT_NEAR(at(1).x, c.expected.x, 1e-3f) << c.dx;
    EXPECT_NEAR(at(1).y, c.expected.y, 1e-3f) << c.dx;
    EXPECT_EQ(state.rig.points[3].x, still.x);
    EXPECT_EQ(state.rig.points[3].y, still.y);
  }
}

TEST_F(PadFixture, AGroupKeepsItsShapeUntilAWallStopsAMemberAndPointZeroFollowsExactly)
{
  put(1, 100.f, 400.f, true);
  put(2, 200.f, 400.f, true);
  put(4, 300.f, 400.f, true);
  put(0, 250.f, 400.f, true); // between 2 and 4: point 0 never collides
  state.selection = (1u << 0) | (1u << 1) | (1u << 2) | (1u << 4);
  geo.captureStartPositions();

  geo.dragPoints(2, 150.f, 410.f);
  EXPECT_NEAR(at(1).x, 50.f, 1e-3f);
  EXPECT_NEAR(at(2).x, 150.f, 1e-3f);
  EXPECT_NEAR(at(4).x, 250.f, 1e-3f);
  EXPECT_NEAR(at(0).x, 200.f, 1e-3f);
  EXPECT_NEAR(at(0).y, 410.f, 1e-3f);

  geo.dragPoints(2, 100.f, 400.f); // point 1 meets the left wall; the others keep their offsets
  EXPECT_NEAR(at(1).x, kPad.L + kD, 1e-3f);
  EXPECT_NEAR(at(2).x, 100.f, 1e-3f);
  EXPECT_NEAR(at(4).x, 200.f, 1e-3f);
  EXPECT_NEAR(at(0).x, 150.f, 1e-3f);

  // Not selected: the grabbed point moves alone.
  state.selection = 1u << 4;
  drag(1, 0.f, -100.f);
  EXPECT_NEAR(at(1).y, 300.f, 1e-3f);
  EXPECT_NEAR(at(2).y, 400.f, 1e-3f);
}

TEST_F(PadFixture, AStillPointIsPushedAsideAndSpringsBackWhenTheDragMovesOn)
{
  put(2, 300.f, 400.f, true);
  put(3, 500.f, 400.f, false);
  const MorphPoint home = state.rig.points[3];
  geo.captureStartPositions();

  geo.dragPoints(2, 490.f, 400.f); // onto inactive point 3: pushed to D + D / 2
  EXPECT_NEAR(distance(at(2), at(3)), kD + kD / 2.f, 0.01f);
  EXPECT_NEAR(at(2).x, 490.f, 1e-3f); // the moving point wins

  geo.dragPoints(2, 300.f, 250.f); // moved on: point 3 is back where it stood
  EXPECT_EQ(state.rig.points[3].x, home.x);
  EXPECT_EQ(state.rig.points[3].y, home.y);
}

TEST_F(PadFixture, CoincidentPointsAreSentApartWithoutNotANumber)
{
  const PadPos c{470.f, 400.f};
  const double theta = (17.0 * 2 + 3) * 2.3999631;

  // Spreading: the lower-numbered point ends on the golden-angle side of the higher one.
  put(2, c.x, c.y, true);
  put(3, c.x, c.y, true);
  geo.spreadPoints(1u << 3);
  expectFinite();
  EXPECT_NEAR(distance(at(2), at(3)), 2.f * kD, 0.01f);
  EXPECT_NEAR((at(2).x - at(3).x) / (2.f * kD), std::cos(theta), 1e-3);
  EXPECT_NEAR((at(2).y - at(3).y) / (2.f * kD), std::sin(theta), 1e-3);

  // A group whose members sit on the lead: they move out to the lead's right.
  put(1, c.x, c.y, true);
  put(2, c.x, c.y, true);
  put(3, 800.f, 300.f, false);
  state.selection = (1u << 1) | (1u << 2);
  drag(1, 0.f, 0.f);
  expectFinite();
  EXPECT_NEAR(at(2).x - at(1).x, 2.f * kD, 0.01f);
  EXPECT_NEAR(at(2).y, at(1).y, 0.01f);

  // A point dragged exactly onto a still one pushes it out of the way the same way.
  state.selection = 0;
  put(4, 300.f, 300.f, false);
  put(5, 200.f, 300.f, true);
  geo.captureStartPositions();
  geo.dragPoints(5, 300.f, 300.f);
  expectFinite();
  EXPECT_NEAR(at(4).x - at(5).x, kD + kD / 2.f, 0.01f);
}

TEST_F(PadFixture, AMovingPointThatCannotGetFreeOfAnActiveStillPointStaysWhereItWas)
{
  // A pad one disc high: point 1 can only slide along a line that active point 9 closes off.
  geo.updateGeometry({0.f, 0.f, 60.f, 36.f});
  state.rig.points[1] = {0.0, 0.5, true};
  state.rig.points[9] = {1.0, 0.5, true};
  for (int i : {2, 3, 4, 5})
    state.rig.points[static_cast<size_t>(i)] = {1.0, 0.5, false};
  const PadPos before = at(1);
  drag(1, 24.f, 0.f); // onto point 9
  EXPECT_EQ(at(1).x, before.x);
  EXPECT_EQ(at(1).y, before.y);
  expectFinite();
}

TEST_F(PadFixture, EveryDragEventLeavesMovingPointsNoDeeperInActiveStillPointsThanBefore)
{
  // A corner crowded with active points 9 to 11 and a drag that sweeps through them.
  put(9, kPad.L + kD, kPad.B - kD, true);
  put(10, kPad.L + 3.f * kD, kPad.B - kD, true);
  put(11, kPad.L + kD, kPad.B - 3.f * kD, true);
  put(1, 400.f, 300.f, true);
  put(2, 430.f, 330.f, false);
  state.selection = (1u << 1) | (1u << 2);
  geo.captureStartPositions();
  const uint32_t still = (1u << 3) | (1u << 4) | (1u << 5) | (1u << 9) | (1u << 10) | (1u << 11);
  const PadPos start = at(1);
  for (int step = 0; step <= 60; ++step)
  {
    const float t = static_cast<float>(step) / 60.f;
    const float x = start.x + (kPad.L - start.x) * t, y = start.y + (kPad.B - start.y) * t;
    float overlapBefore[2] = {geo.maxOverlap(1, still, at(1)), geo.maxOverlap(2, still, at(2))};
    geo.dragPoints(1, x, y);
    expectFinite();
    for (int k = 0; k < 2; ++k)
    {
      const float after = geo.maxOverlap(k + 1, still, at(k + 1));
      EXPECT_LE(after, std::max(MorphPadGeometry::kOverlapTolerance, overlapBefore[k]) + 1e-3f) << step;
    }
  }
}

} // namespace
