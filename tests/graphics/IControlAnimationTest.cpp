// Animations: progress past 1, the end action, replacement without an end, the button's click
// splash, the bubble's fade states and placement, the about box.
#include "EditorFixture.h"

#include "framework/graphics/IAboutBoxControl.h"
#include "framework/graphics/IBubbleControl.h"
#include "framework/graphics/ITextControl.h"
#include "framework/graphics/IVButtonControls.h"

// Progress is elapsed time over duration, so 150 ms into a 100 ms animation reads 1.5 on the frame
// that reaches it.
TEST_F(EditorTest, AnimationProgressIsNotClampedAndTheEndActionRunsOnce)
{
  auto* c = new RecordingControl({0, 0, 10, 10});
  G().AttachControl(c);
  std::vector<double> seen;
  // The lambda records each progress value it is given; each OnFrame calls it once here.
  c->SetAnimation([&](IControl* self) { seen.push_back(self->GetAnimationProgress()); }, 100);
  Advance(150.);
  G().OnFrame();
  // One frame gives one call, even though the duration has already passed.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_DOUBLE_EQ(seen[0], 1.5);

  int ends = 0;
  c->SetAnimationEndActionFunction([&](IControl*) { ++ends; });
  c->SetAnimation(DefaultAnimationFunc, 100); // replaces the running one without ending it
  EXPECT_EQ(ends, 0);
  // 60 ms into 100 gives progress 0.6, which has not ended.
  Advance(60.);
  G().OnFrame();
  EXPECT_EQ(ends, 0);
  // After 120 ms in total, two frames past the end still give one end call, and the animation
  // function is cleared.
  Advance(60.);
  G().OnFrame();
  G().OnFrame();
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(c->GetAnimationFunction());

  // The same end action fires again when this 50 ms animation ends after 60 ms, so ends reaches 2.
  c->SetAnimation(DefaultAnimationFunc, 50); // the end action stays installed
  Advance(60.);
  G().OnFrame();
  EXPECT_EQ(ends, 2);
}

// The button holds back its action until its click splash animation ends.
TEST_F(EditorTest, ButtonActionRunsWhenTheClickSplashEnds)
{
  int presses = 0;
  auto* b = new IVButtonControl(
      {0, 0, 100, 40}, [&](IControl*) { ++presses; }, "go");
  G().AttachControl(b);
  Click(50, 20);
  EXPECT_EQ(presses, 0);
  // Halfway through kClickSplashMs there is still no action.
  Advance(kClickSplashMs / 2.);
  G().OnFrame();
  EXPECT_EQ(presses, 0);
  // At 1.5 times kClickSplashMs in total the splash has ended: the action runs once and the value
  // is back at 0.
  Advance(kClickSplashMs);
  G().OnFrame();
  EXPECT_EQ(presses, 1);
  EXPECT_DOUBLE_EQ(b->GetValue(), 0.);
}

TEST_F(EditorTest, BubbleFadesInHoldsWhileItsSourceIsPressedAndFadesOut)
{
  auto* bubble = G().AttachBubbleControl(new IBubbleControl(IText(14.f)));
  auto* knob = new RecordingControl({100, 100, 150, 150});
  G().AttachControl(knob);
  ASSERT_EQ(G().GetBubbleControl(), bubble);

  // The press at 120,120 lands on the knob before the bubble is shown for it, so the bubble treats
  // its source as pressed.
  G().OnMouseDown(120, 120, IMouseMod(true));
  G().ShowBubbleControl(knob, 150, 125, "1.5 oct");
  EXPECT_FALSE(bubble->IsHidden());
  EXPECT_EQ(bubble->GetState(), IBubbleControl::kExpanding);
  // A West arrow with the bubble's left edge past x=150 means the bubble is placed to the right of
  // the anchor point.
  EXPECT_EQ(bubble->GetArrowDir(), IBubbleControl::EArrowDir::West);
  EXPECT_GT(bubble->GetBubbleBounds().L, 150.f);
  // Hit testing at the bubble's centre finds no control.
  EXPECT_EQ(G().GetMouseControl(bubble->GetRECT().MW(), bubble->GetRECT().MH()), nullptr) << "a bubble takes no mouse";

  Advance(100.);
  G().OnFrame();
  // Opacity is half of kMaxOpacity after 100 ms; after 220 ms it is full and the state is
  // Expanded.
  EXPECT_NEAR(bubble->GetOpacity(), 0.5f * IBubbleControl::kMaxOpacity, 0.01f);
  Advance(120.);
  G().OnFrame();
  EXPECT_EQ(bubble->GetState(), IBubbleControl::kExpanded);
  EXPECT_FLOAT_EQ(bubble->GetOpacity(), IBubbleControl::kMaxOpacity);

  for (int i = 0; i < 3; ++i) // held past several hold periods while the knob is pressed
  {
    Advance(IBubbleControl::kHoldMs + 10.);
    G().OnFrame();
  }
  EXPECT_EQ(bubble->GetState(), IBubbleControl::kExpanded);

  // Once released, the bubble starts collapsing after one hold period, and after kFadeMs it is
  // hidden with its touch id reset to 0.
  G().OnMouseUp(120, 120, IMouseMod(true));
  Advance(IBubbleControl::kHoldMs + 10.);
  G().OnFrame();
  EXPECT_EQ(bubble->GetState(), IBubbleControl::kCollapsing);
  Advance(IBubbleControl::kFadeMs + 10.);
  G().OnFrame();
  EXPECT_EQ(bubble->GetState(), IBubbleControl::kCollapsed);
  EXPECT_TRUE(bubble->IsHidden());
  EXPECT_EQ(bubble->GetTouchId(), 0);
}

TEST_F(EditorTest, BubbleFlipsAndStaysInsideTheEditor)
{
  auto* bubble = G().AttachBubbleControl(new IBubbleControl(IText(14.f)));
  // With a null source and an anchor at 390, near the right edge, the bubble flips to the left
  // (arrow East) and stays inside the 400 x 300 editor.
  G().ShowBubbleControl(nullptr, 390, 5, "a long readout text");
  EXPECT_EQ(bubble->GetArrowDir(), IBubbleControl::EArrowDir::East);
  const IRECT b = bubble->GetBubbleBounds();
  EXPECT_LE(b.R, 390.f);
  EXPECT_GE(b.T, 0.f);
  EXPECT_TRUE(G().GetBounds().Contains(b));

  // Removing the source while the bubble shows it leaves only a stale pointer to compare.
  auto* source = G().AttachControl(new RecordingControl({0, 0, 10, 10}));
  G().ShowBubbleControl(source, 10, 5, "x");
  // After ten frames 500 ms apart, the bubble has hidden.
  G().RemoveControl(source);
  for (int i = 0; i < 10; ++i)
  {
    Advance(500.);
    G().OnFrame();
  }
  EXPECT_TRUE(bubble->IsHidden());
}

TEST_F(EditorTest, AboutBoxFadesInOnTopAndHidesOnClickOrEscape)
{
  // The build function adds a text child with tag 1044 and hides the container, so both start
  // hidden.
  auto* box = new IAboutBoxControl({0, 0, 400, 200}, COLOR_GRAY, [](IContainerBase* c, const IRECT& r) {
    c->AddChildControl(new ITextControl(r.GetFromTop(20), "KORVEL"), 1044);
    c->Hide(true);
  });
  // Attached with tag 7 before `later`, so the box starts behind it in the control list.
  G().AttachControl(box, 7);
  auto* later = G().AttachControl(new RecordingControl({0, 0, 400, 300}));
  EXPECT_TRUE(box->IsHidden());
  EXPECT_TRUE(G().GetControlWithTag(1044)->IsHidden());

  // Show moves the box and then its child to the front, ahead of `later`, and unhides the child.
  box->Show(true);
  EXPECT_GT(G().GetControlIdx(box), G().GetControlIdx(later)) << "moved to the front";
  EXPECT_GT(G().GetControlIdx(G().GetControlWithTag(1044)), G().GetControlIdx(box));
  EXPECT_FALSE(G().GetControlWithTag(1044)->IsHidden());
  Advance(100.);
  G().OnFrame();
  // Opacity is halfway after 100 ms and full after 250 ms.
  EXPECT_NEAR(box->GetOpacity(), 0.5f, 0.01f);
  Advance(150.);
  G().OnFrame();
  EXPECT_FLOAT_EQ(box->GetOpacity(), 1.f);

  // Escape over the box is handled and hides it.
  EXPECT_TRUE(G().OnKeyDown(10, 100, IKeyPress("", kVK_ESCAPE)));
  EXPECT_TRUE(box->IsHidden());
  box->Show(true, false);
  // A click also hides the box, and `later`, which covers the same point, receives no event.
  Click(10, 100);
  EXPECT_TRUE(box->IsHidden());
  EXPECT_TRUE(static_cast<RecordingControl*>(later)->mEvents.empty());
}

TEST_F(EditorTest, TooltipsShowAfterTheDelayOnlyWhenEnabled)
{
  auto* bubble = G().AttachBubbleControl(new IBubbleControl(IText(12.f)));
  auto* c = G().AttachControl(new RecordingControl({100, 100, 150, 120}));
  c->SetTooltip("randomize all");
  G().EnableMouseOver(true);
  // Mouse over is on but tooltips are off, so waiting past kTooltipDelayMs shows nothing, while
  // the tooltip text is still stored.
  Input().MoveTo(110, 110);
  Input().RunFor(IGraphics::kTooltipDelayMs + 100.);
  EXPECT_TRUE(bubble->IsHidden()) << "the editor's tooltips are off by default";
  EXPECT_STREQ(c->GetTooltip(), "randomize all");

  G().EnableTooltips(true);
  // Moving away and back restarts the delay: half of it shows nothing, and one more full delay
  // shows the bubble.
  Input().MoveTo(300, 200);
  Input().MoveTo(110, 110);
  Input().RunFor(IGraphics::kTooltipDelayMs / 2.);
  EXPECT_TRUE(bubble->IsHidden());
  Input().RunFor(IGraphics::kTooltipDelayMs);
  EXPECT_FALSE(bubble->IsHidden());
  EXPECT_STREQ(bubble->GetStr(), "randomize all");
  EXPECT_EQ(bubble->GetArrowDir(), IBubbleControl::EArrowDir::North);
}
