// A long, seeded stream of user input over an editor whose controls remove themselves, their
// neighbours or everything from inside their handlers, open menus and bubbles, and rebuild a
// container. Run under the sanitizers it shows use-after-free and dangling editor pointers.
#include "EditorFixture.h"

#include "framework/graphics/IBubbleControl.h"
#include "framework/graphics/IContainerBase.h"
#include "framework/graphics/IVButtonControls.h"
#include "framework/graphics/IVKnobControl.h"

#include <random>

namespace
{
// A control whose press, release and menu selection each trigger one random action on the editor.
// The actions come from the shared generator, so a fixed seed gives a repeatable run.
class Mischief : public RecordingControl
{
public:
  // Holds a reference to the test's generator, which must outlive the control.
  Mischief(const IRECT& r, int param, std::mt19937& rng)
    : RecordingControl(r, param),
      mRng(rng)
  {}
  // Records first, then acts, so the event is logged even when Act removes this control.
  void OnMouseDown(float x, float y, const IMouseMod& mod) override
  {
    RecordingControl::OnMouseDown(x, y, mod);
    Act();
  }
  void OnMouseUp(float x, float y, const IMouseMod& mod) override
  {
    RecordingControl::OnMouseUp(x, y, mod);
    Act();
  }
  // A two-level context menu, so right clicks have a submenu to open.
  void CreateContextMenu(IPopupMenu& menu) override
  {
    menu.AddItem("a");
    menu.AddItem("b", new IPopupMenu({"c", "d"}));
  }
  void OnContextSelection(int) override { Act(); }
  void Act()
  {
    // With no editor, Act does nothing.
    IGraphics* g = GetUI();
    if (!g)
      return;
    // Six equally likely actions: remove self, remove a random control, set and send a random
    // value, show the bubble at the right edge, start a 50 ms animation, or hide.
    switch (mRng() % 6)
    {
      case 0: g->RemoveControl(this); break;
      // std::max keeps the divisor at least 1, so an empty list never divides by zero.
      case 1: g->RemoveControl(g->GetControl(static_cast<int>(mRng() % std::max(g->NControls(), 1)))); break;
      case 2:
        // Values run from 0 to 0.99 in steps of 0.01; SetDirty(true) sends them to the plug-in.
        SetValue((mRng() % 100) / 100.);
        SetDirty(true);
        break;
      case 3: g->ShowBubbleControl(this, mRECT.R, mRECT.MH(), "readout"); break;
      case 4: SetAnimation(DefaultAnimationFunc, 50); break;
      default: Hide(true); break;
    }
  }
  std::mt19937& mRng;
};
} // namespace

TEST_F(EditorTest, LongStreamOfInputOverSelfDestructingControlsKeepsTheEditorConsistent)
{
  std::mt19937 rng(1234);
  // Clears the editor, then attaches the background, a bubble, 12 Mischief controls, a container
  // with 4 more, a knob and a button whose action clears the editor.
  auto build = [&] {
    G().RemoveAllControls();
    G().AttachPanelBackground(COLOR_GRAY);
    G().AttachBubbleControl(new IBubbleControl());
    for (int i = 0; i < 12; ++i)
      G().AttachControl(new Mischief(IRECT::MakeXYWH(20.f * (i % 6), 40.f * (i / 6), 60.f, 50.f), i % 4, rng));
    auto* box = new IContainerBase({200, 0, 400, 300});
    G().AttachControl(box);
    for (int i = 0; i < 4; ++i)
      box->AddChildControl(new Mischief(IRECT::MakeXYWH(200.f + 40.f * i, 100.f, 50.f, 50.f), i % 4, rng));
    G().AttachControl(new IVKnobControl({0, 150, 100, 250}, FakeDelegate::kGain));
    G().AttachControl(new IVButtonControl({100, 150, 180, 190}, [&](IControl*) { G().RemoveAllControls(); }));
  };
  build();
  G().EnableMouseOver(true);

  std::uniform_real_distribution<float> X(0.f, 400.f), Y(0.f, 300.f);
  int opens = 0, rebuilds = 0;
  // Each step picks one of ten actions with equal chance, at a random point inside the 400 x 300
  // editor.
  for (int step = 0; step < 3000; ++step)
  {
    const float x = X(rng), y = Y(rng);
    switch (rng() % 10)
    {
      case 0: Input().MoveTo(x, y); break;
      case 1: Input().Press(x, y); break;
      // The drag goes straight to the editor with no matching press, so it may arrive with nothing
      // captured.
      case 2: G().OnMouseDrag(x, y, 3.f, -3.f, IMouseMod(true)); break;
      case 3: Input().Release(x, y); break;
      case 4:
        Input().RightClick(x, y);
        opens += G().IsPopupMenuOpen();
        break;
      case 5: Input().Wheel(x, y, 1.f); break;
      case 6: Input().Key(kVK_ESCAPE); break;
      case 7:
        Input().Advance(20.);
        Input().Frame();
        break;
      case 8:
        // Rebuilds only after controls have been removed, so the rebuild count shows that removals
        // happened.
        if (G().NControls() < 17)
        {
          build();
          ++rebuilds;
        }
        break;
      default: Input().DoubleClick(x, y); break;
    }
    // After every step, the hover and capture pointers must be null or point at a control still in
    // the list.
    ASSERT_TRUE(!G().GetMouseOver() || G().GetControlIdx(G().GetMouseOver()) >= 0) << step;
    ASSERT_TRUE(!G().GetCapturedControl() || G().GetControlIdx(G().GetCapturedControl()) >= 0) << step;
  }
  EXPECT_GT(opens, 0);
  EXPECT_GT(rebuilds, 10) << "controls removed themselves and one another";
  // Every gesture the editor began was ended once the button is up.
  Input().Release(0, 0);
  // Counts begins and tracks open gestures: each begin adds 1 and each end subtracts 1, so 0 means
  // every begin was ended.
  int open = 0, begun = 0;
  for (const std::string& e : mDelegate.mLog)
  {
    // rfind at position 0 tests for a prefix.
    begun += e.rfind("begin", 0) == 0;
    open += e.rfind("begin", 0) == 0 ? 1 : e.rfind("end", 0) == 0 ? -1 : 0;
  }
  EXPECT_GT(begun, 10);
  EXPECT_EQ(open, 0);
}
