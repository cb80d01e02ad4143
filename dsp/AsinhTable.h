// asinh(x) / x on [0, 4) as 128 polynomials of degree 8, one per interval of width 1/32, for the
// lane kernels' asinh (LaneMaths.h): x times the polynomial keeps asinh's relative accuracy down
// to 0. Built once by initDspTables on the loading thread; read-only after
// that and safe on the audio thread.
#pragma once

#include <array>

/// Intervals per unit and their count; interval j covers [j, j + 1) / 32.
inline constexpr int kAsinhIntervalsPerUnit = 32;
inline constexpr int kAsinhIntervals = 128;
/// Largest argument the table covers (exclusive).
inline constexpr double kAsinhTableEnd = static_cast<double>(kAsinhIntervals) / kAsinhIntervalsPerUnit;

/// Coefficients c0..c8 of interval j: asinh(x) / x = sum c_m t^m with t = 64 (x - centre of j), t
/// in [-1, 1]. Within a unit in the last place of std::asinh.
extern std::array<std::array<double, 9>, kAsinhIntervals> asinhSegments;

/// Fills asinhSegments (Chebyshev interpolation at 9 points, in long double).
void initAsinhTable();
