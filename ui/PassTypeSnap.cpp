// See PassTypeSnap.h.
#include "ui/PassTypeSnap.h"

#include "dsp/StageCoeffs.h"
#include "dsp/PassTypeClasses.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

using Complex = std::complex<double>;

// Each of the 240 grid frequencies is compared at every setting below, so a distance sums 480
// points for either model.
constexpr int kGridPoints = 240;
constexpr double kFloorDb = -60.0;
constexpr double kModelCutoffHz = 1000.0;
// Comparing with the feedback off and at 3 makes two ladder mixes count as close only if they
// agree both without and with resonance.
constexpr std::array<double, 2> kLadderFeedbacks = {0.0, 3.0};
constexpr std::array<double, 2> kSvfQualities = {0.7071, 4.0};

/// f_j = 20 x 1000^(j / 239) Hz.
const std::array<double, kGridPoints>& grid()
{
  // The lambda runs on the first call only; every later call returns the same array.
  static const std::array<double, kGridPoints> hz = [] {
    std::array<double, kGridPoints> f{};
    for (int j = 0; j < kGridPoints; ++j)
      f[static_cast<size_t>(j)] = 20.0 * std::pow(1000.0, static_cast<double>(j) / (kGridPoints - 1));
    return f;
  }();
  return hz;
}

// The division goes through complexDivide, so a zero or non-finite denominator yields NaN.
// `!(magnitude > 0.0)` catches NaN as well as 0 and returns the floor. A magnitude of 0.0001 (-80
// dB) is also raised to -60.
double magnitudeDb(const Complex& numerator, const Complex& denominator)
{
  Complex h = numerator;
  korvel::ui::complexDivide(h, denominator);
  const double magnitude = std::abs(h);
  if (!(magnitude > 0.0))
    return kFloorDb;
  return std::max(20.0 * std::log10(magnitude), kFloorDb);
}

/// Root of the mean squared difference of two responses over every setting and grid frequency.
template <class Shape, class Model, size_t N>
double responseDistance(const Shape& a, const Shape& b, const std::array<double, N>& settings, Model model)
{
  // Each of the N settings is paired with each grid point, so the mean divides by N x 240. If
  // every point differs by 6 dB the result is 6.
  double sum = 0.0;
  for (const double setting : settings)
    for (const double hz : grid())
    {
      const double d = model(a, setting, hz) - model(b, setting, hz);
      sum += d * d;
    }
  return std::sqrt(sum / static_cast<double>(N * kGridPoints));
}

template <size_t N>
bool allFinite(const std::array<double, N>& values)
{
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

/// The index of the smallest finite distance (the first of equals), -1 when none is finite.
template <class Distance>
int smallest(size_t count, Distance distance)
{
  // Starting at -1 with an infinite best lets the first finite distance win. Strict `<` keeps the
  // earlier of equal distances. NaN and infinite distances are skipped.
  int best = -1;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < count; ++i)
  {
    const double d = distance(i);
    if (std::isfinite(d) && (best < 0 || d < bestDistance))
    {
      best = static_cast<int>(i);
      bestDistance = d;
    }
  }
  return best;
}

} // namespace

namespace korvel::ui
{

// Dividing by the larger of c and d keeps |r| at most 1, so c*c + d*d is never formed and cannot
// overflow. Example: 1 / (1 + 2j) takes the else branch: r = 0.5, den = 2.5, z = (0.2, -0.4).
void complexDivide(Complex& z, const Complex& w)
{
  const double a = z.real(), b = z.imag(), c = w.real(), d = w.imag();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  if (!std::isfinite(c) || !std::isfinite(d) || (c == 0.0 && d == 0.0))
  {
    z = {nan, nan};
    return;
  }
  if (std::abs(c) >= std::abs(d))
  {
    const double r = d / c, den = c + d * r;
    z = {(a + b * r) / den, (b - a * r) / den};
  }
  else
  {
    const double r = c / d, den = d + c * r;
    z = {(a * r + b) / den, (b * r - a) / den};
  }
}

// After the loop `power` holds stage^4. The response is therefore (s0 + s1*H + s2*H^2 + s3*H^3 +
// s4*H^4) / (1 + k*H^4), with H one stage.
double ladderMixMagnitudeDb(const std::array<double, 5>& shape, double k, double hz)
{
  Complex stage{1.0, 0.0};
  complexDivide(stage, {1.0, hz / kModelCutoffHz}); // one stage: 1 / (1 + jx)
  Complex power{1.0, 0.0}, numerator{shape[0], 0.0};
  for (size_t i = 1; i < shape.size(); ++i)
  {
    power *= stage;
    numerator += shape[i] * power;
  }
  return magnitudeDb(numerator, 1.0 + k * power);
}

// At hz = 1000, b = 1, so the denominator is j/q. A pure lp shape (1, 0, 0) with q = 0.7071 then
// gives |1 / 1.414j|, about -3 dB.
double svfMixMagnitudeDb(const std::array<double, 3>& shape, double q, double hz)
{
  const double b = hz / kModelCutoffHz;
  const Complex numerator{shape[0] - shape[1] * b * b, shape[2] * b};
  const Complex denominator{1.0 - b * b, b / q};
  return magnitudeDb(numerator, denominator);
}

} // namespace korvel::ui

namespace yarvo::ui
{

double ladderMixDistance(const std::array<double, 5>& a, const std::array<double, 5>& b)
{
  return responseDistance(a, b, kLadderFeedbacks, korvel::ui::ladderMixMagnitudeDb);
}

double svfMixDistance(const std::array<double, 3>& a, const std::array<double, 3>& b)
{
  return responseDistance(a, b, kSvfQualities, korvel::ui::svfMixMagnitudeDb);
}

int nearestMainPassType(const std::array<double, 5>& shape, std::span<const MainSnapCandidate> candidates)
{
  if (!allFinite(shape))
    return -1;
  // Each candidate's shape is rebuilt from its own depth and tilt, in the order u, y1..y4 that
  // ladderMixMagnitudeDb expects.
  const int best = smallest(candidates.size(), [&](size_t i) {
    const MainSnapCandidate& c = candidates[i];
    const StageCoeffs s = computeStageCoeffs(c.passType, c.depth, c.tilt);
    return ladderMixDistance(shape, {s.u, s.y1, s.y2, s.y3, s.y4});
  });
  // The winning position is mapped back to that candidate's pass type.
  return best < 0 ? -1 : candidates[static_cast<size_t>(best)].passType;
}

int nearestPrePassType(const std::array<double, 3>& shape, std::span<const int> candidates)
{
  if (!allFinite(shape))
    return -1;
  // A pass type outside the table gets the zero shape, whose response sits at the -60 floor at
  // every frequency.
  const int best =
      smallest(candidates.size(), [&](size_t i) { return svfMixDistance(shape, prePassTypeShape(candidates[i])); });
  return best < 0 ? -1 : candidates[static_cast<size_t>(best)];
}

std::array<double, 3> prePassTypeShape(int passType)
{
  using namespace yarvo;
  if (passType < 0 || passType >= kNumPrePassTypes)
    return {0.0, 0.0, 0.0};
  // The weights are reordered to (lp, hp, bp), the order svfMixMagnitudeDb reads.
  const PreWeights w = preClassWeights(kPrePassTypeClass[static_cast<size_t>(passType)]);
  return {w.lp, w.hp, w.bp};
}

} // namespace yarvo::ui
