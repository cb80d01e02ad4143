// Reads what the editor painted: the bounding box of the lit pixels in a logical area of the
// editor's surface (after a frame), and the brightness at a point. Test helpers.
#pragma once

#include "framework/graphics/IGraphics.h"

#include <algorithm>
#include <cmath>

/// The logical bounding box of pixels brighter than threshold (any channel) in area; empty when none.
inline IRECT InkBounds(const IGraphics& g, const IRECT& area, int threshold = 60)
{
  const float s = g.GetDrawScale();
  float l = 1e9f, t = 1e9f, r = -1e9f, b = -1e9f;
  for (float y = area.T; y < area.B; y += 1.f / s)
    for (float x = area.L; x < area.R; x += 1.f / s)
    {
      const IColor c = g.GetPixel(x, y);
      if (std::max({c.R, c.G, c.B}) > threshold)
      {
        l = std::min(l, x), t = std::min(t, y);
        r = std::max(r, x + 1.f / s), b = std::max(b, y + 1.f / s);
      }
    }
  return l > r ? IRECT() : IRECT(l, t, r, b);
}

inline int Brightness(const IGraphics& g, float x, float y)
{
  const IColor c = g.GetPixel(x, y);
  return std::max({c.R, c.G, c.B});
}
