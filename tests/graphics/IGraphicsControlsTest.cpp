// The editor's control list: tags, groups, parameter lookup, containers whose children are real
// controls, values from and to the plug-in, peers on one parameter.
#include "EditorFixture.h"

#include "framework/graphics/IContainerBase.h"
#include "framework/graphics/IVKnobControl.h"

TEST_F(EditorTest, LookupsByTagGroupAndParameter)
{
  // a and b share kGain; the third control is unbound but shares group "A" with a.
  auto* a = G().AttachControl(new RecordingControl({0, 0, 10, 10}, FakeDelegate::kGain), 100, "A");
  auto* b = G().AttachControl(new RecordingControl({0, 0, 10, 10}, FakeDelegate::kGain), 101, "B");
  G().AttachControl(new RecordingControl({0, 0, 10, 10}), kNoTag, "A");

  EXPECT_EQ(G().GetControlWithTag(100), a);
  EXPECT_EQ(G().GetControlWithTag(102), nullptr);
  // With two controls on kGain, the lookup returns the one attached first.
  EXPECT_EQ(G().GetControlWithParamIdx(FakeDelegate::kGain), a) << "the first bound control";
  EXPECT_EQ(G().GetControlWithParamIdx(FakeDelegate::kMode), nullptr);
  int inA = 0;
  // Group "A" holds a and the unbound control, but not b.
  G().ForControlInGroup("A", [&](IControl*) { ++inA; });
  EXPECT_EQ(inA, 2);

  // Moves a to the last index. Later controls are hit first, so 5,5 now finds a over the others in
  // the same rectangle.
  G().BringControlToFront(a);
  EXPECT_EQ(G().GetControl(G().NControls() - 1), a);
  EXPECT_EQ(G().GetMouseControl(5, 5), a);

  // Removal drops a's tag and passes the parameter lookup on to b.
  G().RemoveControl(a);
  EXPECT_EQ(G().GetControlWithTag(100), nullptr);
  EXPECT_EQ(G().GetControlWithParamIdx(FakeDelegate::kGain), b);
  G().RemoveAllControls();
  EXPECT_EQ(G().NControls(), 0);
  EXPECT_EQ(G().GetControlWithTag(101), nullptr);
}

TEST_F(EditorTest, ContainerChildrenAreOrdinaryControls)
{
  RecordingControl* child = nullptr;
  // The first function builds the child with tag 7 in group KIDS. The second lays out the first
  // child, moving it to the right 50 units of the box.
  auto* box = new IContainerBase(
      {0, 0, 200, 100},
      [&](IContainerBase* c, const IRECT& r) {
        child = static_cast<RecordingControl*>(
            c->AddChildControl(new RecordingControl(r.GetFromLeft(50), FakeDelegate::kGain), 7, "KIDS"));
      },
      [](IContainerBase* c, const IRECT& r) {
        if (c->NChildren() > 0)
          c->GetChild(0)->SetTargetAndDrawRECTs(r.GetFromRight(50));
      });
  // The parameter is set to 75 of 0..100 before attaching, so the child reads 0.75 when added.
  mDelegate.GetParam(FakeDelegate::kGain)->Set(75.);
  G().AttachControl(box, 1, "BOX");

  ASSERT_NE(child, nullptr);
  EXPECT_EQ(G().GetControlWithTag(7), child);
  EXPECT_EQ(child->GetParent(), box);
  EXPECT_DOUBLE_EQ(child->GetValue(), 0.75) << "takes the parameter's value when added";
  // Built at the left 50 but found at the right 50, so the resize function ran after the build.
  EXPECT_EQ(child->GetRECT(), IRECT(150, 0, 200, 100)) << "laid out by the resize function";
  EXPECT_EQ(G().GetMouseControl(160, 10), child);
  int all = 0;
  // The walk sees two controls, the box and its child, because children live in the editor's list.
  G().ForAllControlsFunc([&](IControl*) { ++all; });
  EXPECT_EQ(all, 2);

  // Hiding or disabling the group member carries to the children.
  G().ForControlInGroup("BOX", [](IControl* c) { c->Hide(true); });
  EXPECT_TRUE(child->IsHidden());
  // The hidden child no longer takes hits at 160,10.
  EXPECT_EQ(G().GetMouseControl(160, 10), nullptr);
  box->Hide(false);
  box->SetDisabled(true);
  EXPECT_TRUE(child->IsDisabled());

  // Children attached later still draw in attach order: after everything attached before.
  auto* later = G().AttachControl(new RecordingControl({0, 0, 10, 10}));
  auto* late = box->AddChildControl(new RecordingControl({0, 0, 10, 10}));
  // `later` was attached before the child was added, and the child lands right after it.
  EXPECT_EQ(G().GetControlIdx(late), G().GetControlIdx(later) + 1);

  // Removing the box removes its child too: only `later` remains, and tag 7 is gone.
  G().RemoveControl(box);
  EXPECT_EQ(G().NControls(), 1);
  EXPECT_EQ(G().GetControlWithTag(7), nullptr);
}

TEST_F(EditorTest, ContainerRebuildsItsChildrenFromAChildsHandler)
{
  auto* box = new IContainerBase({0, 0, 200, 100});
  G().AttachControl(box);
  // Called from the child's own release handler, so the container replaces the child while that
  // child is still running.
  std::function<void()> rebuild = [&] {
    box->RemoveAllChildControls();
    auto* c = new RecordingControl({0, 0, 100, 100});
    c->mOnUp = [&](RecordingControl*) { rebuild(); };
    box->AddChildControl(c, 3);
  };
  rebuild();
  // Three clicks mean three rebuilds; afterwards there is one child, and the editor list holds the
  // box and that child.
  for (int i = 0; i < 3; ++i)
    Click(10, 10);
  EXPECT_EQ(box->NChildren(), 1);
  EXPECT_EQ(G().NControls(), 2);
}

TEST_F(EditorTest, SetDirtyWithActionSendsTheValueUpdatesPeersAndRunsTheAction)
{
  auto* a = new RecordingControl({0, 0, 10, 10}, FakeDelegate::kGain);
  auto* b = new RecordingControl({0, 0, 10, 10}, FakeDelegate::kGain);
  auto* other = new RecordingControl({0, 0, 10, 10}, FakeDelegate::kMode);
  int actions = 0;
  a->SetActionFunction([&](IControl*) { ++actions; });
  G().AttachControl(a);
  G().AttachControl(b);
  G().AttachControl(other);

  // SetValue changes only a; SetDirty(false) marks it dirty without sending or running the action.
  a->SetValue(0.2);
  a->SetDirty(false);
  EXPECT_DOUBLE_EQ(b->GetValue(), 0.5) << "no action: nothing is sent";
  EXPECT_EQ(actions, 0);

  // SetDirty(true) sends 0.2 (20 on Gain's 0..100), copies it to b on the same parameter, leaves
  // `other` alone and runs a's action once. The log has one value entry and no begin or end.
  a->SetDirty(true);
  EXPECT_DOUBLE_EQ(mDelegate.GetParam(FakeDelegate::kGain)->Value(), 20.);
  EXPECT_DOUBLE_EQ(b->GetValue(), 0.2);
  EXPECT_DOUBLE_EQ(other->GetValue(), 0.);
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(mDelegate.mLog, (std::vector<std::string>{"value 0"}));
}

TEST_F(EditorTest, ValuesFromThePluginReachEveryBoundControlIncludingHiddenOnes)
{
  auto* a = new RecordingControl({0, 0, 10, 10}, FakeDelegate::kFreq);
  auto* b = new RecordingControl({0, 0, 10, 10}, FakeDelegate::kFreq);
  G().AttachControl(a);
  G().AttachControl(b);
  b->Hide(true);
  EXPECT_EQ(mDelegate.GetEditorView(), &G());

  // false passes a plain value: 20000 Hz is the top of Freq's range, so both controls read 1. true
  // passes a normalized value that the controls take directly.
  mDelegate.SendParameterValueFromDelegate(FakeDelegate::kFreq, 20000., false);
  EXPECT_DOUBLE_EQ(a->GetValue(), 1.);
  EXPECT_DOUBLE_EQ(b->GetValue(), 1.);
  mDelegate.SendParameterValueFromDelegate(FakeDelegate::kFreq, 0.25, true);
  EXPECT_DOUBLE_EQ(b->GetValue(), 0.25);
  EXPECT_TRUE(mDelegate.mLog.empty()) << "nothing goes back to the plug-in";

  // After CloseEditor the delegate holds no editor, and later values do not reach the controls.
  G().CloseEditor();
  EXPECT_EQ(mDelegate.GetEditorView(), nullptr);
  mDelegate.SendParameterValueFromDelegate(FakeDelegate::kFreq, 0.5, true); // no editor: no effect
  EXPECT_DOUBLE_EQ(a->GetValue(), 0.25);
}

TEST_F(EditorTest, OpeningRunsTheLayoutFunction)
{
  // Drops the editor built in SetUp so the layout function is installed before a new editor opens.
  mGraphics.reset();
  mDelegate.mLayoutFunc = [](IGraphics* g) {
    g->AttachPanelBackground(COLOR_GRAY);
    g->AttachControl(new IVKnobControl({0, 0, 80, 100}, FakeDelegate::kGain), 9);
  };
  mGraphics = std::make_unique<IGraphics>(mDelegate, 400, 300);
  mInput = std::make_unique<IEventInjector>(*mGraphics);
  mGraphics->OpenEditor();
  // Two controls: the background and the knob.
  ASSERT_EQ(G().NControls(), 2);
  auto* knob = dynamic_cast<IVKnobControl*>(G().GetControlWithTag(9));
  ASSERT_NE(knob, nullptr);
  EXPECT_STREQ(knob->GetLabelStr(), "Gain") << "an empty label takes the parameter's name";
  // 50 of 0..100, shown with one decimal and the unit.
  EXPECT_STREQ(knob->GetValueStr(), "50.0 %");
}
