// Pure functions over constant tables; safe on any thread.
#include "dsp/StageCoeffs.h"

#include <algorithm>
#include <cmath>

namespace
{

// Builds the coefficients in argument order u, y1, y2, y3, y4; being constexpr, it lets both
// tables below be constinit.
constexpr StageCoeffs row(double u, double y1, double y2, double y3, double y4)
{
  return StageCoeffs{u, y1, y2, y3, y4};
}

constexpr StageCoeffs kIn = row(1, 0, 0, 0, 0);

// Linear blend from a to b: w = 0 gives a, w = 1 gives b, and w = 0.25 gives 0.75 a + 0.25 b in
// every field.
StageCoeffs mix(const StageCoeffs& a, const StageCoeffs& b, double w) noexcept
{
  const double v = 1.0 - w;
  return StageCoeffs{a.u * v + b.u * w, a.y1 * v + b.y1 * w, a.y2 * v + b.y2 * w, a.y3 * v + b.y3 * w,
                     a.y4 * v + b.y4 * w};
}

} // namespace

// Indexed by MainPassType (LP, HP, AP, BP, BR, P); count is how many leading rows depth walks
// through, so AP, with a single row, ignores depth.
constinit const std::array<StageRows, kNumMainPassTypes> stageRowTables{{
    {5, {kIn, row(0, 1, 0, 0, 0), row(0, 0, 1, 0, 0), row(0, 0, 0, 1, 0), row(0, 0, 0, 0, 1)}},
    {5, {kIn, row(1, -1, 0, 0, 0), row(1, -2, 1, 0, 0), row(1, -3, 3, -1, 0), row(1, -4, 6, -4, 1)}},
    {1, {row(1, -8, 24, -32, 16)}},
    {3, {kIn, row(0, 2, -2, 0, 0), row(0, 0, 4, -8, 4)}},
    {3, {kIn, row(1, -2, 2, 0, 0), row(1, -4, 8, -8, 4)}},
    {2, {kIn, row(1, 0, 4, -8, 4)}},
}};

// Only indices 3 and 4 (BP and BR) carry four tilt rows; the empty entries have count 0, so for
// the other types computeStageCoeffs returns the depth blend alone.
constinit const std::array<StageTilts, kNumMainPassTypes> stageTiltTables{{
    {},
    {},
    {},
    {4, {row(0, 0, 0, 2, -2), row(0, 0, 2, -2, 0), row(0, 2, -4, 2, 0), row(0, 2, -6, 6, -2)}},
    {4, {row(0, 0, 1, -2, 2), row(0, 1, -2, 2, 0), row(1, -3, 4, -2, 0), row(1, -4, 7, -6, 2)}},
    {},
}};

StageCoeffs computeStageCoeffs(int passType, double depth, double tilt) noexcept
{
  // Out-of-range pass types fall back to LP, which keeps both table lookups in bounds.
  if (passType < 0 || passType >= kNumMainPassTypes)
    passType = kPassLP;
  // Depth beyond 1 and tilt beyond +-1 select the same rows as 1 and +-1, so clamping changes no
  // result in range and keeps the index arithmetic defined for any input.
  depth = std::isfinite(depth) ? std::clamp(depth, 0.0, 1.0) : 0.0;
  tilt = std::isfinite(tilt) ? std::clamp(tilt, -1.0, 1.0) : 0.0;

  const StageRows& table = stageRowTables[static_cast<std::size_t>(passType)];
  const std::size_t n = table.count;
  const auto& rows = table.rows;

  StageCoeffs base = rows[0];
  if (n != 1)
  {
    // Depth spreads over the n - 1 gaps between rows: for BP (n = 3), depth 0.75 gives p = 1.5, so
    // i = 1 and rows 1 and 2 are blended half and half; depth 1 gives i = 2 and takes the else
    // branch, returning the last row.
    const double p = static_cast<double>(n - 1) * depth;
    const auto i = static_cast<std::size_t>(p);
    if (i + 1 < n)
      base = mix(rows[i], rows[i + 1], p - static_cast<double>(i));
    else
      base = rows[n - 1];
  }

  const StageTilts& tilts = stageTiltTables[static_cast<std::size_t>(passType)];
  if (tilts.count == 0 || tilt == 0.0)
    return base;

  // Tilt fades in over the first depth gap: with n = 3, depth 0.25 gives w = 0.5, and from depth
  // 0.5 on w is 1. At depth 0, every candidate equals rows[0], so tilt changes nothing.
  const double w = std::min(depth * static_cast<double>(n - 1), 1.0);
  // Base sits in the middle slot, so tilt 0 lands exactly on the depth blend.
  const std::array<StageCoeffs, 5> candidates{mix(rows[0], tilts.rows[0], w), mix(rows[0], tilts.rows[1], w), base,
                                              mix(rows[0], tilts.rows[2], w), mix(rows[0], tilts.rows[3], w)};
  // Maps tilt -1..1 onto 0..4: tilt -0.25 gives q = 1.5, which blends candidate 1 and base half
  // and half; tilt 1 gives j = 4 and returns the outer candidate.
  const double q = (tilt + 1.0) * 2.0;
  const auto j = static_cast<std::size_t>(q);
  if (j + 1 >= candidates.size())
    return candidates[4];
  return mix(candidates[j], candidates[j + 1], q - static_cast<double>(j));
}

void ptVariationToDepthTilt(int passType, double variation, double& depth, double& tilt) noexcept
{
  // Only BP and BR set a non-zero tilt below.
  tilt = 0.0;
  switch (passType)
  {
    case kPassLP:
    case kPassHP: depth = 1.0 - variation; return;
    case kPassAP: depth = 1.0; return;
    case kPassP: depth = variation; return;
    case kPassBP:
    case kPassBR: {
      // For example, variation 0.1 gives x = 0.5 and depth 0.75 for both types; variation 0.4
      // gives x = 2 and tilt -0.5; from x = 3.5 the tilt steps from -1 to 0.5, then rises to 1 at
      // x = 5.
      const double x = 5.0 * variation;
      if (x <= 1.0)
      {
        depth = passType == kPassBP ? 1.0 - 0.5 * x : 0.5 + 0.5 * x;
        return;
      }
      depth = 0.5;
      if (x <= 3.0)
        tilt = -(x - 1.0) * 0.5;
      else if (x < 3.5)
        tilt = -1.0;
      else if (x < 4.0)
        tilt = 0.5;
      else
        tilt = (x - 4.0) * 0.5 + 0.5;
      return;
    }
    // Unknown types get full depth and no tilt.
    default: depth = 1.0; return;
  }
}

double mainFeedbackHighpass(int passType) noexcept
{
  return (passType == kPassLP || passType == kPassBR || passType == kPassP) ? 1.0 : 0.0;
}
