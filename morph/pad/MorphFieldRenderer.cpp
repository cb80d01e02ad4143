// See MorphFieldRenderer.h. UI thread only. The geometry is computed here; MorphFieldDraw.cpp
// draws it.
#include "morph/pad/MorphFieldRenderer.h"

#include "morph/MorphState.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>

namespace yarvo::morph
{
namespace
{

constexpr size_t at(int i) { return static_cast<size_t>(i); }

/// Width scale of the smooth field (all models but the Gaussian).
constexpr double kSmoothWidthScale = 2.5;
/// Samples along one link at most (a link across the whole field takes about 141).
constexpr double kMaxLinkSamples = 1000.0;
/// Contour points within this many pixels of the line through their neighbours are dropped.
constexpr double kContourTolerance = 0.25;
/// While a point is dragged the contours are thinned more coarsely: fewer segments to draw.
constexpr double kDragContourTolerance = 1.0;
/// Rectangles narrower or lower than this many pixels show nothing.
constexpr float kMinRectSide = 1.f;
/// Field units between samples of the peak weight along a link.
constexpr double kLinkSampleStep = 0.01;
/// A link carries labels of a level only when its lowest sample lies this far below the level.
constexpr double kLabelDipMargin = 0.015;
/// Labels of one level closer than this many pixels: a link's second label is left out, and
/// labels around one point are thinned.
constexpr double kLabelSpacingPx = 60.0;

double maxOf(const Weights& w) { return *std::max_element(w.begin(), w.end()); }

/// Half away from zero.
int nint(double v) { return static_cast<int>(std::lround(v)); }

/// A screen position in pixels.
struct Pixel
{
  double x = 0.0, y = 0.0;
};

Pixel operator+(Pixel a, Pixel b) { return {a.x + b.x, a.y + b.y}; }
Pixel operator-(Pixel a, Pixel b) { return {a.x - b.x, a.y - b.y}; }
Pixel operator*(Pixel a, double s) { return {a.x * s, a.y * s}; }
double length(Pixel a) { return std::hypot(a.x, a.y); }

/// A copy of the rig in which every value the geometry uses is finite and every loop bounded: a
/// point at a position that is not a number takes no part, a field setting that is not finite
/// takes its default, and model 4's sample grid stays within the readers' range.
MorphRig sanitised(const MorphRig& in)
{
  static const MorphRig defaults;
  MorphRig rig = in;
  for (MorphPoint& p : rig.points)
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
      p.active = false;
  const auto fix = [](double& v, double fallback) {
    if (!std::isfinite(v))
      v = fallback;
  };
  fix(rig.sigma, defaults.sigma);
  fix(rig.kernelTail, defaults.kernelTail);
  fix(rig.tailPower, defaults.tailPower);
  for (size_t i = 0; i < rig.neighborIndex.size(); ++i)
    fix(rig.neighborIndex[i], defaults.neighborIndex[i]);
  fix(rig.nnRadius, defaults.nnRadius);
  fix(rig.aspect, defaults.aspect);
  fix(rig.snapRadius, defaults.snapRadius);
  fix(rig.teleportSnapRadius, defaults.teleportSnapRadius);
  fix(rig.snapFalloff, defaults.snapFalloff);
  fix(rig.snapCurve, defaults.snapCurve);
  rig.nnSamples = std::clamp(rig.nnSamples, MorphRig::kMinNnSamples, MorphRig::kMaxNnSamples);
  rig.editPoint = -1;
  return rig;
}

/// Everything one recomputation works with: the rig, its widths and the rectangle.
class FieldContext
{
public:
  FieldContext(const MorphRig& rig, const IRECT& rect)
    : rig(rig),
      L(rect.L),
      T(rect.T),
      R(rect.R),
      B(rect.B),
      W(rect.W()),
      H(rect.H()),
      aspect(W / H)
  {
    rig.pointWidths(widths);
  }

  Pixel toScreen(double x, double y) const { return {L + W * x, B - H * y}; }
  double fieldX(double px) const { return (px - L) / W; }
  double fieldY(double py) const { return 1.0 - (py - T) / H; }
  Pixel clampToRect(Pixel p) const { return {std::clamp(p.x, L, R), std::clamp(p.y, T, B)}; }

  double peak(double x, double y) const { return peakWeight(rig, x, y, widths); }
  double peakAt(Pixel p) const { return peak(fieldX(p.x), fieldY(p.y)); }
  /// The smooth field at a pixel: computed, or read from the sampled smooth grid when one is set.
  double smoothAt(Pixel p) const
  {
    if (!smoothGrid)
      return smoothPeakWeight(rig, fieldX(p.x), fieldY(p.y), widths);
    // Bilinear between the four samples round the pixel (row 0 at the top).
    const double gx = std::clamp(fieldX(p.x), 0.0, 1.0) * smoothColumns;
    const double gy = std::clamp(1.0 - fieldY(p.y), 0.0, 1.0) * smoothRows;
    const int c = std::min(static_cast<int>(gx), smoothColumns - 1), r = std::min(static_cast<int>(gy), smoothRows - 1);
    const double fx = gx - c, fy = gy - r;
    const int stride = smoothColumns + 1;
    const double* row0 = smoothGrid->data() + r * stride + c;
    const double* row1 = row0 + stride;
    return (1.0 - fy) * ((1.0 - fx) * row0[0] + fx * row0[1]) + fy * ((1.0 - fx) * row1[0] + fx * row1[1]);
  }
  /// Serves smoothAt from a grid of (columns + 1) x (rows + 1) samples laid out like the peak grid.
  void useSmoothGrid(const std::vector<double>* grid, int columns, int rows)
  {
    smoothGrid = grid;
    smoothColumns = columns;
    smoothRows = rows;
  }
  /// The strongest point at (x, y) and its weight.
  int owner(double x, double y, double* weight = nullptr) const
  {
    Weights w{};
    rig.computeWeights(x, y, w, widths, false, 1.0);
    const int k = MorphRig::maxWeightPoint(w);
    if (weight)
      *weight = w[at(k)];
    return k;
  }
  /// Squared screen distance between two field positions.
  double screenDistanceSquared(double x0, double y0, double x1, double y1) const
  {
    const double dx = (x1 - x0) * W, dy = (y1 - y0) * H;
    return dx * dx + dy * dy;
  }

  const MorphRig& rig;
  Weights widths{};
  const double L, T, R, B, W, H;
  const double aspect; ///< the rectangle's width / height
  const std::vector<double>* smoothGrid = nullptr;
  int smoothColumns = 0, smoothRows = 0;
};

/// Appends a segment when all its ends are finite in single precision.
void appendSegment(std::vector<FieldSegment>& out, double x0, double y0, double x1, double y1)
{
  const FieldSegment s{static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1), static_cast<float>(y1)};
  if (std::isfinite(s.x0) && std::isfinite(s.y0) && std::isfinite(s.x1) && std::isfinite(s.y1))
    out.push_back(s);
}

// ---- contours -------------------------------------------------------------------------------------

enum Edge
{
  kBottom,
  kRight,
  kTop,
  kLeft
};

/// The contour pieces of one cell at level t (marching squares).
void contourCell(double tl, double tr, double bl, double br, double t, double x0, double x1, double yTop,
                 double yBottom, std::vector<FieldSegment>& out)
{
  const int caseNumber = (tl >= t ? 8 : 0) | (tr >= t ? 4 : 0) | (br >= t ? 2 : 0) | (bl >= t ? 1 : 0);
  if (caseNumber == 0 || caseNumber == 15)
    return;

  // Where the level crosses an edge, interpolated left to right and top to bottom, so that the two
  // cells sharing an edge find exactly the same point and their pieces join.
  const auto crossing = [&](Edge e, double& x, double& y) {
    double e0 = 0, e1 = 0, ax = 0, ay = 0, bx = 0, by = 0;
    switch (e)
    {
      case kBottom: e0 = bl, e1 = br, ax = x0, ay = yBottom, bx = x1, by = yBottom; break;
      case kRight: e0 = tr, e1 = br, ax = x1, ay = yTop, bx = x1, by = yBottom; break;
      case kTop: e0 = tl, e1 = tr, ax = x0, ay = yTop, bx = x1, by = yTop; break;
      case kLeft: e0 = tl, e1 = bl, ax = x0, ay = yTop, bx = x0, by = yBottom; break;
    }
    const double f = std::abs(e1 - e0) < 1e-12 ? 0.5 : (t - e0) / (e1 - e0);
    x = ax + f * (bx - ax);
    y = ay + f * (by - ay);
  };
  const auto piece = [&](Edge from, Edge to) {
    double xa, ya, xb, yb;
    crossing(from, xa, ya);
    crossing(to, xb, yb);
    appendSegment(out, xa, ya, xb, yb);
  };

  const bool centreHigh = (tl + tr + bl + br) / 4.0 >= t;
  switch (caseNumber)
  {
    case 1:
    case 14: piece(kLeft, kBottom); break;
    case 2:
    case 13: piece(kBottom, kRight); break;
    case 3:
    case 12: piece(kLeft, kRight); break;
    case 4:
    case 11: piece(kRight, kTop); break;
    case 6:
    case 9: piece(kBottom, kTop); break;
    case 7:
    case 8: piece(kTop, kLeft); break;
    case 5: // BL and TR high
      if (centreHigh)
        piece(kBottom, kRight), piece(kTop, kLeft);
      else
        piece(kLeft, kBottom), piece(kRight, kTop);
      break;
    case 10: // TL and BR high
      if (centreHigh)
        piece(kLeft, kBottom), piece(kRight, kTop);
      else
        piece(kBottom, kRight), piece(kTop, kLeft);
      break;
    default: break;
  }
}

/// Joins contour pieces that share ends into chains and keeps of each chain only the points that
/// stray more than `tolerance` pixels from the line through the points kept around them
/// (Douglas-Peucker): a smooth contour is drawn with a few long strokes instead of one per cell.
void joinAndSimplify(const std::vector<FieldSegment>& pieces, double scaleX, double scaleY, double tolerance,
                     std::vector<FieldSegment>& out)
{
  const size_t n = pieces.size();
  if (n == 0)
    return;
  // End e of piece i is 2i + e; ends at the same position are partners.
  const auto position = [&](size_t end) {
    const FieldSegment& s = pieces[end / 2];
    return end % 2 == 0 ? std::pair{s.x0, s.y0} : std::pair{s.x1, s.y1};
  };
  const auto key = [&](size_t end) {
    const auto [x, y] = position(end);
    return (static_cast<uint64_t>(std::bit_cast<uint32_t>(x)) << 32) | std::bit_cast<uint32_t>(y);
  };
  std::vector<std::pair<uint64_t, size_t>> ends(2 * n);
  for (size_t e = 0; e < 2 * n; ++e)
    ends[e] = {key(e), e};
  std::sort(ends.begin(), ends.end());
  constexpr size_t kNone = static_cast<size_t>(-1);
  std::vector<size_t> partner(2 * n, kNone);
  for (size_t i = 0; i + 1 < ends.size(); ++i)
    if (ends[i].first == ends[i + 1].first && ends[i].second / 2 != ends[i + 1].second / 2)
    {
      partner[ends[i].second] = ends[i + 1].second;
      partner[ends[i + 1].second] = ends[i].second;
      ++i;
    }

  std::vector<bool> used(n, false);
  std::vector<size_t> chain; // ends, in order along the chain
  std::vector<bool> keep;
  std::vector<std::pair<size_t, size_t>> stack;
  const auto pixelDistanceToSegment = [&](size_t p, size_t a, size_t b) {
    const auto [px, py] = position(p);
    const auto [ax, ay] = position(a);
    const auto [bx, by] = position(b);
    const double qx = (px - ax) * scaleX, qy = (py - ay) * scaleY;
    const double dx = (bx - ax) * scaleX, dy = (by - ay) * scaleY;
    const double len2 = dx * dx + dy * dy;
    const double f = len2 > 0.0 ? std::clamp((qx * dx + qy * dy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(qx - f * dx, qy - f * dy);
  };
  for (size_t start = 0; start < n; ++start)
  {
    if (used[start])
      continue;
    used[start] = true;
    // Walk backwards from the piece's first end to the chain's beginning, then forwards to its end.
    std::vector<size_t> back;
    for (size_t at = partner[2 * start]; at != kNone && !used[at / 2]; at = partner[at ^ 1u])
    {
      used[at / 2] = true;
      back.push_back(at ^ 1u);
    }
    chain.assign(back.rbegin(), back.rend());
    chain.push_back(2 * start);
    chain.push_back(2 * start + 1);
    size_t last = 2 * start + 1;
    for (size_t at = partner[last]; at != kNone && !used[at / 2]; at = partner[last])
    {
      used[at / 2] = true;
      last = at ^ 1u;
      chain.push_back(last);
    }

    keep.assign(chain.size(), false);
    keep.front() = keep.back() = true;
    stack.assign(1, {0, chain.size() - 1});
    if (key(chain.front()) == key(chain.back()) && chain.size() > 2)
    {
      // A closed loop keeps its point farthest from the start, so that even a loop smaller than
      // the tolerance stays drawn.
      size_t far = 1;
      for (size_t i = 2; i + 1 < chain.size(); ++i)
        if (pixelDistanceToSegment(chain[i], chain[0], chain[0]) >
            pixelDistanceToSegment(chain[far], chain[0], chain[0]))
          far = i;
      keep[far] = true;
      stack = {{0, far}, {far, chain.size() - 1}};
    }
    while (!stack.empty())
    {
      const auto [a, b] = stack.back();
      stack.pop_back();
      double farthest = tolerance;
      size_t at = 0;
      for (size_t i = a + 1; i < b; ++i)
        if (const double d = pixelDistanceToSegment(chain[i], chain[a], chain[b]); d > farthest)
          farthest = d, at = i;
      if (at != 0)
      {
        keep[at] = true;
        stack.push_back({a, at});
        stack.push_back({at, b});
      }
    }
    size_t from = 0;
    for (size_t i = 1; i < chain.size(); ++i)
      if (keep[i])
      {
        const auto [ax, ay] = position(chain[from]);
        const auto [bx, by] = position(chain[i]);
        if (ax != bx || ay != by)
          out.push_back({ax, ay, bx, by});
        from = i;
      }
  }
}

// ---- links, low places and flow lines --------------------------------------------------------------

struct Listed
{
  double x, y; ///< field units
  int slot;
};

/// Links: pairs whose circle (as diameter) holds no other listed point.
void computeLinks(const FieldContext& ctx, const std::vector<Listed>& list, std::vector<FieldSegment>& out)
{
  const double a = ctx.aspect;
  for (size_t j = 0; j < list.size(); ++j)
    for (size_t k = j + 1; k < list.size(); ++k)
    {
      const double mx = (list[j].x + list[k].x) / 2.0, my = (list[j].y + list[k].y) / 2.0;
      const double dx = (list[j].x - list[k].x) * a, dy = list[j].y - list[k].y;
      const double r2 = (dx * dx + dy * dy) / 4.0;
      if (r2 < 1e-9)
        continue; // coincident points
      bool empty = true;
      for (size_t l = 0; l < list.size() && empty; ++l)
      {
        if (l == j || l == k)
          continue;
        const double lx = (list[l].x - mx) * a, ly = list[l].y - my;
        if (r2 * 0.999999 > lx * lx + ly * ly)
          empty = false;
      }
      if (empty)
        appendSegment(out, list[j].x, list[j].y, list[k].x, list[k].y);
    }
}

/// Moves a low place down the smooth field to where it settles, in screen pixels.
void settle(const FieldContext& ctx, FieldVertex& v)
{
  const Pixel p0 = ctx.toScreen(v.x, v.y);
  Pixel p = p0;
  double fp = ctx.smoothAt(p);
  double step = 6.0;
  const double reach = 0.35 * std::min(ctx.W, ctx.H);
  for (int iteration = 0; iteration < 80; ++iteration)
  {
    const Pixel g{ctx.smoothAt({p.x + 2, p.y}) - ctx.smoothAt({p.x - 2, p.y}),
                  ctx.smoothAt({p.x, p.y + 2}) - ctx.smoothAt({p.x, p.y - 2})};
    const double gl = length(g);
    if (!(gl >= 1e-8))
      break;
    const Pixel q = ctx.clampToRect(p - g * (step / gl));
    const double fq = ctx.smoothAt(q);
    if (fq >= fp)
    {
      step /= 2.0;
      if (step < 0.5)
        break;
      continue;
    }
    if (length(q - p0) > reach)
      break;
    p = q;
    fp = fq;
  }
  v.x = static_cast<float>(ctx.fieldX(p.x));
  v.y = static_cast<float>(ctx.fieldY(p.y));
}

/// Low places: the circumcentres of the Delaunay triangles of the listed points (the midpoint for
/// two points), settled on the smooth field, with close ones merged.
std::vector<FieldVertex> computeVertices(const FieldContext& ctx, const std::vector<Listed>& list)
{
  std::vector<FieldVertex> vertices;
  const bool settleThem = ctx.rig.clampedModel() != static_cast<int>(FieldModel::Gaussian);
  const auto add = [&](double x, double y, std::vector<int32_t> points) {
    FieldVertex v{static_cast<float>(x), static_cast<float>(y), std::move(points)};
    if (settleThem)
      settle(ctx, v);
    vertices.push_back(std::move(v));
  };

  if (list.size() == 2)
    add((list[0].x + list[1].x) / 2.0, (list[0].y + list[1].y) / 2.0, {0, 1});
  else
  {
    const double a = ctx.aspect;
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i)
      for (size_t j = i + 1; j < n; ++j)
        for (size_t k = j + 1; k < n; ++k)
        {
          const double xi = list[i].x * a, yi = list[i].y;
          const double xj = list[j].x * a, yj = list[j].y;
          const double xk = list[k].x * a, yk = list[k].y;
          const double d = 2.0 * ((yj - yk) * xi + (yk - yi) * xj + (yi - yj) * xk);
          if (std::abs(d) < 1e-12)
            continue; // collinear
          const double ii = xi * xi + yi * yi, jj = xj * xj + yj * yj, kk = xk * xk + yk * yk;
          const double ux = ((yj - yk) * ii + (yk - yi) * jj + (yi - yj) * kk) / d;
          const double uy = ((xi - xk) * jj + (xk - xj) * ii + (xj - xi) * kk) / d;
          const double rho2 = ((ux - xi) * (ux - xi) + (uy - yi) * (uy - yi)) * 0.999999;
          bool delaunay = true;
          for (size_t l = 0; l < n && delaunay; ++l)
          {
            if (l == i || l == j || l == k)
              continue;
            const double lx = ux - list[l].x * a, ly = uy - list[l].y;
            if (rho2 > lx * lx + ly * ly)
              delaunay = false;
          }
          if (!delaunay)
            continue;
          const double x = ux / a;
          if (!(x >= -0.1 && x <= 1.1 && uy >= -0.1 && uy <= 1.1))
            continue;
          add(std::clamp(x, 0.0, 1.0), std::clamp(uy, 0.0, 1.0),
              {static_cast<int32_t>(i), static_cast<int32_t>(j), static_cast<int32_t>(k)});
        }
  }

  // Low places within 14 pixels of an earlier one hand their points to it.
  for (size_t v = 0; v < vertices.size(); ++v)
  {
    if (vertices[v].points.empty())
      continue;
    for (size_t w = v + 1; w < vertices.size(); ++w)
    {
      if (vertices[w].points.empty())
        continue;
      if (ctx.screenDistanceSquared(vertices[v].x, vertices[v].y, vertices[w].x, vertices[w].y) <= 196.0)
      {
        vertices[v].points.insert(vertices[v].points.end(), vertices[w].points.begin(), vertices[w].points.end());
        vertices[w].points.clear();
      }
    }
  }
  for (FieldVertex& v : vertices)
  {
    std::sort(v.points.begin(), v.points.end());
    v.points.erase(std::unique(v.points.begin(), v.points.end()), v.points.end());
  }
  return vertices;
}

/// Three passes of a [1/4, 1/2, 1/4] filter over the inner points; the ends stay.
void smoothPath(std::vector<Pixel>& path)
{
  if (path.size() < 3)
    return;
  std::vector<Pixel> before;
  for (int pass = 0; pass < 3; ++pass)
  {
    before = path;
    for (size_t i = 1; i + 1 < path.size(); ++i)
      path[i] = before[i - 1] * 0.25 + before[i] * 0.5 + before[i + 1] * 0.25;
  }
}

/// True when a screen position lies within 1.5 snap radii of an active point.
bool nearAPoint(const FieldContext& ctx, Pixel p)
{
  const double x = ctx.fieldX(p.x), y = ctx.fieldY(p.y);
  for (int k = 0; k < kNumPoints; ++k)
  {
    const MorphPoint& point = ctx.rig.points[at(k)];
    if (!point.active)
      continue;
    const double rho = 1.5 * (k == kTeleportPoint ? ctx.rig.teleportSnapRadius : ctx.rig.snapRadius);
    if (!(rho > 0.0))
      continue;
    if (ctx.rig.distanceSquared(x, y, point.x, point.y) <= rho * rho)
      return true;
  }
  return false;
}

/// A flow line from a low place up the smooth field towards a point, kept when one of its ends
/// reaches a point's snap zone.
void traceFlowLine(const FieldContext& ctx, Pixel v, Pixel p, std::vector<FieldSegment>& out)
{
  const Pixel toP = p - v;
  const double distance = length(toP);
  if (!(distance >= 0.001))
    return;
  std::vector<Pixel> path{v, v + toP * (5.0 / distance)};
  Pixel q = path.back();
  for (int iteration = 0; iteration < 170; ++iteration)
  {
    const double e = length(p - q);
    if (!(e >= 0.001))
      break;
    const Pixel d = (p - q) * (1.0 / e);
    Pixel g{ctx.smoothAt({q.x + 4, q.y}) - ctx.smoothAt({q.x - 4, q.y}),
            ctx.smoothAt({q.x, q.y + 4}) - ctx.smoothAt({q.x, q.y - 4})};
    const double gl = length(g);
    g = gl > 1e-9 ? g * (1.0 / gl) : d;
    Pixel b = g * 0.65 + d * 0.35;
    const double bl = length(b);
    b = bl > 1e-9 ? b * (1.0 / bl) : d;
    const Pixel next = ctx.clampToRect(q + b * 5.0);
    if (!(length(next - q) >= 0.5))
      break;
    path.push_back(next);
    if (length(p - next) < 7.5 || ctx.smoothAt(next) > 0.99)
      break;
    q = next;
  }
  if (!nearAPoint(ctx, path.front()) && !nearAPoint(ctx, path.back()))
    return;
  smoothPath(path);
  for (size_t i = 0; i + 1 < path.size(); ++i)
    appendSegment(out, ctx.fieldX(path[i].x), ctx.fieldY(path[i].y), ctx.fieldX(path[i + 1].x),
                  ctx.fieldY(path[i + 1].y));
}

// ---- labels -----------------------------------------------------------------------------------------

/// The interior level divisions, each equal to a contour level.
std::vector<double> labelLevels(int levelCount)
{
  std::vector<double> levels;
  const int g = levelDivisionCount(levelCount);
  for (int b = 1; b < g; ++b)
  {
    const int i = std::clamp(nint(static_cast<double>(b) * (levelCount + 1) / g), 1, std::max(levelCount, 1));
    const double level = static_cast<double>(i) / (levelCount + 1);
    if (level > 0.001 && level < 0.999)
      levels.push_back(level);
  }
  return levels;
}

/// The labels of one link: for each of levels, where the peak weight along the link first falls
/// below the level and where it last rises through it again (the rising one only when it lies at
/// least kLabelSpacingPx from the falling one). samples is scratch space for the link's samples.
void linkLevelCrossings(const FieldContext& ctx, const FieldSegment& link, const std::vector<double>& levels,
                        std::vector<double>& samples, std::vector<FieldLabel>& out)
{
  const double dx = link.x1 - link.x0, dy = link.y1 - link.y0;
  const double w = std::sqrt(dx * dx + dy * dy);
  int count = static_cast<int>(std::min(w / kLinkSampleStep, kMaxLinkSamples));
  if (count < 3)
    count = 2;
  samples.resize(at(count + 1));
  double dip = 1.0;
  for (int i = 0; i <= count; ++i)
  {
    const double f = static_cast<double>(i) / count;
    samples[at(i)] = ctx.peak(link.x0 + f * dx, link.y0 + f * dy);
    dip = std::min(dip, samples[at(i)]);
  }
  const auto position = [&](int i, double level) {
    const double s0 = samples[at(i)], s1 = samples[at(i + 1)];
    const double phi = std::abs(s1 - s0) < 1e-9 ? 0.5 : (level - s0) / (s1 - s0);
    const double f = (i + phi) / count;
    return FieldLabel{static_cast<float>(link.x0 + f * dx), static_cast<float>(link.y0 + f * dy),
                      static_cast<float>(level)};
  };
  for (const double level : levels)
  {
    if (dip >= level - kLabelDipMargin)
      continue; // the link does not fall clearly below the level
    int falling = -1, rising = -1;
    for (int i = 0; i < count && falling < 0; ++i)
      if (samples[at(i)] >= level && level > samples[at(i + 1)])
        falling = i;
    for (int i = count - 1; i >= 0 && rising < 0; --i)
      if (samples[at(i + 1)] >= level && level > samples[at(i)])
        rising = i;
    if (falling >= 0)
      out.push_back(position(falling, level));
    if (rising >= 0)
    {
      const FieldLabel second = position(rising, level);
      if (falling < 0 ||
          ctx.screenDistanceSquared(out.back().x, out.back().y, second.x, second.y) >=
              kLabelSpacingPx * kLabelSpacingPx)
        out.push_back(second);
    }
  }
}

/// Drops the later of two labels of one level that share their nearest active point, lie within
/// kLabelSpacingPx of each other and less than a quarter turn apart around that point, so that a
/// point is not ringed with copies of one level. Needs an active point in the rig.
void thinLabels(const FieldContext& ctx, std::vector<FieldLabel>& labels)
{
  struct Seen
  {
    int nearest;
    double angle;
    Pixel at;
  };
  std::vector<Seen> seen;
  seen.reserve(labels.size());
  for (const FieldLabel& label : labels)
  {
    const Pixel p = ctx.toScreen(label.x, label.y);
    int nearest = -1;
    double best = 0.0;
    Pixel nearestAt;
    for (int k = 0; k < kNumPoints; ++k)
    {
      const MorphPoint& point = ctx.rig.points[at(k)];
      if (!point.active)
        continue;
      const Pixel q = ctx.toScreen(point.x, point.y);
      const double d = (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y);
      if (nearest < 0 || d < best)
        nearest = k, best = d, nearestAt = q;
    }
    seen.push_back({nearest, std::atan2(p.y - nearestAt.y, p.x - nearestAt.x), p});
  }
  std::vector<bool> dropped(labels.size(), false);
  for (size_t i = 0; i < labels.size(); ++i)
  {
    if (dropped[i])
      continue;
    for (size_t j = i + 1; j < labels.size(); ++j)
    {
      if (dropped[j] || seen[j].nearest != seen[i].nearest || std::abs(labels[j].level - labels[i].level) >= 1e-4f)
        continue;
      if (length(seen[j].at - seen[i].at) >= kLabelSpacingPx)
        continue;
      double turn = std::abs(seen[j].angle - seen[i].angle);
      if (turn > std::numbers::pi)
        turn = 2.0 * std::numbers::pi - turn;
      if (turn < std::numbers::pi / 2.0)
        dropped[j] = true;
    }
  }
  size_t kept = 0;
  for (size_t i = 0; i < labels.size(); ++i)
    if (!dropped[i])
      labels[kept++] = labels[i];
  labels.resize(kept);
}

/// Labels where the peak weight falls below (and rises again through) each label level along the
/// links, then thinned so that a point is not ringed with copies of one level.
void computeLabels(const FieldContext& ctx, int levelCount, const std::vector<FieldSegment>& links,
                   std::vector<FieldLabel>& out)
{
  const std::vector<double> levels = labelLevels(levelCount);
  if (levels.empty())
    return;
  std::vector<double> samples;
  for (const FieldSegment& link : links)
    linkLevelCrossings(ctx, link, levels, samples, out);
  if (out.size() >= 2 && ctx.rig.anyActive())
    thinLabels(ctx, out);
}

// ---- owner borders ------------------------------------------------------------------------------

/// Where the strongest point changes along the cells' edges, joined within each cell.
void computeBorders(const FieldContext& ctx, const std::vector<int32_t>& owners, int columns, int rows,
                    double sampleSpacing, std::vector<FieldSegment>& out)
{
  const int model = ctx.rig.clampedModel();
  const bool valleyTest =
      model == static_cast<int>(FieldModel::CompactKernel) || model == static_cast<int>(FieldModel::TailKernel);
  const double offset = sampleSpacing * 1.5;
  const int stride = columns + 1;

  struct EdgeSpec
  {
    double ax, ay, bx, by; ///< first and second corner, field units
    int ownerA, ownerB;
    Pixel direction;
  };
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
    {
      const int tl = owners[at(r * stride + c)], tr = owners[at(r * stride + c + 1)];
      const int bl = owners[at((r + 1) * stride + c)], br = owners[at((r + 1) * stride + c + 1)];
      if (tl == tr && tr == bl && bl == br)
        continue;
      const double x0 = static_cast<double>(c) / columns, x1 = static_cast<double>(c + 1) / columns;
      const double yTop = 1.0 - static_cast<double>(r) / rows, yBottom = 1.0 - static_cast<double>(r + 1) / rows;
      const EdgeSpec edges[4] = {
          {x0, yBottom, x1, yBottom, bl, br, {1, 0}}, // bottom
          {x1, yBottom, x1, yTop, br, tr, {0, 1}}, // right
          {x1, yTop, x0, yTop, tr, tl, {1, 0}}, // top
          {x0, yTop, x0, yBottom, tl, bl, {0, 1}}, // left
      };
      double cx[4], cy[4];
      int found = 0;
      for (const EdgeSpec& e : edges)
      {
        if (e.ownerA == e.ownerB)
          continue;
        double lo = 0.0, hi = 1.0;
        for (int halving = 0; halving < 6; ++halving)
        {
          const double m = (lo + hi) / 2.0;
          if (ctx.owner(e.ax + m * (e.bx - e.ax), e.ay + m * (e.by - e.ay)) != e.ownerA)
            hi = m;
          else
            lo = m;
        }
        const double m = (lo + hi) / 2.0;
        const double x = e.ax + m * (e.bx - e.ax), y = e.ay + m * (e.by - e.ay);
        if (valleyTest)
        {
          // Compact kernels: only where the field dips between the two points, or where both
          // sides belong wholly to their points.
          const Pixel p = ctx.toScreen(x, y);
          const double a = ctx.peakAt(p + e.direction * offset);
          const double b = ctx.peakAt(p - e.direction * offset);
          const double centre = ctx.peakAt(p);
          if (!(std::max(a, b) - centre > 0.2 || std::min({a, b, centre}) > 0.9))
            continue;
        }
        cx[found] = x;
        cy[found] = y;
        ++found;
      }
      if (found == 1)
        appendSegment(out, cx[0], cy[0], (x0 + x1) / 2.0, (yTop + yBottom) / 2.0);
      else if (found == 2)
        appendSegment(out, cx[0], cy[0], cx[1], cy[1]);
      else if (found > 2)
      {
        double mx = 0.0, my = 0.0;
        for (int i = 0; i < found; ++i)
          mx += cx[i], my += cy[i];
        mx /= found;
        my /= found;
        for (int i = 0; i < found; ++i)
          appendSegment(out, cx[i], cy[i], mx, my);
      }
    }
}

// ---- the steps of a recomputation ---------------------------------------------------------------

/// True when the rectangle can show a field: finite, at least kMinRectSide pixels on each side.
bool showsField(const IRECT& rect)
{
  const float w = rect.W(), h = rect.H();
  return w >= kMinRectSide && h >= kMinRectSide && std::isfinite(w) && std::isfinite(h) && std::isfinite(rect.L) &&
      std::isfinite(rect.T);
}

/// The peak grid's size: one sample every spacing pixels (the most samples when spacing is 0),
/// within kMinColumns..kMaxColumns columns and kMinRows..kMaxRows rows.
void chooseGridSize(double spacing, float w, float h, int32_t& columns, int32_t& rows)
{
  using R = MorphFieldRenderer;
  const double wanted = spacing > 0.0 ? std::trunc(w / spacing) : R::kMaxColumns;
  const double wantedRows = spacing > 0.0 ? std::trunc(h / spacing) : R::kMaxRows;
  columns = static_cast<int32_t>(std::clamp(wanted, double{R::kMinColumns}, double{R::kMaxColumns}));
  rows = static_cast<int32_t>(std::clamp(wantedRows, double{R::kMinRows}, double{R::kMaxRows}));
}

/// The smooth field sampled once into grid for a drag frame, so that the climbs of the low places
/// and flow lines read it instead of computing every step of theirs. It changes slowly: half as
/// many samples per side as the peak grid's columns and rows. ctx reads from it afterwards.
void sampleSmoothGrid(const MorphRig& rig, int columns, int rows, std::vector<double>& grid, FieldContext& ctx)
{
  using R = MorphFieldRenderer;
  const int smoothColumns = std::max(R::kMinColumns, columns / 2);
  const int smoothRows = std::max(R::kMinRows, rows / 2);
  const int smoothStride = smoothColumns + 1;
  grid.resize(at(smoothStride * (smoothRows + 1)));
  for (int r = 0; r <= smoothRows; ++r)
    for (int c = 0; c <= smoothColumns; ++c)
      grid[at(r * smoothStride + c)] = smoothPeakWeight(rig, static_cast<double>(c) / smoothColumns,
                                                        1.0 - static_cast<double>(r) / smoothRows, ctx.widths);
  ctx.useSmoothGrid(&grid, smoothColumns, smoothRows);
}

/// Links between the active points, and the flow lines from the low places between them (none
/// with fewer than two active points).
void computeLinksAndFlow(const FieldContext& ctx, const MorphRig& rig, std::vector<FieldSegment>& links,
                         std::vector<FieldSegment>& flow)
{
  std::vector<Listed> list;
  for (int k = 0; k < kNumPoints; ++k)
    if (rig.points[at(k)].active)
      list.push_back({rig.points[at(k)].x, rig.points[at(k)].y, k});
  if (list.size() < 2)
    return;
  computeLinks(ctx, list, links);
  for (const FieldVertex& v : computeVertices(ctx, list))
    for (const int32_t k : v.points)
      traceFlowLine(ctx, ctx.toScreen(v.x, v.y), ctx.toScreen(list[at(k)].x, list[at(k)].y), flow);
}

/// How strongly owner borders are drawn (0 to 1), or nothing when the field shows none: always at
/// full strength for the compact kernels, for the Gaussian-like models once the field is narrow
/// enough that the areas read as cells.
std::optional<float> ownerBorderStrength(const MorphRig& rig)
{
  const int model = rig.clampedModel();
  if (model == static_cast<int>(FieldModel::CompactKernel) || model == static_cast<int>(FieldModel::TailKernel))
    return 1.f;
  const double q = std::clamp((2.0 - rig.sigma) / 1.98, 0.0, 1.0);
  if (q < 0.85)
    return std::nullopt;
  return static_cast<float>(std::clamp((q - 0.85) / 0.07, 0.0, 1.0));
}

/// The peak weight at every sample of a columns x rows grid (row 0 at the top), row-major into
/// peaks; with withOwners also the point that owns each sample, into owners.
void samplePeakGrid(const FieldContext& ctx, int columns, int rows, bool withOwners, std::vector<double>& peaks,
                    std::vector<int32_t>& owners)
{
  const int stride = columns + 1;
  peaks.resize(at(stride * (rows + 1)));
  owners.resize(withOwners ? peaks.size() : 0);
  for (int r = 0; r <= rows; ++r)
  {
    const double y = 1.0 - static_cast<double>(r) / rows;
    for (int c = 0; c <= columns; ++c)
    {
      const double x = static_cast<double>(c) / columns;
      const size_t index = at(r * stride + c);
      if (withOwners)
      {
        double weight = 0.0;
        owners[index] = ctx.owner(x, y, &weight);
        peaks[index] = weight;
      }
      else
        peaks[index] = ctx.peak(x, y);
    }
  }
}

/// The contours of levels i / (levelCount + 1), i = 1 .. levelCount, over the peak grid, each
/// joined and thinned to within tolerance pixels of a w x h rectangle.
void computeContours(const std::vector<double>& peaks, int columns, int rows, int levelCount, float w, float h,
                     double tolerance, std::vector<FieldSegment>& out)
{
  std::vector<FieldSegment> pieces;
  for (int i = 1; i <= levelCount; ++i)
  {
    pieces.clear();
    extractContours(peaks.data(), columns, rows, static_cast<double>(i) / (levelCount + 1), pieces);
    joinAndSimplify(pieces, w, h, tolerance, out);
  }
}

} // namespace

double peakWeight(const MorphRig& rig, double x, double y, const Weights& widths)
{
  Weights w{};
  rig.computeWeights(x, y, w, widths, false, 1.0);
  return maxOf(w);
}

double smoothPeakWeight(const MorphRig& rig, double x, double y, const Weights& widths)
{
  Weights w{};
  const bool gaussian = rig.clampedModel() == static_cast<int>(FieldModel::Gaussian);
  rig.computeWeights(x, y, w, widths, false, gaussian ? 1.0 : kSmoothWidthScale);
  return maxOf(w);
}

int levelCountFor(int isoLevels)
{
  const int wanted = std::clamp(isoLevels, 0, MorphFieldRenderer::kMaxIsoLevels);
  if (wanted == 0)
    return 0;
  int found = 0;
  for (int v = 2;; ++v)
    if ((v % 2 == 0 || v % 3 == 0 || v % 5 == 0) && ++found == wanted)
      return v - 1;
}

int levelDivisionCount(int levelCount)
{
  if (levelCount <= 0)
    return 4;
  const int parts = levelCount + 1;
  for (int n = 5; n >= 2; --n)
    if (n <= parts && parts % n == 0)
      return n;
  return std::min(parts, 5);
}

void extractContours(const double* grid, int columns, int rows, double level, std::vector<FieldSegment>& out)
{
  if (!grid || columns < 1 || rows < 1)
    return;
  const int stride = columns + 1;
  for (int r = 0; r < rows; ++r)
  {
    const double* top = grid + static_cast<ptrdiff_t>(r) * stride;
    const double* bottom = top + stride;
    const double yTop = 1.0 - static_cast<double>(r) / rows, yBottom = 1.0 - static_cast<double>(r + 1) / rows;
    for (int c = 0; c < columns; ++c)
      contourCell(top[c], top[c + 1], bottom[c], bottom[c + 1], level, static_cast<double>(c) / columns,
                  static_cast<double>(c + 1) / columns, yTop, yBottom, out);
  }
}

MorphFieldRenderer::MorphFieldRenderer()
{
  const size_t samples = static_cast<size_t>(kMaxColumns + 1) * (kMaxRows + 1);
  mPeakGrid.reserve(samples);
  mOwnerGrid.reserve(samples);
  mLevelCount = levelCountFor(mIsoLevels);
}

float MorphFieldRenderer::dragSampleSpacing(int model)
{
  // The tail kernel's power and the natural neighbours' area samples make their weights the dearest.
  return model == static_cast<int>(FieldModel::NaturalNeighbour) || model == static_cast<int>(FieldModel::TailKernel)
      ? 8.f
      : 6.f;
}

void MorphFieldRenderer::setIsoLevels(int levels)
{
  mIsoLevels = std::clamp(levels, kMinIsoLevels, kMaxIsoLevels);
  mLevelCount = levelCountFor(mIsoLevels);
  mKeyValid = false;
}

std::vector<float> MorphFieldRenderer::levelDivisions() const
{
  const int n = levelDivisionCount(mLevelCount);
  std::vector<float> divisions;
  for (int i = 0; i <= n; ++i)
    divisions.push_back(static_cast<float>(i) / static_cast<float>(n));
  return divisions;
}

MorphFieldRenderer::InputKey MorphFieldRenderer::makeKey(const MorphState& state, const IRECT& rect) const
{
  const MorphRig& rig = state.rig;
  InputKey key{};
  size_t i = 0;
  for (const double v : {rig.sigma,
                         state.pointScale,
                         static_cast<double>(rect.W()),
                         static_cast<double>(rect.H()),
                         static_cast<double>(mLevelCount),
                         static_cast<double>(sampleSpacing),
                         rig.kernelTail,
                         rig.tailPower,
                         static_cast<double>(rig.model),
                         rig.currentNeighborIndex(),
                         static_cast<double>(rig.nnSamples),
                         rig.nnRadius,
                         rig.snapFalloff,
                         rig.snapCurve,
                         rig.aspect,
                         rig.snapRadius,
                         rig.teleportSnapRadius,
                         showBorders ? 1.0 : 0.0,
                         showLabels ? 1.0 : 0.0,
                         dragging ? 1.0 : 0.0})
    key[i++] = v;
  i = key.size() - 3 * kNumPoints;
  for (const MorphPoint& p : rig.points)
  {
    key[i++] = p.active ? 1.0 : 0.0;
    key[i++] = p.active ? p.x : 0.0;
    key[i++] = p.active ? p.y : 0.0;
  }
  return key;
}

void MorphFieldRenderer::update(const MorphState& state, const IRECT& rect)
{
  mRect = rect;
  const InputKey key = makeKey(state, rect);
  if (mKeyValid && std::memcmp(key.data(), mKey.data(), sizeof(InputKey)) == 0)
    return;
  mKey = key;
  mKeyValid = true;
  recompute(state.rig, rect);
}

void MorphFieldRenderer::clearGeometry()
{
  mContourSegments.clear();
  mFlowSegments.clear();
  mLinkSegments.clear();
  mBorderSegments.clear();
  mLabels.clear();
  mPeakGrid.clear();
  mOwnerGrid.clear();
  mGridColumns = 0;
  mGridRows = 0;
  mBorderStrength = 0.f;
}

void MorphFieldRenderer::recompute(const MorphRig& inputRig, const IRECT& rect)
{
  ++mRecomputeCount;
  clearGeometry();
  if (!showsField(rect))
    return; // no area (or not a number, or too large to count in): no field
  if (mLevelCount < 1)
    return; // the grid alone

  MorphRig rig = sanitised(inputRig);
  if (dragging)
    rig.nnSamples = std::min(rig.nnSamples, kDragNnSamples);
  FieldContext ctx(rig, rect);
  const float w = rect.W(), h = rect.H();
  const double spacing = std::isfinite(sampleSpacing) && sampleSpacing > 0.f ? sampleSpacing : 0.0;
  chooseGridSize(spacing, w, h, mGridColumns, mGridRows);
  if (dragging)
    sampleSmoothGrid(rig, mGridColumns, mGridRows, mSmoothGrid, ctx);

  computeLinksAndFlow(ctx, rig, mLinkSegments, mFlowSegments);

  const std::optional<float> borders = showBorders ? ownerBorderStrength(rig) : std::nullopt;
  if (borders)
    mBorderStrength = *borders;
  samplePeakGrid(ctx, mGridColumns, mGridRows, borders.has_value(), mPeakGrid, mOwnerGrid);
  computeContours(mPeakGrid, mGridColumns, mGridRows, mLevelCount, w, h,
                  dragging ? kDragContourTolerance : kContourTolerance, mContourSegments);

  if (showLabels && !mLinkSegments.empty())
    computeLabels(ctx, mLevelCount, mLinkSegments, mLabels);

  if (borders)
    computeBorders(ctx, mOwnerGrid, mGridColumns, mGridRows, spacing > 0.0 ? spacing : 2.0, mBorderSegments);
}

} // namespace yarvo::morph
