// FontLibrary: the process-wide store of font faces (the embedded resource fonts and TTF files
// loaded from disk) and of the scaled fonts used to lay text out. UI thread only.
//
// The faces are FreeType faces of a FreeType library of our own, which lives as long as the store
// or any of its faces, whichever is longer: cairo keeps faces alive for a while after their last
// user lets go (with the scaled fonts it holds over for reuse).
#pragma once

#include <cairo.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

/// The FreeType library of the faces, counted by its users (FontLibrary.cpp).
struct SharedFreeType;

class FontLibrary
{
public:
  /// The store, made on first use (again after Release).
  static FontLibrary& Get();
  /// Destroys the store when there is one: its scaled fonts and faces, and then, once cairo holds
  /// none of the faces any more, the FreeType library. For the module's unload (and its last
  /// deinit), when no editor is open; faces an editor still holds keep FreeType until they go.
  /// True when FreeType is released (or no store existed).
  static bool Release();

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
  friend struct std::default_delete<FontLibrary>;
  FontLibrary();
  ~FontLibrary();
  cairo_font_face_t* FaceFromMemory(const unsigned char* data, long size);
  /// Release's work (also the destructor's); true when FreeType went with it.
  bool ReleaseFonts();

  SharedFreeType* mFreeType = nullptr; // shared with the faces made from it
  cairo_font_face_t* mDefaultFace = nullptr;
  void* mFontConfig = nullptr; // FcConfig, loaded when a fallback is first looked for
  cairo_font_options_t* mOptions = nullptr;
  std::map<std::string, cairo_font_face_t*> mFaces;
  std::map<cairo_font_face_t*, void*> mFreeTypeFaces; // FT_Face of each face
  std::map<unsigned, cairo_font_face_t*> mFallbacks;
  std::map<std::pair<cairo_font_face_t*, float>, cairo_scaled_font_t*> mScaled;
};
