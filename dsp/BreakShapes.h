// The eleven break shapes of the ladder's break stage. Pure functions held in a constant table
// (no lazily built map, no lock); safe on the audio thread.
#pragma once

#include "dsp/Saturation.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>

/// A break shape: input x, variation v (0..1), saturation type t (0..3).
using BreakShapeFn = double (*)(double x, double v, double t);

namespace breakshape
{

/// The break shapes by name; the break character picks one (or blends two neighbours).
enum BreakShape : int
{
  kSignedRoot = 0,
  kQuantise = 1,
  kSquare = 2,
  kQuintic = 3,
  kCubic = 4,
  kNegativeRipple = 5,
  kSineCube = 6,
  kSineFold = 7,
  kHarmonics = 8,
  kSineSum = 9,
  kGlitch = 10
};
inline constexpr int kNumBreakShapes = kGlitch + 1;

} // namespace breakshape

/// What a shape costs the stereo kernel against a read of the break stage's table (BreakTable.h
/// says what each rule buys).
enum class BreakShapeCost : int
{
  /// Cheaper than a read however it is taken: it gets no table of its own.
  Cheap,
  /// A power and one read of the saturation curve: cheaper than a read taken once, dearer taken
  /// twice (doubled) or followed by the inverted feedback's saturation.
  Power,
  /// As Power, and dearer than a read also where the stage input has a linear share (its reads
  /// then land all over the curve).
  SpreadingPower,
  /// Dearer than a read however it is taken.
  Costly
};

/// The facts about a shape that the break stage's table reads.
struct BreakShapeFacts
{
  BreakShapeCost cost;
  /// The shape jumps (its jumps are found from the shape itself: BreakTable.cpp).
  bool jumps;
};

/// The facts of each shape, by BreakShape.
inline constexpr std::array<BreakShapeFacts, breakshape::kNumBreakShapes> kBreakShapeFacts{{
    {BreakShapeCost::Cheap, false}, // kSignedRoot
    {BreakShapeCost::Cheap, true}, // kQuantise: at every step
    {BreakShapeCost::Power, false}, // kSquare
    {BreakShapeCost::Costly, false}, // kQuintic
    {BreakShapeCost::SpreadingPower, false}, // kCubic
    {BreakShapeCost::Costly, true}, // kNegativeRipple: where the ripple starts
    {BreakShapeCost::Costly, false}, // kSineCube
    {BreakShapeCost::Costly, false}, // kSineFold
    {BreakShapeCost::Costly, false}, // kHarmonics
    {BreakShapeCost::Costly, false}, // kSineSum
    {BreakShapeCost::Cheap, true}, // kGlitch: at its window's edges and where its remainder wraps
}};

/// The facts of shape; values outside the shapes are held at the nearest end.
constexpr const BreakShapeFacts& breakShapeFacts(breakshape::BreakShape shape) noexcept
{
  using namespace breakshape;
  return kBreakShapeFacts[static_cast<std::size_t>(shape < 0 ? 0 : shape < kNumBreakShapes ? shape : kGlitch)];
}

/// The function of shape; values outside the shapes are held at the nearest end.
BreakShapeFn breakShapeFunction(breakshape::BreakShape shape) noexcept;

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
  double rippleEdge; // kNegativeRipple: 0.9 - 0.4 v^4
  double rippleRate; // kNegativeRipple: 31 v^2 + 1
  double cubeGain; // kSineCube: 2 v + 1
  double cubeShare; // kSineCube: 1 - v
  double foldRate; // kSineFold: 23 v^2 + 1
  HarmonicWeights weights; // kHarmonics
  double sumRate3, sumRate5, sumRate7; // kSineSum: 3 v, 5 v^2, 7 v^3
  double quantSteps; // kQuantise: (1 - v) 7 + 1
  double glitchLow, glitchHigh; // kGlitch: its window (1 - v, 1 - v + 0.01 + 0.1 v)
  // kHarmonics as s q(s^2) with s = sin x: sin 3x .. sin 9x are odd polynomials in sin x, so the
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

/// Evaluates shape at x; the same as breakShapeFunction(shape)(x, v, t), written as a switch so
/// that the audio loop inlines the arithmetic shapes instead of calling through a pointer.
inline double evaluateBreakShape(breakshape::BreakShape shape, double x, double v, double t) noexcept
{
  using namespace breakshape;
  switch (shape)
  {
    case kSignedRoot: return signedRoot(x, v, t);
    case kQuantise: return quantise(x, v, t);
    case kSquare: return square(x, v, t);
    case kQuintic: return quintic(x, v, t);
    case kCubic: return cubic(x, v, t);
    case kNegativeRipple: return negativeRipple(x, v, t);
    case kSineCube: return sineCube(x, v, t);
    case kSineFold: return sineFold(x, v, t);
    case kHarmonics: return harmonics(x, v, t);
    case kSineSum: return sineSum(x, v, t);
    default: return glitch(x, v, t);
  }
}
