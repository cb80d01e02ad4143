// Sine, inverse hyperbolic sine and a remainder in both lanes of an SSE2 register, for the break shapes. Each
// lane agrees with std::sin and std::asinh to within a few units in the last place; arguments
// outside the range the reductions are built for (and NaN, infinities) take the library
// functions lane by lane, so those give exactly the library's values. Safe on any thread.
#pragma once

#include "dsp/Lanes.h"

#if defined(KORVEL_HAS_LANES)
#include "dsp/AsinhTable.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace lanes
{

/// c0 + c1 z.
KORVEL_LANE_INLINE V linear(V z, double c0, double c1) noexcept { return add(splat(c0), mul(splat(c1), z)); }

/// c0 + z (c1 + z (c2 + ...)).
template <class... Rest>
KORVEL_LANE_INLINE V horner(V z, double c0, Rest... rest) noexcept
{
  if constexpr (sizeof...(rest) == 0)
    return splat(c0);
  else
    return add(mul(horner(z, rest...), z), splat(c0));
}

/// Largest |x| that sine() reduces itself: the count of half turns stays far below 2^20, so the
/// count times the first part of pi (33 bits) is exact.
inline constexpr double kSineRange = 1e5;

// a sin r for r in [-pi/2, pi/2] from r and ar = a r, its sign flipped where the lowest bit of t
// is set (t holds the count of half turns taken off in its low bits). With ar beside r, the
// factor a costs no product after the polynomial.
KORVEL_LANE_INLINE V sineOfReduced(V r, V ar, V t) noexcept
{
  const V z = mul(r, r);
  const V z2 = mul(z, z);
  const V z4 = mul(z2, z2);
  // sin r = r + r z g(z): g is the Chebyshev fit of degree 7 to (sin(sqrt z) / sqrt z - 1) / z on
  // [0, (pi/2)^2] (error below 4e-19), in pairs of terms (a shorter chain of dependent operations
  // than one term after the other).
  const V g = add(add(linear(z, -0.16666666666666666633, 0.00833333333333331585663),
                      mul(z2, linear(z, -0.000198412698412549648807, 0.00000275573192191608325905))),
                  mul(z4,
                      add(linear(z, -2.50521076166904498192e-8, 1.60589772926427428966e-10),
                          mul(z2, linear(z, -7.64396966398807435396e-13, 2.73143687693798918714e-15)))));
  const V s = add(ar, mul(mul(ar, z), g));
  const V flip = _mm_castsi128_pd(_mm_slli_epi64(_mm_castpd_si128(t), 63));
  return _mm_xor_pd(s, flip);
}

// 1.5 2^52: added to a number below 2^51 in size, it leaves that number rounded to a whole one
// in the low bits of the sum.
inline constexpr double kRoundingShift = 6755399441055744.0;

/// sin(x) in both lanes.
KORVEL_LANE_INLINE V sine(V x) noexcept
{
  if (_mm_movemask_pd(_mm_cmplt_pd(abs(x), splat(kSineRange))) != 3) [[unlikely]]
    return pair(std::sin(lane0(x)), std::sin(lane1(x)));
  // n = x / pi rounded to a whole number; its lowest bit (odd half turns flip the sign) sits in
  // the lowest bit of t.
  const V shift = splat(kRoundingShift);
  const V t = add(mul(x, splat(0.31830988618379067154)), shift);
  const V n = sub(t, shift);
  // r = x - n pi in [-pi/2, pi/2], with pi in two parts (33 bits, then the rest).
  const V r = sub(sub(x, mul(n, splat(3.14159265346825122834))), mul(n, splat(1.21542010130123844986e-10)));
  return sineOfReduced(r, r, t);
}

/// Largest |u| that sinePi() reduces itself (the same arguments of sine as kSineRange).
inline constexpr double kSinePiRange = kSineRange / 3.14159265358979323846;

/// sin(pi u) in both lanes, without rounding pi u first: u less the nearest whole number is
/// exact, so the reduction is one subtraction and one product (within a few units in the last
/// place of sin(pi u)). Beyond kSinePiRange, sine(pi u).
KORVEL_LANE_INLINE V sinePi(V u) noexcept
{
  if (_mm_movemask_pd(_mm_cmplt_pd(abs(u), splat(kSinePiRange))) != 3) [[unlikely]]
    return sine(mul(splat(3.14159265358979323846), u));
  const V shift = splat(kRoundingShift);
  const V t = add(u, shift);
  const V r = mul(sub(u, sub(t, shift)), splat(3.14159265358979323846));
  return sineOfReduced(r, r, t);
}

/// a sin(pi u) in both lanes, as sinePi with the factor a taken into the reduced argument's
/// product by pi (a product fewer in series; within a few units in the last place of a sinePi(u)).
KORVEL_LANE_INLINE V sinePiTimes(V u, V a) noexcept
{
  if (_mm_movemask_pd(_mm_cmplt_pd(abs(u), splat(kSinePiRange))) != 3) [[unlikely]]
    return mul(sine(mul(splat(3.14159265358979323846), u)), a);
  const V shift = splat(kRoundingShift);
  const V t = add(u, shift);
  const V d = sub(u, sub(t, shift));
  return sineOfReduced(mul(d, splat(3.14159265358979323846)), mul(d, mul(a, splat(3.14159265358979323846))), t);
}

/// std::fmod(y, 1.5) in both lanes, the same bits, for |y| below 2^31. The quotient |y| / 1.5
/// never rounds up to the next whole number (the spacing of doubles below 1.5 k is at least that
/// below k), so its truncation k is the whole number of steps, and |y| - 1.5 k is exact (the two
/// terms lie within a factor of two of each other, or k is 0).
KORVEL_LANE_INLINE V fmodOneAndAHalf(V y) noexcept
{
  const V a = abs(y);
  const V k = _mm_cvtepi32_pd(_mm_cvttpd_epi32(_mm_div_pd(a, splat(1.5))));
  return _mm_or_pd(sub(a, mul(k, splat(1.5))), _mm_and_pd(y, splat(-0.0)));
}

/// log(u) for u in [1, 2^1023) in both lanes.
KORVEL_LANE_INLINE V logAtLeastOne(V u) noexcept
{
  // u = 2^k m with m in [sqrt(1/2), sqrt(2)).
  const __m128i bits = _mm_castpd_si128(u);
  const __m128i exponent = _mm_srli_epi64(bits, 52);
  const V twoTo52 = splat(4503599627370496.0);
  V k = sub(sub(_mm_or_pd(_mm_castsi128_pd(exponent), twoTo52), twoTo52), splat(1023.0));
  V m = _mm_or_pd(_mm_and_pd(u, _mm_castsi128_pd(_mm_set1_epi64x(0x000FFFFFFFFFFFFFLL))), splat(1.0));
  const V big = _mm_cmpgt_pd(m, splat(1.41421356237309504880));
  m = select(big, m, mul(m, splat(0.5)));
  k = add(k, _mm_and_pd(big, splat(1.0)));
  // log(m) = f - f^2/2 + s (f^2/2 + R(s^2)) with f = m - 1, s = f / (2 + f).
  const V f = sub(m, splat(1.0));
  const V s = _mm_div_pd(f, add(splat(2.0), f));
  const V z = mul(s, s);
  const V w = mul(z, z);
  const V t1 = mul(w, horner(w, 3.999999999940941908e-01, 2.222219843214978396e-01, 1.531383769920937332e-01));
  const V t2 = mul(z,
                   horner(w, 6.666666666666735130e-01, 2.857142874366239149e-01, 1.818357216161805012e-01,
                          1.479819860511658591e-01));
  const V hfsq = mul(splat(0.5), mul(f, f));
  const V rr = add(t2, t1);
  return sub(mul(k, splat(6.93147180369123816490e-01)),
             sub(sub(hfsq, add(mul(s, add(hfsq, rr)), mul(k, splat(1.90821492927058770002e-10)))), f));
}

/// Largest |y| that asinh() evaluates itself.
inline constexpr double kAsinhRange = 1e150;

/// asinh(y) in both lanes: below kAsinhTableEnd from the table's polynomials, above it as
/// log(|y| + sqrt(y^2 + 1)); with the sign of y. Where the table ends, the log form's absolute
/// error is a unit in the last place of asinh.
KORVEL_LANE_INLINE V asinh(V y) noexcept
{
  const V a = abs(y);
  const int inTable = _mm_movemask_pd(_mm_cmplt_pd(a, splat(kAsinhTableEnd)));
  V l;
  if (inTable == 3) [[likely]]
  {
    // The interval of each lane: a is at least 0, so truncation is the floor.
    const __m128i index = _mm_cvttpd_epi32(mul(a, splat(kAsinhIntervalsPerUnit)));
    const auto i0 = static_cast<std::size_t>(_mm_cvtsi128_si32(index));
    const auto i1 = static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(index, 4)));
    const V centre = mul(add(_mm_cvtepi32_pd(index), splat(0.5)), splat(1.0 / kAsinhIntervalsPerUnit));
    const V t = mul(sub(a, centre), splat(2.0 * kAsinhIntervalsPerUnit));
    const double* c0 = asinhSegments[i0].data();
    const double* c1 = asinhSegments[i1].data();
    const auto coeff = [&](int k) { return _mm_loadh_pd(_mm_load_sd(c0 + k), c1 + k); };
    const auto lin = [&](int k) { return add(coeff(k), mul(coeff(k + 1), t)); };
    const V t2 = mul(t, t);
    const V t4 = mul(t2, t2);
    l = mul(a, add(add(lin(0), mul(t2, lin(2))), mul(t4, add(add(lin(4), mul(t2, lin(6))), mul(t4, coeff(8))))));
  }
  else if (_mm_movemask_pd(_mm_cmplt_pd(a, splat(kAsinhRange))) == 3)
  {
    l = logAtLeastOne(add(a, _mm_sqrt_pd(add(splat(1.0), mul(a, a)))));
  }
  else
  {
    return pair(std::asinh(lane0(y)), std::asinh(lane1(y)));
  }
  return _mm_or_pd(l, _mm_and_pd(y, splat(-0.0)));
}

} // namespace lanes

#endif
