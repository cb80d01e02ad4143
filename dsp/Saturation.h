// The saturation curves of the ladder: three process-wide 4096-point tables (built once at
// module load by initDspTables) and the continuous blend between them. Read-only after load;
// saturate is lock-free and safe on the audio thread.
#pragma once

#include "dsp/Lut.h"

#include <array>
#include <cmath>
#include <cstddef>

/// The three curves: 0 "TANH" tanh(x), 1 "ASINH" asinh(x), 2 "TASSYM" tanh for x > 0, else asinh.
/// Range 128, 16 points per unit.
extern std::array<yarvo::LUT<4096>, 3> saturationTables;

/// Fills saturationTables. Called once by initDspTables; safe to call again (same result).
void initSaturationTables();

/// The quadratic through the neighbours of each table point, prepared at load so that a read
/// is one load and two multiply-adds: value = (curve f + slope) f + base for the fraction f.
/// Gives exactly the values of yarvo::LUT::lookup on saturationTables.
struct SaturationSegment
{
  double base;
  double slope;
  double curve;
};
extern std::array<std::array<SaturationSegment, 4096>, 3> saturationSegments;

/// Reads saturation curve t (0..2) at x; same result as saturationTables[t].lookup(x).
inline double saturationLookup(unsigned t, double x) noexcept
{
  constexpr double kCentre = 2048.0;
  constexpr double kLast = 4095.0;
  const auto& segments = saturationSegments[t];
  const double p = x * 16.0 + kCentre;
  if (p <= 0.0)
    return segments[0].base;
  if (!(p < kLast))
    return std::isnan(p) ? segments[2048].base : segments[4095].base;
  const auto i = static_cast<std::size_t>(p);
  const double f = p - static_cast<double>(i);
  const SaturationSegment& s = segments[i];
  return (s.curve * f + s.slope) * f + s.base;
}

/// Saturates x with the curve type in [0, 3]: whole numbers pick a table (3 wraps to 0), values in
/// between blend the two neighbouring curves linearly. The type is circular.
inline double saturate(double x, double type) noexcept
{
  const int k = static_cast<int>(type);
  const double a = saturationLookup(static_cast<unsigned>(k) % 3U, x);
  const double f = type - k;
  if (f <= 0.0)
    return a;
  return a + (saturationLookup(static_cast<unsigned>(k + 1) % 3U, x) - a) * f;
}

/// Keeps a saturation type inside [0, 3): wraps whole cycles, NaN and infinities become 0.
double wrapSaturationType(double type) noexcept;
