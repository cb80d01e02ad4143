// The morph field picture: contour extraction on fields with a known level set, owner borders,
// labels and flow lines between two points, the cache of the geometry, degenerate inputs and the
// brightness rules of drawing.
#include "morph/pad/MorphFieldRenderer.h"
#include "morph/MorphState.h"
#include "tests/common/FieldControl.h"
#include "tests/common/NaN.h"
#include "tests/morph/MorphTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <numbers>
#include <string>

using namespace yarvo::morph;
using namespace yarvo::test;

namespace
{

// The field rectangle is 400 by 200 pixels. setUp copies its aspect of 2 into the rig, and the
// stroke-distance check scales normalised coordinates by its width and height to get pixels.
const IRECT kRect{10.f, 20.f, 410.f, 220.f}; // 400 x 200

/// A state whose rig has the given points active and the aspect of kRect, as the pad sets it.
void setUp(MorphState& state, std::initializer_list<Placed> placed, int model = 1, double sigma = 1.0)
{
  // The aspect is taken from kRect (400 / 200 = 2), so every state built here matches the
  // rectangle the renderer is updated with. The cache test uses that matching state as its
  // unchanged baseline.
  state.rig.aspect = kRect.W() / kRect.H();
  state.rig.model = model;
  state.rig.sigma = sigma;
  place(state.rig, placed);
}

// A segment counts as finite only when all four end coordinates are; a NaN or an infinity in any
// one of them fails.
bool finite(const FieldSegment& s)
{
  return std::isfinite(s.x0) && std::isfinite(s.y0) && std::isfinite(s.x1) && std::isfinite(s.y1);
}

/// Everything the renderer keeps is finite and bounded, and the grids never reallocated.
void expectSound(const MorphFieldRenderer& r, const double* gridData, const std::string& what)
{
  // An ASSERT inside this helper returns from the helper only. The first bad value ends the checks
  // for that call and marks the test failed, while the caller keeps running.
  for (const auto* list : {&r.contourSegments(), &r.flowSegments(), &r.linkSegments(), &r.borderSegments()})
    for (const FieldSegment& s : *list)
      ASSERT_TRUE(finite(s)) << what;
  for (const FieldLabel& l : r.labels())
    ASSERT_TRUE(std::isfinite(l.x) && std::isfinite(l.y) && std::isfinite(l.level)) << what;
  // Peak values must stay in [0, 1]; the 1e-12 slack admits rounding at the top of a peak.
  for (const double v : r.peakGrid())
    ASSERT_TRUE(v >= 0.0 && v <= 1.0 + 1e-12) << what;
  EXPECT_LE(r.gridColumns(), MorphFieldRenderer::kMaxColumns) << what;
  EXPECT_LE(r.gridRows(), MorphFieldRenderer::kMaxRows) << what;
  // The pointer is taken before any update. Equality shows the storage stayed in place through
  // every update, including those that leave the grid empty.
  EXPECT_EQ(r.peakGrid().data(), gridData) << what << ": the grid reallocated";
  EXPECT_TRUE(std::isfinite(r.borderStrength())) << what;
}

// ---- contours ----------------------------------------------------------------------------------

TEST(FieldContours, TraceTheLevelCircleOfAParaboloid)
{
  // f = 1 - 4 d^2 around (0.5, 0.5): the level 0.81 is the circle of radius sqrt(0.0475).
  const int n = 40;
  // Samples run row by row from the top. Row r lies at field height 1 - r/n and column c at width
  // c/n, so n + 1 samples each way give n cells across the unit square. Here x and y are offsets
  // from the centre.
  std::vector<double> grid;
  for (int r = 0; r <= n; ++r)
    for (int c = 0; c <= n; ++c)
    {
      const double x = static_cast<double>(c) / n - 0.5, y = 1.0 - static_cast<double>(r) / n - 0.5;
      grid.push_back(1.0 - 4.0 * (x * x + y * y));
    }
  std::vector<FieldSegment> segments;
  // With n = 40 the radius of about 0.218 spans some 8.7 cells, so the loop crosses many cells.
  // Each interpolated crossing must lie within 0.004 of the true circle.
  extractContours(grid.data(), n, n, 0.81, segments); // a circle through no sample
  const double radius = std::sqrt(0.0475);
  ASSERT_FALSE(segments.empty());

  double perimeter = 0.0;
  // Ends are keyed by coordinates rounded to 1e-5. Two pieces that compute the same crossing on a
  // shared cell edge therefore land on one key despite float rounding.
  std::map<std::pair<long, long>, int> ends; // each end is shared by exactly two pieces: a closed loop
  for (const FieldSegment& s : segments)
  {
    for (const auto& [x, y] : {std::pair{s.x0, s.y0}, std::pair{s.x1, s.y1}})
    {
      EXPECT_NEAR(std::hypot(x - 0.5, y - 0.5), radius, 0.004) << x << ", " << y;
      ++ends[{std::lround(x * 1e5), std::lround(y * 1e5)}];
    }
    perimeter += std::hypot(s.x1 - s.x0, s.y1 - s.y0);
  }
  // The joined pieces form an inscribed polygon, a little shorter than 2 pi r (about 1.369), so
  // the perimeter is allowed 0.01.
  EXPECT_NEAR(perimeter, 2.0 * std::numbers::pi * radius, 0.01);
  for (const auto& [at, count] : ends)
    EXPECT_EQ(count, 2) << at.first << ", " << at.second;
}

// Each case is a single cell at level 0.5, with corners given top-left, top-right, bottom-left,
// bottom-right. Expected segments are in cell coordinates with y = 0 at the bottom, so "bottom
// left high" cuts from the left edge midpoint (0, 0.5) to the bottom edge midpoint (0.5, 0).
// Segments are compared by index, so the output order is part of what is checked.
TEST(FieldContours, OneCellCases)
{
  struct Case
  {
    const char* what;
    double tl, tr, bl, br;
    std::vector<FieldSegment> expected;
  };
  // a is where 0.5 falls between 0.2 and 0.9, measured from the low end: (0.5 - 0.2) / 0.7 = 3/7.
  // b is the same crossing measured from the 0.9 end: (0.9 - 0.5) / 0.7 = 4/7. The two saddles
  // differ only in which side of 0.5 the corner mean lies, 0.4 in the first and 0.55 in the
  // second.
  const float a = 3.f / 7.f, b = 4.f / 7.f;
  const std::vector<Case> cases = {
      {"all low", 0.1, 0.2, 0.3, 0.4, {}},
      {"all high", 0.6, 0.7, 0.8, 0.9, {}},
      {"bottom left high", 0.0, 0.0, 1.0, 0.0, {{0.f, 0.5f, 0.5f, 0.f}}},
      {"top row high", 1.0, 1.0, 0.0, 0.0, {{0.f, 0.5f, 1.f, 0.5f}}},
      {"saddle, low centre: the high corners stay apart",
       0.6,
       0.2,
       0.2,
       0.6,
       {{0.75f, 0.f, 1.f, 0.25f}, {0.25f, 1.f, 0.f, 0.75f}}},
      {"saddle, high centre: the high corners join", 0.9, 0.2, 0.2, 0.9, {{0.f, a, a, 0.f}, {1.f, b, b, 1.f}}},
  };
  for (const Case& c : cases)
  {
    // The corner order matches the row-from-top layout of the paraboloid grid, here with one
    // column and one row of cells.
    const double grid[4] = {c.tl, c.tr, c.bl, c.br};
    std::vector<FieldSegment> got;
    extractContours(grid, 1, 1, 0.5, got);
    ASSERT_EQ(got.size(), c.expected.size()) << c.what;
    for (size_t i = 0; i < got.size(); ++i)
    {
      EXPECT_NEAR(got[i].x0, c.expected[i].x0, 1e-6) << c.what;
      EXPECT_NEAR(got[i].y0, c.expected[i].y0, 1e-6) << c.what;
      EXPECT_NEAR(got[i].x1, c.expected[i].x1, 1e-6) << c.what;
      EXPECT_NEAR(got[i].y1, c.expected[i].y1, 1e-6) << c.what;
    }
  }
}

// The pieces are raw per-cell contours at levels i / (N + 1), which for the default N = 7 gives
// 0.125 up to 0.875. Every piece end must lie close to some joined stroke the renderer keeps.
TEST(FieldContours, JoinedStrokesStayWithinAQuarterPixelOfTheCellPieces)
{
  MorphState state;
  setUp(state, {{1, 0.3, 0.5}, {2, 0.7, 0.5}, {3, 0.5, 0.8}, {4, 0.45, 0.2}});
  MorphFieldRenderer r;
  r.update(state, kRect);
  std::vector<FieldSegment> pieces;
  for (int i = 1; i <= r.levelCount(); ++i)
    extractContours(r.peakGrid().data(), r.gridColumns(), r.gridRows(), i / (r.levelCount() + 1.0), pieces);
  const std::vector<FieldSegment>& strokes = r.contourSegments();
  ASSERT_FALSE(strokes.empty());
  // Fewer than half as many strokes as pieces shows that the cell pieces were joined into longer
  // runs.
  EXPECT_LT(strokes.size() * 2, pieces.size()); // far fewer strokes than cells crossed

  // Pixel distance from (x, y) to the nearest stroke.
  const auto distanceToStrokes = [&](float x, float y) {
    double best = 1e9;
    for (const FieldSegment& s : strokes)
    {
      // Normalised differences are scaled by width and height, so one unit along x is 400 pixels
      // and along y is 200.
      const double qx = (x - s.x0) * kRect.W(), qy = (y - s.y0) * kRect.H();
      const double dx = (s.x1 - s.x0) * kRect.W(), dy = (s.y1 - s.y0) * kRect.H();
      const double len2 = dx * dx + dy * dy;
      // Clamping the projection to [0, 1] measures to the nearest point of the segment rather than
      // of its infinite line. A zero-length stroke measures to its start.
      const double f = len2 > 0 ? std::clamp((qx * dx + qy * dy) / len2, 0.0, 1.0) : 0.0;
      best = std::min(best, std::hypot(qx - f * dx, qy - f * dy));
    }
    return best;
  };
  for (const FieldSegment& p : pieces)
  {
    // 0.2501 is a quarter pixel plus slack for float rounding.
    ASSERT_LE(distanceToStrokes(p.x0, p.y0), 0.2501);
    ASSERT_LE(distanceToStrokes(p.x1, p.y1), 0.2501);
  }
}

TEST(FieldContours, LevelsFollowTheContourSetting)
{
  // Settings 0 to 5 map to the same count. Above that the count steps by 1 or 2, for example 6 to
  // 7, 9 to 11 and 14 to 19.
  const int expectedN[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 11, 13, 14, 15, 17, 19};
  for (int l = 0; l <= 14; ++l)
    EXPECT_EQ(levelCountFor(l), expectedN[l]) << l;

  MorphFieldRenderer r;
  EXPECT_EQ(r.levelCount(), 7);
  // The default of seven levels pairs with five divisions in quarters.
  EXPECT_EQ(r.levelDivisions(), (std::vector<float>{0.f, 0.25f, 0.5f, 0.75f, 1.f}));
  // 20 is above the table, so the setting clamps to 14, its top, which gives 19 levels.
  r.setIsoLevels(20);
  EXPECT_EQ(r.isoLevels(), 14);
  EXPECT_EQ(r.levelCount(), 19);
  r.setIsoLevels(5);
  EXPECT_EQ(r.levelDivisions().size(), 4u); // N = 5: thirds
  // The low end is the look's own (1, as the preferences, the state and the pad keep it): the
  // lowest setting keeps one level.
  for (const int low : {-3, 0})
  {
    r.setIsoLevels(low);
    EXPECT_EQ(r.isoLevels(), 1) << low;
    EXPECT_EQ(r.levelCount(), 1) << low;
  }
}

// ---- two points: borders, links, flow lines, labels -------------------------------------------------

TEST(FieldBorders, RunAlongTheBisectorOfTwoPoints)
{
  MorphFieldRenderer r;
  MorphState state;
  // sigma 0.1 with model 1 is narrow enough for full border strength. The strength test shows
  // model 1 fading by sigma 0.2 and reaching zero at 0.5.
  setUp(state, {{1, 0.3, 0.5}, {2, 0.7, 0.5}}, 1, 0.1);
  r.update(state, kRect);
  EXPECT_FLOAT_EQ(r.borderStrength(), 1.f);
  ASSERT_FALSE(r.borderSegments().empty());
  // Border ends may stray up to one grid cell in x from the bisector x = 0.5.
  const double cell = 1.0 / r.gridColumns();
  float lowest = 1.f, highest = 0.f;
  for (const FieldSegment& s : r.borderSegments())
  {
    EXPECT_NEAR(s.x0, 0.5, cell);
    EXPECT_NEAR(s.x1, 0.5, cell);
    lowest = std::min({lowest, s.y0, s.y1});
    highest = std::max({highest, s.y0, s.y1});
  }
  // The border must come within two rows of both the bottom and the top edge.
  EXPECT_LT(lowest, 2.0 / r.gridRows()); // from edge to edge
  EXPECT_GT(highest, 1.0 - 2.0 / r.gridRows());
  // Owners on either side of the border.
  const int stride = r.gridColumns() + 1;
  EXPECT_EQ(r.ownerGrid()[static_cast<size_t>(stride * (r.gridRows() / 2) + 2)], 1);
  EXPECT_EQ(r.ownerGrid()[static_cast<size_t>(stride * (r.gridRows() / 2) + r.gridColumns() - 2)], 2);
}

TEST(FieldBorders, StrengthFollowsModelAndFieldWidth)
{
  struct Case
  {
    int model;
    double sigma;
    float strength;
  };
  // For model 1 at sigma 0.2 the expected strength is (q - 0.85) / 0.07 with q = 1.8 / 1.98, about
  // 0.909, which gives a strength near 0.844.
  const double q = 1.8 / 1.98;
  for (const Case c : {Case{2, 1.0, 1.f}, Case{3, 2.0, 1.f}, Case{1, 0.5, 0.f}, Case{1, 1.0, 0.f},
                       Case{1, 0.2, static_cast<float>((q - 0.85) / 0.07)}, Case{0, 0.02, 1.f}})
  {
    MorphFieldRenderer r;
    MorphState state;
    setUp(state, {{1, 0.3, 0.5}, {2, 0.7, 0.5}}, c.model, c.sigma);
    r.update(state, kRect);
    EXPECT_NEAR(r.borderStrength(), c.strength, 1e-6) << c.model << " " << c.sigma;
    // The owner grid is empty exactly in the cases with zero strength, model 1 at sigma 0.5 and
    // 1.0.
    EXPECT_EQ(r.ownerGrid().empty(), c.strength == 0.f) << c.model << " " << c.sigma;
  }
}

TEST(FieldLinks, TwoPointsGetOneLinkFlowLinesIntoBothAndLabelsAtTheirLevels)
{
  MorphFieldRenderer r;
  MorphState state;
  setUp(state, {{1, 0.1, 0.5}, {2, 0.9, 0.5}});
  r.update(state, kRect);
  ASSERT_EQ(r.linkSegments().size(), 1u);

  // The flow lines start at the low place between the points and end in each point's snap zone.
  ASSERT_FALSE(r.flowSegments().empty());
  // An end counts as inside a snap zone within 1.5 snap radii, measured with the rig's own
  // distance so that its aspect applies.
  const double reach = 1.5 * state.rig.snapRadius;
  const auto endsNear = [&](double px) {
    for (const FieldSegment& s : r.flowSegments())
      if (state.rig.distanceSquared(s.x1, s.y1, px, 0.5) <= reach * reach)
        return true;
    return false;
  };
  EXPECT_TRUE(endsNear(0.1));
  EXPECT_TRUE(endsNear(0.9));
  // The first flow segment must start within 0.01 of the midpoint x = 0.5.
  EXPECT_NEAR(r.flowSegments().front().x0, 0.5, 0.01);

  // The peak weight dips to one half between the points: the levels 0.25 and 0.5 get no label,
  // 0.75 one on each side, where the field crosses it.
  ASSERT_EQ(r.labels().size(), 2u);
  // The widths are zeroed, then filled by the rig, and passed to peakWeight to evaluate the field
  // again at each label.
  Weights widths{};
  state.rig.pointWidths(widths);
  for (const FieldLabel& l : r.labels())
  {
    EXPECT_FLOAT_EQ(l.level, 0.75f);
    EXPECT_NEAR(l.y, 0.5, 1e-6);
    EXPECT_NEAR(peakWeight(state.rig, l.x, l.y, widths), 0.75, 0.01);
  }
  // Labels come ordered left to right: the first lies left of the midpoint, the second right of
  // it.
  EXPECT_LT(r.labels()[0].x, 0.5f);
  EXPECT_GT(r.labels()[1].x, 0.5f);

  // Closer points: the two crossings lie less than 60 pixels apart and only the first is labelled.
  setUp(state, {{1, 0.3, 0.5}, {2, 0.7, 0.5}});
  // The points moved, so this update recomputes and replaces the labels.
  r.update(state, kRect);
  ASSERT_EQ(r.labels().size(), 1u);
  EXPECT_LT(r.labels()[0].x, 0.5f);
}

TEST(FieldLinks, ADragFrameKeepsTheLinksAndFlowLinesOfThePictureAtRestUnderEveryModel)
{
  // Three points round a low place: the flow lines climb from it into each.
  int withFlowLines = 0;
  // Every model is checked. The drag renderer uses the coarser spacing that model gets while
  // dragging.
  for (int model = 0; model < kNumFieldModels; ++model)
  {
    MorphState state;
    setUp(state, {{1, 0.2, 0.3}, {2, 0.8, 0.3}, {3, 0.5, 0.8}}, model);
    MorphFieldRenderer rest, drag;
    rest.update(state, kRect);
    // Both drag settings are made before the first update; the cache test shows each is an input
    // that forces a recompute.
    drag.dragging = true;
    drag.sampleSpacing = MorphFieldRenderer::dragSampleSpacing(model);
    drag.update(state, kRect);
    EXPECT_EQ(drag.linkSegments().size(), rest.linkSegments().size()) << model;
    EXPECT_FALSE(drag.contourSegments().empty()) << model;
    // A model with no flow lines at rest is still checked for equal link counts and nonempty
    // contours above.
    if (rest.flowSegments().empty())
      continue; // the wide plain Gaussian climbs into no snap zone
    ++withFlowLines;
    ASSERT_FALSE(drag.flowSegments().empty()) << model;
    // Every point that the picture at rest reaches with a flow line is reached while dragging.
    const double reach = 1.5 * state.rig.snapRadius;
    const auto reached = [&](const MorphFieldRenderer& r, const MorphPoint& p) {
      return std::any_of(r.flowSegments().begin(), r.flowSegments().end(), [&](const FieldSegment& s) {
        return state.rig.distanceSquared(s.x1, s.y1, p.x, p.y) <= reach * reach;
      });
    };
    for (int k = 1; k <= 3; ++k)
    {
      const MorphPoint& p = state.rig.points[static_cast<size_t>(k)];
      if (reached(rest, p))
      {
        EXPECT_TRUE(reached(drag, p)) << "model " << model << ", point " << k;
      }
    }
  }
  // At least three models must produce flow lines, so the reach comparison runs for most of them.
  EXPECT_GE(withFlowLines, 3);
}

// ---- the cache ----------------------------------------------------------------------------------------

TEST(FieldCache, RecomputesOnlyWhenAnInputChanges)
{
  // Each case starts from a fresh renderer that has computed once. The case then changes one thing
  // and updates again, and the test counts whether that update recomputed.
  struct Case
  {
    const char* what;
    std::function<void(MorphState&, MorphFieldRenderer&, IRECT&)> change;
    bool recomputes;
  };
  // Presentation inputs leave the count at 1, including sounds, selection, contrasts, brightness,
  // grid step and translation. Geometry inputs raise it to 2, even a 1e-9 shift. The default
  // setting is 6, which gives the seven levels asserted earlier, so calling setIsoLevels(6)
  // changes no value yet still invalidates the cache. Only points 1 to 3 are active and the model
  // is 1, so point 9 and neighbour rank 3 belong to nothing drawn.
  const std::vector<Case> cases = {
      {"nothing", [](MorphState&, MorphFieldRenderer&, IRECT&) {}, false},
      {"rectangle moved by 20 px", [](MorphState&, MorphFieldRenderer&, IRECT& r) { r = r.GetTranslated(20.f, 20.f); },
       false},
      {"a point's sound", [](MorphState& s, MorphFieldRenderer&, IRECT&) { s.rig.points[1].values[3] = 0.9; }, false},
      {"edit point and selection",
       [](MorphState& s, MorphFieldRenderer&, IRECT&) {
         s.selection = 2;
         s.rig.editPoint = 1;
       },
       false},
      {"contrasts",
       [](MorphState& s, MorphFieldRenderer&, IRECT&) {
         s.rig.shapeContrast = 1.0;
         s.rig.cutoffContrast = 1.0;
       },
       false},
      {"brightness and grid step",
       [](MorphState&, MorphFieldRenderer& r, IRECT&) {
         r.lineBrightness = 0.9f;
         r.gridStep = 0.2f;
       },
       false},
      {"an inactive point moved", [](MorphState& s, MorphFieldRenderer&, IRECT&) { s.rig.points[9].x = 0.1; }, false},
      {"another model's neighbour rank",
       [](MorphState& s, MorphFieldRenderer&, IRECT&) { s.rig.neighborIndex[3] = 3.0; }, false},
      {"an active point's x", [](MorphState& s, MorphFieldRenderer&, IRECT&) { s.rig.points[2].x += 1e-9; }, true},
      {"a point switched on", [](MorphState& s, MorphFieldRenderer&, IRECT&) { s.rig.points[9].active = true; }, true},
      {"sigma", [](MorphState& s, MorphFieldRenderer&, IRECT&) { s.rig.setSigma(0.5); }, true},
      {"model", [](MorphState& s, MorphFieldRenderer&, IRECT&) { s.rig.model = 3; }, true},
      {"this model's neighbour rank", [](MorphState& s, MorphFieldRenderer&, IRECT&) { s.rig.neighborIndex[1] = 3.0; },
       true},
      {"snap radius", [](MorphState& s, MorphFieldRenderer&, IRECT&) { s.rig.snapRadius *= 2.0; }, true},
      {"point scale", [](MorphState& s, MorphFieldRenderer&, IRECT&) { s.pointScale = 1.5; }, true},
      {"rectangle resized, same aspect",
       [](MorphState&, MorphFieldRenderer&, IRECT& r) { r = IRECT(r.L, r.T, r.L + 2 * r.W(), r.T + 2 * r.H()); }, true},
      {"rectangle resized", [](MorphState&, MorphFieldRenderer&, IRECT& r) { r.R += 50.f; }, true},
      {"contour setting, even the same", [](MorphState&, MorphFieldRenderer& r, IRECT&) { r.setIsoLevels(6); }, true},
      {"sample spacing", [](MorphState&, MorphFieldRenderer& r, IRECT&) { r.sampleSpacing = 3.f; }, true},
      {"a drag begins", [](MorphState&, MorphFieldRenderer& r, IRECT&) { r.dragging = true; }, true},
  };
  for (const Case& c : cases)
  {
    MorphState state;
    setUp(state, {{1, 0.3, 0.5}, {2, 0.7, 0.5}, {3, 0.5, 0.8}});
    MorphFieldRenderer r;
    IRECT rect = kRect;
    r.update(state, rect);
    // A second update with unchanged inputs must hit the cache, leaving exactly one recompute.
    r.update(state, rect);
    ASSERT_EQ(r.recomputeCount(), 1u) << c.what;
    c.change(state, r, rect);
    r.update(state, rect);
    EXPECT_EQ(r.recomputeCount(), c.recomputes ? 2u : 1u) << c.what;
    // rect() reports the latest rectangle even when the update reused the cached geometry, as
    // after a pure translation.
    EXPECT_EQ(r.rect(), rect) << c.what;
  }
}

// Three identical frames with NaN inputs must count one recompute, so a NaN compared with the NaN
// seen before must not count as a change.
TEST(FieldCache, AnInputThatIsNotANumberRecomputesOnceAndDrawsNoNaN)
{
  MorphState state;
  setUp(state, {{1, 0.3, 0.5}, {2, 0.7, 0.5}, {3, 0.5, 0.8}});
  MorphFieldRenderer r;
  const double* grid = r.peakGrid().data();
  state.rig.sigma = kNaN;
  state.rig.points[2].x = kNaN;
  for (int frame = 0; frame < 3; ++frame)
    r.update(state, kRect);
  EXPECT_EQ(r.recomputeCount(), 1u);
  expectSound(r, grid, "not-a-number inputs");
  // With point 2 left out, the one link joins points 1 and 3.
  EXPECT_EQ(r.linkSegments().size(), 1u); // point 2 takes no part
}

// ---- degenerate inputs ------------------------------------------------------------------------------

TEST(FieldDegenerate, InputsGiveFiniteBoundedPictures)
{
  struct Case
  {
    const char* what;
    std::function<void(MorphState&, MorphFieldRenderer&, IRECT&)> setup;
    bool emptyPicture;
  };
  // Overwrites every point in the rig with an active point at the same spot.
  const auto allAt = [](MorphState& s, double x, double y) {
    for (MorphPoint& p : s.rig.points)
      p = MorphPoint{x, y, true};
  };
  // The first five cases give rectangles with no usable area: zero width, inverted, half a pixel,
  // or a NaN or infinite right edge. Their picture must be empty. Every other case must still
  // produce at least kMinColumns columns, however odd its inputs.
  const std::vector<Case> cases = {
      {"no area", [](MorphState&, MorphFieldRenderer&, IRECT& r) { r = IRECT(10.f, 10.f, 10.f, 100.f); }, true},
      {"upside down", [](MorphState&, MorphFieldRenderer&, IRECT& r) { r = IRECT(10.f, 100.f, 200.f, 10.f); }, true},
      {"half a pixel wide", [](MorphState&, MorphFieldRenderer&, IRECT& r) { r = IRECT(10.f, 10.f, 10.5f, 100.f); },
       true},
      {"rectangle not a number",
       [](MorphState&, MorphFieldRenderer&, IRECT& r) { r.R = std::numeric_limits<float>::quiet_NaN(); }, true},
      {"rectangle infinite",
       [](MorphState&, MorphFieldRenderer&, IRECT& r) { r.R = std::numeric_limits<float>::infinity(); }, true},
      {"no active point",
       [](MorphState& s, MorphFieldRenderer&, IRECT&) {
         for (MorphPoint& p : s.rig.points)
           p.active = false;
       },
       false},
      {"one active point",
       [](MorphState& s, MorphFieldRenderer&, IRECT&) { s.rig.points[2].active = s.rig.points[3].active = false; },
       false},
      {"all 17 points on one spot", [&](MorphState& s, MorphFieldRenderer&, IRECT&) { allAt(s, 0.4, 0.6); }, false},
      {"all 17 on one spot, compact kernel",
       [&](MorphState& s, MorphFieldRenderer&, IRECT&) {
         allAt(s, 0.4, 0.6);
         s.rig.model = 2;
       },
       false},
      {"two points 1e-9 apart, narrowest field",
       [](MorphState& s, MorphFieldRenderer&, IRECT&) {
         s.rig.points[2] = MorphPoint{0.3 + 1e-9, 0.5, true};
         // Together with the two points 1e-9 apart, sigma 0 gives the narrowest field on the most
         // nearly coincident pair.
         s.rig.setSigma(0.0);
       },
       false},
      {"three in a row",
       [](MorphState& s, MorphFieldRenderer&, IRECT&) {
         s.rig.points[3] = MorphPoint{0.5, 0.5, true};
       },
       false},
      {"points off the field",
       [](MorphState& s, MorphFieldRenderer&, IRECT&) {
         s.rig.points[1] = MorphPoint{-3.0, 0.5, true};
         // A coordinate of 1e300 overflows to infinity when squared in any distance.
         s.rig.points[2] = MorphPoint{1e300, -1e300, true};
       },
       false},
      {"settings not finite",
       [](MorphState& s, MorphFieldRenderer&, IRECT&) {
         s.rig.aspect = kNaN;
         s.rig.snapRadius = std::numeric_limits<double>::infinity();
         s.rig.kernelTail = kNaN;
         s.rig.model = 3;
       },
       false},
      {"zero widths and aspect",
       [](MorphState& s, MorphFieldRenderer&, IRECT&) {
         s.rig.neighborIndex[1] = 0.0;
         s.rig.aspect = 0.0;
       },
       false},
      {"sample spacing zero", [](MorphState&, MorphFieldRenderer& r, IRECT&) { r.sampleSpacing = 0.f; }, false},
      {"sample spacing not a number",
       [](MorphState&, MorphFieldRenderer& r, IRECT&) { r.sampleSpacing = std::numeric_limits<float>::quiet_NaN(); },
       false},
      {"huge rectangle", [](MorphState&, MorphFieldRenderer&, IRECT& r) { r = IRECT(0.f, 0.f, 1e7f, 1e7f); }, false},
      {"model 4 with a huge sample grid",
       [](MorphState& s, MorphFieldRenderer&, IRECT&) {
         s.rig.model = 4;
         // 1 << 30 still fits in an int; only the grid limits keep the picture bounded.
         s.rig.nnSamples = 1 << 30;
       },
       false},
  };
  for (const Case& c : cases)
  {
    MorphState state;
    setUp(state, {{1, 0.3, 0.5}, {2, 0.7, 0.5}, {3, 0.5, 0.8}});
    MorphFieldRenderer r;
    // The pointer is taken before setup and update, so expectSound can tell whether any later step
    // reallocated the grid.
    const double* grid = r.peakGrid().data();
    IRECT rect = kRect;
    c.setup(state, r, rect);
    r.update(state, rect);
    expectSound(r, grid, c.what);
    if (c.emptyPicture)
      EXPECT_TRUE(r.peakGrid().empty() && r.contourSegments().empty() && r.linkSegments().empty()) << c.what;
    else
      EXPECT_GE(r.gridColumns(), MorphFieldRenderer::kMinColumns) << c.what;
  }
}

// ---- drawing ------------------------------------------------------------------------------------------

/// An offscreen editor showing one field control over kRect.
struct DrawnField
{
  // delegate is declared before graphics, so it is built first and exists when graphics takes it.
  // Both are ready before this body attaches the control.
  DrawnField(MorphState& state, float brightness)
  {
    auto* field = new FieldControl(kRect, state, COLOR_BLACK);
    field->renderer.lineBrightness = brightness;
    graphics.AttachControl(field);
    // A full frame is drawn at once, so pixels can be read as soon as the object is constructed.
    graphics.DrawFullFrame();
  }
  /// True when a pixel within one pixel of (x, y) is lit.
  bool litNear(float x, float y) const
  {
    // Checks the 3 by 3 pixel block around (x, y). Any nonzero red channel on the black background
    // counts as lit.
    for (float dx = -1.f; dx <= 1.f; dx += 1.f)
      for (float dy = -1.f; dy <= 1.f; dy += 1.f)
        if (graphics.GetPixel(x + dx, y + dy).R > 0)
          return true;
    return false;
  }
  NoParamsDelegate delegate;
  // The 420 by 240 canvas holds all of kRect, whose right and bottom edges lie at 410 and 220.
  IGraphics graphics{delegate, 420, 240};
};

TEST(FieldDraw, BrightnessHidesThePictureThenTheGrid)
{
  struct Case
  {
    float brightness;
    bool grid, lines;
  };
  // The grid vanishes at a higher brightness than the lines. At 0.0015 only the lines remain, and
  // at 0.001 both are gone.
  for (const Case c : {Case{0.42f, true, true}, Case{0.0015f, false, true}, Case{0.001f, false, false}})
  {
    // The grid alone: no point is active. The first vertical line right of the centre lies at
    // x = centre + m / 2 with m = 400 / 11; none runs through the centre.
    MorphState empty;
    const DrawnField grid(empty, c.brightness);
    const float x = kRect.MW() + kRect.W() / 22.f;
    EXPECT_EQ(grid.litNear(x, kRect.T + 5.f), c.grid) << c.brightness;
    // No grid line runs through the centre, so it stays dark at any brightness.
    EXPECT_FALSE(grid.litNear(kRect.MW(), kRect.T + 5.f)) << c.brightness;

    // The dotted link between two points along y = 0.5.
    MorphState state;
    setUp(state, {{1, 0.3, 0.5}, {2, 0.7, 0.5}});
    const DrawnField field(state, c.brightness);
    bool lit = false;
    // Scans 0.35 to 0.45 of the width along the middle row, between the points at 0.3 and 0.7. The
    // link is dotted, so one probe could fall in a gap; a span of pixels catches a dot.
    for (float px = kRect.L + 0.35f * kRect.W(); px < kRect.L + 0.45f * kRect.W(); px += 1.f)
      lit = lit || field.litNear(px, kRect.MH());
    EXPECT_EQ(lit, c.lines) << c.brightness;
  }
}

} // namespace
