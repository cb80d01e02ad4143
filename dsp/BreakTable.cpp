// Builds and reads the break stage's table: audio thread (the filter engine's passes) or a test's
// thread. The stage is evaluated through the lane forms the stereo kernel uses (BreakLanes.h),
// two inputs at a time.
#include "dsp/BreakTable.h"

#include "dsp/BreakLanes.h"
#include "dsp/BreakShapes.h"
#include "dsp/LadderFilter.h"
#include "dsp/Saturation.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>

#if defined(KORVEL_HAS_LANES)

namespace
{

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// A cell's cubics are stored in w = kFineCells f, f the fraction of the cell.
constexpr double kW = static_cast<double>(BreakTable::kFineCells);
// A record whose read is NaN: the stage itself is taken there.
constexpr BreakTable::Cell kStage{std::numeric_limits<float>::quiet_NaN(), 0.0F, 0.0F, 0.0F};

bool jumpingShape(breakshape::BreakShape shape) noexcept { return breakShapeFacts(shape).jumps; }

} // namespace

#endif

bool BreakTable::worthTabulating(const BreakSettings& s) noexcept
{
#if defined(KORVEL_HAS_LANES)
  if (!(s.intensity > 0.0))
    return false;
  const bool second = s.blend > 0.0;
  // Doubled or inverted, every shape but the cheap ones is dearer than a read.
  const bool repeated = s.doubling > 0.0 || s.invert;
  const auto worth = [&](breakshape::BreakShape shape) {
    switch (breakShapeFacts(shape).cost)
    {
      case BreakShapeCost::Cheap: return false;
      case BreakShapeCost::Power: return repeated;
      case BreakShapeCost::SpreadingPower: return repeated || s.linearInput;
      case BreakShapeCost::Costly: return true;
    }
    return false;
  };
  return worth(s.shapeA) || (second && worth(s.shapeB));
#else
  (void)s;
  return false;
#endif
}

bool BreakTable::characterMayTabulate(double character) noexcept
{
#if defined(KORVEL_HAS_LANES)
  breakshape::BreakShape a = breakshape::kSignedRoot, b = breakshape::kSignedRoot;
  double blend = 0.0;
  LadderFilter::breakShapesOf(character, a, b, blend);
  const auto costs = [](breakshape::BreakShape shape) { return breakShapeFacts(shape).cost != BreakShapeCost::Cheap; };
  return costs(a) || (blend > 0.0 && costs(b));
#else
  (void)character;
  return false;
#endif
}

double BreakTable::at(double x) const noexcept
{
  const double t = x * mPositionScale + mPositionOffset;
  if (!(t >= static_cast<double>(kFineCells) && t < static_cast<double>(kFineCells * (kCells + 1))))
    return std::numeric_limits<double>::quiet_NaN();
  const auto whole = static_cast<std::size_t>(t);
  const std::size_t cell = whole / kFineCells - 1;
  const std::uint32_t place = mPlaces[cell];
  const std::size_t record = recordOffset(place, whole) / sizeof(Cell);
  const double start = static_cast<double>(whole & positionMask(place));
  const double q = cubicAt(mRecords[record], mBases[cell], t - start);
  if (((place & kSplitFlag) == 0 || x < mSplits[cell]) && !std::isnan(q))
    return q;
  double v = 0.0;
  return readPiece(cell, x, t - start, v) ? v : std::numeric_limits<double>::quiet_NaN();
}

#if defined(KORVEL_HAS_LANES)

namespace
{

// A jump of the stage (or of the first pass): the last input before it and the first after it,
// with the stage and the first pass at both.
struct Jump
{
  double left;
  double right;
  bool exact; // left and right are neighbouring inputs (else a narrow bracket to refine)
  double stageLeft = 0.0, stageRight = 0.0, firstLeft = 0.0, firstRight = 0.0;
};

// A few jumps; more than it holds marks it overflowed (the cell then takes the stage).
struct Jumps
{
  std::array<Jump, 6> at{};
  std::size_t count = 0;
  bool overflow = false;

  /// In order of place (an insertion sort: a handful of entries, and no bounds a compiler must
  /// take on trust).
  void sortByPlace() noexcept
  {
    for (std::size_t i = 1; i < count; ++i)
      for (std::size_t k = i; k > 0 && at[k].right < at[k - 1].right; --k)
        std::swap(at[k], at[k - 1]);
  }

  void add(const Jump& j) noexcept
  {
    if (count == at.size())
      overflow = true;
    else
      at[count++] = j;
  }
};

// The jumps of the first pass whose first input on the right lies in (a, b].
void firstPassJumps(const BreakSettings& s, const breakshape::VariationTerms& t, double a, double b,
                    Jumps& out) noexcept
{
  const auto add = [&](double left, double right, bool exact) {
    if (right > a && right <= b)
      out.add({left, right, exact});
  };
  // A bracket around a jump whose place is known to a few units in the last place.
  const auto near = [&](double x) {
    const double d = 1e-12 * std::max(1.0, std::abs(x));
    add(x - d, x + d, false);
  };
  const auto shapeJumps = [&](breakshape::BreakShape shape) {
    using namespace breakshape;
    switch (shape)
    {
      case kQuantise: {
        // trunc(x q) steps where x q passes a whole number other than 0.
        const double q = t.quantSteps;
        const double k0 = std::ceil(std::min(a, b) * q - 1.0);
        const double k1 = std::floor(std::max(a, b) * q + 1.0);
        if (!(k1 - k0 < 16.0))
        {
          out.overflow = true;
          return;
        }
        for (double k = k0; k <= k1; ++k)
          if (k != 0.0)
            near(k / q);
        return;
      }
      case kNegativeRipple: {
        // The ripple takes over below -c: -c itself is on the right.
        const double edge = 0.0 - t.rippleEdge;
        add(std::nextafter(edge, -kInfinity), edge, true);
        return;
      }
      case kGlitch: {
        // The window is (low, high); the remainder of (x + v / 2 + 0.05) 4 by 1.5 wraps inside it.
        add(t.glitchLow, std::nextafter(t.glitchLow, kInfinity), true);
        add(std::nextafter(t.glitchHigh, -kInfinity), t.glitchHigh, true);
        const double offset = s.variation * 0.5 + 0.05;
        for (double k = std::floor((t.glitchLow + offset) * 4.0 / 1.5); k * 0.375 - offset < t.glitchHigh; ++k)
          if (k * 0.375 - offset > t.glitchLow)
            near(k * 0.375 - offset);
        return;
      }
      default: return;
    }
  };
  shapeJumps(s.shapeA);
  if (s.blend > 0.0 && s.shapeB != s.shapeA)
    shapeJumps(s.shapeB);
}

// The cubic through four values at equal steps over [u0, u1] (a fraction of the cell), checked at
// the three points midway between them.
struct Cubic
{
  double c0, c1, c2, c3;

  double at(double f) const noexcept { return (c1 * f + c0) + f * f * (c3 * f + c2); }

  static Cubic through(double u0, double u1, const double (&v)[4]) noexcept
  {
    // Forward differences give the cubic in g = (f - u0) / d, g = 0..3; then g = a f + b.
    const double d1 = v[1] - v[0];
    const double d2 = v[2] - 2.0 * v[1] + v[0];
    const double d3 = v[3] - 3.0 * v[2] + 3.0 * v[1] - v[0];
    const double g0 = v[0];
    const double g1 = d1 - 0.5 * d2 + d3 / 3.0;
    const double g2 = 0.5 * (d2 - d3);
    const double g3 = d3 / 6.0;
    const double a = 3.0 / (u1 - u0);
    return Cubic{g0, g1, g2, g3}.in(a, -u0 * a);
  }

  /// The same cubic in a variable x where its own variable is a x + b.
  Cubic in(double a, double b) const noexcept
  {
    return {((c3 * b + c2) * b + c1) * b + c0, ((3.0 * c3 * b + 2.0 * c2) * b + c1) * a, (3.0 * c3 * b + c2) * a * a,
            c3 * a * a * a};
  }

  /// The largest difference from the stage at the points midway between the four the cubic goes
  /// through (infinite where one of them is NaN).
  double missBy(double u0, double u1, const double (&mid)[3]) const noexcept
  {
    double worst = 0.0;
    for (int k = 0; k < 3; ++k)
    {
      const double d = std::abs(at(u0 + (u1 - u0) * (2 * k + 1) / 6.0) - mid[k]);
      worst = d <= worst ? worst : (d > worst ? d : kInfinity);
    }
    return worst;
  }

  bool follows(double u0, double u1, const double (&mid)[3], double tolerance) const noexcept
  {
    return missBy(u0, u1, mid) <= tolerance;
  }

  /// The record of this cubic, less base, in a variable s times its own (rounded to single
  /// precision), or nothing where the record misses the stage between the four points the cubic
  /// goes through.
  std::optional<BreakTable::Cell> stored(double base, double s, double u0, double u1, const double (&mid)[3],
                                         double tolerance) const noexcept
  {
    const Cubic c = in(1.0 / s, 0.0);
    const BreakTable::Cell r{static_cast<float>(c.c0 - base), static_cast<float>(c.c1), static_cast<float>(c.c2),
                             static_cast<float>(c.c3)};
    const Cubic back = Cubic{static_cast<double>(r.c0) + base, r.c1, r.c2, r.c3}.in(s, 0.0);
    if (!back.follows(u0, u1, mid, tolerance))
      return std::nullopt;
    return r;
  }
  /// As a piece in a variable s times its own (w for a whole cell: kW).
  BreakTable::Piece piece(double s) const noexcept
  {
    const Cubic c = in(1.0 / s, 0.0);
    return {c.c0, c.c1, c.c2, c.c3};
  }
};

} // namespace

// The stage and its first pass, two inputs at a time, counting the evaluations.
class BreakTable::Probe
{
public:
  explicit Probe(const LadderFilter& ladder) noexcept
    : mLanes(ladder, ladder)
  {}

  void at(double x0, double x1, double& stage0, double& stage1, double& first0, double& first1) noexcept
  {
    const lanes::V m = lanes::pair(x0, x1);
    const lanes::V first = mLanes.first(m);
    const lanes::V stage = mLanes.after(m, first);
    stage0 = lanes::lane0(stage);
    stage1 = lanes::lane1(stage);
    first0 = lanes::lane0(first);
    first1 = lanes::lane1(first);
    ++mCount;
  }
  std::size_t count() const noexcept { return mCount; }

private:
  lanes::BreakLanes mLanes;
  std::size_t mCount = 0;
};

namespace
{

// Narrows the bracket of a jump of the stage whose place is known only roughly, keeping the part
// of it across which the stage changes most (thirds, then halves), down to neighbouring inputs:
// an input that lies exactly on the jump (a saturated stage input of exactly 1 on a quantiser
// step) must read its own side.
template <class P>
void narrowByValue(P& probe, Jump& j) noexcept
{
  double sl = 0.0, sr = 0.0, unused0 = 0.0, unused1 = 0.0;
  probe.at(j.left, j.right, sl, sr, unused0, unused1);
  for (int step = 0; step < 200; ++step)
  {
    const double w = j.right - j.left;
    const double m1 = j.left + w / 3.0;
    const double m2 = j.left + 2.0 * w / 3.0;
    if (!(m1 > j.left && m2 < j.right && m1 < m2))
    {
      const double mid = j.left + 0.5 * w;
      if (!(mid > j.left && mid < j.right))
        return;
      double sm = 0.0, unused2 = 0.0;
      probe.at(mid, mid, sm, unused2, unused0, unused1);
      if (std::abs(sm - sl) >= std::abs(sr - sm))
        j.right = mid, sr = sm;
      else
        j.left = mid, sl = sm;
      continue;
    }
    double s1 = 0.0, s2 = 0.0;
    probe.at(m1, m2, s1, s2, unused0, unused1);
    const double d0 = std::abs(s1 - sl), d1 = std::abs(s2 - s1), d2 = std::abs(sr - s2);
    if (d0 >= d1 && d0 >= d2)
      j.right = m1, sr = s1;
    else if (d1 >= d2)
      j.left = m1, j.right = m2, sl = s1, sr = s2;
    else
      j.left = m2, sl = s2;
  }
}

// The crossing of the first pass over threshold between a (on one side) and b (on the other),
// narrowed to neighbouring inputs: the place where the second pass jumps.
template <class P>
Jump crossing(P& probe, double a, double fa, double b, double threshold) noexcept
{
  double unused0 = 0.0, unused1 = 0.0;
  const bool sideA = fa >= threshold;
  for (int step = 0; step < 200; ++step)
  {
    const double w = b - a;
    const double m1 = a + w / 3.0;
    const double m2 = a + 2.0 * w / 3.0;
    if (!(m1 > a && m2 < b && m1 < m2))
    {
      const double mid = a + 0.5 * w;
      if (!(mid > a && mid < b))
        break;
      double f = 0.0, unused2 = 0.0;
      probe.at(mid, mid, unused0, unused1, f, unused2);
      ((f >= threshold) == sideA ? a : b) = mid;
      continue;
    }
    double f1 = 0.0, f2 = 0.0;
    probe.at(m1, m2, unused0, unused1, f1, f2);
    if ((f1 >= threshold) != sideA)
      b = m1;
    else if ((f2 >= threshold) != sideA)
      a = m1, b = m2;
    else
      a = m2;
  }
  return {a, b, true};
}

// The cubics either side of a jump (the last input before it left, the first after it right, the
// stage there stageLeft and stageRight) inside [x0, x1], where the stage is s0 and s1: each through
// the values at its ends and thirds, in the fraction of [x0, x1] (perUnit of them per unit of
// input), over [0, to] and [from, 1].
struct Sides
{
  Cubic before;
  Cubic after;
  double to;
  double from;
  // The stage midway between the points each goes through.
  double midBefore[3];
  double midAfter[3];

  double missBy() const noexcept
  {
    return std::max(before.missBy(0.0, to, midBefore), after.missBy(from, 1.0, midAfter));
  }
  bool follow(double tolerance) const noexcept
  {
    return before.follows(0.0, to, midBefore, tolerance) && after.follows(from, 1.0, midAfter, tolerance);
  }
};

template <class P>
Sides sidesOf(P& probe, double x0, double x1, double perUnit, double s0, double s1, double left, double right,
              double stageLeft, double stageRight) noexcept
{
  const double ll = left - x0;
  const double rr = x1 - right;
  // l[k - 1] and r[k - 1]: the stage at k sixths of each side (k = 1..6).
  double l[6], r[6], unused[2];
  for (int k = 1; k < 6; k += 2)
  {
    probe.at(x0 + ll * k / 6.0, x0 + ll * (k + 1) / 6.0, l[k - 1], l[k], unused[0], unused[1]);
    probe.at(right + rr * (k - 1) / 6.0 + rr / 6.0, right + rr * (k + 1) / 6.0, r[k - 1], r[k], unused[0], unused[1]);
  }
  const double to = (left - x0) * perUnit;
  const double from = (right - x0) * perUnit;
  return {Cubic::through(0.0, to, {s0, l[1], l[3], stageLeft}),
          Cubic::through(from, 1.0, {stageRight, r[1], r[3], s1}),
          to,
          from,
          {l[0], l[2], l[4]},
          {r[0], r[2], r[4]}};
}

} // namespace

void BreakTable::start(const LadderFilter& ladder) noexcept
{
  mSettings = ladder.breakSettings();
  mStarted = true;
  mSteps = 0;
  Probe probe(ladder);
  beginCells(probe, mSettings.linearInput ? kLinearReach : 0.0);
}

void BreakTable::beginCells(Probe& probe, double reach) noexcept
{
  mComplete = false;
  mReach = reach;
  mNext = 0;
  mPieceCount = 0;
  mFineUsed = 0;
  mPieceOf.fill(kNone);
  mPieceBefore.fill(kNone);
  mPiecesFrom.fill(-kInfinity);
  mPiecesTo.fill(kInfinity);
  for (std::size_t i = 0; i < kCells; ++i)
    mPlaces[i] = static_cast<std::uint32_t>(i * sizeof(Cell)) << kPlaceShift;
  // The saturated stage input spans the curve's end values (every curve rises), a linear share
  // carries it further (kLinearReach, kWideReach); a small margin keeps the quadratic reads
  // between the last points inside.
  const SaturationCurve curve(mSettings.saturationType);
  double low = curve.atPoint(0.0);
  double high = curve.atPoint(kSaturationLast);
  const double saturatedWidth = high - low;
  low -= saturatedWidth * reach;
  high += saturatedWidth * reach;
  const double margin = (high - low) * 1e-6;
  mTightening = saturatedWidth / (high - low);
  low -= margin;
  high += margin;
  mLow = low;
  mCellsPerUnit = static_cast<double>(kCells) / (high - low);
  mPositionScale = static_cast<double>(kFineCells) * mCellsPerUnit;
  mPositionOffset = static_cast<double>(kFineCells) * (1.0 - low * mCellsPerUnit);
  double unusedStage = 0.0, unusedFirst = 0.0;
  probe.at(low, low, mStartStage, unusedStage, mStartFirst, unusedFirst);
}

bool BreakTable::advance(const LadderFilter& ladder, std::size_t work) noexcept
{
  const BreakSettings settings = ladder.breakSettings();
  if (!buildingFor(settings))
    return holds(settings);
  Probe probe(ladder);
  while (!mComplete && probe.count() < work)
  {
    const std::size_t before = probe.count();
    buildCell(probe);
    // The narrow reach's last cell: where the stage is smooth beyond the saturated range, the
    // cells are built again over the wide reach (the start counted in this step).
    if (mComplete && mReach == kLinearReach && smoothBeyondSaturation())
      beginCells(probe, kWideReach);
    mStepWork[mSteps++] = static_cast<std::uint32_t>(probe.count() - before);
  }
  return mComplete;
}

bool BreakTable::smoothBeyondSaturation() const noexcept
{
  // The cells wholly beyond either end of the saturated range: reach / (1 + 2 reach) of them.
  const auto beyond = static_cast<std::size_t>(static_cast<double>(kCells) * mReach / (1.0 + 2.0 * mReach));
  std::size_t whole[2] = {0, 0};
  for (std::size_t k = 0; k < beyond; ++k)
    for (const std::size_t i : {k, kCells - 1 - k})
    {
      const std::uint32_t place = mPlaces[i];
      if ((place & (kFinerMask | kSplitFlag)) == 0 && !std::isnan(mRecords[i].c0))
        ++whole[i == k ? 0 : 1];
    }
  const double enough = kMostlyWhole * static_cast<double>(beyond);
  return beyond > 0 && static_cast<double>(whole[0]) >= enough && static_cast<double>(whole[1]) >= enough;
}

void BreakTable::buildCell(Probe& probe) noexcept
{
  const std::size_t i = mNext;
  const double width = 1.0 / mCellsPerUnit;
  // The cell's start, its sixths and its end (the next cell's start, formed the same way).
  double x[7];
  for (int k = 0; k < 7; ++k)
    x[k] = mLow + (static_cast<double>(i) + k / 6.0) * width;
  double s[7] = {mStartStage};
  double p[7] = {mStartFirst};
  for (int k = 1; k < 7; k += 2)
    probe.at(x[k], x[k + 1], s[k], s[k + 1], p[k], p[k + 1]);
  mStartStage = s[6];
  mStartFirst = p[6];
  ++mNext;
  mComplete = mNext == kCells;

  const breakshape::VariationTerms terms = breakshape::VariationTerms::of(mSettings.variation);
  Jumps jumps;
  firstPassJumps(mSettings, terms, x[0], x[6], jumps);
  for (std::size_t k = 0; k < jumps.count; ++k)
  {
    Jump& j = jumps.at[k];
    if (!j.exact)
      narrowByValue(probe, j);
    probe.at(j.left, j.right, j.stageLeft, j.stageRight, j.firstLeft, j.firstRight);
  }
  jumps.sortByPlace();

  // The second pass jumps where the first pass crosses one of the shapes' jumps: between the
  // sixths (and the first pass's own jumps) each crossing is bracketed and narrowed.
  const bool secondJumps = mSettings.doubling > 0.0 &&
      (jumpingShape(mSettings.shapeA) || (mSettings.blend > 0.0 && jumpingShape(mSettings.shapeB)));
  Jumps all = jumps;
  if (secondJumps && !jumps.overflow)
  {
    const auto crossings = [&](double xa, double ya, double xb, double yb) {
      Jumps thresholds;
      firstPassJumps(mSettings, terms, std::min(ya, yb), std::max(ya, yb), thresholds);
      if (thresholds.overflow || thresholds.count > 1)
        all.overflow = true;
      else if (thresholds.count == 1)
      {
        const Jump& t = thresholds.at[0];
        Jump j = crossing(probe, xa, ya, xb, t.exact ? t.right : 0.5 * (t.left + t.right));
        probe.at(j.left, j.right, j.stageLeft, j.stageRight, j.firstLeft, j.firstRight);
        all.add(j);
      }
    };
    std::size_t next = 0;
    for (int k = 0; k < 6 && !all.overflow; ++k)
    {
      double xa = x[k];
      double ya = p[k];
      for (; next < jumps.count && jumps.at[next].right <= x[k + 1]; ++next)
      {
        crossings(xa, ya, jumps.at[next].left, jumps.at[next].firstLeft);
        xa = jumps.at[next].right;
        ya = jumps.at[next].firstRight;
      }
      crossings(xa, ya, x[k + 1], p[k + 1]);
    }
  }

  Cell& cell = mRecords[i];
  cell = kStage; // the stage itself, unless a fit below follows it
  mSplits[i] = kInfinity;
  mBases[i] = s[0];
  // The cells at 0 take the stage itself: a decaying sound's last bits pass through them, and the
  // stage there is exact where a cubic would leave a residue of its tolerance that keeps the loop
  // from settling where the stage itself lets it (or wakes it again).
  if (all.overflow || all.count > 1 || (x[0] <= 0.0 && x[6] >= 0.0))
    return;
  if (all.count == 0)
  {
    const Cubic whole = Cubic::through(0.0, 1.0, {s[0], s[2], s[4], s[6]});
    const auto c = whole.stored(s[0], kW, 0.0, 1.0, {s[1], s[3], s[5]}, toleranceOf(kFineCells));
    if (c)
      cell = *c;
    else
      buildFine(probe, i, x[0], s[0], whole.missBy(0.0, 1.0, {s[1], s[3], s[5]}));
    return;
  }
  // One jump: a cubic on each side, each through the values at its ends and thirds. They are held
  // to a finest cell's tolerance only: a closer bound would cut most such cells finer, into more
  // lines for a signal to read. Where the stage swings too fast for them, the cell is cut finer
  // around the jump.
  const Jump& j = all.at[0];
  if (!(j.left >= x[0] && j.right <= x[6]))
    return;
  const Sides sides = sidesOf(probe, x[0], x[6], mCellsPerUnit, s[0], s[6], j.left, j.right, j.stageLeft, j.stageRight);
  const auto a = mPieceCount == kMaxPieces
      ? std::nullopt
      : sides.before.stored(s[0], kW, 0.0, sides.to, sides.midBefore, toleranceOf(1));
  if (!a || !sides.after.follows(sides.from, 1.0, sides.midAfter, toleranceOf(1)))
  {
    const Edge edge{j.left, j.right, j.stageLeft, j.stageRight};
    buildFine(probe, i, x[0], s[0], sides.missBy(), &edge);
    return;
  }
  cell = *a;
  mSplits[i] = j.right;
  mPlaces[i] |= kSplitFlag | kPiecesFlag;
  mPieces[mPieceCount] = sides.after.piece(kW);
  mPieceOf[i] = static_cast<std::uint16_t>(mPieceCount++);
}

bool BreakTable::buildFine(Probe& probe, std::size_t i, double x0, double s0, double miss, const Edge* jump) noexcept
{
  // A cubic's miss shrinks about as the fourth power of its width: the first cut tried is the
  // fewest finer cells this says would do (the whole cell missed by miss), and a cut that
  // misses is cut twice as fine.
  std::size_t fewest = 2;
  while (fewest < kFineCells &&
         !(miss <= toleranceOf(kFineCells / fewest) * std::pow(static_cast<double>(fewest), 4.0)))
    fewest *= 2;
  for (std::size_t count = fewest; count <= kFineCells; count *= 2)
  {
    // Blocks of up to four records (64 bytes) lie within one cache line.
    const std::size_t align = std::min<std::size_t>(count, 4);
    const std::size_t first = (mFineUsed + align - 1) / align * align;
    if (first + count > kMaxFineRecords)
      return false;
    // The last try keeps every finer cell, each that no cubic follows taking the stage.
    const bool last = count == kFineCells;
    const double perUnit = mCellsPerUnit * static_cast<double>(count);
    const double width = 1.0 / perUnit;
    // The finer cell the jump lies in (none: count); one whose bracket reaches across a finer
    // cell's edge leaves the cell to the stage.
    std::size_t jumpAt = count;
    if (jump != nullptr)
    {
      jumpAt = static_cast<std::size_t>(
          std::clamp(std::floor((jump->left - x0) * perUnit), 0.0, static_cast<double>(count - 1)));
      if (!(x0 + static_cast<double>(jumpAt) * width < jump->left &&
            jump->right < x0 + (static_cast<double>(jumpAt) + 1.0) * width))
        return false;
    }
    // The pieces either side of the jump, where both follow the stage.
    bool pieces = false;
    Piece before{};
    Piece after{};
    double start = s0;
    std::size_t missed = 0;
    for (std::size_t j = 0; j < count && (missed == 0 || last); ++j)
    {
      // The finer cell's sixths, its start shared with the one before (x0 + 0 is x0 itself).
      double s[7] = {start};
      double unused[7];
      const auto at = [&](int k) { return x0 + (static_cast<double>(j) + k / 6.0) * width; };
      if (j == jumpAt)
      {
        // Its record takes the stage, and a read there takes the piece on its side of the jump:
        // only its end is needed besides the points of the two pieces.
        probe.at(at(6), at(6), s[6], unused[6], unused[0], unused[1]);
        start = s[6];
        const Sides sides = sidesOf(probe, at(0), at(6), perUnit, s[0], s[6], jump->left, jump->right, jump->stageLeft,
                                    jump->stageRight);
        pieces = mPieceCount + 2 <= kMaxPieces && sides.follow(toleranceOf(kFineCells / count));
        before = sides.before.piece(kW / static_cast<double>(count));
        after = sides.after.piece(kW / static_cast<double>(count));
        missed += pieces ? 0 : 1;
        mRecords[kCells + first + j] = kStage;
        continue;
      }
      for (int k = 1; k < 7; k += 2)
        probe.at(at(k), at(k + 1), s[k], s[k + 1], unused[k], unused[k + 1]);
      start = s[6];
      const auto c = Cubic::through(0.0, 1.0, {s[0], s[2], s[4], s[6]})
                         .stored(s0, kW / static_cast<double>(count), 0.0, 1.0, {s[1], s[3], s[5]},
                                 toleranceOf(kFineCells / count));
      missed += c ? 0 : 1;
      mRecords[kCells + first + j] = c ? *c : kStage;
    }
    if (missed > 0 && !last)
      continue;
    mFineUsed = first + count;
    const auto shift = static_cast<std::uint32_t>(std::countr_zero(kFineCells / count));
    const auto keep = static_cast<std::uint32_t>((kFineCells - 1) & ~(kFineCells / count - 1));
    mPlaces[i] = (static_cast<std::uint32_t>((kCells + first) * sizeof(Cell)) << kPlaceShift) |
        (keep * static_cast<std::uint32_t>(sizeof(Cell))) | (shift << kFinerShiftBit);
    if (pieces)
    {
      mPlaces[i] |= kPiecesFlag;
      mSplits[i] = jump->right;
      mPiecesFrom[i] = x0 + static_cast<double>(jumpAt) * width;
      mPiecesTo[i] = x0 + (static_cast<double>(jumpAt) + 1.0) * width;
      mPieces[mPieceCount] = before;
      mPieceBefore[i] = static_cast<std::uint16_t>(mPieceCount++);
      mPieces[mPieceCount] = after;
      mPieceOf[i] = static_cast<std::uint16_t>(mPieceCount++);
    }
    return true;
  }
  return false;
}

#else

void BreakTable::start(const LadderFilter&) noexcept {}

bool BreakTable::advance(const LadderFilter&, std::size_t) noexcept { return false; }

#endif

namespace
{

// The tables of every engine in the module. A local static, so that unloading the module frees
// it; the first holder makes it within its own construction (before any reservation), so every
// holder with static storage is destroyed before it.
SharedSlots<BreakTable>& pool()
{
  static SharedSlots<BreakTable> tables;
  return tables;
}

} // namespace

BreakTableHold::BreakTableHold() noexcept { pool(); }

BreakTableHold::BreakTableHold(const BreakTableHold& other)
  : BreakTableHold()
{
  if (!other.mReserved)
    return;
  reserve(true);
  mStarted = other.mStarted;
  mComplete = other.mComplete;
  mSettings = other.mSettings;
  mCounted = other.mCounted;
  if (other.mClaimed)
  {
    // A build under way (or none, where no table was free to claim): the copy's own.
    if (other.mSlot != nullptr)
      mSlot->object() = other.mSlot->object();
    return;
  }
  // The other pins its table: so does the copy.
  pool().release(*mSlot);
  mSlot = other.mSlot;
  mClaimed = false;
  if (mSlot != nullptr)
    pool().pin(*mSlot);
}

BreakTableHold::~BreakTableHold() { reserve(false); }

void BreakTableHold::reserve(bool reserved)
{
  takeOffer();
  if (reserved == mReserved)
    return;
  mStarted = false;
  mComplete = false;
  mCounted = 0;
  if (reserved)
  {
    adopt(pool().join(std::make_unique_for_overwrite<BreakTable>()));
    return;
  }
  if (mSlot != nullptr)
    pool().release(*mSlot);
  mSlot = nullptr;
  pool().leave();
  mReserved = false;
}

void BreakTableHold::offer()
{
  SharedSlots<BreakTable>::Slot* slot = &pool().join(std::make_unique_for_overwrite<BreakTable>());
  // Where an offer was still pending (the caller lost track), the older one goes back.
  if (SharedSlots<BreakTable>::Slot* older = mOffered.exchange(slot, std::memory_order_acq_rel))
  {
    pool().release(*older);
    pool().leave();
  }
}

bool BreakTableHold::takeOffer() noexcept
{
  if (mOffered.load(std::memory_order_relaxed) == nullptr)
    return false;
  SharedSlots<BreakTable>::Slot* slot = mOffered.exchange(nullptr, std::memory_order_acquire);
  if (slot == nullptr)
    return false;
  if (mReserved)
  {
    // Never so by the contract; the slot stays in the pool for others to claim.
    pool().release(*slot);
    return false;
  }
  adopt(*slot);
  return true;
}

void BreakTableHold::adopt(SharedSlots<BreakTable>::Slot& slot) noexcept
{
  mSlot = &slot;
  mClaimed = true;
  mStarted = false;
  mComplete = false;
  mCounted = 0;
  mReserved = true;
}

const BreakTable* BreakTableHold::forPass(const LadderFilter& ladder, bool heldStill, std::size_t work) noexcept
{
  const BreakSettings settings = ladder.breakSettings();
  if (holds(settings))
    return &mSlot->object();
  if (!heldStill || !mReserved)
    return nullptr;
  if (!(mStarted && mSettings == settings))
    begin(ladder);
  if (mSlot == nullptr)
    return nullptr;
  const BreakTable& table = mSlot->object();
  if (mClaimed)
  {
    if (!mSlot->object().advance(ladder, work))
      return nullptr;
    finishBuild();
    return &mSlot->object();
  }
  // As BreakTable::advance takes whole steps until the pass's work is spent.
  std::size_t spent = 0;
  while (mCounted < table.steps() && spent < work)
    spent += table.stepWork(mCounted++);
  mComplete = mCounted == table.steps();
  return mComplete ? &table : nullptr;
}

void BreakTableHold::begin(const LadderFilter& ladder) noexcept
{
  if (mSlot != nullptr)
    pool().release(*mSlot);
  mSettings = ladder.breakSettings();
  mStarted = true;
  mComplete = false;
  mCounted = 0;
  mSlot = pool().find([&](const BreakTable& t) { return t.holds(mSettings); });
  mClaimed = mSlot == nullptr;
  if (mClaimed)
  {
    // Every engine added a table and holds at most one: there is one nobody holds, unless other
    // engines' claims took each one tried (then this pass and those after try again).
    mSlot = pool().claim();
    if (mSlot == nullptr)
      mStarted = false;
    else
      mSlot->object().start(ladder);
  }
}

void BreakTableHold::finishBuild() noexcept
{
  mComplete = true;
  mClaimed = false;
  if (auto* equal = pool().find([&](const BreakTable& t) { return t.holds(mSettings); }))
  {
    pool().release(*mSlot);
    mSlot = equal;
  }
  else
  {
    pool().publish(*mSlot);
  }
}
