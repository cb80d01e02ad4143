// The event injector: drags arrive in steps whose deltas add up to the motion, typed text arrives
// one code point at a time, frames run at the editor's rate on the injector's clock.
#include "EditorFixture.h"

#include "framework/graphics/ITextEntryControl.h"

namespace
{
class DeltaRecorder : public RecordingControl
{
public:
  using RecordingControl::RecordingControl;
  void OnMouseDrag(float, float, float dX, float dY, const IMouseMod&) override
  {
    mSumX += dX;
    mSumY += dY;
    ++mDrags;
  }
  void OnTextEntryCompletion(const char* str, int) override { mText = str; }
  float mSumX = 0.f, mSumY = 0.f;
  int mDrags = 0;
  std::string mText;
};
} // namespace

TEST_F(EditorTest, InjectedDragsAddUpAndTextArrivesPerCodePoint)
{
  auto* c = new DeltaRecorder({0, 0, 100, 100});
  G().AttachControl(c);
  Input().Drag(10, 90, 60, 30, 5);
  EXPECT_EQ(c->mDrags, 5);
  EXPECT_FLOAT_EQ(c->mSumX, 50.f);
  EXPECT_FLOAT_EQ(c->mSumY, -60.f);
  EXPECT_EQ(c->mEvents, (std::vector<std::string>{"down", "up"}));

  G().CreateTextEntry(*c, IText(12.f), {0, 0, 100, 20}, "old");
  Input().Type("a\xD0\xA4\xF3\xB0\x9E\x95");
  Input().Key(kVK_BACK); // removes the whole four-byte code point
  Input().Key(kVK_RETURN);
  EXPECT_EQ(c->mText, "a\xD0\xA4");
}

TEST_F(EditorTest, InjectedFramesRunAtTheEditorRate)
{
  auto* c = new RecordingControl({0, 0, 10, 10});
  G().AttachControl(c);
  int ticks = 0;
  c->SetAnimation([&](IControl*) { ++ticks; }, 1000);
  const double start = Input().NowMs();
  Input().RunFor(500.);
  EXPECT_NEAR(ticks, 30, 1);
  EXPECT_NEAR(Input().NowMs() - start, 500., 17.);
  EXPECT_NEAR(c->GetAnimationProgress(), 0.5, 0.02);
}
