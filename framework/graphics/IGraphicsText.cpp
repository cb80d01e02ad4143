// IGraphics: fonts by id and text layout. DrawText and MeasureText share one layout, so a measured
// width is exactly the drawn advance (trailing blanks included). UI thread only.
#include "framework/graphics/IGraphics.h"

#include "framework/graphics/FontLibrary.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{
/// Copies UTF-8 text, replacing every malformed sequence with U+FFFD so layout never fails.
std::string SanitizeUTF8(const char* s)
{
  std::string out;
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  while (*p)
  {
    const unsigned char c = *p;
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    bool ok = len > 0;
    for (int i = 1; ok && i < len; ++i)
      ok = (p[i] & 0xC0) == 0x80;
    if (ok && len > 1)
    {
      unsigned cp = c & (0xFF >> (len + 1));
      for (int i = 1; i < len; ++i)
        cp = (cp << 6) | (p[i] & 0x3F);
      static constexpr unsigned kMin[] = {0, 0, 0x80, 0x800, 0x10000};
      ok = cp >= kMin[len] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
    }
    if (ok)
    {
      out.append(reinterpret_cast<const char*>(p), static_cast<size_t>(len));
      p += len;
    }
    else
    {
      out += "\xEF\xBF\xBD";
      ++p;
    }
  }
  return out;
}

/// The code point at p (valid UTF-8) and its length in bytes.
unsigned DecodeUTF8(const unsigned char* p, int& len)
{
  const unsigned char c = p[0];
  len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : 4;
  unsigned cp = len == 1 ? c : c & (0xFF >> (len + 1));
  for (int i = 1; i < len; ++i)
    cp = (cp << 6) | (p[i] & 0x3F);
  return cp;
}

/// Glyphs of one face.
struct GlyphRun
{
  cairo_font_face_t* face = nullptr;
  cairo_glyph_t* glyphs = nullptr;
  int count = 0;
};

struct TextLayout
{
  std::vector<GlyphRun> runs;
  IRECT rect; ///< the covered rectangle: advance wide, ascent + descent high

  TextLayout() = default;
  TextLayout(const TextLayout&) = delete;
  TextLayout& operator=(const TextLayout&) = delete;
  ~TextLayout()
  {
    for (GlyphRun& run : runs)
      cairo_glyph_free(run.glyphs);
  }
};

/// Splits text into runs of one face: the style's face, or for code points it lacks, a face that
/// has them. Glyph positions start at the origin; returns the advance.
double Shape(cairo_font_face_t* primary, float size, const std::string& text, std::vector<GlyphRun>& runs)
{
  FontLibrary& fonts = FontLibrary::Get();
  double x = 0.;
  size_t runStart = 0;
  cairo_font_face_t* runFace = primary;
  auto flush = [&](size_t end) {
    if (end <= runStart)
      return;
    cairo_scaled_font_t* font = fonts.ScaledFont(runFace, size);
    GlyphRun run{runFace, nullptr, 0};
    if (cairo_scaled_font_text_to_glyphs(font, x, 0., text.data() + runStart, static_cast<int>(end - runStart),
                                         &run.glyphs, &run.count, nullptr, nullptr, nullptr) == CAIRO_STATUS_SUCCESS &&
        run.count > 0)
    {
      cairo_text_extents_t ext;
      cairo_scaled_font_glyph_extents(font, run.glyphs, run.count, &ext);
      x += ext.x_advance;
      runs.push_back(run);
    }
    else
    {
      cairo_glyph_free(run.glyphs);
    }
  };
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t i = 0; i < text.size();)
  {
    int len = 1;
    const unsigned cp = DecodeUTF8(bytes + i, len);
    cairo_font_face_t* face = primary;
    if (cp >= 0x20 && !fonts.HasGlyph(primary, cp))
      if (cairo_font_face_t* fallback = fonts.FallbackFace(cp))
        face = fallback;
    if (face != runFace)
    {
      flush(i);
      runStart = i;
      runFace = face;
    }
    i += static_cast<size_t>(len);
  }
  flush(text.size());
  return x;
}

void Layout(cairo_font_face_t* face, const IText& text, const char* str, const IRECT& bounds, TextLayout& out)
{
  const std::string clean = SanitizeUTF8(str ? str : "");
  const double width = clean.empty() ? 0. : Shape(face, text.mSize, clean, out.runs);
  cairo_font_extents_t fe;
  cairo_scaled_font_extents(FontLibrary::Get().ScaledFont(face, text.mSize), &fe);

  double x = bounds.L;
  switch (text.mAlign)
  {
  case EAlign::Near: x = bounds.L; break;
  case EAlign::Center: x = bounds.MW() - width / 2.; break;
  case EAlign::Far: x = bounds.R - width; break;
  }
  double y = bounds.MH() + (fe.ascent - fe.descent) / 2.;
  switch (text.mVAlign)
  {
  case EVAlign::Top: y = bounds.T + fe.ascent; break;
  case EVAlign::Middle: break;
  case EVAlign::Bottom: y = bounds.B - fe.descent; break;
  }
  out.rect = IRECT(static_cast<float>(x), static_cast<float>(y - fe.ascent), static_cast<float>(x + width),
                   static_cast<float>(y + fe.descent));
  for (GlyphRun& run : out.runs)
    for (int i = 0; i < run.count; ++i)
    {
      run.glyphs[i].x += x;
      run.glyphs[i].y += y;
    }
}
} // namespace

bool IGraphics::LoadFont(const char* fontId, const char* fileNameOrPath)
{
  if (!fontId || !*fontId || !fileNameOrPath)
    return false;
  cairo_font_face_t* face = FontLibrary::Get().FaceForResource(fileNameOrPath);
  if (!face)
    return false;
  const std::string id = std::string(fontId).substr(0, kMaxFontIdLength - 1);
  cairo_font_face_reference(face);
  if (auto it = mFonts.find(id); it != mFonts.end())
  {
    cairo_font_face_destroy(it->second);
    it->second = face;
  }
  else
  {
    mFonts.emplace(id, face);
  }
  return true;
}

bool IGraphics::FontIsLoaded(const char* fontId) const { return fontId && mFonts.count(fontId) > 0; }

namespace
{
cairo_font_face_t* FaceFor(const std::map<std::string, cairo_font_face_t*>& fonts, const IText& text)
{
  auto it = fonts.find(text.mFont);
  return it != fonts.end() ? it->second : FontLibrary::Get().DefaultFace();
}
} // namespace

float IGraphics::MeasureText(const IText& text, const char* str, IRECT& bounds) const
{
  cairo_font_face_t* face = FaceFor(mFonts, text);
  if (!face || text.mSize <= 0.f)
  {
    bounds = IRECT(bounds.L, bounds.T, bounds.L, bounds.T);
    return 0.f;
  }
  TextLayout layout;
  Layout(face, text, str, bounds, layout);
  bounds = layout.rect;
  return layout.rect.W();
}

void IGraphics::DrawText(const IText& text, const char* str, const IRECT& bounds, const IBlend* blend)
{
  if (!mCr || !str || !*str || text.mSize <= 0.f)
    return;
  cairo_font_face_t* face = FaceFor(mFonts, text);
  if (!face)
    return;
  FlushStrokes();
  TextLayout layout;
  Layout(face, text, str, bounds, layout);
  if (layout.runs.empty())
    return;
  cairo_save(mCr);
  if (text.mAngle != 0.f)
  {
    cairo_translate(mCr, layout.rect.MW(), layout.rect.MH());
    cairo_rotate(mCr, text.mAngle * 3.14159265358979323846 / 180.);
    cairo_translate(mCr, -layout.rect.MW(), -layout.rect.MH());
  }
  cairo_set_font_size(mCr, text.mSize);
  cairo_set_font_options(mCr, FontLibrary::Get().Options());
  SetSource(text.mFGColor, blend);
  for (const GlyphRun& run : layout.runs)
  {
    cairo_set_font_face(mCr, run.face);
    cairo_show_glyphs(mCr, run.glyphs, run.count);
  }
  cairo_restore(mCr);
}
