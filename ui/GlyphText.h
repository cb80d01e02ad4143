// Glyph text: a label made of runs of UTF-8 text, each drawn in its own font (plain text in the
// style's font, icons in the icon font), laid side by side and centred as one group. Plain values
// and one drawing routine; UI thread only.
#pragma once

#include "framework/graphics/IText.h"

#include <string>
#include <string_view>
#include <vector>

class IGraphics;
struct IBlend;
struct IRECT;

namespace yarvo::ui
{

/// One run of text drawn in one font.
struct GlyphRun
{
  std::string text; ///< UTF-8; an icon is the encoding of one code point of the icon font
  std::string font; ///< font id of the run; empty: the text style's own font
};

/// Runs in drawing order, left to right.
using GlyphText = std::vector<GlyphRun>;

/// One run in the style's font; an empty text gives no run at all.
GlyphText makeGlyphText(std::string_view text);
/// As above; a null pointer counts as the empty text.
GlyphText makeGlyphText(const char* text);
/// Exactly one run with that text and font, also when the text is empty.
GlyphText makeGlyphText(std::string_view text, std::string_view font);

/// left's runs followed by copies of right's.
GlyphText operator+(GlyphText left, const GlyphText& right);

/// The style with the run's font when the run names one; size, colour, angle and alignment stay.
IText glyphRunText(const IText& style, const GlyphRun& run);

/// Draws the runs as one group centred horizontally in bounds, each vertically in the middle,
/// gap pixels between neighbours. Nothing is clipped or wrapped: a wider group overflows both
/// sides equally. A run with empty text is not drawn but keeps its width and gaps.
void drawGlyphText(IGraphics& g, const GlyphText& glyphs, const IRECT& bounds, const IText& style, const IBlend* blend,
                   float gap);

} // namespace yarvo::ui
