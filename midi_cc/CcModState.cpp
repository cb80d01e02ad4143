// See CcModState.h. modulatedValue runs on the audio thread (and the UI thread); the rest on the
// UI thread.
#include "midi_cc/CcModState.h"

#include "framework/plugin/IParam.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace yarvo::midi_cc
{

// Picks the row's limit, 16 octaves for a frequency row and 1 for any other, and refuses NaN and
// infinities through isfinite: a depth of 20 fails on a frequency row, and 1.5 fails on any other
// row.
bool isSoundDepth(int row, double depth)
{
  const double limit = kCcModParams[static_cast<size_t>(row)].isFrequency ? kMaxFrequencyDepth : kMaxDepth;
  return std::isfinite(depth) && std::fabs(depth) <= limit;
}

double CcModState::modulationOf(int row) const
{
  double amount = modAmount(row);
  // A bipolar row centres the amount c from 0..1 onto -1..1: c = 0.25 gives -0.5, so with depth 2
  // the modulation is -1.
  if (modBipolar(row))
    amount = (amount - 0.5) * 2.0;
  return modDepth(row) * amount;
}

double CcModState::modulationOctaves(int param) const
{
  const int row = ccModRow(param);
  // NaN tells the note trackers there is nothing to ramp by: no row, a row that is not a
  // frequency, or a mode in effect other than 1.
  if (row < 0 || !kCcModParams[static_cast<size_t>(row)].isFrequency || ccMode(param) != 1)
    return std::numeric_limits<double>::quiet_NaN();
  return modulationOf(row);
}

double CcModState::modulatedValue(int param, double x, const IParam& definition) const
{
  const int row = ccModRow(param);
  if (row < 0 || ccMode(param) != 1)
    return x;
  const double m = modulationOf(row);
  const double lo = definition.GetMin();
  const double hi = definition.GetMax();
  const bool additive = modScale(row) == 0;

  if (kCcModParams[static_cast<size_t>(row)].isFrequency)
    return std::clamp(x * std::exp2(m), lo, hi);
  if (!mCcModNormalized[static_cast<size_t>(row)])
    return std::clamp(additive ? x + (hi - lo) * m : x * (1.0 + m), lo, hi);
  // Constrain comes before ToNormalized and the result is clamped again, so the normalised value
  // stays in 0..1 before the move.
  const double n = std::clamp(definition.ToNormalized(definition.Constrain(x)), 0.0, 1.0);
  const double moved = std::clamp(additive ? n + m : n * (1.0 + m), 0.0, 1.0);
  return definition.Constrain(definition.FromNormalized(moved));
}

void CcModState::resetModTable()
{
  // setCcMode writes both the own mode and the mode in effect, so a mode a note tracker forced is
  // dropped as well.
  for (int p = 0; p < kNumParams; ++p)
    setCcMode(p, 0);
  for (int row = 0; row < kNumCcModParams; ++row)
  {
    setModScale(row, 0);
    setModDepth(row, 0.0);
    setModBipolar(row, false);
  }
}

} // namespace yarvo::midi_cc
