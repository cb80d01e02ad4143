// The hover-help bubble: wrapping, placement beside its anchor, the fade states with both
// callers (the idle routine's show/hide and the framework's bubble readout), no repaint for an
// unchanged show, and what it paints.
#include "tests/graphics/EditorFixture.h"
#include "tests/graphics/PixelProbe.h"

#include "ui/EditorLook.h"
#include "ui/TooltipBubbleControl.h"

using namespace korvel::ui;

// Each test starts with a fresh bubble and a source control at 100,100 to 150,120. The bubble is
// attached as the graphics' bubble control, so the framework's ShowBubbleControl and the test's
// own show() both act on this one object.
class TooltipBubbleTest : public EditorTest
{
protected:
  void SetUp() override
  {
    EditorTest::SetUp();
    // The wrap widths checked below depend on this font's fixed advance (kChar), so the test stops
    // here if the fonts are missing.
    ASSERT_TRUE(loadEditorFonts(G()));
    mBubble = makeTooltipBubble();
    G().AttachBubbleControl(mBubble);
    // Several tests anchor on this rectangle, so the bubble opens to the right of x=150, centred
    // on y=110.
    mSource = G().AttachControl(new RecordingControl({100, 100, 150, 120}, kNoParameter, COLOR_BLACK));
  }
  /// RobotoMono advances 0.6 em: 9.6 pixels a character at 16.
  static constexpr float kChar = 9.6f;

  TooltipBubbleControl* mBubble = nullptr;
  IControl* mSource = nullptr;
};

TEST_F(TooltipBubbleTest, WrapsAtBlanksWithinTheEditorAndAtMost360)
{
  struct Case
  {
    int editorWidth;
    std::string text;
    std::vector<std::string> lines;
  };
  // "abcd" words: five fit in 276 pixels (24 characters), seven in 360 (34 characters).
  const std::string words = "abcd abcd abcd abcd abcd abcd abcd abcd abcd abcd abcd abcd";
  const std::string longWord(50, 'x');
  // Worked limits: at width 300 the cap is 276 pixels, and a sixth word would make 29 characters
  // (278.4 pixels). At width 500 the cap is 360, and an eighth word would make 39 characters
  // (374.4 pixels). The other cases show that an unbroken word is never split, that empty lines
  // and a trailing newline keep their empty lines, that inner double blanks stay, and that a
  // leading blank is dropped.
  const Case cases[] = {
      {300, words, {"abcd abcd abcd abcd abcd", "abcd abcd abcd abcd abcd", "abcd abcd"}},
      {500, words, {"abcd abcd abcd abcd abcd abcd abcd", "abcd abcd abcd abcd abcd"}},
      {500, longWord, {longWord}},
      {500, "first\n\nthird", {"first", "", "third"}},
      {500, "a\n", {"a", ""}},
      {500, "a  b", {"a  b"}},
      {500, " lead", {"lead"}},
  };
  for (const Case& c : cases)
  {
    G().Resize(c.editorWidth, 300, 1.f);
    mBubble->show(mSource, mSource->GetRECT(), c.text.c_str());
    EXPECT_EQ(mBubble->lines(), c.lines) << c.text;
    // The width available is the editor less 24 pixels, and never more than 360.
    const float maxWidth = std::min(static_cast<float>(c.editorWidth) - 24.f, 360.f);
    EXPECT_LE(mBubble->contentWidth(), maxWidth) << c.text;
    // 50 characters are 480 pixels, but the content width is clamped to exactly 360.
    if (c.text == longWord)
    {
      EXPECT_EQ(mBubble->contentWidth(), 360.f) << "a wider unbroken line is limited";
    }
  }
  IRECT ag;
  G().MeasureText(kBubbleText16, "Ag", ag);
  EXPECT_GT(ag.H(), 16.f) << "\"Ag\" with its descender is taller than the size";
  // Line height comes from the measured "Ag" box in the bubble's text style, not from the 16-pixel
  // size.
  EXPECT_FLOAT_EQ(mBubble->lineHeight(), 1.2f * ag.H());
}

TEST_F(TooltipBubbleTest, SitsBesideItsAnchorAndInsideTheEditor)
{
  struct Case
  {
    IRECT anchor;
    bool right; // to the right of the anchor
    float top, bottom; // NAN: centred on the anchor
  };
  // Third case: centring on an anchor at y 0 to 8 would go above the top, so the bubble is pushed
  // down to 0. Fourth case: it is pulled up so that its bottom is at 300.
  const Case cases[] = {
      {{100, 100, 150, 120}, true, NAN, NAN},
      {{330, 100, 390, 120}, false, NAN, NAN},
      {{100, 0, 150, 8}, true, 0.f, NAN},
      {{100, 290, 150, 300}, true, NAN, 300.f},
  };
  for (const Case& c : cases)
  {
    mBubble->show(mSource, c.anchor, "some help");
    const IRECT r = mBubble->placedRect();
    const float h = 1.2f * 19.f; // about one line
    // The edge facing the anchor touches it exactly, and the arrow points back toward the anchor.
    EXPECT_EQ(c.right ? r.L : r.R, c.right ? c.anchor.R : c.anchor.L);
    EXPECT_EQ(mBubble->GetArrowDir(), c.right ? IBubbleControl::EArrowDir::West : IBubbleControl::EArrowDir::East);
    const float expectedMiddle = !std::isnan(c.top) ? c.top + r.H() / 2.f
        : !std::isnan(c.bottom)                     ? c.bottom - r.H() / 2.f
                                                    : c.anchor.MH();
    EXPECT_FLOAT_EQ(r.MH(), expectedMiddle);
    // One line of about 22.8 pixels, plus two 7-pixel paddings, plus 20 pixels, gives about 56.8.
    // The tolerance of 3 covers font rounding.
    EXPECT_NEAR(r.H(), h + 2.f * 7.f + 20.f, 3.f);
    // The control's own rectangle is the placed bubble, not the anchor.
    EXPECT_EQ(mBubble->GetRECT(), r);
  }
}

TEST_F(TooltipBubbleTest, FadesInStaysWhileRequestedAndFadesOutOnHide)
{
  mBubble->show(mSource, mSource->GetRECT(), "help");
  EXPECT_EQ(mBubble->GetState(), IBubbleControl::kExpanding);
  EXPECT_FALSE(mBubble->IsHidden());
  Input().RunFor(100);
  EXPECT_NEAR(mBubble->GetOpacity(), 0.95f * 0.5f, 0.1f);
  Input().RunFor(3000);
  EXPECT_EQ(mBubble->GetState(), IBubbleControl::kExpanded);
  EXPECT_FLOAT_EQ(mBubble->GetOpacity(), 0.95f);

  // Shown again at the same place: nothing is painted.
  Input().Frame();
  const int painted = G().PaintCount();
  mBubble->show(mSource, mSource->GetRECT(), "help");
  EXPECT_TRUE(Input().Frame().Empty());
  EXPECT_EQ(G().PaintCount(), painted);

  mBubble->hide();
  EXPECT_EQ(mBubble->GetState(), IBubbleControl::kCollapsing);
  // A show() during kCollapsing neither reverses the fade nor restarts it. Only a show() from
  // kCollapsed, as below, starts kExpanding again.
  mBubble->show(mSource, mSource->GetRECT(), "moved help");
  EXPECT_EQ(mBubble->GetState(), IBubbleControl::kCollapsing) << "a fade-out runs to its end";
  Input().RunFor(250);
  EXPECT_EQ(mBubble->GetState(), IBubbleControl::kCollapsed);
  EXPECT_TRUE(mBubble->IsHidden());
  mBubble->show(mSource, mSource->GetRECT(), "help");
  EXPECT_EQ(mBubble->GetState(), IBubbleControl::kExpanding);
}

TEST_F(TooltipBubbleTest, MovesAndNewTextsAreRepainted)
{
  mBubble->show(mSource, {100, 100, 150, 120}, "help");
  Input().RunFor(300);
  const IRECT first = mBubble->placedRect();
  const float x = first.L + 14.f, y = first.MH(); // inside the body, left of the text
  EXPECT_GT(Brightness(G(), x, y), 40);

  mBubble->show(mSource, {100, 200, 150, 220}, "help");
  EXPECT_FALSE(Input().Frame().Empty());
  EXPECT_EQ(Brightness(G(), x, y), 0) << "the area the bubble left is repainted";

  // A threshold of 150 counts only the text, since the body's fill (about 57) is below it. "pleh"
  // has the same length, so the ink width must not change.
  const IRECT ink = InkBounds(G(), mBubble->placedRect(), 150);
  mBubble->show(mSource, {100, 200, 150, 220}, "pleh"); // same size, same place
  EXPECT_FALSE(Input().Frame().Empty()) << "a new text is drawn even when the bubble stays";
  EXPECT_EQ(InkBounds(G(), mBubble->placedRect(), 150).W(), ink.W());
}

TEST_F(TooltipBubbleTest, HideDuringTheFadeInFadesOutFromWhereItIs)
{
  mBubble->show(mSource, mSource->GetRECT(), "help");
  Input().RunFor(60);
  const float reached = mBubble->GetOpacity();
  ASSERT_GT(reached, 0.f);
  ASSERT_LT(reached, 0.5f);
  mBubble->hide();
  // Over 15 steps of 17 ms (255 ms) the opacity may only fall from the value reached, so the
  // fade-out does not jump to full opacity first.
  float last = reached;
  for (int i = 0; i < 15; ++i)
  {
    Input().RunFor(17);
    EXPECT_LE(mBubble->GetOpacity(), last + 1e-6f) << "never brighter than when hidden";
    last = mBubble->GetOpacity();
  }
  EXPECT_EQ(mBubble->GetState(), IBubbleControl::kCollapsed);
}

TEST_F(TooltipBubbleTest, FrameworkReadoutHoldsWhileItsSourceIsPressedAndIgnoresHide)
{
  Input().Press(125, 110); // the source control holds the mouse
  G().ShowBubbleControl(mSource, 150, 110, "0.5");
  EXPECT_EQ(mBubble->GetState(), IBubbleControl::kExpanding);
  // A readout from ShowBubbleControl is not "requested", which is why hide() below leaves it
  // running.
  EXPECT_FALSE(mBubble->isRequested());
  mBubble->hide();
  EXPECT_EQ(mBubble->GetState(), IBubbleControl::kExpanding) << "hide leaves a readout alone";

  Input().RunFor(3000); // fade-in, the second's hold, then held periods while pressed
  EXPECT_EQ(mBubble->GetState(), IBubbleControl::kExpanded);
  Input().Release(125, 110);
  Input().RunFor(250); // the running hold period ends
  Input().RunFor(250); // then the fade-out
  EXPECT_EQ(mBubble->GetState(), IBubbleControl::kCollapsed);
  EXPECT_TRUE(mBubble->IsHidden());
}

TEST_F(TooltipBubbleTest, PaintsItsLinesInsideThePlacedRectangle)
{
  mBubble->show(mSource, mSource->GetRECT(), "first line\n\nthird line");
  Input().RunFor(300);
  const IRECT r = mBubble->placedRect();
  // A threshold of 30 also catches the body fill, so this box is the whole painted bubble. The
  // ±0.5 padding allows for antialiased edges.
  const IRECT ink = InkBounds(G(), G().GetBounds(), 30);
  ASSERT_FALSE(ink.Empty());
  EXPECT_TRUE(r.GetPadded(0.5f).Contains(ink.GetPadded(-0.5f))) << "nothing outside the bubble (source is black)";

  // Three rows: text in the first and the third, none in the empty middle one.
  const IRECT inner = r.GetPadded(10.f + 15.f, 10.f + 7.f, -10.f - 15.f, -10.f - 7.f);
  const auto textIn = [&](int row) {
    // Each row is trimmed by 2 pixels at top and bottom, so glyph edges from a neighbouring row
    // are not counted.
    return !InkBounds(G(), inner.SubRectVertical(3, row).GetPadded(0.f, 2.f, 0.f, -2.f), 150).Empty();
  };
  EXPECT_TRUE(textIn(0));
  EXPECT_FALSE(textIn(1));
  EXPECT_TRUE(textIn(2));
  // 60 × 0.95 + 0.5 = 57.5, which truncates to 57: the fill's brightness scaled by the full
  // opacity. Five pixels left of the text area lie in the padding.
  EXPECT_EQ(Brightness(G(), inner.L - 5.f, inner.MH()), static_cast<int>(60 * 0.95f + 0.5f)) << "the body's fill";
}
