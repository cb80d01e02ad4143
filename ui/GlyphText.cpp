// Glyph text: builders and the group layout. UI thread only.
#include "ui/GlyphText.h"

#include "framework/graphics/IGraphics.h"

namespace yarvo::ui
{

GlyphText makeGlyphText(std::string_view text)
{
  // Empty input gives zero runs, whereas the two-argument overload always gives one run.
  if (text.empty())
    return {};
  return {GlyphRun{std::string(text), {}}};
}

GlyphText makeGlyphText(const char* text) { return makeGlyphText(std::string_view(text ? text : "")); }

GlyphText makeGlyphText(std::string_view text, std::string_view font)
{
  return {GlyphRun{std::string(text), std::string(font)}};
}

// left is taken by value, so right's runs are appended to that copy, which is then returned.
GlyphText operator+(GlyphText left, const GlyphText& right)
{
  left.insert(left.end(), right.begin(), right.end());
  return left;
}

IText glyphRunText(const IText& style, const GlyphRun& run)
{
  IText text = style;
  // An empty font name keeps the style's font.
  if (!run.font.empty())
    text.SetFont(run.font.c_str());
  return text;
}

namespace
{
IText centred(const IText& style, const GlyphRun& run)
{
  return glyphRunText(style, run).WithAlign(EAlign::Center).WithVAlign(EVAlign::Middle);
}
} // namespace

void drawGlyphText(IGraphics& g, const GlyphText& glyphs, const IRECT& bounds, const IText& style, const IBlend* blend,
                   float gap)
{
  if (glyphs.empty())
    return;
  // A single run is centred directly in bounds without being measured.
  if (glyphs.size() == 1)
  {
    if (!glyphs.front().text.empty())
      g.DrawText(centred(style, glyphs.front()), glyphs.front().text.c_str(), bounds, blend);
    return;
  }

  std::vector<float> widths(glyphs.size());
  // The total starts with the gaps between runs: three runs with gap 4 start at 8, and each
  // measured run width is then added.
  float total = gap * static_cast<float>(glyphs.size() - 1);
  for (size_t i = 0; i < glyphs.size(); ++i)
  {
    IRECT scratch;
    widths[i] = g.MeasureText(glyphRunText(style, glyphs[i]), glyphs[i].text.c_str(), scratch);
    total += widths[i];
  }

  // Left edge of the centred group: bounds 0..100 with a total of 60 gives x = 50 - 30 = 20, and a
  // group wider than bounds starts left of bounds.L.
  float x = (bounds.L + bounds.R) * 0.5f - total * 0.5f;
  for (size_t i = 0; i < glyphs.size(); ++i)
  {
    if (!glyphs[i].text.empty())
      g.DrawText(centred(style, glyphs[i]), glyphs[i].text.c_str(), IRECT(x, bounds.T, x + widths[i], bounds.B), blend);
    // x advances past an empty run too, so its measured width and gap still count.
    x += widths[i] + gap;
  }
}

} // namespace yarvo::ui
