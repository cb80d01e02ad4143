// Table-driven 2^x in single precision for the cutoff detune. The table is built once at module
// load (initDspTables); fastExp2 only reads it and is safe on the audio thread.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

/// Bits of mantissa resolution of the table: 2^12 steps per octave.
inline constexpr int exp2Bits = 12;

/// Entry i: the 23-bit float mantissa of 2 raised to the centre of the i-th of 4096 equal steps
/// of [0, 1), computed in single precision.
extern std::array<std::int32_t, 1 << exp2Bits> exp2Table;

/// Fills exp2Table. Called once by initDspTables; safe to call again (same result).
void initExp2Table();

/// 2^x for small exponents (the detune uses |x| <= 1/24). The exponent is quantised by single
/// precision arithmetic and the fraction is read at the centre of its table step, so
/// fastExp2(0) is 1.0000846 rather than 1; that rounding is part of the sound. Exponents are held
/// to the float range (-126..127) and NaN counts as 0, so no input overflows the conversion.
inline double fastExp2(double x) noexcept
{
  if (!(x >= -126.0 && x <= 127.0))
    x = x > 0.0 ? 127.0 : (x < 0.0 ? -126.0 : 0.0);
  const float v = static_cast<float>(x) * 8388608.0f + 1065353216.0f;
  const auto b = static_cast<std::uint32_t>(static_cast<std::int32_t>(v));
  const std::uint32_t bits =
      (b & 0xFF800000U) | static_cast<std::uint32_t>(exp2Table[(b & 0x7FFFFFU) >> (23 - exp2Bits)]);
  return static_cast<double>(std::bit_cast<float>(bits));
}
