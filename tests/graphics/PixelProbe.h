// Reads what the editor painted: the bounding box of the lit pixels in a logical area of the
// editor's surface (after a frame), and the brightness at a point. Test helpers.
#pragma once

#include "framework/graphics/IGraphics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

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

/// The relative luminance of a colour, as the WCAG contrast ratio defines it.
inline double RelativeLuminance(const IColor& c)
{
  const auto linear = [](int channel) {
    const double v = channel / 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.R) + 0.7152 * linear(c.G) + 0.0722 * linear(c.B);
}

inline double ContrastRatio(const IColor& a, const IColor& b)
{
  const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

/// The contrast a text drawn in `ink` (a logical area of the editor's surface, after a frame) has
/// on what it is drawn on: the colour most pixels of the area have (between the letters) is the
/// plate, the text's own colour is the pixel furthest from it.
inline double InkContrast(const IGraphics& g, const IRECT& ink, IColor* plateOut = nullptr)
{
  const float s = g.GetDrawScale();
  std::map<uint32_t, int> counts;
  for (float y = ink.T; y < ink.B; y += 1.f / s)
    for (float x = ink.L; x < ink.R; x += 1.f / s)
    {
      const IColor c = g.GetPixel(x, y);
      ++counts[static_cast<uint32_t>(c.R << 16 | c.G << 8 | c.B)];
    }
  if (counts.empty())
    return 1.0;
  const auto colour = [](uint32_t rgb) {
    return IColor(255, static_cast<int>(rgb >> 16), static_cast<int>(rgb >> 8 & 255), static_cast<int>(rgb & 255));
  };
  const IColor plate = colour(std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                                return a.second < b.second;
                              })->first);
  if (plateOut)
    *plateOut = plate;
  double best = 1.0;
  for (const auto& entry : counts)
    best = std::max(best, ContrastRatio(plate, colour(entry.first)));
  return best;
}
