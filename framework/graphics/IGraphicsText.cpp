// IGraphics: fonts by id, text layout and fitting. DrawText and MeasureText share one layout, so a
// measured width is exactly the drawn advance (trailing blanks included); DrawText fits a text
// wider than its rectangle (smaller, then an ellipsis) and records the ink it drew when asked.
// UI thread only.
#include "framework/graphics/IGraphics.h"

#include "framework/graphics/FontLibrary.h"

#include <algorithm>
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

namespace
{
/// The ink of a laid-out text in the coordinates its glyphs are placed in (empty when none).
IRECT InkRect(const TextLayout& layout, float size)
{
  double x1 = 1e30, y1 = 1e30, x2 = -1e30, y2 = -1e30;
  for (const GlyphRun& run : layout.runs)
  {
    cairo_text_extents_t ext;
    cairo_scaled_font_glyph_extents(FontLibrary::Get().ScaledFont(run.face, size), run.glyphs, run.count, &ext);
    if (ext.width <= 0. || ext.height <= 0.)
      continue;
    // The bearings count from the first glyph's origin.
    const double ox = run.glyphs[0].x + ext.x_bearing, oy = run.glyphs[0].y + ext.y_bearing;
    x1 = std::min(x1, ox), y1 = std::min(y1, oy);
    x2 = std::max(x2, ox + ext.width), y2 = std::max(y2, oy + ext.height);
  }
  if (x2 <= x1 || y2 <= y1)
    return {};
  return {static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2)};
}

/// Moves a text vertically so that its ink stays inside bounds when it is not taller than them
/// (a centred text with descenders can otherwise hang out of a tight row).
void KeepInkInside(TextLayout& layout, float size, const IRECT& bounds)
{
  const IRECT ink = InkRect(layout, size);
  if (ink.Empty() || bounds.H() <= 0.f || ink.H() > bounds.H())
    return;
  const float dy = ink.B > bounds.B ? bounds.B - ink.B : ink.T < bounds.T ? bounds.T - ink.T : 0.f;
  if (dy == 0.f)
    return;
  for (GlyphRun& run : layout.runs)
    for (int i = 0; i < run.count; ++i)
      run.glyphs[i].y += dy;
  layout.rect = layout.rect.GetVShifted(dy);
}

/// The visible ink of a laid-out text drawn on cr, in logical units (empty when nothing shows).
IRECT VisibleInk(cairo_t* cr, const TextLayout& layout, float size, double scale)
{
  const IRECT ink = InkRect(layout, size);
  if (ink.Empty())
    return {};
  // The corners through the context's matrix (which holds the rotation, if any).
  double x1 = 1e30, y1 = 1e30, x2 = -1e30, y2 = -1e30;
  for (double x : {static_cast<double>(ink.L), static_cast<double>(ink.R)})
    for (double y : {static_cast<double>(ink.T), static_cast<double>(ink.B)})
    {
      double ux = x, uy = y;
      cairo_user_to_device(cr, &ux, &uy);
      x1 = std::min(x1, ux), y1 = std::min(y1, uy), x2 = std::max(x2, ux), y2 = std::max(y2, uy);
    }
  double cx1, cy1, cx2, cy2;
  cairo_clip_extents(cr, &cx1, &cy1, &cx2, &cy2);
  cairo_user_to_device(cr, &cx1, &cy1);
  cairo_user_to_device(cr, &cx2, &cy2);
  const double s = scale;
  const IRECT device(static_cast<float>(x1 / s), static_cast<float>(y1 / s), static_cast<float>(x2 / s),
                     static_cast<float>(y2 / s));
  const IRECT clip(static_cast<float>(std::min(cx1, cx2) / s), static_cast<float>(std::min(cy1, cy2) / s),
                   static_cast<float>(std::max(cx1, cx2) / s), static_cast<float>(std::max(cy1, cy2) / s));
  return device.Intersect(clip);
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

IRECT IGraphics::MeasureTextInk(const IText& text, const char* str, const IRECT& bounds) const
{
  cairo_font_face_t* face = FaceFor(mFonts, text);
  if (!face || text.mSize <= 0.f || !str || !*str)
    return {};
  TextLayout layout;
  Layout(face, text, str, bounds, layout);
  if (text.mAngle == 0.f)
    KeepInkInside(layout, text.mSize, bounds);
  return InkRect(layout, text.mSize);
}

float IGraphics::FittedTextFloor(float size) { return std::min(size, std::max(kMinFittedTextSize, 0.75f * size)); }

IGraphics::FittedText IGraphics::FitText(const IText& text, const char* str, float width) const
{
  FittedText fit{text.mSize, SanitizeUTF8(str ? str : ""), 0.f};
  cairo_font_face_t* face = FaceFor(mFonts, text);
  if (!face || text.mSize <= 0.f || fit.text.empty())
    return fit;
  const auto advance = [face](float size, const std::string& s) {
    std::vector<GlyphRun> runs;
    const double w = Shape(face, size, s, runs);
    for (GlyphRun& run : runs)
      cairo_glyph_free(run.glyphs);
    return static_cast<float>(w);
  };
  fit.width = advance(fit.size, fit.text);
  // A little slack: a text that overshoots by a fraction of a pixel is left alone.
  constexpr float kSlack = 0.5f;
  if (width <= 0.f || fit.width <= width + kSlack)
    return fit;

  // Smaller first: the advance scales with the size (the metrics are unhinted). Sizes are kept to
  // quarter pixels so that the scaled-font cache stays small. A single character (an icon) has
  // nothing to cut short, so it shrinks as far as it must.
  int len = 1;
  DecodeUTF8(reinterpret_cast<const unsigned char*>(fit.text.data()), len);
  const bool single = static_cast<size_t>(len) == fit.text.size();
  const float floorSize = single ? 1.f : FittedTextFloor(text.mSize);
  float size = std::max(floorSize, std::floor(4.f * text.mSize * width / fit.width) / 4.f);
  float w = advance(size, fit.text);
  while (w > width + kSlack && size - 0.25f >= floorSize)
  {
    size -= 0.25f;
    w = advance(size, fit.text);
  }
  fit.size = size;
  fit.width = w;
  if (w <= width + kSlack)
    return fit;

  // Then shorter: the longest start of the text that fits with an ellipsis after it.
  static const std::string kEllipsis = "\xE2\x80\xA6";
  std::vector<size_t> ends; // byte offsets after each code point
  for (size_t i = 0; i < fit.text.size();)
  {
    int len = 1;
    DecodeUTF8(reinterpret_cast<const unsigned char*>(fit.text.data() + i), len);
    i += static_cast<size_t>(len);
    ends.push_back(i);
  }
  size_t lo = 0, hi = ends.size(); // code points kept: lo fits (or is none), hi does not
  while (hi - lo > 1)
  {
    const size_t mid = (lo + hi) / 2;
    if (advance(size, fit.text.substr(0, ends[mid - 1]) + kEllipsis) <= width + kSlack)
      lo = mid;
    else
      hi = mid;
  }
  std::string kept = lo > 0 ? fit.text.substr(0, ends[lo - 1]) : std::string();
  while (!kept.empty() && kept.back() == ' ')
    kept.pop_back();
  fit.text = kept + kEllipsis;
  fit.width = advance(size, fit.text);
  return fit;
}

void IGraphics::DrawText(const IText& text, const char* str, const IRECT& bounds, const IBlend* blend)
{
  if (!mCr || !str || !*str || text.mSize <= 0.f)
    return;
  cairo_font_face_t* face = FaceFor(mFonts, text);
  if (!face)
    return;
  FlushStrokes();
  // Rotated text is laid along its own axis; only level text is fitted to the width.
  const FittedText fit = FitText(text, str, text.mAngle == 0.f ? bounds.W() : 0.f);
  const IText style = text.WithSize(fit.size);
  TextLayout layout;
  Layout(face, style, fit.text.c_str(), bounds, layout);
  if (layout.runs.empty())
    return;
  if (text.mAngle == 0.f)
    KeepInkInside(layout, style.mSize, bounds);
  cairo_save(mCr);
  if (text.mAngle != 0.f)
  {
    cairo_translate(mCr, layout.rect.MW(), layout.rect.MH());
    cairo_rotate(mCr, text.mAngle * 3.14159265358979323846 / 180.);
    cairo_translate(mCr, -layout.rect.MW(), -layout.rect.MH());
  }
  cairo_set_font_size(mCr, style.mSize);
  cairo_set_font_options(mCr, FontLibrary::Get().Options());
  SetSource(text.mFGColor, blend);
  for (const GlyphRun& run : layout.runs)
  {
    cairo_set_font_face(mCr, run.face);
    cairo_show_glyphs(mCr, run.glyphs, run.count);
  }
  if (mRecordTextInk && text.mFGColor.A > 0 && BlendWeight(blend) > 0.f)
    if (const IRECT ink = VisibleInk(mCr, layout, style.mSize, mDrawScale); !ink.Empty())
      mTextInks.push_back({mInkOwner, mInkOwnerRect, ink, fit.text, fit.size, text.mSize});
  cairo_restore(mCr);
}
