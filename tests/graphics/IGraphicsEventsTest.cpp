// Event dispatch of the editor: hit order, capture, double click, wheel, hover, keys, the hidden
// and disabled rules, gesture bracketing and removal from inside a handler.
#include "EditorFixture.h"

#include "framework/graphics/IContainerBase.h"

using Events = std::vector<std::string>;

TEST_F(EditorTest, LaterControlsAreHitFirstAndIgnoreMousePassesThrough)
{
  auto* below = new RecordingControl({0, 0, 100, 100});
  auto* above = new RecordingControl({50, 50, 150, 150});
  G().AttachControl(below);
  // `above` is attached later, so it is hit first where the two overlap.
  G().AttachControl(above);

  Click(60, 60);
  EXPECT_EQ(above->mEvents, (Events{"down", "up"}));
  EXPECT_TRUE(below->mEvents.empty());

  // With ignore-mouse set, the hit falls through to the control below.
  above->SetIgnoreMouse(true);
  Click(60, 60);
  EXPECT_EQ(below->mEvents, (Events{"down", "up"}));

  // Half-open edges: the right and bottom edges are outside.
  EXPECT_EQ(G().GetMouseControl(99.9f, 10), below);
  // x=100 is the right edge of below's 0..100, and `above`, which also covers it, ignores the
  // mouse.
  EXPECT_EQ(G().GetMouseControl(100, 10), nullptr);
}

TEST_F(EditorTest, DragAndUpGoToTheCapturedControlEvenOutsideIt)
{
  auto* a = new RecordingControl({0, 0, 50, 50});
  auto* b = new RecordingControl({100, 0, 150, 50});
  G().AttachControl(a);
  G().AttachControl(b);

  // The press at 10,10 captures a, so the drag and the release go to a even though x=120 lies
  // inside b.
  G().OnMouseDown(10, 10, IMouseMod(true));
  G().OnMouseDrag(120, 10, 110, 0, IMouseMod(true));
  EXPECT_EQ(G().GetCapturedControl(), a);
  G().OnMouseUp(120, 10, IMouseMod(true));

  EXPECT_EQ(a->mEvents, (Events{"down", "drag", "up"}));
  // a receives the raw drag position, outside its own rectangle.
  EXPECT_FLOAT_EQ(a->mLastX, 120.f);
  EXPECT_TRUE(b->mEvents.empty());
  // The release clears the capture.
  EXPECT_EQ(G().GetCapturedControl(), nullptr);
}

TEST_F(EditorTest, SecondPressInTimeArrivesAsDoubleClickInsteadOfDown)
{
  auto* c = new RecordingControl({0, 0, 100, 100});
  G().AttachControl(c);

  G().OnMouseDown(10, 10, IMouseMod(true));
  G().OnMouseUp(10, 10, IMouseMod(true));
  Advance(150.);
  // 150 ms later and one unit away, the second press arrives as "dbl" instead of "down"; its
  // release still arrives as "up".
  G().OnMouseDown(11, 10, IMouseMod(true));
  G().OnMouseUp(11, 10, IMouseMod(true));
  Advance(150.);
  G().OnMouseDown(11, 10, IMouseMod(true)); // a third press starts anew
  G().OnMouseUp(11, 10, IMouseMod(true));
  EXPECT_EQ(c->mEvents, (Events{"down", "up", "dbl", "up", "down", "up"}));

  c->mEvents.clear();
  Advance(1000.);
  G().OnMouseDown(10, 10, IMouseMod(true));
  G().OnMouseUp(10, 10, IMouseMod(true));
  Advance(1000.); // too late
  G().OnMouseDown(10, 10, IMouseMod(true));
  EXPECT_EQ(c->mEvents, (Events{"down", "up", "down"}));
}

TEST_F(EditorTest, HiddenAndDisabledControlsGetNoMouseUnlessAllowed)
{
  auto* below = new RecordingControl({0, 0, 100, 100});
  auto* top = new RecordingControl({0, 0, 100, 100});
  G().AttachControl(below);
  G().AttachControl(top);

  // A hidden top control passes clicks to the control below.
  top->Hide(true);
  Click(10, 10);
  EXPECT_TRUE(top->mEvents.empty());
  EXPECT_EQ(below->mEvents, (Events{"down", "up"}));

  top->Hide(false);
  // A disabled top control also passes presses and the wheel below.
  top->SetDisabled(true);
  below->mEvents.clear();
  Click(10, 10);
  G().OnMouseWheel(10, 10, IMouseMod(), 1.f);
  EXPECT_TRUE(top->mEvents.empty());
  EXPECT_EQ(below->mEvents, (Events{"down", "up", "wheel 1"}));

  // Hover while disabled only with its own flag.
  G().EnableMouseOver(true);
  below->mEvents.clear();
  // Mouse over is on, but the disabled top gets no hover at first.
  G().OnMouseOver(20, 20, IMouseMod());
  EXPECT_TRUE(top->mEvents.empty());
  // Allowing hover while disabled brings "over", but presses still skip the control.
  top->SetMouseOverWhenDisabled(true);
  G().OnMouseOver(21, 20, IMouseMod());
  EXPECT_EQ(top->mEvents, (Events{"over"}));
  Click(21, 20);
  EXPECT_EQ(top->mEvents, (Events{"over"})) << "hover does not allow presses";

  // Only this second flag lets presses reach the disabled control.
  top->SetMouseEventsWhenDisabled(true);
  Click(21, 20);
  EXPECT_EQ(top->mEvents, (Events{"over", "down", "up"}));
}

TEST_F(EditorTest, HoverFollowsIsHitAndMovesBetweenControls)
{
  struct LeftHalfOnly : RecordingControl
  {
    using RecordingControl::RecordingControl;
    // Hit only in the left half: x < 50 for this 0..100 rectangle.
    bool IsHit(float x, float y) const override { return mRECT.Contains(x, y) && x < mRECT.MW(); }
  };
  auto* a = new LeftHalfOnly({0, 0, 100, 100});
  auto* b = new RecordingControl({200, 0, 300, 100});
  G().AttachControl(a);
  G().AttachControl(b);

  G().OnMouseOver(10, 10, IMouseMod());
  // Before EnableMouseOver, hover does nothing.
  EXPECT_TRUE(G().GetMouseOver() == nullptr) << "mouse over is off by default";
  G().EnableMouseOver(true);
  G().OnMouseOver(10, 10, IMouseMod());
  EXPECT_TRUE(a->GetMouseIsOver());
  G().OnMouseOver(80, 10, IMouseMod()); // inside the rectangle, not hit
  // Moving out of the hit area sends "out" to a.
  EXPECT_FALSE(a->GetMouseIsOver());
  G().OnMouseOver(250, 10, IMouseMod());
  EXPECT_EQ(G().GetMouseOver(), b);
  // Leaving the editor sends "out" to b, the control last hovered.
  G().OnMouseOut();
  EXPECT_EQ(a->mEvents, (Events{"over", "out"}));
  EXPECT_EQ(b->mEvents, (Events{"over", "out"}));
}

TEST_F(EditorTest, KeysGoToTheControlUnderTheMouseWithVirtualCodesAndText)
{
  auto* c = new RecordingControl({0, 0, 100, 100});
  G().AttachControl(c);
  // Escape with empty text still reaches the control, logged as code 27 with no text.
  EXPECT_TRUE(G().OnKeyDown(10, 10, IKeyPress("", kVK_ESCAPE)));
  EXPECT_TRUE(G().OnKeyDown(10, 10, IKeyPress("\xD0\xA4", 'F')));
  // No control lies at 200,200, so the key is unhandled and OnKeyDown returns false.
  EXPECT_FALSE(G().OnKeyDown(200, 200, IKeyPress("a", 'A')));
  EXPECT_EQ(c->mEvents, (Events{"key 27 ", "key 70 \xD0\xA4"}));
}

TEST_F(EditorTest, PressAndReleaseOfAParameterControlBracketTheHostGesture)
{
  auto* knob = new RecordingControl({0, 0, 100, 100}, FakeDelegate::kGain);
  // The hook sets and sends the value during the press, so the value entry falls between begin and
  // end.
  knob->mOnDown = [](RecordingControl* c) {
    c->SetValue(0.25);
    c->SetDirty(true);
  };
  auto* plain = new RecordingControl({200, 0, 300, 100});
  G().AttachControl(knob);
  G().AttachControl(plain);

  Click(10, 10);
  // The click on `plain`, which has no parameter, adds nothing to the log.
  Click(210, 10);
  EXPECT_EQ(mDelegate.mLog, (Events{"begin 0", "value 0", "end 0"}));
  EXPECT_DOUBLE_EQ(mDelegate.GetParam(FakeDelegate::kGain)->Value(), 25.);

  // A disabled control that still takes presses brackets nothing.
  knob->mOnDown = nullptr;
  knob->SetDisabled(true);
  knob->SetMouseEventsWhenDisabled(true);
  // Four events are the down and up of the two clicks on the knob; the log keeps its three
  // entries.
  Click(10, 10);
  EXPECT_EQ(knob->mEvents.size(), 4u);
  EXPECT_EQ(mDelegate.mLog.size(), 3u);
}

TEST_F(EditorTest, GestureEndsEvenWhenTheControlRemovesItselfDuringThePress)
{
  auto* knob = new RecordingControl({0, 0, 100, 100}, FakeDelegate::kGain);
  // The control removes itself from its own press handler; the editor still sends the end for the
  // gesture it began.
  knob->mOnDown = [this](RecordingControl* c) { G().RemoveControl(c); };
  G().AttachControl(knob);
  Click(10, 10);
  EXPECT_EQ(mDelegate.mLog, (Events{"begin 0", "end 0"}));
  EXPECT_EQ(G().NControls(), 0);
}

TEST_F(EditorTest, ControlsMayRebuildTheEditorFromTheirOwnHandler)
{
  int rebuilds = 0;
  std::function<void()> build;
  build = [&] {
    ++rebuilds;
    G().RemoveAllControls();
    auto* c = new RecordingControl({0, 0, 100, 100});
    // The release handler rebuilds the editor, which removes the control it is running in, and
    // then writes to self, so the delete has to wait until the dispatch returns.
    c->mOnUp = [&](RecordingControl* self) {
      self->mEvents.push_back("still alive");
      build(); // deletes self, which is still running
      self->mEvents.push_back("after rebuild");
    };
    G().AttachControl(c, 5);
    G().EnableMouseOver(true);
  };
  build();
  // Kept only to compare addresses after the rebuild.
  auto* first = static_cast<RecordingControl*>(G().GetControlWithTag(5));
  G().OnMouseOver(10, 10, IMouseMod());
  Click(10, 10);
  EXPECT_EQ(rebuilds, 2);
  EXPECT_EQ(G().NControls(), 1);
  EXPECT_NE(G().GetControlWithTag(5), first);
  EXPECT_EQ(G().GetMouseOver(), G().GetControlWithTag(5)) << "hover moved to the new control";
  EXPECT_EQ(G().GetCapturedControl(), nullptr);
  // The old control was deleted only after the dispatch: it could finish its handler.
  Click(10, 10);
  // A second click reaches the new control and rebuilds once more.
  EXPECT_EQ(rebuilds, 3);
}

TEST_F(EditorTest, ForAllControlsToleratesRemovalDuringTheWalk)
{
  for (int i = 0; i < 5; ++i)
    G().AttachControl(new RecordingControl({0, 0, 10, 10}), i);
  int visited = 0;
  G().ForAllControlsFunc([&](IControl* c) {
    ++visited;
    // Visiting tag 1 removes tag 2 before the walk reaches it, so 4 of the 5 controls are visited.
    if (c->GetTag() == 1)
      G().RemoveControlWithTag(2);
  });
  EXPECT_EQ(visited, 4);
  EXPECT_EQ(G().NControls(), 4);
  EXPECT_EQ(G().GetControlWithTag(2), nullptr);
}

TEST_F(EditorTest, DropsReachTheControlUnderThePoint)
{
  struct DropTarget : RecordingControl
  {
    using RecordingControl::RecordingControl;
    void OnDrop(const char* path) override { mEvents.push_back(path); }
  };
  auto* c = new DropTarget({0, 0, 100, 100});
  G().AttachControl(c);
  // The drop at 200,10 lies outside c and reaches no control.
  G().OnDrop("/tmp/a.yarvo", 10, 10);
  G().OnDrop("/tmp/b.yarvo", 200, 10);
  EXPECT_EQ(c->mEvents, (Events{"/tmp/a.yarvo"}));
}
