// The saturation curves of the ladder: three process-wide 4096-point tables (built once at
// module load by initDspTables) and the continuous blend between them. Read-only after load;
// saturate is lock-free and safe on the audio thread.
#pragma once

#include "dsp/Lut.h"

#include <array>

/// The three curves: 0 "TANH" tanh(x), 1 "ASINH" asinh(x), 2 "TASSYM" tanh for x > 0, else asinh.
/// Range 128, 16 points per unit.
extern std::array<yarvo::LUT<4096>, 3> saturationTables;

/// Fills saturationTables. Called once by initDspTables; safe to call again (same result).
void initSaturationTables();

/// Saturates x with the curve type in [0, 3]: whole numbers pick a table (3 wraps to 0), values in
/// between blend the two neighbouring curves linearly. The type is circular.
inline double saturate(double x, double type) noexcept
{
  const int k = static_cast<int>(type);
  const double a = saturationTables[static_cast<unsigned>(k) % 3U].lookup(x);
  const double f = type - k;
  if (f <= 0.0)
    return a;
  return a + (saturationTables[static_cast<unsigned>(k + 1) % 3U].lookup(x) - a) * f;
}

/// Keeps a saturation type inside [0, 3): wraps whole cycles, NaN and infinities become 0.
double wrapSaturationType(double type) noexcept;
