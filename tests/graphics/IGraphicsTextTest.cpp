// Text: alignment (including zero-size anchor rectangles and trailing blanks), MeasureText against
// the drawn pixels, UTF-8 with four-byte icon code points, and the font fallback.
#include "EditorFixture.h"
#include "PixelProbe.h"

#include "framework/graphics/FontLibrary.h"
#include "framework/graphics/ITextControl.h"

namespace
{
// 20 px RobotoMono in white. Its glyphs advance 0.6 em, so each character is 12 px wide.
const IText kWhite(20.f, COLOR_WHITE, "RobotoMono-Regular");

/// Draws one string in one rectangle with one text style on black.
class TextProbe : public IControl
{
public:
  // The control covers the whole 400 × 300 editor but draws at mAt, so the anchor rectangle can be
  // anywhere, including zero-size.
  TextProbe(const IText& text, const char* str, const IRECT& at)
    : IControl({0, 0, 400, 300}),
      mText(text),
      mStr(str),
      mAt(at)
  {}
  void Draw(IGraphics& g) override { g.DrawText(mText, mStr.c_str(), mAt); }
  IText mText;
  std::string mStr;
  IRECT mAt;
};
} // namespace

// Fixture that loads the text and icon fonts before each test. An ASSERT failure in SetUp stops
// the test before its body runs.
class TextTest : public EditorTest
{
protected:
  void SetUp() override
  {
    EditorTest::SetUp();
    ASSERT_TRUE(G().LoadFont("RobotoMono-Regular", "RobotoMono-Regular.ttf"));
    ASSERT_TRUE(G().LoadFont("mdi", "materialdesignicons-webfont.ttf"));
  }
  // Replaces every control with one probe, paints a frame and returns the bounding box of lit
  // pixels, so the result reflects only this string.
  IRECT Draw(const IText& text, const char* str, const IRECT& at)
  {
    G().RemoveAllControls();
    G().AttachControl(new TextProbe(text, str, at));
    G().OnFrame();
    return InkBounds(G(), G().GetBounds());
  }
};

// Six Ms at 12 px each measure 6 × 0.6 × 20 = 72 px. MeasureText also moves the passed rectangle
// to where the text would sit, and the drawn ink must match it within 2 px.
TEST_F(TextTest, MeasuredWidthMatchesTheDrawnInk)
{
  IRECT measured{100, 100, 300, 140};
  const float w = G().MeasureText(kWhite.WithAlign(EAlign::Near), "MMMMMM", measured);
  EXPECT_NEAR(w, 6 * 0.6f * 20.f, 1.f) << "RobotoMono advances 0.6 em";
  const IRECT ink = Draw(kWhite.WithAlign(EAlign::Near), "MMMMMM", {100, 100, 300, 140});
  EXPECT_NEAR(ink.L, measured.L, 2.f);
  EXPECT_NEAR(ink.R, measured.R, 2.f);
  EXPECT_GE(ink.T, measured.T - 1.f);
  EXPECT_LE(ink.B, measured.B + 1.f);
}

// Each case pairs a horizontal with a vertical alignment in a 300 × 200 box. The ink must match
// MeasureText's rectangle and sit at the box edge or centre that the alignment names.
TEST_F(TextTest, AlignmentInARectangle)
{
  struct Case
  {
    EAlign align;
    EVAlign valign;
  };
  const IRECT box{50, 50, 350, 250};
  for (const Case& c :
       {Case{EAlign::Near, EVAlign::Top}, Case{EAlign::Center, EVAlign::Middle}, Case{EAlign::Far, EVAlign::Bottom}})
  {
    const IText text = kWhite.WithAlign(c.align).WithVAlign(c.valign);
    IRECT measured = box;
    G().MeasureText(text, "HHH", measured);
    const IRECT ink = Draw(text, "HHH", box);
    // Labels any failure in this iteration with the horizontal alignment's numeric value.
    SCOPED_TRACE(static_cast<int>(c.align));
    EXPECT_NEAR(ink.L, measured.L, 3.f);
    EXPECT_NEAR(ink.R, measured.R, 3.f);
    if (c.align == EAlign::Near)
    {
      EXPECT_NEAR(ink.L, box.L, 3.f);
    }
    if (c.align == EAlign::Far)
    {
      EXPECT_NEAR(ink.R, box.R, 3.f);
    }
    if (c.align == EAlign::Center)
    {
      EXPECT_NEAR(ink.MW(), box.MW(), 1.5f);
    }
    if (c.valign == EVAlign::Top)
    {
      EXPECT_NEAR(measured.T, box.T, 0.01f);
    }
    if (c.valign == EVAlign::Bottom)
    {
      EXPECT_NEAR(measured.B, box.B, 0.01f);
    }
    if (c.valign == EVAlign::Middle)
    {
      EXPECT_NEAR(ink.MH(), box.MH(), 2.f) << "capitals sit centred";
    }
  }
}

// A zero-size rectangle at (200, 150) acts as a point. Near starts the text there, far ends it
// there, bottom puts it above, top puts it below, and the default alignment centres it on x = 200.
TEST_F(TextTest, ZeroSizeRectangleIsAnAnchorPoint)
{
  const IRECT point{200, 150, 200, 150};
  const IRECT right = Draw(kWhite.WithAlign(EAlign::Near).WithVAlign(EVAlign::Middle), "Hz", point);
  EXPECT_GE(right.L, 200.f);
  EXPECT_LT(right.L, 204.f) << "near: the text starts at the point";
  const IRECT left = Draw(kWhite.WithAlign(EAlign::Far).WithVAlign(EVAlign::Middle), "Hz", point);
  EXPECT_LE(left.R, 200.5f);
  EXPECT_GT(left.R, 195.f) << "far: the text ends at the point";
  const IRECT above = Draw(kWhite.WithVAlign(EVAlign::Bottom), "Hz", point);
  EXPECT_LE(above.B, 150.5f) << "bottom: the text stands above the point";
  const IRECT below = Draw(kWhite.WithVAlign(EVAlign::Top), "Hz", point);
  EXPECT_GE(below.T, 150.f) << "top: the text hangs below the point";
  EXPECT_NEAR(above.MW(), 200.f, 1.5f) << "centred horizontally";
}

// "ALL " measures one 12 px advance more than "ALL". Far-aligned in 0..300, its ink therefore ends
// near 300 − 12 = 288 rather than at 300.
TEST_F(TextTest, TrailingBlanksCountUnderRightAlignment)
{
  IRECT r;
  const float plain = G().MeasureText(kWhite, "ALL", r);
  const float blank = G().MeasureText(kWhite, "ALL ", r);
  EXPECT_NEAR(blank - plain, 0.6f * 20.f, 0.5f);
  const IRECT ink = Draw(kWhite.WithAlign(EAlign::Far), "ALL ", {0, 100, 300, 140});
  EXPECT_NEAR(ink.R, 300.f - 12.f, 2.5f) << "the blank keeps its room at the right edge";
}

TEST_F(TextTest, FourByteIconCodePointsDrawWithTheIconFont)
{
  const char* icon = "\xF3\xB0\x9E\x95"; // U+F0795
  IRECT r;
  // The default rectangle is enough for measuring; only the returned width is checked.
  const float w = G().MeasureText(kWhite.WithFont("mdi"), icon, r);
  EXPECT_GT(w, 10.f);
  const IRECT ink = Draw(kWhite.WithFont("mdi"), icon, {100, 100, 200, 200});
  EXPECT_FALSE(ink.Empty()) << "the glyph exists in the icon font";
  EXPECT_GT(ink.W(), 8.f);
}

TEST_F(TextTest, UnloadedFontsFallBackToRobotoMonoAndBadUTF8IsSurvived)
{
  IRECT a, b;
  EXPECT_FALSE(G().FontIsLoaded("Roboto-Regular"));
  // IText(20.f) names a font that is not loaded, yet it measures exactly like RobotoMono. A failed
  // LoadFont returns false, and drawing a string with malformed bytes still leaves ink.
  EXPECT_FLOAT_EQ(G().MeasureText(IText(20.f), "abc", a), G().MeasureText(kWhite, "abc", b));
  EXPECT_FALSE(G().LoadFont("missing", "/nonexistent/font.ttf"));
  const IRECT ink = Draw(IText(20.f, COLOR_WHITE), "ok \xFF\xC3 \xE2\x96\xB3 \xD0\xA4", {0, 0, 400, 300});
  EXPECT_FALSE(ink.Empty());
  EXPECT_GT(G().MeasureText(kWhite, "\xFF\xFE", a), 0.f) << "malformed bytes become replacement characters";
}

TEST_F(TextTest, MeasuringDoesNotDependOnTheDrawScale)
{
  IRECT r;
  const float at1 = G().MeasureText(kWhite, "cutoff 440 Hz", r);
  // At draw scale 2 the text is rasterised at twice the pixels, but measurement and the ink probe
  // stay in logical units: six Ms still span 72 px.
  G().Resize(400, 300, 2.f);
  const float at2 = G().MeasureText(kWhite, "cutoff 440 Hz", r);
  EXPECT_FLOAT_EQ(at1, at2);
  const IRECT ink = Draw(kWhite.WithAlign(EAlign::Near), "MMMMMM", {100, 100, 300, 140});
  EXPECT_NEAR(ink.R - 100.f, 72.f, 1.5f) << "drawn at twice the pixels, same logical width";
}

// SetStr with the current string leaves the control clean, and a different string dirties it. The
// control also ignores the mouse.
TEST_F(EditorTest, TextControlRedrawsOnlyWhenItsStringChanges)
{
  auto* t = new ITextControl({0, 0, 100, 20}, "a");
  G().AttachControl(t);
  G().OnFrame();
  EXPECT_FALSE(t->IsDirty());
  t->SetStr("a");
  EXPECT_FALSE(t->IsDirty());
  t->SetStr("b");
  EXPECT_TRUE(t->IsDirty());
  EXPECT_TRUE(t->GetIgnoreMouse());
}

TEST_F(TextTest, CodePointsMissingFromTheFontComeFromAFallbackFace)
{
  const char* triangle = "\xE2\x96\xB3"; // U+25B3, not in RobotoMono
  const IRECT ink = Draw(kWhite, triangle, {100, 100, 200, 200});
  // Drawing comes first; if no face on the machine has U+25B3, the test is skipped instead of
  // failing on empty ink.
  if (!FontLibrary::Get().FallbackFace(0x25B3))
    GTEST_SKIP() << "no font on this machine has U+25B3";
  EXPECT_FALSE(ink.Empty());
  IRECT a, b;
  const float mixed = G().MeasureText(kWhite, "ab\xE2\x96\xB3", a);
  // The triangle comes from another face, so "ab" plus it must measure more than 4 px wider than
  // "ab" alone.
  EXPECT_GT(mixed, G().MeasureText(kWhite, "ab", b) + 4.f);
  // Icon code points used with the text font also find the icon font.
  EXPECT_FALSE(Draw(kWhite, "\xF3\xB0\x9E\x95", {100, 100, 200, 200}).Empty());
}

// For 90 px the size is 20 × 90 / 108 ≈ 16.7. For 60 px it would be 20 × 60 / 108 ≈ 11.1, below
// the floor of 15, so the text stays at 15 and is cut with "…". The floor checks fit 0.75 × size,
// raised to 10 but never above the style's own size: 20 → 15, 16 → 12, 11 → 10, 8 → 8.
TEST_F(TextTest, TextWiderThanItsRectangleShrinksToTheFloorThenEndsInAnEllipsis)
{
  // RobotoMono advances 0.6 em: "band mode" is 9 x 12 = 108 px wide at 20 px.
  struct Case
  {
    float width;
    bool smaller; ///< drawn below the style's size
    bool elided; ///< cut short with "…"
  } const cases[] = {
      {120.f, false, false}, // fits: left alone
      {90.f, true, false}, // fits at 16.7 px, above the floor of 15
      {60.f, true, true}, // would need 11 px: the floor, then an ellipsis
  };
  for (const Case& c : cases)
  {
    const IGraphics::FittedText fit = G().FitText(kWhite, "band mode", c.width);
    EXPECT_LE(fit.width, c.width + 0.5f) << c.width;
    EXPECT_EQ(fit.size < kWhite.mSize, c.smaller) << c.width;
    // Whatever the width, the fitted size never goes below the floor for a 20 px style.
    EXPECT_GE(fit.size, IGraphics::FittedTextFloor(kWhite.mSize)) << c.width;
    EXPECT_EQ(fit.text.find("\xE2\x80\xA6") != std::string::npos, c.elided) << c.width << " " << fit.text;
    // What DrawText puts on screen stays inside the rectangle.
    const IRECT at{100.f, 100.f, 100.f + c.width, 140.f};
    const IRECT ink = Draw(kWhite, "band mode", at);
    EXPECT_GE(ink.L, at.L - 1.f) << c.width;
    EXPECT_LE(ink.R, at.R + 1.f) << c.width;
  }
  EXPECT_EQ(IGraphics::FittedTextFloor(16.f), 12.f);
  EXPECT_EQ(IGraphics::FittedTextFloor(11.f), 10.f) << "never below a readable size";
  EXPECT_EQ(IGraphics::FittedTextFloor(8.f), 8.f) << "a small style is not made larger";
  // A single icon has nothing to cut: it shrinks as far as it must.
  const IGraphics::FittedText icon = G().FitText(kWhite.WithFont("mdi"), "\xF3\xB0\x92\x93", 8.f);
  // A single glyph cannot be elided, so it comes back unchanged and shrinks until its width fits
  // in 8 px.
  EXPECT_EQ(icon.text, "\xF3\xB0\x92\x93");
  EXPECT_LE(icon.width, 8.5f);
}

// With ink recording on, a full paint records one entry per DrawText in attach order. Each entry
// holds the owner, its rectangle, the text and the lit bounds; the test checks those bounds
// against the pixels within 1.5 px. The next paint clears the list first.
TEST_F(TextTest, InkRecordsNameTheDrawingControlAndTheVisibleInk)
{
  G().RemoveAllControls();
  auto* first = new TextProbe(kWhite.WithAlign(EAlign::Near), "abc", {10, 10, 200, 40});
  auto* second = new TextProbe(kWhite.WithAlign(EAlign::Near), "xyz", {10, 60, 200, 90});
  G().AttachControl(first);
  G().AttachControl(second);
  G().SetTextInkRecording(true);
  G().DrawFullFrame();
  const std::vector<IGraphics::TextInk>& inks = G().GetTextInks();
  ASSERT_EQ(inks.size(), 2u);
  EXPECT_EQ(inks[0].owner, first);
  EXPECT_EQ(inks[1].owner, second);
  EXPECT_EQ(inks[1].text, "xyz");
  EXPECT_EQ(inks[0].ownerRect, first->GetRECT());
  const IRECT drawn = InkBounds(G(), {0, 50, 400, 100});
  EXPECT_NEAR(inks[1].ink.L, drawn.L, 1.5f);
  EXPECT_NEAR(inks[1].ink.R, drawn.R, 1.5f);
  EXPECT_NEAR(inks[1].ink.T, drawn.T, 1.5f);
  EXPECT_NEAR(inks[1].ink.B, drawn.B, 1.5f);
  G().DrawFullFrame();
  EXPECT_EQ(G().GetTextInks().size(), 2u) << "each paint starts a new list";
}

TEST_F(TextTest, ACentredTextWithDescendersIsKeptInsideATightRow)
{
  // A 16 px row for 16 px text with descenders ("g"). Centred vertically, the ink may exceed the
  // row by at most one antialiased pixel at top or bottom.
  const IRECT row{100.f, 100.f, 200.f, 116.f};
  const IRECT ink = Draw(kWhite.WithSize(16.f), "glide", row);
  // Pixel bounds: one row of antialiasing may show past the outline.
  EXPECT_GE(ink.T, row.T - 1.f);
  EXPECT_LE(ink.B, row.B + 1.f);
}
