// FontLibrary: faces from the embedded fonts or TTF files, scaled-font cache. UI thread only.
#include "framework/graphics/FontLibrary.h"

#include "framework/graphics/EmbeddedFonts.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace
{
cairo_user_data_key_t kFaceKey;
cairo_user_data_key_t kBytesKey;

const EmbeddedFont* FindEmbedded(const std::string& name)
{
  for (int i = 0; i < kNumEmbeddedFonts; ++i)
  {
    const std::string file = kEmbeddedFonts[i].fileName;
    if (name == file || name + ".ttf" == file)
      return &kEmbeddedFonts[i];
  }
  return nullptr;
}
} // namespace

FontLibrary& FontLibrary::Get()
{
  static FontLibrary library;
  return library;
}

FontLibrary::FontLibrary()
{
  FT_Library ft = nullptr;
  if (FT_Init_FreeType(&ft) == 0)
    mFreeType = ft;
  mOptions = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(mOptions, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(mOptions, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_antialias(mOptions, CAIRO_ANTIALIAS_GRAY);
}

FontLibrary::~FontLibrary()
{
  for (auto& [key, scaled] : mScaled)
    cairo_scaled_font_destroy(scaled);
  for (auto& [name, face] : mFaces)
    cairo_font_face_destroy(face);
  cairo_font_options_destroy(mOptions);
  if (mFontConfig)
    FcConfigDestroy(static_cast<FcConfig*>(mFontConfig));
  // The FreeType library stays: cairo may still release faces into it during exit.
}

cairo_font_face_t* FontLibrary::FaceFromMemory(const unsigned char* data, long size)
{
  if (!mFreeType || !data || size <= 0)
    return nullptr;
  FT_Face ftFace = nullptr;
  if (FT_New_Memory_Face(static_cast<FT_Library>(mFreeType), data, size, 0, &ftFace) != 0)
    return nullptr;
  cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(ftFace, 0);
  if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS ||
      cairo_font_face_set_user_data(face, &kFaceKey, ftFace, [](void* p) { FT_Done_Face(static_cast<FT_Face>(p)); }) !=
        CAIRO_STATUS_SUCCESS)
  {
    cairo_font_face_destroy(face);
    FT_Done_Face(ftFace);
    return nullptr;
  }
  mFreeTypeFaces[face] = ftFace;
  return face;
}

bool FontLibrary::HasGlyph(cairo_font_face_t* face, unsigned codePoint) const
{
  auto it = mFreeTypeFaces.find(face);
  return it != mFreeTypeFaces.end() && FT_Get_Char_Index(static_cast<FT_Face>(it->second), codePoint) != 0;
}

cairo_font_face_t* FontLibrary::FallbackFace(unsigned codePoint)
{
  if (auto it = mFallbacks.find(codePoint); it != mFallbacks.end())
    return it->second;
  cairo_font_face_t* found = nullptr;
  for (int i = 0; i < kNumEmbeddedFonts && !found; ++i)
  {
    cairo_font_face_t* face = FaceForResource(kEmbeddedFonts[i].fileName);
    if (face && HasGlyph(face, codePoint))
      found = face;
  }
  if (!found)
  {
    // Ask the system's font configuration for a font covering the code point.
    FcCharSet* chars = FcCharSetCreate();
    FcCharSetAddChar(chars, codePoint);
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddCharSet(pattern, FC_CHARSET, chars);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    if (!mFontConfig)
      mFontConfig = FcInitLoadConfigAndFonts();
    FcConfigSubstitute(static_cast<FcConfig*>(mFontConfig), pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = mFontConfig ? FcFontMatch(static_cast<FcConfig*>(mFontConfig), pattern, &result) : nullptr)
    {
      FcChar8* file = nullptr;
      if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
      {
        cairo_font_face_t* face = FaceForResource(reinterpret_cast<const char*>(file));
        if (face && HasGlyph(face, codePoint))
          found = face;
      }
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    FcCharSetDestroy(chars);
  }
  mFallbacks.emplace(codePoint, found);
  return found;
}

cairo_font_face_t* FontLibrary::FaceForResource(const std::string& name)
{
  if (auto it = mFaces.find(name); it != mFaces.end())
    return it->second;

  cairo_font_face_t* face = nullptr;
  if (const EmbeddedFont* font = FindEmbedded(name))
  {
    face = FaceFromMemory(font->begin, font->end - font->begin);
  }
  else
  {
    std::ifstream in(name, std::ios::binary);
    if (!in)
      return nullptr;
    auto bytes = std::make_unique<std::vector<unsigned char>>(std::istreambuf_iterator<char>(in),
                                                              std::istreambuf_iterator<char>());
    face = FaceFromMemory(bytes->data(), static_cast<long>(bytes->size()));
    if (face)
    {
      // The bytes must live as long as the FreeType face that reads them.
      cairo_font_face_set_user_data(face, &kBytesKey, bytes.release(),
                                    [](void* p) { delete static_cast<std::vector<unsigned char>*>(p); });
    }
  }
  if (face)
    mFaces.emplace(name, face);
  return face;
}

cairo_font_face_t* FontLibrary::DefaultFace()
{
  static cairo_font_face_t* face = FaceForResource("RobotoMono-Regular.ttf");
  return face;
}

cairo_scaled_font_t* FontLibrary::ScaledFont(cairo_font_face_t* face, float size)
{
  const auto key = std::make_pair(face, size);
  if (auto it = mScaled.find(key); it != mScaled.end())
    return it->second;
  cairo_matrix_t fontMatrix, ctm;
  cairo_matrix_init_scale(&fontMatrix, size, size);
  cairo_matrix_init_identity(&ctm);
  cairo_scaled_font_t* scaled = cairo_scaled_font_create(face, &fontMatrix, &ctm, mOptions);
  mScaled.emplace(key, scaled);
  return scaled;
}
