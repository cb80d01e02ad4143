// Glyph text: the builders, and where the group layout puts each run (read back from the pixels).
#include "tests/graphics/EditorFixture.h"
#include "tests/graphics/PixelProbe.h"

#include "ui/EditorLook.h"
#include "ui/GlyphText.h"

using namespace yarvo::ui;

TEST(GlyphText, Builders)
{
  EXPECT_TRUE(makeGlyphText(std::string_view()).empty());
  EXPECT_TRUE(makeGlyphText(static_cast<const char*>(nullptr)).empty());
  EXPECT_TRUE(makeGlyphText("").empty());

  const GlyphText plain = makeGlyphText("ab");
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0].text, "ab");
  EXPECT_EQ(plain[0].font, "");

  const GlyphText emptyIcon = makeGlyphText("", yarvo::ui::kIconFontId);
  ASSERT_EQ(emptyIcon.size(), 1u) << "a run with a font is kept even when empty";
  EXPECT_EQ(emptyIcon[0].font, yarvo::ui::kIconFontId);

  const GlyphText caption = korvel::ui::kSaveGlyph + makeGlyphText(":");
  ASSERT_EQ(caption.size(), 2u);
  EXPECT_EQ(caption[0].font, yarvo::ui::kIconFontId);
  EXPECT_EQ(caption[1].text, ":");
  EXPECT_EQ(korvel::ui::kSaveGlyph.size(), 1u) << "the right-hand side is copied, not moved";
}

TEST(GlyphText, RunStyleTakesOnlyTheFont)
{
  const IText style = korvel::ui::kLightText16.WithAngle(90.f);
  const IText plain = glyphRunText(style, GlyphRun{"x", ""});
  EXPECT_EQ(plain, style);
  const IText icon = glyphRunText(style, GlyphRun{"x", yarvo::ui::kIconFontId});
  EXPECT_STREQ(icon.mFont, yarvo::ui::kIconFontId);
  EXPECT_EQ(icon.WithFont(style.mFont), style);
}

namespace
{
/// Draws glyph text in fixed bounds on black.
class GlyphProbe : public IControl
{
public:
  GlyphProbe(GlyphText glyphs, const IRECT& at, float gap)
    : IControl({0, 0, 400, 300}),
      mGlyphs(std::move(glyphs)),
      mAt(at),
      mGap(gap)
  {}
  void Draw(IGraphics& g) override { drawGlyphText(g, mGlyphs, mAt, mStyle, nullptr, mGap); }
  GlyphText mGlyphs;
  IRECT mAt;
  float mGap;
  // Near / bottom on purpose: the runs are drawn centred whatever the style says.
  IText mStyle = IText(20.f, COLOR_WHITE, yarvo::ui::kTextFontId, EAlign::Near, EVAlign::Bottom);
};
} // namespace

class GlyphTextDrawTest : public EditorTest
{
protected:
  void SetUp() override
  {
    EditorTest::SetUp();
    ASSERT_TRUE(yarvo::ui::loadEditorFonts(G()));
  }
  /// The ink of the drawing in the strip y 100..140.
  IRECT Draw(GlyphText glyphs, const IRECT& at, float gap)
  {
    G().RemoveAllControls();
    G().AttachControl(new GlyphProbe(std::move(glyphs), at, gap));
    G().OnFrame();
    return InkBounds(G(), {0, 0, 400, 300});
  }
  float Advance() // RobotoMono: every glyph advances the same
  {
    IRECT r;
    return G().MeasureText(IText(20.f, COLOR_WHITE, yarvo::ui::kTextFontId), "H", r);
  }
};

TEST_F(GlyphTextDrawTest, NothingForNoRunOrAnEmptySingleRun)
{
  EXPECT_TRUE(Draw({}, {100, 100, 300, 140}, 5.f).Empty());
  EXPECT_TRUE(Draw(makeGlyphText("", yarvo::ui::kIconFontId), {100, 100, 300, 140}, 5.f).Empty());
}

TEST_F(GlyphTextDrawTest, GroupIsCentredAsOneWithGapsAndEmptyRuns)
{
  const float w = Advance();
  ASSERT_GT(w, 5.f);
  const GlyphRun h{"H", ""};
  struct Case
  {
    const char* what;
    GlyphText glyphs;
    IRECT bounds;
    float gap;
    float expectedL, expectedR; // ink bounds, within the glyph's side bearings
  };
  const Case cases[] = {
      {"single run ignores the gap", {h}, {100, 100, 300, 140}, 50.f, 200.f - w / 2, 200.f + w / 2},
      {"two runs and a gap", {h, h}, {100, 100, 300, 140}, 30.f, 200.f - w - 15.f, 200.f + w + 15.f},
      {"an empty run keeps its gaps",
       {h, GlyphRun{"", ""}, h},
       {100, 100, 300, 140},
       30.f,
       200.f - w - 30.f,
       200.f + w + 30.f},
      {"a wide group overflows both sides",
       {GlyphRun{"HHHHHH", ""}, GlyphRun{"HHHHHH", ""}},
       {190, 100, 210, 140},
       0.f,
       200.f - 6 * w,
       200.f + 6 * w},
  };
  for (const Case& c : cases)
  {
    const IRECT ink = Draw(c.glyphs, c.bounds, c.gap);
    // An H's ink sits inside its advance, a little in from each side.
    EXPECT_GT(ink.L, c.expectedL) << c.what;
    EXPECT_LT(ink.L, c.expectedL + w / 3) << c.what;
    EXPECT_LT(ink.R, c.expectedR) << c.what;
    EXPECT_GT(ink.R, c.expectedR - w / 3) << c.what;
    EXPECT_NEAR((ink.T + ink.B) / 2, 120.f, 3.f) << c.what << ": middle alignment";
    if (c.glyphs.size() > 1 && c.gap > 0.f)
    {
      EXPECT_TRUE(InkBounds(G(), {ink.L + w, 100, ink.R - w, 140}).Empty()) << c.what << ": the gap stays dark";
    }
  }
}

TEST_F(GlyphTextDrawTest, IconRunDrawsInTheIconFont)
{
  const IRECT plainColon = Draw(makeGlyphText(":"), {100, 100, 300, 140}, 0.f);
  const IRECT caption = Draw(korvel::ui::kSaveGlyph + makeGlyphText(":"), {100, 100, 300, 140}, 3.f);
  ASSERT_FALSE(caption.Empty());
  // The floppy icon is a filled shape about as wide as the text is high.
  EXPECT_GT(caption.W(), plainColon.W() + 12.f);
  EXPECT_GT(caption.H(), 12.f);
}
