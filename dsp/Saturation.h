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

/// Table position of x on every curve: 16 points per unit around the centre point 2048. Scaling
/// by 16 is exact, so 16 x may be formed from a constant already multiplied by 16.
inline constexpr double kSaturationPointsPerUnit = 16.0;
inline constexpr double kSaturationCentre = 2048.0;
inline constexpr double kSaturationLast = 4095.0;

/// Reads prepared segments at table position p (= 16 x + 2048): below the table the first point,
/// above it the last, NaN the centre (the curve at 0).
inline double readSaturationSegments(const SaturationSegment* segments, double p) noexcept
{
  if (p <= 0.0)
    return segments[0].base;
  if (!(p < kSaturationLast))
    return std::isnan(p) ? segments[2048].base : segments[4095].base;
  const auto i = static_cast<std::size_t>(p);
  const double f = p - static_cast<double>(i);
  const SaturationSegment& s = segments[i];
  return (s.curve * f + s.slope) * f + s.base;
}

/// Reads saturation curve t (0..2) at x; same result as saturationTables[t].lookup(x).
inline double saturationLookup(unsigned t, double x) noexcept
{
  return readSaturationSegments(saturationSegments[t].data(),
                                x * kSaturationPointsPerUnit + kSaturationCentre);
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

/// A saturation type resolved once for a run of samples: the curve's segments, and for types
/// between whole numbers the next curve and the blend weight. Reads the same values as saturate.
struct SaturationCurve
{
  const SaturationSegment* first;
  const SaturationSegment* second;
  double weight;
  bool blends;

  explicit SaturationCurve(double type) noexcept
  {
    const int k = static_cast<int>(type);
    first = saturationSegments[static_cast<unsigned>(k) % 3U].data();
    second = saturationSegments[static_cast<unsigned>(k + 1) % 3U].data();
    weight = type - k;
    blends = weight > 0.0;
  }

  /// The curve at table position p (= 16 x + 2048).
  double atPoint(double p) const noexcept
  {
    const double a = readSaturationSegments(first, p);
    if (!blends)
      return a;
    return a + (readSaturationSegments(second, p) - a) * weight;
  }
};

/// Keeps a saturation type inside [0, 3): wraps whole cycles, NaN and infinities become 0.
double wrapSaturationType(double type) noexcept;
