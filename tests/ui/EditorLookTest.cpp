// The editor's look: the derived accent colour, and the shared icons against the bundled icon font.
#include "ui/EditorLook.h"

#include "framework/graphics/FontLibrary.h"

#include <gtest/gtest.h>

using namespace korvel::ui;

// Checks the lightened accent colour against worked values, and that each of the four shared icons
// is one icon-font run whose text is the UTF-8 encoding of a code point the bundled font has a
// glyph for.
TEST(EditorLook, LightAccentIsLighterAndLessSaturated)
{
  EXPECT_EQ(kAccentLightColor, IColor(216, 155, 133, 212));

  struct Case
  {
    IColor accent, expected;
  };
  // Every expected colour has alpha 216 whatever the input alpha; a grey stays grey, and a pure
  // hue keeps its strongest channel with the other two equal.
  const Case cases[] = {
      {{255, 100, 100, 100}, {216, 145, 145, 145}}, // grey: lightness only
      {{255, 255, 255, 255}, {216, 255, 255, 255}}, // lightness capped at 1
      {{255, 255, 0, 0}, {216, 242, 104, 104}}, // pure red, hue 0
      {{255, 0, 0, 255}, {216, 104, 104, 242}}, // pure blue
  };
  for (const Case& c : cases)
    EXPECT_EQ(lightenedAccent(c.accent), c.expected) << c.accent.R << " " << c.accent.G << " " << c.accent.B;
}

TEST(EditorLook, SharedIconsAreFourByteGlyphsOfTheIconFont)
{
  FontLibrary& fonts = FontLibrary::Get();
  cairo_font_face_t* icons = fonts.FaceForResource(kIconFontId);
  ASSERT_NE(icons, nullptr);

  struct Case
  {
    const yarvo::ui::GlyphText* glyph;
    unsigned codePoint;
  };
  const Case cases[] = {
      {&kCopyGlyph, 0xF018F}, {&kPasteGlyph, 0xF0192}, {&kSaveGlyph, 0xF0818}, {&kLoadGlyph, 0xF0DCF}};
  for (const Case& c : cases)
  {
    // More than one run would mean the icon mixes fonts, and the byte comparison below would not
    // apply.
    ASSERT_EQ(c.glyph->size(), 1u);
    const yarvo::ui::GlyphRun& run = c.glyph->front();
    EXPECT_EQ(run.font, kIconFontId);
    // UTF-8 four-byte form, valid for code points 0x10000 to 0x10FFFF: 0xF018F gives F3 B0 86 8F.
    const std::string utf8 = {
        static_cast<char>(0xF0 | (c.codePoint >> 18)), static_cast<char>(0x80 | ((c.codePoint >> 12) & 0x3F)),
        static_cast<char>(0x80 | ((c.codePoint >> 6) & 0x3F)), static_cast<char>(0x80 | (c.codePoint & 0x3F))};
    EXPECT_EQ(run.text, utf8) << std::hex << c.codePoint;
    EXPECT_TRUE(fonts.HasGlyph(icons, c.codePoint)) << std::hex << c.codePoint;
  }
  EXPECT_NE(fonts.FaceForResource(kTextFontId), nullptr);
}
