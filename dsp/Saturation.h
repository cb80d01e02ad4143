// The saturation curves of the ladder: three process-wide 4096-point tables (built once at
// module load by initDspTables) and the continuous blend between them. Read-only after load;
// saturate is lock-free and safe on the audio thread.
#pragma once

#include "dsp/Lut.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

/// The three curves: 0 "TANH" tanh(x), 1 "ASINH" asinh(x), 2 "TASSYM" tanh for x > 0, else asinh.
/// Range 128, 16 points per unit.
extern std::array<yarvo::LUT<4096>, 3> saturationTables;

/// Fills saturationTables. Called once by initDspTables; safe to call again (same result).
void initSaturationTables();

/// The quadratic through the neighbours of each table point, prepared at load so that a read
/// is one load and two multiply-adds: value = (curve f + slope) f + base for the fraction f.
/// Gives exactly the values of yarvo::LUT::lookup on saturationTables. 32 bytes apart: a segment
/// never straddles two cache lines, and its address is the index shifted, one step on the
/// stereo ladder's recursion instead of three.
struct alignas(32) SaturationSegment
{
  double base;
  double slope;
  double curve;
};
extern std::array<std::array<SaturationSegment, 4096>, 3> saturationSegments;

/// The segments every read takes: a copy of saturationSegments in which pages of equal segments
/// are one page of memory (SharedPages.h), or saturationSegments itself where the system cannot
/// make one. TANH is flat beyond |x| of about 19 and TASSYM above it (the segments hold the end
/// value with no slope): a signal that sweeps far into the flat ends reads a few cache lines there
/// instead of one for every two segments, which leaves room in the caches for other instances.
/// The values read are the same either way.
extern std::array<const SaturationSegment*, 3> saturationReads;

/// How many of the copy's pages differ, or 0 without a copy.
std::size_t saturationDistinctPages() noexcept;

/// For tests and benchmarks, while nothing reads the curves: whether reads take the copy (the
/// default, where there is one) or saturationSegments.
void readSaturationCopy(bool copy) noexcept;

/// Table position of x on every curve: 16 points per unit around the centre point 2048. Scaling
/// by 16 is exact, so 16 x may be formed from a constant already multiplied by 16.
inline constexpr double kSaturationPointsPerUnit = 16.0;
inline constexpr double kSaturationCentre = 2048.0;
inline constexpr double kSaturationLast = 4095.0;

/// The quadratic of segment s at the fraction f.
inline double evaluateSegment(const SaturationSegment& s, double f) noexcept
{
  return (s.curve * f + s.slope) * f + s.base;
}

/// Reads prepared segments at table position p (= 16 x + 2048): below the table the first point,
/// above it the last, NaN the centre (the curve at 0).
inline double readSaturationSegments(const SaturationSegment* segments, double p) noexcept
{
  if (p <= 0.0)
    return segments[0].base;
  if (!(p < kSaturationLast))
    return std::isnan(p) ? segments[2048].base : segments[4095].base;
  const auto i = static_cast<std::size_t>(p);
  return evaluateSegment(segments[i], p - static_cast<double>(i));
}

/// Adding this to a table position p of at least 1 rounds p - 1/2 to a whole number r in the low
/// bits of the sum (2^52 - 1/2: the sum lies where doubles are whole numbers). Faster than a
/// conversion to an integer and back; r is floor(p) whenever p - r lies in [0, 1), which fails
/// only for odd whole positions.
inline constexpr double kSaturationFloorShift = 4503599627370495.5;
inline constexpr double kSaturationFloorBase = 4503599627370496.0;
/// Largest |16 x| read through the shifted floor; beyond it the table's ends hold.
inline constexpr double kSaturationFastRange = 2047.0;

/// Reads saturation curve t (0..2) at x; same result as saturationTables[t].lookup(x).
inline double saturationLookup(unsigned t, double x) noexcept
{
  return readSaturationSegments(saturationReads[t], x * kSaturationPointsPerUnit + kSaturationCentre);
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
    first = saturationReads[static_cast<unsigned>(k) % 3U];
    second = saturationReads[static_cast<unsigned>(k + 1) % 3U];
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

  /// The curve at x16 = 16 x, the same value as atPoint(16 x + 2048). Scaling by 16 is exact, so
  /// callers fold the 16 into their gains; the floor of the position comes from the shifted sum.
  double at16(double x16) const noexcept
  {
    const double p = x16 + kSaturationCentre;
    const double shifted = p + kSaturationFloorShift;
    const double f = p - (shifted - kSaturationFloorBase);
    if (!(std::abs(x16) < kSaturationFastRange && f < 1.0)) [[unlikely]]
      return atPoint(p);
    const std::size_t i = static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(shifted));
    const double a = evaluateSegment(first[i], f);
    if (!blends)
      return a;
    return a + (evaluateSegment(second[i], f) - a) * weight;
  }
};

/// Fills out with the segments of a blending type's curve: each coefficient of the two curves'
/// segments blended by the weight, so one read gives the blend (within an ulp of atPoint).
/// About 12 000 operations: for a type that holds still, not for one that moves every span.
void blendSaturationSegments(const SaturationCurve& curve, SaturationSegment* out) noexcept;

/// Keeps a saturation type inside [0, 3): wraps whole cycles, NaN and infinities become 0.
double wrapSaturationType(double type) noexcept;
