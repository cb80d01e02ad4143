// The lane sine and asinh of the stereo break shapes against the library's: a few units in the
// last place over the range they reduce themselves, the library's exact values beyond it. The lane
// remainder gives the library's bits.
#include "dsp/DspTables.h"
#include "dsp/LaneMaths.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#if defined(KORVEL_HAS_LANES)

namespace
{

// Deterministic arguments spread over [-range, range], dense near 0 as well as far out.
template <class Fn>
void forArguments(double range, Fn fn)
{
  std::uint64_t seed = 12345;
  for (int i = 0; i < 200000; ++i)
  {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    const double u = static_cast<double>(seed >> 11) / 9007199254740992.0 * 2.0 - 1.0;
    fn(u * range * std::pow(10.0, -static_cast<double>(i % 7)));
  }
}

double lane(lanes::V v, int which) { return which == 0 ? lanes::lane0(v) : lanes::lane1(v); }

TEST(LaneMaths, SineStaysWithinTwoUnitsInTheLastPlaceOfTheLibrarys)
{
  double worst = 0.0;
  forArguments(lanes::kSineRange * 0.999, [&](double x) {
    const lanes::V s = lanes::sine(lanes::pair(x, -x));
    for (int k = 0; k < 2; ++k)
    {
      const double reference = std::sin(k == 0 ? x : -x);
      const double ulp = std::nextafter(std::abs(reference), 2.0) - std::abs(reference);
      if (reference != 0.0)
        worst = std::max(worst, std::abs(lane(s, k) - reference) / ulp);
    }
  });
  EXPECT_LE(worst, 2.0);
}

// sin(pi u) against the same taken in long double after an exact reduction (u less the nearest
// whole number is exact), so the reference itself is not off near the zeros; and a sin(pi u) with
// the factor taken into the reduction (sinePiTimes) against a times that reference.
TEST(LaneMaths, SinePiStaysWithinThreeUnitsInTheLastPlaceOfSinPiU)
{
  constexpr double kFactor = -11.3;
  double worst = 0.0, worstTimes = 0.0;
  forArguments(lanes::kSinePiRange * 0.999, [&](double u) {
    const lanes::V s = lanes::sinePi(lanes::pair(u, -u));
    const lanes::V scaled = lanes::sinePiTimes(lanes::pair(u, -u), lanes::splat(kFactor));
    for (int k = 0; k < 2; ++k)
    {
      const double v = k == 0 ? u : -u;
      const double n = std::nearbyint(v);
      const long double turn = std::sin(std::numbers::pi_v<long double> * static_cast<long double>(v - n));
      const long double exact = std::fmod(n, 2.0) == 0.0 ? turn : -turn;
      const auto within = [](double value, long double reference, double& worstSoFar) {
        const double r = static_cast<double>(reference);
        const double ulp = std::nextafter(std::abs(r), HUGE_VAL) - std::abs(r);
        if (r != 0.0)
          worstSoFar = std::max(worstSoFar, std::abs(value - r) / ulp);
      };
      within(lane(s, k), exact, worst);
      within(lane(scaled, k), exact * kFactor, worstTimes);
    }
  });
  EXPECT_LE(worst, 3.0);
  EXPECT_LE(worstTimes, 3.0);
  // Beyond the range: the lane sine of pi u.
  const lanes::V far = lanes::sinePi(lanes::pair(1e6 + 0.25, 0.5));
  EXPECT_EQ(lanes::lane0(far), lanes::lane0(lanes::sine(lanes::pair(3.14159265358979323846 * (1e6 + 0.25), 0.0))));
}

TEST(LaneMaths, AsinhStaysWithinFourUnitsInTheLastPlaceOfTheLibrarys)
{
  initDspTables();
  double worst = 0.0;
  forArguments(12.0, [&](double y) {
    const lanes::V a = lanes::asinh(lanes::pair(y, -y));
    for (int k = 0; k < 2; ++k)
    {
      const double reference = std::asinh(k == 0 ? y : -y);
      // Relative below the table's end, absolute (a unit in the last place of 1) above it.
      const double scale = std::abs(y) < kAsinhTableEnd ? std::abs(reference) : 1.0;
      const double ulp = std::nextafter(scale, 2.0 * scale + 1.0) - scale;
      if (reference != 0.0)
        worst = std::max(worst, std::abs(lane(a, k) - reference) / ulp);
    }
  });
  EXPECT_LE(worst, 4.0);
  const lanes::V zero = lanes::asinh(lanes::pair(0.0, -0.0));
  EXPECT_EQ(lanes::lane0(zero), 0.0);
  EXPECT_TRUE(std::signbit(lanes::lane1(zero)));
}

TEST(LaneMaths, ArgumentsBeyondTheRangeGiveTheLibrarysValues)
{
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double cases[] = {2e5, -3.5e7, 1e300, inf, -inf, nan};
  for (double x : cases)
  {
    // The other lane is an ordinary argument: one lane out of range sends both to the library.
    const lanes::V s = lanes::sine(lanes::pair(x, 0.5));
    if (std::isnan(x) || std::isinf(x))
      EXPECT_TRUE(std::isnan(lanes::lane0(s))) << x;
    else
      EXPECT_EQ(lanes::lane0(s), std::sin(x)) << x;
    EXPECT_EQ(lanes::lane1(s), std::sin(0.5)) << x;
    const lanes::V a = lanes::asinh(lanes::pair(x * 1e160, 0.5));
    if (std::isnan(x))
      EXPECT_TRUE(std::isnan(lanes::lane0(a))) << x;
    else
      EXPECT_EQ(lanes::lane0(a), std::asinh(x * 1e160)) << x;
  }
}

TEST(LaneMaths, FmodOneAndAHalfGivesTheLibrarysBits)
{
  const auto check = [](double y) {
    const lanes::V r = lanes::fmodOneAndAHalf(lanes::pair(y, -y));
    ASSERT_EQ(std::bit_cast<std::uint64_t>(lanes::lane0(r)), std::bit_cast<std::uint64_t>(std::fmod(y, 1.5))) << y;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(lanes::lane1(r)), std::bit_cast<std::uint64_t>(std::fmod(-y, 1.5))) << y;
  };
  // Around whole multiples of 1.5, where the quotient rounds up to the next whole number.
  for (double k = 0.0; k < 4000.0; k += 1.0)
    for (double y = std::nextafter(1.5 * k, 0.0), i = 0; i < 6; y = std::nextafter(y, 1e300), ++i)
      check(y);
  const double edges[] = {0.0, 1e-300, 5e-324, 1e-17, 0.75, 1.4999999999999998, 2147483646.9, 6.6};
  for (double y : edges)
    check(y);
  forArguments(2147483647.0, check);
}

} // namespace

#endif
