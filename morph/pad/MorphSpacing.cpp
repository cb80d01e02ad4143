// See MorphSpacing.h.
#include "morph/pad/MorphSpacing.h"

#include <algorithm>
#include <cmath>

namespace yarvo::morph
{
namespace
{

/// Below this distance two centres count as coinciding: the line between them has no direction.
constexpr float kCoincident = 0.0001f;
constexpr double kGoldenAngle = 2.3999631;

/// p at distance m from a, along the direction (dx, dy) of unit length.
void placeAt(PadPos& p, PadPos a, float m, float dx, float dy)
{
  p.x = a.x + dx * m;
  p.y = a.y + dy * m;
}

bool pushFrom(PadPos& p, PadPos a, float m)
{
  const float dx = p.x - a.x, dy = p.y - a.y;
  const float d = std::sqrt(dx * dx + dy * dy);
  if (d >= m)
    return true;
  if (d < kCoincident)
    return false; // no direction: the caller picks one
  placeAt(p, a, m, dx / d, dy / d);
  return true;
}

} // namespace

void pushApart(PadPos& p, PadPos a, float m, int i, int j)
{
  if (pushFrom(p, a, m))
    return;
  const double theta = (17.0 * std::min(i, j) + std::max(i, j)) * kGoldenAngle;
  const float s = j > i ? 1.f : -1.f;
  placeAt(p, a, m, s * static_cast<float>(std::cos(theta)), s * static_cast<float>(std::sin(theta)));
}

void pushOutside(PadPos& p, PadPos a, float m)
{
  if (!pushFrom(p, a, m))
    placeAt(p, a, m, 1.f, 0.f);
}

} // namespace yarvo::morph
