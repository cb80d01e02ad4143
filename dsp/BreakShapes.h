// The eleven break shapes of the ladder's break stage. Pure functions held in a constant table
// (no lazily built map, no lock); safe on the audio thread.
#pragma once

#include "dsp/Saturation.h"

#include <array>
#include <cmath>
#include <numbers>

/// A break shape: input x, variation v (0..1), saturation type t (0..3).
using BreakShapeFn = double (*)(double x, double v, double t);

/// Number of break shapes (character 0..10).
inline constexpr int kNumBreakShapes = 11;

/// The shape for index 0..10; indices outside are held at the nearest end.
BreakShapeFn breakShapeFunction(int index) noexcept;

namespace breakshape
{

// 0: signed square root.
inline double signedRoot(double x, double, double) { return x > 0.0 ? std::sqrt(x) : -std::sqrt(-x); }

// 1: quantise to (1 - v) * 7 + 1 steps per unit, truncating towards zero.
inline double quantise(double x, double v, double)
{
  const double q = (1.0 - v) * 7.0 + 1.0;
  return std::trunc(x * q) / q;
}

// 2: saturated square, raised by the variation.
inline double square(double x, double v, double t) { return saturate(x * x, t) * (3.0 * v + 1.0); }

// 3: saturated fifth-power fold.
inline double quintic(double x, double v, double t) { return saturate(x - (3.0 * v + 1.0) * (x * x * x * x * x), t); }

// 4: saturated cube.
inline double cubic(double x, double v, double t) { return saturate((3.0 * v + 1.0) * (x * x * x), t); }

// 5: a sine ripple below -c, untouched above.
inline double negativeRipple(double x, double v, double)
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
inline double sineCube(double x, double v, double t)
{
  return saturate(std::sin(std::numbers::pi * (x * x * x)) * (2.0 * v + 1.0), t) + (1.0 - v) * x;
}

// 7: sine fold.
inline double sineFold(double x, double v, double) { return std::sin((23.0 * (v * v) + 1.0) * x); }

// 8: odd harmonics weighted by cosines of the variation. The weights depend only on the
// variation, so a caller holding them evaluates harmonicsWeighted per sample.
struct HarmonicWeights
{
  double w3, w5, w7, w9;
};
inline HarmonicWeights harmonicWeights(double v)
{
  return {std::cos(6.0 * std::numbers::pi * v), std::cos(10.0 * std::numbers::pi * v),
          std::cos(14.0 * std::numbers::pi * v), std::cos(22.0 * std::numbers::pi * v)};
}
inline double harmonicsWeighted(double x, const HarmonicWeights& w)
{
  return 0.5 *
      (std::sin(x) - w.w3 * std::sin(3.0 * x) + w.w5 * std::sin(5.0 * x) - w.w7 * std::sin(7.0 * x) +
       w.w9 * std::sin(9.0 * x));
}
inline double harmonics(double x, double v, double) { return harmonicsWeighted(x, harmonicWeights(v)); }

// 9: asinh of a sum of sines.
inline double sineSum(double x, double v, double)
{
  return std::asinh(std::sin(3.0 * v * x) + std::sin(x) + std::sin(5.0 * (v * v) * x) +
                    std::sin(7.0 * (v * v * v) * x));
}

// 10: a narrow glitch window above 1 - v.
inline double glitch(double x, double v, double)
{
  const double c = 1.0 - v;
  if (x > c && x < c + 0.01 + 0.1 * v)
    return std::fmod((x + 0.5 * v + 0.05) * 4.0, 1.5);
  return x;
}

/// The terms of the shapes that depend only on the variation v, for callers that hold them
/// while v stays (each computed as the shape above computes it).
struct VariationTerms
{
  double rippleEdge; // shape 5: 0.9 - 0.4 v^4
  double rippleRate; // shape 5: 31 v^2 + 1
  double cubeGain; // shape 6: 2 v + 1
  double cubeShare; // shape 6: 1 - v
  double foldRate; // shape 7: 23 v^2 + 1
  HarmonicWeights weights; // shape 8
  double sumRate3, sumRate5, sumRate7; // shape 9: 3 v, 5 v^2, 7 v^3
  double quantSteps; // shape 1: (1 - v) 7 + 1
  double glitchLow, glitchHigh; // shape 10: its window (1 - v, 1 - v + 0.01 + 0.1 v)
  // Shape 8 as s q(s^2) with s = sin x: sin 3x .. sin 9x are odd polynomials in sin x, so the
  // weighted sum is one, q(z) = q[0] + q[1] z + .. + q[4] z^4.
  std::array<double, 5> harmonicSeries;

  static VariationTerms of(double v)
  {
    const double w = v * v;
    const double c = 1.0 - v;
    const HarmonicWeights h = harmonicWeights(v);
    return {0.9 - 0.4 * (w * w),
            31.0 * w + 1.0,
            2.0 * v + 1.0,
            1.0 - v,
            23.0 * (v * v) + 1.0,
            h,
            3.0 * v,
            5.0 * (v * v),
            7.0 * (v * v * v),
            (1.0 - v) * 7.0 + 1.0,
            c,
            c + 0.01 + 0.1 * v,
            {0.5 * (1.0 - 3.0 * h.w3 + 5.0 * h.w5 - 7.0 * h.w7 + 9.0 * h.w9),
             0.5 * (4.0 * h.w3 - 20.0 * h.w5 + 56.0 * h.w7 - 120.0 * h.w9),
             0.5 * (16.0 * h.w5 - 112.0 * h.w7 + 432.0 * h.w9), 0.5 * (64.0 * h.w7 - 576.0 * h.w9), 128.0 * h.w9}};
  }
};

} // namespace breakshape

/// Evaluates shape index (0..10) at x; the same as breakShapeFunction(index)(x, v, t), written as
/// a switch so that the audio loop inlines the arithmetic shapes instead of calling through a
/// pointer.
inline double evaluateBreakShape(int index, double x, double v, double t) noexcept
{
  using namespace breakshape;
  switch (index)
  {
    case 0: return signedRoot(x, v, t);
    case 1: return quantise(x, v, t);
    case 2: return square(x, v, t);
    case 3: return quintic(x, v, t);
    case 4: return cubic(x, v, t);
    case 5: return negativeRipple(x, v, t);
    case 6: return sineCube(x, v, t);
    case 7: return sineFold(x, v, t);
    case 8: return harmonics(x, v, t);
    case 9: return sineSum(x, v, t);
    default: return glitch(x, v, t);
  }
}
