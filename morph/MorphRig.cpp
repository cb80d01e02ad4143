// See MorphRig.h. Everything works on fixed arrays on the stack: the audio thread runs pointWidths,
// computeWeights and blend once per block.
#include "morph/MorphRig.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace yarvo::morph
{
namespace
{

// Turns a field position into one weight per point and blends the points' values with those
// weights. pointWidths gives each active point a width from the distances to its neighbours.
// computeWeights picks the current field model, which builds weights from those widths, sigma and
// widthScale, and then applies snap zones. blend mixes each value row linearly, by nearest point
// or circularly, after sharpening the weights for frequency rows. All of them read the shared rig
// fields (points, sigma, model, aspect, snap settings), and the horizontal distance is always
// scaled by aspect.
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Lowest width a point can get, so a near neighbour cannot shrink its kernel to nothing.
constexpr double kMinWidth = 0.02;
/// Below this sum of kernel weights the cubic kernels fade towards the nearest point.
constexpr double kKernelFadeSum = 0.001;
/// Squared kernel scales below this count as this (a zero width would divide zero by zero).
constexpr double kMinScaleSquared = 1e-300;

} // namespace

void MorphRig::resetPoints()
{
  for (MorphPoint& point : points)
    point = MorphPoint{};
}

void MorphRig::setSigma(double value)
{
  // Not-a-number or infinite widths would make every weight not-a-number.
  if (std::isfinite(value))
    sigma = std::clamp(value, kMinSigma, kMaxSigma);
}

// Keeps the model usable as an index into neighborIndex and as a FieldModel.
int MorphRig::clampedModel() const { return std::clamp(model, 0, kNumFieldModels - 1); }

double MorphRig::currentNeighborIndex() const { return neighborIndex[at(clampedModel())]; }

double MorphRig::distanceSquared(double x1, double y1, double x2, double y2) const
{
  const double dx = (x1 - x2) * aspect;
  const double dy = y1 - y2;
  return dx * dx + dy * dy;
}

// Returns -1 when no point from first onward is active; the strict comparison keeps the lower
// index on ties.
int MorphRig::nearestActive(double x, double y, int first) const
{
  int nearest = -1;
  double best = std::numeric_limits<double>::infinity();
  for (int k = std::max(first, 0); k < kNumPoints; ++k)
  {
    if (!points[at(k)].active)
      continue;
    const double d = distanceSquared(x, y, points[at(k)].x, points[at(k)].y);
    if (d < best)
    {
      best = d;
      nearest = k;
    }
  }
  return nearest;
}

bool MorphRig::anyActive() const
{
  return std::any_of(points.begin(), points.end(), [](const MorphPoint& p) { return p.active; });
}

void MorphRig::pointWidths(Weights& widths) const
{
  double rank = currentNeighborIndex();
  if (!std::isfinite(rank))
    rank = 2.0;
  for (int i = 0; i < kNumPoints; ++i)
  {
    // Inactive points, and points with no active neighbour, keep width 1.0.
    widths[at(i)] = 1.0;
    const MorphPoint& p = points[at(i)];
    if (!p.active)
      continue;
    std::array<double, kNumPoints> distances{};
    int n = 0;
    for (int j = 1; j < kNumPoints; ++j) // point 0 is nobody's neighbour
      if (j != i && points[at(j)].active)
        distances[at(n++)] = std::sqrt(distanceSquared(p.x, p.y, points[at(j)].x, points[at(j)].y));
    if (n == 0)
      continue;
    std::sort(distances.begin(), distances.begin() + n);
    double width = 0.0;
    // A rank of 1 or below scales the nearest distance: a rank of 0.5 gives half of it.
    if (rank <= 1.0)
      width = distances[0] * rank;
    else
    {
      // The distance at fractional rank `rank`, the nearest neighbour being rank 1, clamped to the
      // farthest neighbour.
      const double r = rank - 1.0;
      // For example, rank 2.5 with sorted distances {0.1, 0.3, 0.6} gives r = 1.5, m = 1, e = 2
      // and width 0.3 + 0.3 × 0.5 = 0.45. Rank 10 gives m = e = 2 and width 0.6, the farthest
      // neighbour.
      const int m = static_cast<int>(std::min(static_cast<double>(n - 1), std::floor(r)));
      const int e = std::min(n - 1, m + 1);
      width = distances[at(m)] + (distances[at(e)] - distances[at(m)]) * std::min(1.0, r - m);
    }
    widths[at(i)] = std::max(width, kMinWidth);
  }
}

void MorphRig::computeWeights(double x, double y, Weights& weights, const Weights& widths, bool useEditPoint,
                              double widthScale) const
{
  // A valid edit point overrides every model and snap zone: it takes all the weight.
  if (useEditPoint && editPoint >= 0 && editPoint < kNumPoints)
  {
    weights.fill(0.0);
    weights[at(editPoint)] = 1.0;
    return;
  }

  switch (static_cast<FieldModel>(clampedModel()))
  {
    case FieldModel::Gaussian: gaussianWeights(x, y, weights, widths, false, widthScale); break;
    case FieldModel::AdaptiveGaussian: gaussianWeights(x, y, weights, widths, true, widthScale); break;
    case FieldModel::CompactKernel: {
      // q runs from 0 at sigma 2 to 1 at sigma 0.02. The spread therefore goes from 2.0 at sigma 2
      // down to 2 − 1.782 = 0.218 at sigma 0.02, so a smaller sigma gives tighter kernels.
      const double q = std::clamp((2.0 - sigma) / 1.98, 0.0, 1.0);
      cubicKernelWeights(x, y, weights, widths, 0.0, 2.0 - q * 0.9 * 1.98, widthScale);
      break;
    }
    case FieldModel::TailKernel: cubicKernelWeights(x, y, weights, widths, kernelTail, sigma, widthScale); break;
    case FieldModel::NaturalNeighbour: sampleAreaWeights(x, y, weights, widthScale); break;
  }

  // Snap zones: point 0's zone first; inside its band the user points' zones are not tried.
  if (points[0].active && applySnap(0, x, y, teleportSnapRadius, weights))
    return;
  // Only the user point nearest to the position is tried, starting from index 1 so that point 0 is
  // skipped.
  if (const int nearest = nearestActive(x, y, 1); nearest >= 0)
    applySnap(nearest, x, y, snapRadius, weights);
}

bool MorphRig::applySnap(int k, double x, double y, double radius, Weights& weights) const
{
  // A zero, negative or NaN radius means the zone is off.
  if (!(radius > 0.0) || k < 0 || k >= kNumPoints)
    return false;
  const double band = radius * snapFalloff;
  const double d = std::sqrt(distanceSquared(x, y, points[at(k)].x, points[at(k)].y));
  // Example: radius 0.05 and snapFalloff 0.5 give a band of 0.025. Within d ≤ 0.05, g = 0 and the
  // point takes all the weight. At d = 0.0625, t = 0.5, and with snapCurve 2, g = 1 − 0.25 = 0.75.
  if (!(d <= radius + band))
    return false;
  double g = 0.0;
  if (d > radius && band > 0.0)
  {
    const double t = (d - radius) / band;
    g = snapCurve == 1.0 ? t : 1.0 - std::pow(1.0 - t, snapCurve);
  }
  for (int i = 0; i < kNumPoints; ++i)
    weights[at(i)] = g * weights[at(i)] + (i == k ? 1.0 - g : 0.0);
  return true;
}

void MorphRig::gaussianWeights(double x, double y, Weights& weights, const Weights& widths, bool perPointWidths,
                               double widthScale) const
{
  weights.fill(0.0);
  Weights logWeight{};
  double largest = -std::numeric_limits<double>::infinity();
  for (int i = 0; i < kNumPoints; ++i)
  {
    const MorphPoint& p = points[at(i)];
    if (!p.active)
      continue;
    // Adaptive widths scale each point's neighbour width by sigma × 1.5; the plain model uses
    // sigma × 0.6 for every point.
    const double base = perPointWidths ? widths[at(i)] * sigma * 1.5 : sigma * 0.6;
    const double s = base * 0.3 * widthScale;
    const double d2 = distanceSquared(x, y, p.x, p.y);
    logWeight[at(i)] = -d2 / std::max(s * s, kMinScaleSquared);
    largest = std::max(largest, logWeight[at(i)]);
  }
  const int nearest = nearestActive(x, y, 0);
  if (nearest < 0)
    return;
  // With no active point, nearest is -1, the function has already returned, and every weight is 0.
  if (!std::isfinite(largest))
  {
    // Every kernel is far too narrow to reach (x, y): the nearest point alone.
    weights[at(nearest)] = 1.0;
    return;
  }
  // Subtracting the largest log-weight keeps one weight at exactly 1, however narrow the kernels.
  double sum = 0.0;
  for (int i = 0; i < kNumPoints; ++i)
    if (points[at(i)].active)
      sum += weights[at(i)] = std::exp(logWeight[at(i)] - largest);
  for (double& w : weights)
    w /= sum;
}

void MorphRig::cubicKernelWeights(double x, double y, Weights& weights, const Weights& widths, double tail,
                                  double spread, double widthScale) const
{
  weights.fill(0.0);
  double sum = 0.0;
  for (int i = 0; i < kNumPoints; ++i)
  {
    const MorphPoint& p = points[at(i)];
    if (!p.active)
      continue;
    const double d2 = distanceSquared(x, y, p.x, p.y);
    const double scale = spread * widths[at(i)] * widthScale;
    const double u = d2 / std::max(scale * scale, kMinScaleSquared);
    // The compact core falls to zero at u = 1; for example, u = 0.5 gives 0.125.
    const double core = u < 1.0 ? (1.0 - u) * (1.0 - u) * (1.0 - u) : 0.0;
    // The optional tail adds a slowly decaying term, so a point still has some weight beyond its
    // core.
    const double w = (tail != 0.0 ? tail * std::pow(1.0 + u, -tailPower / 2.0) : 0.0) + core;
    weights[at(i)] = w;
    sum += w;
  }
  const int nearest = nearestActive(x, y, 0);
  if (nearest >= 0 && sum < kKernelFadeSum)
  {
    // Where no kernel reaches, fade towards the nearest point.
    const double t = sum / kKernelFadeSum;
    // A smoothstep of the weight sum: a sum of 0 adds a full weight of 1 to the nearest point, and
    // a sum at half the threshold adds 0.5.
    const double fade = 1.0 - (3.0 - 2.0 * t) * t * t;
    weights[at(nearest)] += fade;
    sum += fade;
  }
  // With no active point the sum stays 0 and every weight stays 0.
  if (sum > 0.0)
    for (double& w : weights)
      w /= sum;
}

void MorphRig::sampleAreaWeights(double x, double y, Weights& weights, double widthScale) const
{
  weights.fill(0.0);
  std::array<double, kNumPoints> px{}, py{};
  std::array<int, kNumPoints> index{};
  int count = 0;
  for (int i = 0; i < kNumPoints; ++i)
    if (points[at(i)].active)
    {
      // x is scaled by aspect here, so the plain squared distances below match distanceSquared.
      px[at(count)] = points[at(i)].x * aspect;
      py[at(count)] = points[at(i)].y;
      index[at(count++)] = i;
    }
  if (count == 0)
    return;

  // The listed point nearest to (sx, sy) (the lower index on ties) and its squared distance.
  const auto nearestListed = [&](double sx, double sy, double& nearestD) {
    int nearest = 0;
    nearestD = std::numeric_limits<double>::infinity();
    for (int k = 0; k < count; ++k)
    {
      const double dx = sx - px[at(k)], dy = sy - py[at(k)];
      const double d = dx * dx + dy * dy;
      if (d < nearestD)
      {
        nearestD = d;
        nearest = k;
      }
    }
    return nearest;
  };

  const double a = x * aspect;
  double best = 0.0;
  const int bestListed = nearestListed(a, y, best);
  const int bestPoint = index[at(bestListed)];
  double second = std::numeric_limits<double>::infinity();
  for (int k = 0; k < count; ++k)
    if (k != bestListed)
    {
      const double dx = a - px[at(k)], dy = y - py[at(k)];
      second = std::min(second, dx * dx + dy * dy);
    }
  // The disc reaches to the second-nearest point, times nnRadius; with a single point it uses the
  // nearest distance instead.
  const double radius = std::sqrt(count > 1 ? second : best) * nnRadius;
  const int n = nnSamples;
  if (radius > 1e-9 && n > 1)
  {
    // Each grid sample inside the disc around (a, y) that lies nearer to the query than to its own
    // nearest point would be taken from that point by inserting the query.
    const double step = 2.0 * radius / (n - 1);
    const double r2 = radius * radius;
    int counted = 0;
    std::array<int, kNumPoints> owned{};
    for (int i = 0; i < n; ++i)
    {
      const double oy = i * step - radius;
      const double sy = y + oy;
      for (int j = 0; j < n; ++j)
      {
        const double ox = j * step - radius;
        const double o2 = oy * oy + ox * ox;
        if (o2 > r2)
          continue;
        double ownerD = 0.0;
        const int owner = nearestListed(a + ox, sy, ownerD);
        // A sample nearer to the query than to its current owner counts as area the query would
        // take from that owner.
        if (o2 < ownerD)
        {
          ++owned[at(owner)];
          ++counted;
        }
      }
    }
    if (counted > 0)
      for (int k = 0; k < count; ++k)
        weights[at(index[at(k)])] = static_cast<double>(owned[at(k)]) / counted;
    else
      weights[at(bestPoint)] = 1.0;
  }
  else
    weights[at(bestPoint)] = 1.0;

  // The exponent is 7q²/widthScale² + 1. At widthScale 1 this gives 8 at sigma 0.02 (q = 1) and 1,
  // meaning no change, at sigma 2.
  const double q = std::clamp((2.0 - sigma) / 1.98, 0.0, 1.0);
  const double ratio = widthScale > 0.0 ? q / widthScale : 0.0;
  sharpenWeights(weights, 7.0 * ratio * ratio + 1.0);
}

int MorphRig::maxWeightPoint(const Weights& weights)
{
  int best = 0;
  // Later points replace the best only with a strictly larger weight, so ties keep the lower index
  // and all-equal weights return 0.
  double bestWeight = std::max(weights[0], -1.0);
  for (int i = 1; i < kNumPoints; ++i)
    if (weights[at(i)] > bestWeight)
    {
      bestWeight = weights[at(i)];
      best = i;
    }
  return best;
}

void MorphRig::blend(const Weights& weights, Values& values) const
{
  Weights frequencyWeights = weights;
  // Frequency rows use weights sharpened by cutoffContrast; the other rows use the weights as
  // given.
  sharpenWeights(frequencyWeights, contrastExponent(cutoffContrast, model));
  const int plainMax = maxWeightPoint(weights);
  const int frequencyMax = maxWeightPoint(frequencyWeights);
  for (int r = 0; r < kNumValues; ++r)
  {
    const MorphParam& row = kMorphParams[at(r)];
    const bool frequency = row.isFrequency != 0;
    const Weights& w = frequency ? frequencyWeights : weights;
    const int m = frequency ? frequencyMax : plainMax;
    double result = 0.0;
    switch (row.blend)
    {
      case BlendKind::Linear:
        for (int k = 0; k < kNumPoints; ++k)
          result += w[at(k)] * points[at(k)].values[at(r)];
        break;
      case BlendKind::Nearest: result = points[at(m)].values[at(r)]; break;
      case BlendKind::Circular: {
        double s = 0.0, c = 0.0;
        for (int k = 0; k < kNumPoints; ++k)
          if (w[at(k)] != 0.0)
          {
            // Circular rows treat 0..1 as one turn. For example, 0.9 and 0.1 at equal weight
            // average to 0, not 0.5.
            const double angle = kTwoPi * points[at(k)].values[at(r)];
            s += w[at(k)] * std::sin(angle);
            c += w[at(k)] * std::cos(angle);
          }
        // Vectors that nearly cancel have no clear direction, so the value of the nearest-weighted
        // point is used instead.
        if (s * s + c * c < 1e-6)
          result = points[at(m)].values[at(r)];
        else
        {
          double angle = std::atan2(s, c);
          if (angle < 0.0)
            angle += kTwoPi;
          result = angle / kTwoPi;
          if (result >= 1.0) // a tiny negative angle plus 2 pi rounds to 2 pi
            result = 0.0;
        }
        break;
      }
    }
    values[at(r)] = result;
  }
}

void MorphRig::blendAt(double x, double y, Values& values) const
{
  values.fill(0.0);
  Weights widths{}, weights{};
  pointWidths(widths);
  // blendAt ignores the edit point, while weightsAt passes true and honours it.
  computeWeights(x, y, weights, widths, false, 1.0);
  blend(weights, values);
}

void MorphRig::weightsAt(double x, double y, Weights& weights) const
{
  weights.fill(0.0);
  Weights widths{};
  pointWidths(widths);
  computeWeights(x, y, weights, widths, true, 1.0);
}

double MorphRig::blendedValueAt(int row, double x, double y) const
{
  if (row < 0 || row >= kNumValues)
    return 0.0;
  Weights weights{};
  weightsAt(x, y, weights);
  // Shape contrast is applied here, before blend; blend then sharpens the frequency rows again
  // with cutoffContrast.
  sharpenWeights(weights, contrastExponent(shapeContrast, model));
  Values values{};
  blend(weights, values);
  return values[at(row)];
}

void sharpenWeights(Weights& weights, double exponent)
{
  // Exponents of 1 or below, and NaN, leave the weights as they are.
  if (!(exponent > 1.0))
    return;
  const double largest = weights[at(MorphRig::maxWeightPoint(weights))];
  if (!(largest > 0.0))
    return;
  // Dividing by the largest weight first keeps it at 1, so high exponents cannot underflow all.
  double sum = 0.0;
  for (double& w : weights)
  {
    // Example: weights {0.6, 0.4} with exponent 2 become {1, 0.444}, which normalise to {0.692,
    // 0.308}.
    w = w > 0.0 ? std::pow(w / largest, exponent) : 0.0;
    sum += w;
  }
  for (double& w : weights)
    w /= sum;
}

double contrastExponent(double contrast, int model)
{
  const double c = std::isfinite(contrast) ? std::clamp(contrast, 0.0, 1.0) : 0.0;
  // Contrast 0.5 gives 0.25 × 99 + 1 = 25.75, or 0.25 × 7 + 1 = 2.75 for the natural-neighbour
  // model; NaN contrast gives 1.
  const double top = model == static_cast<int>(FieldModel::NaturalNeighbour) ? 8.0 : 100.0;
  return c * c * (top - 1.0) + 1.0;
}

} // namespace yarvo::morph
