// FontLibrary: faces from the embedded fonts or TTF files, scaled-font cache. UI thread only.
#include "framework/graphics/FontLibrary.h"

#include "framework/graphics/EmbeddedFonts.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

/// Counted by the store and by each face made from it; the last of them to go ends the library.
/// A face may go on any thread (when cairo drops one it held over), after the store is gone.
struct SharedFreeType
{
  FT_Library library = nullptr;
  std::atomic<int> users{1};
};

namespace
{
cairo_user_data_key_t kFaceKey;
cairo_user_data_key_t kBytesKey;

/// Upper bound on the scaled fonts made to push ours out of cairo's held-over fonts (it holds 256).
constexpr int kMaxPushes = 4096;

void dropUser(SharedFreeType* freeType)
{
  if (freeType->users.fetch_sub(1, std::memory_order_acq_rel) == 1)
  {
    FT_Done_FreeType(freeType->library);
    delete freeType;
  }
}

/// The user data of a face: its FreeType face and the library that made it.
struct FaceLink
{
  FT_Face face;
  SharedFreeType* freeType;
};

void endFace(void* link)
{
  auto* l = static_cast<FaceLink*>(link);
  FT_Done_Face(l->face);
  dropUser(l->freeType);
  delete l;
}

/// cairo keeps released scaled fonts for reuse (the most recent few hundred of the process, each
/// holding its face) and ends the oldest when a newer one is released. Releasing scaled fonts of a
/// face that holds nothing of ours pushes ours out, until done() or kMaxPushes.
template <class Done>
void pushOutHeldScaledFonts(Done done)
{
  cairo_font_face_t* filler = cairo_user_font_face_create();
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_matrix_t ctm;
  cairo_matrix_init_identity(&ctm);
  for (int i = 0; i < kMaxPushes && !done(); ++i)
  {
    cairo_matrix_t size;
    cairo_matrix_init_scale(&size, 1.0 + i, 1.0 + i);
    cairo_scaled_font_destroy(cairo_scaled_font_create(filler, &size, &ctm, options));
  }
  cairo_font_options_destroy(options);
  cairo_font_face_destroy(filler);
}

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

std::unique_ptr<FontLibrary>& theLibrary()
{
  static std::unique_ptr<FontLibrary> library;
  return library;
}
} // namespace

FontLibrary& FontLibrary::Get()
{
  std::unique_ptr<FontLibrary>& library = theLibrary();
  if (!library)
    library.reset(new FontLibrary());
  return *library;
}

bool FontLibrary::Release()
{
  std::unique_ptr<FontLibrary>& library = theLibrary();
  const bool released = !library || library->ReleaseFonts();
  library.reset();
  return released;
}

FontLibrary::FontLibrary()
{
  FT_Library ft = nullptr;
  if (FT_Init_FreeType(&ft) == 0)
  {
    mFreeType = new SharedFreeType;
    mFreeType->library = ft;
  }
  mOptions = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(mOptions, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(mOptions, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_antialias(mOptions, CAIRO_ANTIALIAS_GRAY);
}

FontLibrary::~FontLibrary()
{
  ReleaseFonts();
  cairo_font_options_destroy(mOptions);
}

bool FontLibrary::ReleaseFonts()
{
  for (auto& [key, scaled] : mScaled)
    cairo_scaled_font_destroy(scaled);
  mScaled.clear();
  for (auto& [name, face] : mFaces)
    cairo_font_face_destroy(face);
  mFaces.clear();
  mFreeTypeFaces.clear();
  mFallbacks.clear();
  mDefaultFace = nullptr;
  if (mFontConfig)
    FcConfigDestroy(static_cast<FcConfig*>(mFontConfig));
  mFontConfig = nullptr;
  if (!mFreeType)
    return true;
  // A face ends when cairo lets go of it, calling back into this module: that must happen now,
  // while the module is still loaded; the library goes with the last face.
  SharedFreeType* freeType = std::exchange(mFreeType, nullptr);
  pushOutHeldScaledFonts([&] { return freeType->users.load(std::memory_order_acquire) == 1; });
  const bool released = freeType->users.load(std::memory_order_acquire) == 1;
  dropUser(freeType);
  return released;
}

cairo_font_face_t* FontLibrary::FaceFromMemory(const unsigned char* data, long size)
{
  if (!mFreeType || !data || size <= 0)
    return nullptr;
  FT_Face ftFace = nullptr;
  if (FT_New_Memory_Face(mFreeType->library, data, size, 0, &ftFace) != 0)
    return nullptr;
  cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(ftFace, 0);
  auto* link = new FaceLink{ftFace, mFreeType};
  if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS ||
      cairo_font_face_set_user_data(face, &kFaceKey, link, endFace) != CAIRO_STATUS_SUCCESS)
  {
    cairo_font_face_destroy(face);
    delete link;
    FT_Done_Face(ftFace);
    return nullptr;
  }
  mFreeType->users.fetch_add(1, std::memory_order_relaxed);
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
  if (!mDefaultFace)
    mDefaultFace = FaceForResource("RobotoMono-Regular.ttf");
  return mDefaultFace;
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
