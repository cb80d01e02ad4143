// Rendering: opacity, angles (0 up, clockwise), repaint of vacated areas, dirty-area frames,
// z-order on partial repaints, draw scale with logical sizes unchanged, offscreen PNG.
#include "EditorFixture.h"
#include "PixelProbe.h"

#include "framework/graphics/IPanelControl.h"

#include <cairo.h>

#include <cstdio>
#include <functional>

namespace
{
// Test control whose Draw hands the editor's graphics and the control's own rectangle to the
// stored callable, so each test can paint any shapes without a class of its own. The callable is a
// public field, so a test can swap it after the control is attached and then mark the control
// dirty to repaint with the new code.
class Painter : public IControl
{
public:
  Painter(const IRECT& r, std::function<void(IGraphics&, const IRECT&)> paint)
    : IControl(r),
      mPaint(std::move(paint))
  {}
  void Draw(IGraphics& g) override { mPaint(g, mRECT); }
  std::function<void(IGraphics&, const IRECT&)> mPaint;
};
} // namespace

// Three 100 px squares of white side by side: one at blend weight 0.5, one at alpha 128, one
// opaque. Over a black backdrop the first two give 0.5 × 255 ≈ 128 and 128 / 255 × 255 = 128, so a
// tolerance of 2 covers both routes to opacity.
TEST_F(EditorTest, BlendWeightSetsTheOpacity)
{
  G().AttachControl(new Painter(G().GetBounds(), [](IGraphics& g, const IRECT&) {
    const IBlend half(EBlend::Default, 0.5f);
    g.FillRect(COLOR_WHITE, {0, 0, 100, 100}, &half);
    g.FillRect(COLOR_WHITE.WithAlpha(128), {100, 0, 200, 100});
    g.FillRect(COLOR_WHITE, {200, 0, 300, 100});
  }));
  G().OnFrame();
  EXPECT_NEAR(Brightness(G(), 50, 50), 128, 2);
  EXPECT_NEAR(Brightness(G(), 150, 50), 128, 2);
  EXPECT_EQ(Brightness(G(), 250, 50), 255);
}

TEST_F(EditorTest, AnglesStartUpAndGrowClockwise)
{
  G().AttachControl(new Painter(G().GetBounds(), [](IGraphics& g, const IRECT&) {
    // Centre (200, 150), radius 80, from 0 to 90 degrees: with 0 pointing up and angles growing
    // clockwise, this is the arc from 12 to 3 o'clock.
    g.DrawArc(COLOR_WHITE, 200, 150, 80, 0, 90, nullptr, 6); // top-right quarter
    // Angle 180 points straight down; the line runs from radius 20 to radius 60 from the centre.
    g.DrawRadialLine(COLOR_RED, 200, 150, 180, 20, 60, nullptr, 4); // pointing down
  }));
  G().OnFrame();
  // 56.6 ≈ 80 × cos 45°, so each probe lies on the circle at a diagonal. Only the up-right one (x
  // larger, y smaller) may be lit.
  EXPECT_GT(Brightness(G(), 200 + 56.6f, 150 - 56.6f), 200) << "45 degrees is up-right";
  EXPECT_LT(Brightness(G(), 200 - 56.6f, 150 - 56.6f), 30) << "not up-left";
  EXPECT_LT(Brightness(G(), 200 + 56.6f, 150 + 56.6f), 30) << "not down-right";
  // 40 px below the centre lies between the radial line's inner 20 and outer 60, so the red
  // channel is high there and low at the mirrored point above.
  EXPECT_GT(G().GetPixel(200, 150 + 40).R, 200);
  EXPECT_LT(G().GetPixel(200, 150 - 40).R, 30);
}

TEST_F(EditorTest, HidingOrMovingAControlRepaintsWhatLayUnderIt)
{
  G().AttachPanelBackground(COLOR_BLUE);
  auto* c = new RecordingControl({50, 50, 100, 100}, kNoParameter, COLOR_RED);
  G().AttachControl(c);
  G().OnFrame();
  EXPECT_EQ(G().GetPixel(75, 75), COLOR_RED);

  // The frame's return value is the area it repainted, so it must cover the rectangle the hidden
  // control left behind.
  c->Hide(true);
  const IRECT area = G().OnFrame();
  EXPECT_TRUE(area.Contains(IRECT(50, 50, 100, 100)));
  EXPECT_EQ(G().GetPixel(75, 75), COLOR_BLUE);

  c->Hide(false);
  // Showing the control again and moving it in the same step: the next frame must repaint both the
  // vacated and the new rectangle.
  c->SetTargetAndDrawRECTs({200, 50, 250, 100});
  G().OnFrame();
  EXPECT_EQ(G().GetPixel(75, 75), COLOR_BLUE) << "the vacated area";
  EXPECT_EQ(G().GetPixel(225, 75), COLOR_RED);

  // Removal also repaints what the control covered, so the panel background shows through again.
  G().RemoveControl(c);
  G().OnFrame();
  EXPECT_EQ(G().GetPixel(225, 75), COLOR_BLUE);
}

TEST_F(EditorTest, FramesPaintOnlyTheDirtyAreaButKeepTheZOrder)
{
  G().AttachPanelBackground(COLOR_BLACK);
  auto* lower = new RecordingControl({0, 0, 100, 100}, kNoParameter, COLOR_RED);
  auto* upper = new RecordingControl({50, 50, 150, 150}, kNoParameter, COLOR_GREEN);
  auto* far = new RecordingControl({300, 200, 350, 250}, kNoParameter, COLOR_BLUE);
  G().AttachControl(lower);
  G().AttachControl(upper);
  G().AttachControl(far);
  G().OnFrame();
  // The first frame painted everything; a second frame with no changes returns the empty
  // rectangle.
  EXPECT_EQ(G().OnFrame(), IRECT()) << "nothing dirty, nothing painted";

  // The far control's draw count is kept so the test can show a partial frame leaves it alone.
  const int farDraws = far->mDraws;
  lower->SetDirty(false);
  // Only the lower control is dirty, so the repainted area is exactly its rectangle (0, 0, 100,
  // 100).
  EXPECT_EQ(G().OnFrame(), IRECT(0, 0, 100, 100));
  EXPECT_EQ(far->mDraws, farDraws);
  // (75, 75) lies where the upper control (from 50, 50) overlaps the lower one, so after the lower
  // control repaints, the upper one must be drawn again on top inside the dirty area.
  EXPECT_EQ(G().GetPixel(75, 75), COLOR_GREEN) << "the upper control is painted again over the lower";
  EXPECT_EQ(G().GetPixel(25, 25), COLOR_RED);
}

TEST_F(EditorTest, IsDirtyIsPolledEveryFrame)
{
  struct AlwaysDirty : RecordingControl
  {
    using RecordingControl::RecordingControl;
    // Reporting dirty on every call means each of the three frames below has to redraw the
    // control, which is only true if IsDirty is asked each frame.
    bool IsDirty() override { return true; }
  };
  auto* c = new AlwaysDirty({0, 0, 10, 10});
  G().AttachControl(c);
  for (int i = 0; i < 3; ++i)
    G().OnFrame();
  EXPECT_EQ(c->mDraws, 3);
}

// Resize to 400 × 300 logical units at draw scale 1.5: the window and backing surface become 600
// px wide, while widths, control rectangles and mouse coordinates stay logical.
TEST_F(EditorTest, DrawScaleKeepsLogicalSizesAndCoordinates)
{
  struct Resizable : RecordingControl
  {
    using RecordingControl::RecordingControl;
    void OnResize() override { ++mResizes; }
    int mResizes = 0;
  };
  auto* c = new Resizable({100, 100, 150, 150});
  G().AttachControl(c);
  const int resizes = c->mResizes;
  G().Resize(400, 300, 1.5f);
  EXPECT_EQ(G().Width(), 400);
  EXPECT_EQ(G().WindowWidth(), 600);
  EXPECT_EQ(c->mResizes, resizes + 1) << "every control hears of the scale change";
  G().OnFrame();
  // The Cairo surface is sized in physical pixels: 400 × 1.5 = 600.
  EXPECT_EQ(cairo_image_surface_get_width(G().GetSurface()), 600);
  // GetPixel takes logical coordinates: 100.5 is just inside the control's left edge at 100, and
  // 99 is just outside it.
  EXPECT_EQ(G().GetPixel(100.5f, 100.5f), COLOR_RED);
  EXPECT_EQ(G().GetPixel(99.f, 120.f).R, 0);
  // (149, 149) is inside the control's half-open rectangle 100..150, in logical units, even though
  // it lies at pixel 223.5.
  Click(149, 149); // logical coordinates still hit the same control
  EXPECT_EQ(c->mEvents, (std::vector<std::string>{"down", "up"}));
}

// The 20 px corner handle covers (395, 295) in a 400 × 300 editor. Dragging by (200, 150) makes
// the window 600 × 450, which is 1.5 × the editor. In scale mode the draw scale changes and the
// logical size does not.
TEST_F(EditorTest, CornerResizerScalesTheEditor)
{
  G().AttachCornerResizer(20.f, EUIResizerMode::Scale);
  const float startX = 395.f, startY = 295.f;
  G().OnMouseDown(startX, startY, IMouseMod(true));
  EXPECT_TRUE(G().IsUserResizing());
  G().OnMouseDrag(startX + 200.f, startY + 150.f, 200.f, 150.f, IMouseMod(true));
  G().OnMouseUp(startX + 200.f, startY + 150.f, IMouseMod(true));
  EXPECT_FALSE(G().IsUserResizing());
  EXPECT_NEAR(G().GetDrawScale(), 1.5f, 0.01f);
  EXPECT_EQ(G().Width(), 400);
  EXPECT_EQ(G().Height(), 300);
  // The resizer is the first control attached, so it is control 0. In logical coordinates its
  // handle is still under (395, 295).
  EXPECT_EQ(G().GetMouseControl(395, 295), G().GetControl(0)) << "the handle stays in the corner";
}

// Rendering at scale 2 gives an 800 × 600 image for the 400 × 300 editor. The editor's own draw
// scale must stay 1, and an unwritable path makes the call return false.
TEST_F(EditorTest, RendersTheWholeEditorToAPNGAtAnyScale)
{
  G().AttachPanelBackground(COLOR_GRAY);
  G().AttachControl(new RecordingControl({10, 10, 20, 20}));
  const std::string path = std::string(KORVEL_BINARY_DIR) + "/graphics_render_test.png";
  // Deletes any file left from an earlier run, so a successful read below can only come from this
  // render.
  std::remove(path.c_str());
  ASSERT_TRUE(G().RenderToPNG(path.c_str(), 2.f));
  cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
  ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(png), 800);
  EXPECT_EQ(cairo_image_surface_get_height(png), 600);
  cairo_surface_destroy(png);
  EXPECT_FLOAT_EQ(G().GetDrawScale(), 1.f) << "the editor's own scale is untouched";
  EXPECT_FALSE(G().RenderToPNG("/nonexistent-dir/x.png", 1.f));
}

TEST_F(EditorTest, SVGsLoadAndDraw)
{
  const char svgText[] =
      "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect width='10' height='10' fill='#00ff00'/></svg>";
  // sizeof counts the terminating NUL, so subtracting 1 passes just the SVG text.
  const ISVG svg = G().LoadSVGFromData(svgText, sizeof(svgText) - 1);
  ASSERT_TRUE(svg.IsValid());
  G().AttachControl(new ISVGControl({100, 100, 140, 140}, svg));
  G().AttachControl(new ISVGControl({200, 100, 240, 140}, ISVG())); // draws nothing
  G().OnFrame();
  EXPECT_EQ(G().GetPixel(120, 120), COLOR_GREEN);
}

// The control covers 100..120 but paints 10 px beyond each side (90..130). Declaring that overflow
// with SetPaintOverflow makes a repaint of the control clear the whole 90..130 area, so the old
// highlight at (95, 95) is wiped.
TEST_F(EditorTest, PaintOverflowIsRepaintedWithTheControl)
{
  G().AttachPanelBackground(COLOR_BLACK);
  auto* glow = new Painter({100, 100, 120, 120}, [](IGraphics& g, const IRECT& r) {
    g.FillRect(COLOR_RED, r.GetPadded(10.f)); // a highlight wider than the control
  });
  glow->SetPaintOverflow(10.f);
  G().AttachControl(glow);
  G().OnFrame();
  EXPECT_EQ(G().GetPixel(95, 95), COLOR_RED);
  // The new paint stays inside the control, so the black at (95, 95) can only come from the frame
  // repainting the overflow area.
  glow->mPaint = [](IGraphics& g, const IRECT& r) { g.FillRect(COLOR_GREEN, r); };
  glow->SetDirty(false);
  EXPECT_TRUE(G().OnFrame().Contains(IRECT(90, 90, 130, 130)));
  EXPECT_EQ(G().GetPixel(95, 95), COLOR_BLACK) << "the old highlight is gone";
}

// The control sets its own rectangle inside OnResize. The counts show that this does not trigger
// OnResize again: one call on attach, and one more on the editor resize.
TEST_F(EditorTest, BoundsSetInsideOnResizeDoNotRecurse)
{
  struct FollowsEditor : RecordingControl
  {
    using RecordingControl::RecordingControl;
    void OnResize() override
    {
      ++mResizes;
      // Guarded so the bounds are only taken from an editor the control is attached to.
      if (GetUI())
        SetTargetAndDrawRECTs(GetUI()->GetBounds());
    }
    int mResizes = 0;
  };
  auto* c = new FollowsEditor({0, 0, 10, 10});
  G().AttachControl(c);
  EXPECT_EQ(c->mResizes, 1);
  EXPECT_EQ(c->GetRECT(), G().GetBounds());
  G().Resize(500, 400, 1.f);
  EXPECT_EQ(c->mResizes, 2);
  EXPECT_EQ(c->GetRECT(), IRECT(0, 0, 500, 400));
}

// PathClipRegion with a rectangle limits the 200 px fill to 0..100, and the call with no argument
// lifts the clip before the dotted line. The green control attached afterwards checks that no clip
// carries over into the next control's Draw.
TEST_F(EditorTest, ClipRegionLimitsDrawingUntilReset)
{
  G().AttachPanelBackground(COLOR_BLACK);
  G().AttachControl(new Painter({0, 0, 400, 300}, [](IGraphics& g, const IRECT&) {
    g.PathClipRegion({0, 0, 100, 100});
    g.FillRect(COLOR_RED, {0, 0, 200, 200});
    g.PathClipRegion();
    g.DrawDottedLine(COLOR_WHITE, 0, 250, 400, 250, nullptr, 2.f, 4.f);
  }));
  G().AttachControl(new RecordingControl({300, 0, 310, 10}, kNoParameter, COLOR_GREEN)); // clips do not leak
  G().OnFrame();
  EXPECT_EQ(G().GetPixel(50, 50), COLOR_RED);
  EXPECT_EQ(G().GetPixel(150, 150), COLOR_BLACK);
  EXPECT_EQ(G().GetPixel(305, 5), COLOR_GREEN);
  // Counts lit pixels along the first 40 px of the dotted line. Between 10 and 30 lit means there
  // are gaps (a solid line would light all 40), but not just stray marks.
  int lit = 0;
  for (int x = 0; x < 40; ++x)
    lit += Brightness(G(), x + 0.5f, 250.f) > 128;
  EXPECT_GT(lit, 10);
  EXPECT_LT(lit, 30) << "dashes, not a solid line";
}

TEST(IRECT, ContainmentIsHalfOpenAndRejectsTheEmptyRectangle)
{
  const IRECT r{10, 10, 20, 20};
  EXPECT_TRUE(r.Contains(10, 10));
  EXPECT_FALSE(r.Contains(20, 15));
  EXPECT_FALSE(r.Contains(15, 20));
  EXPECT_FALSE(IRECT().Contains(0, 0));
  EXPECT_EQ(IRECT().Union(r), r);
  EXPECT_EQ(r.Union({0, 15, 12, 30}), IRECT(0, 10, 20, 30));
  EXPECT_EQ(r.SubRectVertical(4, 1), IRECT(10, 12.5f, 20, 15));
  EXPECT_EQ(r.GetCentredInside(4, 2), IRECT(13, 14, 17, 16));
}

TEST_F(EditorTest, StrokesOfOneColourAreBatchedIntoOnePath)
{
  // Within one path, overlapping segments cover once: a translucent line drawn twice stays as
  // light as one; a change of colour ends the batch.
  G().AttachControl(new Painter(G().GetBounds(), [](IGraphics& g, const IRECT&) {
    const IColor half = COLOR_WHITE.WithAlpha(128);
    g.DrawLine(half, 10, 50, 390, 50, nullptr, 4.f);
    g.DrawLine(half, 10, 50, 390, 50, nullptr, 4.f);
    g.DrawLine(half, 10, 100, 390, 100, nullptr, 4.f);
    // A 1 px black fill in the corner, far from the lines, whose only role is to end the batch of
    // half-white strokes.
    g.FillRect(COLOR_BLACK, {0, 0, 1, 1});
    g.DrawLine(half, 10, 100, 390, 100, nullptr, 4.f);
  }));
  G().OnFrame();
  // The two identical lines at y = 50 share one path, so they cover once: about 128. At y = 100
  // the batch is broken, so the second line composites over the first: 128 + 127 × 128 / 255 ≈
  // 192.
  EXPECT_NEAR(Brightness(G(), 200, 50), 128, 3);
  EXPECT_NEAR(Brightness(G(), 200, 100), 192, 3);
}

TEST_F(EditorTest, DraftStrokesDrawTheLinesAndTheSmoothEdgesComeBackWhenTurnedOff)
{
  // A slanted line drawn twice, once as a draft: both show, the draft with fewer part-covered
  // (antialiased) pixels along its edges.
  const auto partCovered = [this](float x0) {
    // Counts pixels in a 100 × 100 window whose brightness is strictly between 20 and 235, that
    // is, partly covered edge pixels rather than full ink or background.
    int n = 0;
    for (float x = x0; x < x0 + 100.f; x += 1.f)
      for (float y = 100.f; y < 200.f; y += 1.f)
      {
        const int b = Brightness(G(), x, y);
        n += b > 20 && b < 235 ? 1 : 0;
      }
    return n;
  };
  G().AttachControl(new Painter(G().GetBounds(), [](IGraphics& g, const IRECT&) {
    g.DrawLine(COLOR_WHITE, 10.f, 110.f, 100.f, 190.f, nullptr, 1.f);
    g.SetDraftStrokes(true);
    g.DrawLine(COLOR_WHITE, 160.f, 110.f, 250.f, 190.f, nullptr, 1.f);
    // left on: the next paint starts smooth again
  }));
  G().OnFrame();
  // The smooth line spans x 10..100 inside the window 5..105, and the draft line spans 160..250
  // inside 155..255. Both lie in y 110..190, within the window's 100..200.
  const int smooth = partCovered(5.f), draft = partCovered(155.f);
  EXPECT_GT(smooth, 0);
  EXPECT_GT(InkBounds(G(), {155, 100, 255, 200}).W(), 80.f) << "the draft line is drawn";
  EXPECT_LT(draft, smooth);
  // The paint code leaves draft strokes on. Getting the same smooth count on a full repaint shows
  // that each paint resets the setting.
  G().DrawFullFrame();
  EXPECT_EQ(partCovered(5.f), smooth) << "each paint starts with smooth strokes";
}
