// Glyph button and glyph label: press, release and cancel, the disabled look and its polled
// query, hover and pressed fills, and a label letting the mouse through.
#include "tests/graphics/EditorFixture.h"
#include "tests/graphics/PixelProbe.h"

#include "ui/EditorLook.h"
#include "ui/GlyphControls.h"

using namespace yarvo::ui;

// Drives glyph buttons and labels through injected input, then checks the control's state, the
// action counter and pixels after a frame. The frameless style paints pressed as red and hover as
// blue, so one corner pixel shows which state was drawn.
class GlyphControlsTest : public EditorTest
{
protected:
  void SetUp() override
  {
    EditorTest::SetUp();
    // Fonts must load before a frame draws the button's text; the test stops here if they fail.
    ASSERT_TRUE(yarvo::ui::loadEditorFonts(G()));
    // Without mouse-over events the hover fill would never show.
    G().EnableMouseOver(true);
    // Frameless with a transparent face: only the state fills and the text show.
    mStyle = yarvo::ui::makeFramelessStyle().WithColor(kPR, COLOR_RED).WithColor(kHL, COLOR_BLUE);
  }
  GlyphButtonControl* AddButton(std::function<bool()> query = nullptr)
  {
    auto* b = new GlyphButtonControl(
        kBounds, makeGlyphText("HH"), [this](IControl*) { ++mActions; }, mStyle);
    b->enabledQuery = std::move(query);
    G().AttachControl(b);
    return b;
  }
  /// The brightest text pixel of the button.
  int TextBrightness()
  {
    // Only the state fills and the text show, so when no fill is drawn the brightest pixel in the
    // bounds is the text's.
    int most = 0;
    for (float y = kBounds.T; y < kBounds.B; ++y)
      for (float x = kBounds.L; x < kBounds.R; ++x)
        most = std::max(most, Brightness(G(), x, y));
    return most;
  }

  // The pixel (102, 102) lies just inside the top-left corner, clear of the text, so it reads only
  // the fill.
  const IRECT kBounds{100, 100, 200, 140};
  IVStyle mStyle;
  int mActions = 0;
};

TEST_F(GlyphControlsTest, ReleaseInsideRunsTheActionReleaseOutsideCancels)
{
  GlyphButtonControl* b = AddButton();
  Input().Press(150, 120);
  EXPECT_TRUE(b->isPressed());
  G().OnFrame();
  EXPECT_EQ(G().GetPixel(102, 102), COLOR_RED) << "pressed fill";
  Input().Release(150, 120);
  EXPECT_FALSE(b->isPressed());
  EXPECT_EQ(mActions, 1);

  Input().Advance(1000);
  Input().Press(150, 120);
  // x 250 is past the right edge at 200, so the release lands outside and the action must not run.
  G().OnMouseDrag(250, 120, 100, 0, IMouseMod(true));
  Input().Release(250, 120);
  EXPECT_FALSE(b->isPressed());
  EXPECT_EQ(mActions, 1) << "a press can be cancelled by moving away";
  G().OnFrame();
  EXPECT_NE(G().GetPixel(102, 102), COLOR_RED);

  Input().Advance(1000);
  Input().MoveTo(150, 120);
  G().OnFrame();
  EXPECT_EQ(G().GetPixel(102, 102), COLOR_BLUE) << "hover fill";
}

TEST_F(GlyphControlsTest, DisabledButtonIgnoresPressesAndDimsItsText)
{
  bool enabled = true;
  int asked = 0;
  GlyphButtonControl* b = AddButton([&] {
    ++asked;
    return enabled;
  });
  G().OnFrame();
  const int bright = TextBrightness();
  EXPECT_GT(bright, 200);

  // An unchanged answer paints nothing; a changed one paints on the next frame.
  const int painted = G().PaintCount();
  for (int i = 0; i < 10; ++i)
    G().OnFrame();
  EXPECT_EQ(G().PaintCount(), painted);
  EXPECT_GT(asked, 1) << "the query is asked on every frame";
  enabled = false;
  G().OnFrame();
  EXPECT_EQ(G().PaintCount(), painted + 1);
  EXPECT_FALSE(b->isEnabled());
  const int dim = TextBrightness();
  // With full brightness 255 the expression reduces to kDisabledTextAlpha itself; the tolerance of
  // 6 allows for antialiasing.
  EXPECT_NEAR(dim, 255 * GlyphButtonControl::kDisabledTextAlpha / 255, 6);

  // The pointer hovers first, so a blue fill would appear if the disabled state did not suppress
  // hover.
  Input().MoveTo(150, 120);
  Input().Press(150, 120);
  EXPECT_FALSE(b->isPressed());
  Input().Release(150, 120);
  EXPECT_EQ(mActions, 0);
  G().OnFrame();
  EXPECT_NE(G().GetPixel(102, 102), COLOR_BLUE) << "no hover fill while disabled";
}

TEST_F(GlyphControlsTest, LabelLetsTheMouseThrough)
{
  // This control is attached before the label, so the label sits on top and the click must still
  // reach this one.
  auto* below = new RecordingControl(kBounds, kNoParameter, COLOR_BLACK);
  G().AttachControl(below);
  auto* label = new GlyphLabelControl(kBounds, korvel::ui::kLoadGlyph, mStyle.WithColor(kBG, COLOR_GREEN));
  G().AttachControl(label);
  Click(150, 120);
  EXPECT_NE(std::find(below->mEvents.begin(), below->mEvents.end(), "down"), below->mEvents.end());
  EXPECT_NE(std::find(below->mEvents.begin(), below->mEvents.end(), "up"), below->mEvents.end());
  G().OnFrame();
  EXPECT_EQ(G().GetPixel(102, 102), COLOR_GREEN) << "the label's background";
}
