// MorphFieldRenderer::draw: the grid and the kept geometry mapped into the rectangle of the last
// update. UI thread, inside the pad's Draw; the graphics layer batches the many short strokes of one
// colour into one path.
#include "framework/graphics/IGraphics.h"
#include "morph/pad/MorphFieldRenderer.h"

#include <algorithm>
#include <cmath>

namespace yarvo::morph
{
namespace
{

/// The grid is drawn at this fraction of the line brightness.
constexpr float kGridBrightness = 0.5476191f;
constexpr float kMinGridSpacing = 8.f;
constexpr float kDashLength = 3.f;
constexpr float kInvisible = 0.001f;
/// Grid lines on each side of the centre at most.
constexpr int kMaxGridLines = 1024;

int nint(double v) { return static_cast<int>(std::lround(v)); }

IColor grey(int k)
{
  const int v = std::clamp(k, 0, 255);
  return {255, v, v, v};
}

} // namespace

void MorphFieldRenderer::draw(IGraphics& g, const IBlend* blend) const
{
  const IRECT& r = mRect;
  if (!(std::isfinite(r.L) && std::isfinite(r.T) && std::isfinite(r.R) && std::isfinite(r.B)) || r.HasNoArea())
    return;
  const float brightness = std::isfinite(lineBrightness) ? std::min(lineBrightness, 1.f) : 0.f;
  if (brightness <= kInvisible)
    return;
  const int lowGrey = greyLow, greySpan = greyHigh - greyLow;
  // Drag frames stroke with fast antialiasing; the picture after the release is drawn smooth.
  g.SetDraftStrokes(dragging);

  // The grid: lines half a cell either side of the centre, none through it.
  const float a = brightness * kGridBrightness;
  if (a > kInvisible)
  {
    const IColor colour = grey(nint(lowGrey + greySpan * static_cast<double>(a)));
    float m = r.W() * gridStep;
    if (!(m >= kMinGridSpacing))
      m = kMinGridSpacing;
    const float cx = r.MW(), cy = r.MH();
    // Counted steps: a rectangle far larger than a screen still ends the loops.
    for (int i = 0; i < kMaxGridLines; ++i)
    {
      const float d = m * (static_cast<float>(i) + 0.5f);
      const bool right = cx + d<r.R, left = cx - d> r.L, below = cy + d<r.B, above = cy - d> r.T;
      if (!right && !left && !below && !above)
        break;
      if (right)
        g.DrawLine(colour, cx + d, r.T, cx + d, r.B, blend, 1.f);
      if (left)
        g.DrawLine(colour, cx - d, r.T, cx - d, r.B, blend, 1.f);
      if (below)
        g.DrawLine(colour, r.L, cy + d, r.R, cy + d, blend, 1.f);
      if (above)
        g.DrawLine(colour, r.L, cy - d, r.R, cy - d, blend, 1.f);
    }
  }

  const int lineGrey = nint(lowGrey + greySpan * static_cast<double>(brightness));
  const IColor colour = grey(lineGrey);
  const float w = r.W(), h = r.H();
  const auto sx = [&](float x) { return r.L + w * x; };
  const auto sy = [&](float y) { return r.B - h * y; };
  const auto dotted = [&](const std::vector<FieldSegment>& segments) {
    for (const FieldSegment& s : segments)
      g.DrawDottedLine(colour, sx(s.x0), sy(s.y0), sx(s.x1), sy(s.y1), blend, 1.f, kDashLength);
  };
  const auto solid = [&](const std::vector<FieldSegment>& segments, const IColor& c) {
    for (const FieldSegment& s : segments)
      g.DrawLine(c, sx(s.x0), sy(s.y0), sx(s.x1), sy(s.y1), blend, 1.f);
  };

  if (showLinks)
    dotted(mLinkSegments);
  if (showFlowLines)
    dotted(mFlowSegments);
  if (showContours)
    solid(mContourSegments, colour);
  if (showBorders && mBorderStrength > kInvisible)
    solid(mBorderSegments, grey(nint(lowGrey + (lineGrey - lowGrey) * static_cast<double>(mBorderStrength))));
  g.SetDraftStrokes(false);
}

} // namespace yarvo::morph
