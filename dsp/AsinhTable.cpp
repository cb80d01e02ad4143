// Builds the asinh table on the loading thread (through initDspTables).
#include "dsp/AsinhTable.h"

#include <cmath>
#include <cstddef>
#include <numbers>

// Stays all zero until initAsinhTable runs; row j holds c0..c8 of interval j.
std::array<std::array<double, 9>, kAsinhIntervals> asinhSegments{};

void initAsinhTable()
{
  constexpr int kPoints = 9;
  // Half an interval (1/64), so t = (x - centre) / kHalfWidth maps each interval onto [-1, 1].
  constexpr long double kHalfWidth = 0.5L / kAsinhIntervalsPerUnit;
  // Monomial coefficients of the Chebyshev polynomials T0..T8.
  long double cheb[kPoints][kPoints] = {};
  // Rows come from T_m = 2t T_{m-1} - T_{m-2}; for example T2 = 2t^2 - 1 gives cheb[2] = {-1, 0,
  // 2, 0, ...}.
  cheb[0][0] = 1.0L;
  cheb[1][1] = 1.0L;
  for (int m = 2; m < kPoints; ++m)
    for (int k = 0; k < kPoints; ++k)
      cheb[m][k] = (k > 0 ? 2.0L * cheb[m - 1][k - 1] : 0.0L) - cheb[m - 2][k];

  for (int j = 0; j < kAsinhIntervals; ++j)
  {
    const long double centre = (static_cast<long double>(j) + 0.5L) / kAsinhIntervalsPerUnit;
    long double values[kPoints];
    long double nodes[kPoints];
    for (int k = 0; k < kPoints; ++k)
    {
      nodes[k] = std::cos(std::numbers::pi_v<long double> * (k + 0.5L) / kPoints);
      // Every node is strictly inside (-1, 1), so even for j = 0 (centre 1/64) x stays above 0 and
      // the division is defined.
      const long double x = centre + kHalfWidth * nodes[k];
      values[k] = std::asinh(x) / x;
    }
    long double mono[kPoints] = {};
    for (int m = 0; m < kPoints; ++m)
    {
      long double a = 0.0L;
      for (int k = 0; k < kPoints; ++k)
        a += values[k] * std::cos(std::numbers::pi_v<long double> * m * (k + 0.5L) / kPoints);
      // The m = 0 coefficient takes half the weight of the others.
      a *= (m == 0 ? 1.0L : 2.0L) / kPoints;
      for (int k = 0; k < kPoints; ++k)
        mono[k] += a * cheb[m][k];
    }
    // mono holds the monomial coefficients in t.
    for (int k = 0; k < kPoints; ++k)
      asinhSegments[static_cast<std::size_t>(j)][static_cast<std::size_t>(k)] = static_cast<double>(mono[k]);
  }
}
