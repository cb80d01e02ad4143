// The about box's lines and layout, and the resize notifier's first-draw rule.
#include "tests/graphics/EditorFixture.h"

#include "framework/graphics/IAboutBoxControl.h"
#include "framework/graphics/ITextControl.h"
#include "ui/AboutBox.h"
#include "vocab/ControlTags.h"
#include "ui/EditorLook.h"
#include "ui/UIResizeNotifier.h"

using namespace korvel::ui;

class AboutBoxTest : public EditorTest
{
protected:
  void SetUp() override
  {
    EditorTest::SetUp();
    ASSERT_TRUE(loadEditorFonts(G()));
    G().Resize(940, 620, 1.f);
    mBox = makeAboutBox({0, 0, 940, 200}, "CLAP");
    G().AttachControl(mBox, kTagAboutBox);
  }
  std::vector<std::string> Lines() const
  {
    std::vector<std::string> lines;
    mBox->ForAllChildrenFunc([&](int, IControl* c) { lines.emplace_back(static_cast<ITextControl*>(c)->GetStr()); });
    return lines;
  }
  IAboutBoxControl* mBox = nullptr;
};

TEST_F(AboutBoxTest, LinesStartHiddenWithTheHostInfoTagged)
{
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[1].rfind("KORVEL v1.3.0 ", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2], "CLAP x64 release");
  EXPECT_EQ(lines[3], "master 3f974fb");
  EXPECT_EQ(lines[4], "2026.08.31");
  EXPECT_EQ(lines[5], "built on cairo, FreeType and Xlib") << "credits only what the product is built on";
  EXPECT_EQ(lines[6], "no info");
  EXPECT_NE(dynamic_cast<IURLControl*>(mBox->GetChild(0)), nullptr);
  EXPECT_EQ(dynamic_cast<IURLControl*>(mBox->GetChild(5)), nullptr) << "no link to another project";
  EXPECT_EQ(G().GetControlWithTag(kTagHostInfo), mBox->GetChild(6));

  EXPECT_TRUE(mBox->IsHidden());
  mBox->ForAllChildrenFunc([](int i, IControl* c) { EXPECT_TRUE(c->IsHidden()) << i; });
  mBox->Show(true, false);
  mBox->ForAllChildrenFunc([](int i, IControl* c) { EXPECT_FALSE(c->IsHidden()) << i; });
}

TEST_F(AboutBoxTest, RowsFormACentredBlockAndLinksHugTheirText)
{
  // Seven lines of 16 px: rows of 19.2 px, a 134.4 px block centred in the 200 px top area.
  for (int i = 0; i < 7; ++i)
  {
    const IRECT& r = mBox->GetChild(i)->GetRECT();
    EXPECT_NEAR(r.T, 100.f - 67.2f + 19.2f * static_cast<float>(i), 1e-3f) << i;
    EXPECT_NEAR(r.H(), 19.2f, 1e-3f) << i;
    if (dynamic_cast<IURLControl*>(mBox->GetChild(i)))
    {
      IRECT measured;
      const float w = G().MeasureText(aboutLineText(), static_cast<ITextControl*>(mBox->GetChild(i))->GetStr(), measured);
      EXPECT_NEAR(r.W(), w + 8.f, 1e-3f) << i;
      EXPECT_NEAR(r.MW(), 470.f, 1e-3f) << i;
    }
    else
    {
      EXPECT_EQ(r.L, 0.f);
      EXPECT_EQ(r.R, 940.f);
    }
  }
  EXPECT_EQ(mBox->GetChild(6)->GetTargetRECT(), mBox->GetChild(6)->GetRECT());
}

TEST(UIResizeNotifierTest, ResizesReachTheCallbackOnlyAfterTheFirstDraw)
{
  FakeDelegate delegate;
  IGraphics g(delegate, 400, 300);
  g.OpenEditor();
  std::vector<float> scales;
  g.AttachControl(new yarvo::ui::UIResizeNotifier([&](int w, int h, float scale, bool) {
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 300);
    scales.push_back(scale);
  }));
  g.Resize(400, 300, 1.5f);
  EXPECT_TRUE(scales.empty()) << "a layout before the first draw is no resize";
  g.OnFrame();
  g.Resize(400, 300, 2.f);
  EXPECT_EQ(scales, std::vector<float>{2.f});

  g.AttachControl(new yarvo::ui::UIResizeNotifier(nullptr));
  g.OnFrame();
  g.Resize(400, 300, 1.f); // an empty callback is skipped, not thrown from the event handling
  EXPECT_EQ(scales.size(), 2u);
}
