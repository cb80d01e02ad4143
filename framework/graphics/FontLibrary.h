// FontLibrary: the process-wide store of font faces (the embedded resource fonts and TTF files
// loaded from disk) and of the scaled fonts used to lay text out. UI thread only.
#pragma once

#include <cairo.h>

#include <map>
#include <string>
#include <utility>

class FontLibrary
{
public:
  static FontLibrary& Get();

  /// The face for a resource: an embedded font by file name (with or without ".ttf"), else a TTF
  /// file at that path. Null when neither exists or FreeType refuses the data.
  cairo_font_face_t* FaceForResource(const std::string& fileNameOrPath);
  /// RobotoMono Regular, always present; every text style whose font is not loaded uses it.
  cairo_font_face_t* DefaultFace();
  /// True when the face has a glyph for the code point.
  bool HasGlyph(cairo_font_face_t* face, unsigned codePoint) const;
  /// A face that has the code point, for text whose own font lacks it: the embedded fonts first,
  /// then the system's fonts. Null when none has it.
  cairo_font_face_t* FallbackFace(unsigned codePoint);
  /// A scaled font for laying text out at a size in logical units (metrics unhinted, so widths
  /// scale exactly with the draw scale).
  cairo_scaled_font_t* ScaledFont(cairo_font_face_t* face, float size);
  /// The font options every text drawing uses.
  const cairo_font_options_t* Options() const { return mOptions; }

  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

private:
  FontLibrary();
  ~FontLibrary();
  cairo_font_face_t* FaceFromMemory(const unsigned char* data, long size);

  void* mFreeType = nullptr;   // FT_Library
  void* mFontConfig = nullptr; // FcConfig, loaded when a fallback is first looked for
  cairo_font_options_t* mOptions = nullptr;
  std::map<std::string, cairo_font_face_t*> mFaces;
  std::map<cairo_font_face_t*, void*> mFreeTypeFaces; // FT_Face of each face
  std::map<unsigned, cairo_font_face_t*> mFallbacks;
  std::map<std::pair<cairo_font_face_t*, float>, cairo_scaled_font_t*> mScaled;
};
