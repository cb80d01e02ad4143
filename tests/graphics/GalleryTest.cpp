// A gallery of the framework's controls rendered offscreen (written as PNG files into the build
// folder for a look), with a few reference pixels where a fault would show.
#include "EditorFixture.h"
#include "PixelProbe.h"

#include "framework/graphics/IBubbleControl.h"
#include "framework/graphics/IPanelControl.h"
#include "framework/graphics/IPopupMenuControl.h"
#include "framework/graphics/ITextControl.h"
#include "framework/graphics/IVButtonControls.h"
#include "framework/graphics/IVKnobControl.h"

namespace
{
// Shared text style; this font name must be loaded in SetUp before anything draws with it.
const IText kText(13.f, COLOR_WHITE, "RobotoMono-Regular");
// The default vector style with white label text, value text one point smaller, and orange in
// place of kX1. The full-value check below looks for that orange on the knob's track.
const IVStyle kStyle =
    DEFAULT_STYLE.WithLabelText(kText).WithValueText(kText.WithSize(12.f)).WithColor(kX1, COLOR_ORANGE);
} // namespace

class GalleryTest : public EditorTest
{
protected:
  // Runs the base SetUp first so the editor is open, then loads both fonts before attaching
  // controls that use them. Attach order sets the indices: background 0, gain knob 1, cutoff knob
  // 2, mode switch 3, which the dimming test relies on.
  void SetUp() override
  {
    EditorTest::SetUp();
    G().LoadFont("RobotoMono-Regular", "RobotoMono-Regular.ttf");
    G().LoadFont("mdi", "materialdesignicons-webfont.ttf");
    G().AttachPanelBackground(IColor(255, 60, 60, 60));
    // Kept in mKnob because the tests read its bounds and set its value.
    mKnob = new IVKnobControl({10, 10, 110, 120}, FakeDelegate::kGain, "", kStyle);
    G().AttachControl(mKnob);
    G().AttachControl(new IVKnobControl({120, 10, 220, 120}, FakeDelegate::kFreq, "cutoff", kStyle, true));
    G().AttachControl(new IVSwitchControl({230, 10, 320, 60}, FakeDelegate::kMode, "mode", kStyle));
    G().AttachControl(new IVToggleControl({230, 70, 320, 120}, FakeDelegate::kSwitch, "on/off", kStyle));
    // The tab switch is bound to no parameter; its label is hidden and its corners are rounded by
    // 0.3.
    G().AttachControl(new IVTabSwitchControl({10, 130, 310, 160}, kNoParameter, {"ALL ", "FREQS ", "USER "}, "",
                                             kStyle.WithShowLabel(false).WithRoundness(0.3f)));
    // An icon button with no action; its label is drawn in the icon font at 18 points.
    G().AttachControl(new IVButtonControl({330, 10, 390, 40}, nullptr, "\xF3\xB0\x92\x93", // U+F0493
                                          kStyle.WithLabelText(kText.WithFont("mdi").WithSize(18.f))));
    // Mixes ASCII with multi-byte UTF-8 characters, so glyphs beyond ASCII appear in the gallery.
    G().AttachControl(new ITextControl({10, 170, 390, 190}, "Roboto Mono \xE2\x96\xB3 \xE2\x80\x94 \xD0\xA4",
                                       kText.WithAlign(EAlign::Near)));
    G().AttachControl(new IURLControl({10, 190, 200, 210}, "a link", "https://example.invalid", kText));
    G().AttachControl(new IPanelControl({210, 190, 390, 290}, IColor(40, 255, 255, 255), true));
    // The bubble is attached through its own call, giving ShowBubbleControl a bubble to show.
    G().AttachBubbleControl(new IBubbleControl(IText(12.f, COLOR_BLACK)));
  }
  IVKnobControl* mKnob = nullptr;
};

TEST_F(GalleryTest, RendersEveryControlAndTheKnobPointsWhereItsValueSays)
{
  // Sets value 0 without sending it to the plug-in, then shows a two-line bubble beside the knob.
  // The 300 ms advance and the frame let the bubble's fade-in progress before rendering.
  mKnob->SetValueFromDelegate(0.);
  G().ShowBubbleControl(mKnob, 110, 60, "0.0 %\nsecond line");
  Advance(300.);
  G().OnFrame();
  // KORVEL_BINARY_DIR is defined by the build; the two renders write the same editor at scale 1
  // and scale 2.
  const std::string base = std::string(KORVEL_BINARY_DIR) + "/graphics_gallery";
  ASSERT_TRUE(G().RenderToPNG((base + "@1x.png").c_str(), 1.f));
  ASSERT_TRUE(G().RenderToPNG((base + "@2x.png").c_str(), 2.f));

  // Value 0 puts the pointer at -135 degrees: down-left of the centre, in the frame colour.
  const IRECT w = mKnob->GetWidgetBounds();
  // The radius is half the smaller widget side less 8. The probe sits at 0.8 r along the -135
  // degree direction, where both components are 0.7071, so x lies left of the centre and y below
  // it.
  const float r = 0.5f * std::min(w.W(), w.H()) - 8.f;
  const IColor pointer = G().GetPixel(w.MW() - 0.7071f * r * 0.8f, w.MH() + 0.7071f * r * 0.8f);
  EXPECT_EQ(pointer, DEFAULT_FRCOLOR);
  // The label is drawn above the widget, the value below.
  EXPECT_FALSE(InkBounds(G(), mKnob->GetLabelBounds()).Empty());
  EXPECT_FALSE(InkBounds(G(), mKnob->GetValueBounds()).Empty());

  // A full value sweeps the orange track over the top of the knob.
  mKnob->SetValueFromDelegate(1.);
  // A frame is needed for the new value to be drawn before sampling.
  G().OnFrame();
  // Samples one pixel inside the top of the circle, in the widget's centre column, which the full
  // sweep passes.
  const IColor top = G().GetPixel(w.MW(), w.MH() - 0.5f * std::min(w.W(), w.H()) + 1.f);
  // Checks channel ranges rather than one exact colour.
  EXPECT_GT(top.R, 200);
  EXPECT_GT(top.G, 80);
  EXPECT_LT(top.B, 60);
}

TEST_F(GalleryTest, DisabledControlsAreDimmed)
{
  // Index 3 depends on the attach order in SetUp.
  auto* sw = G().GetControl(3); // the mode switch
  G().OnFrame();
  const IRECT face = static_cast<IVSwitchControl*>(sw)->GetWidgetBounds();
  // Samples 5 units inside the face's top-left corner before and after disabling; the brightness
  // must drop by more than 60.
  const int bright = Brightness(G(), face.L + 5.f, face.T + 5.f);
  sw->SetDisabled(true);
  G().OnFrame();
  const int dim = Brightness(G(), face.L + 5.f, face.T + 5.f);
  EXPECT_LT(dim, bright - 60);
}

TEST_F(GalleryTest, OpenMenuIsDrawnOnTop)
{
  IPopupMenu menu;
  menu.AddItem("first");
  menu.AddItem("second", -1, IPopupMenu::Item::kChecked);
  // Opens the menu from the knob, anchored to its rectangle; the next OnFrame draws it.
  G().CreatePopupMenu(*mKnob, menu, mKnob->GetRECT());
  G().OnFrame();
  // Panel bounds for index 0. The probe sits 3 units inside the right edge at mid height and
  // expects the panel's opaque dark grey.
  const IRECT panel = G().GetPopupMenuControl()->GetPanelBounds(0);
  EXPECT_EQ(G().GetPixel(panel.R - 3.f, panel.MH()), IColor(255, 40, 40, 40));
  ASSERT_TRUE(G().RenderToPNG((std::string(KORVEL_BINARY_DIR) + "/graphics_menu.png").c_str(), 1.f));
  // Escape goes through the editor's key handler and closes the menu; the next frame must repaint
  // that area.
  G().OnKeyDown(0, 0, IKeyPress("", kVK_ESCAPE));
  G().OnFrame();
  EXPECT_NE(G().GetPixel(panel.R - 3.f, panel.MH()), IColor(255, 40, 40, 40)) << "the closed menu's area is repainted";
}
