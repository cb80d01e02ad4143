// Pure functions; safe on any thread.
#include "dsp/BreakShapes.h"

#include "dsp/Saturation.h"

#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// 0: signed square root.
double signedRoot(double x, double, double)
{
  return x > 0.0 ? std::sqrt(x) : -std::sqrt(-x);
}

// 1: quantise to (1 - v) * 7 + 1 steps per unit, truncating towards zero.
double quantise(double x, double v, double)
{
  const double q = (1.0 - v) * 7.0 + 1.0;
  return std::trunc(x * q) / q;
}

// 2: saturated square, raised by the variation.
double square(double x, double v, double t)
{
  return saturate(x * x, t) * (3.0 * v + 1.0);
}

// 3: saturated fifth-power fold.
double quintic(double x, double v, double t)
{
  return saturate(x - (3.0 * v + 1.0) * (x * x * x * x * x), t);
}

// 4: saturated cube.
double cubic(double x, double v, double t)
{
  return saturate((3.0 * v + 1.0) * (x * x * x), t);
}

// 5: a sine ripple below -c, untouched above.
double negativeRipple(double x, double v, double)
{
  const double w = v * v;
  const double c = 0.9 - 0.4 * (w * w);
  if (x < -c)
  {
    const double s = std::sin((c + x) * (31.0 * w + 1.0));
    return s * s * s;
  }
  return x;
}

// 6: saturated sine of the cube plus a share of the input.
double sineCube(double x, double v, double t)
{
  return saturate(std::sin(kPi * (x * x * x)) * (2.0 * v + 1.0), t) + (1.0 - v) * x;
}

// 7: sine fold.
double sineFold(double x, double v, double)
{
  return std::sin((23.0 * (v * v) + 1.0) * x);
}

// 8: odd harmonics weighted by cosines of the variation.
double harmonics(double x, double v, double)
{
  return 0.5 * (std::sin(x) - std::cos(6.0 * kPi * v) * std::sin(3.0 * x) +
                std::cos(10.0 * kPi * v) * std::sin(5.0 * x) -
                std::cos(14.0 * kPi * v) * std::sin(7.0 * x) +
                std::cos(22.0 * kPi * v) * std::sin(9.0 * x));
}

// 9: asinh of a sum of sines.
double sineSum(double x, double v, double)
{
  return std::asinh(std::sin(3.0 * v * x) + std::sin(x) + std::sin(5.0 * (v * v) * x) +
                    std::sin(7.0 * (v * v * v) * x));
}

// 10: a narrow glitch window above 1 - v.
double glitch(double x, double v, double)
{
  const double c = 1.0 - v;
  if (x > c && x < c + 0.01 + 0.1 * v)
    return std::fmod((x + 0.5 * v + 0.05) * 4.0, 1.5);
  return x;
}

constexpr std::array<BreakShapeFn, kNumBreakShapes> kShapes{
    &signedRoot, &quantise, &square,    &quintic,   &cubic, &negativeRipple,
    &sineCube,   &sineFold, &harmonics, &sineSum,   &glitch};

} // namespace

BreakShapeFn breakShapeFunction(int index) noexcept
{
  if (index < 0)
    index = 0;
  if (index >= kNumBreakShapes)
    index = kNumBreakShapes - 1;
  return kShapes[static_cast<std::size_t>(index)];
}
