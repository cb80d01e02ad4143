// Korvel's graphics factory: the editor's size follows the morph switch, and its scale comes from
// a restored state once, else from the "ui_scale" preference.
#include "tests/common/RecordEdits.h"
#include "core/Korvel.h"
#include "vocab/Params.h"
#include "files/Preferences.h"
#include "framework/graphics/IGraphics.h"
#include "tests/common/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
/// The preferences store is made on first use: its data home is a temporary folder, set before
/// any test of this program runs.
const struct EditorDataHome
{
  yarvo::test::TempFolder folder;
  EditorDataHome() { setenv("XDG_DATA_HOME", folder.path().string().c_str(), 1); }
} editorDataHome;

class KorvelEditorTest : public ::testing::Test
{
protected:
  void TearDown() override { yarvo::Preferences::instance().set(yarvo::pref::kUiScale, "1"); }

  std::unique_ptr<IGraphics> Open() { return std::unique_ptr<IGraphics>(plugin->mMakeGraphicsFunc()); }

  std::unique_ptr<Korvel> plugin = std::make_unique<Korvel>(InstanceInfo{});
};

TEST_F(KorvelEditorTest, SizeFollowsTheMorphSwitch)
{
  auto g = Open();
  EXPECT_EQ(g->Width(), 940);
  EXPECT_EQ(g->Height(), 620) << "the morph is on by default";
  EXPECT_EQ(g->FPS(), 60);
  plugin->SetParameterValueFromHost(yarvo::par_morph_active, 0.0, -1);
  g = Open();
  EXPECT_EQ(g->Width(), 940);
  EXPECT_EQ(g->Height(), 200);
}

TEST_F(KorvelEditorTest, AnOpenEditorFollowsTheMorphSwitchAtIdle)
{
  auto g = Open();
  g->OpenEditor();
  plugin->SendParameterValueFromUI(yarvo::par_morph_active, 0.0);
  plugin->OnIdle();
  EXPECT_EQ(g->Height(), 200);
  plugin->SendParameterValueFromUI(yarvo::par_morph_active, 1.0);
  plugin->OnIdle();
  EXPECT_EQ(g->Height(), 620);
  g->CloseEditor();
}

TEST_F(KorvelEditorTest, ScaleComesFromThePreferenceWithinItsRange)
{
  const struct
  {
    const char* stored;
    float scale;
  } cases[] = {{"1.5", 1.5f},
               {"0", 1.f},
               {"-2", 1.f},
               {"20.5", 1.f},
               {"abc", 1.f},
               {"", 1.f},
               // Kept scales beyond the resizer's range are brought into it: below 1 the texts would
               // fall under the readable floor.
               {"0.75", 1.f},
               {"0.5", 1.f},
               {"2.5", 2.5f},
               {"5", 3.f}};
  for (const auto& c : cases)
  {
    yarvo::Preferences::instance().set(yarvo::pref::kUiScale, c.stored);
    EXPECT_FLOAT_EQ(Open()->GetDrawScale(), c.scale) << c.stored;
  }
}

TEST_F(KorvelEditorTest, RestoredScaleServesOneOpening)
{
  yarvo::Preferences::instance().set(yarvo::pref::kUiScale, "1.25");
  yarvo::test::changeView(plugin->editor(), [](yarvo::editor::StoredView& view) { view.uiScale = 2.0f; });
  EXPECT_FLOAT_EQ(Open()->GetDrawScale(), 2.f);
  EXPECT_FALSE(plugin->editor().state().uiScalePending);
  EXPECT_FLOAT_EQ(Open()->GetDrawScale(), 1.25f);
}

TEST_F(KorvelEditorTest, LayoutFillsTheEditorWithThePanelColour)
{
  auto g = Open();
  g->OpenEditor();
  g->OnFrame();
  const IColor c = g->GetPixel(720.f, 9.f); // the empty room between the strip and the CC buttons
  EXPECT_EQ(c.R, 60);
  EXPECT_EQ(c.G, 60);
  EXPECT_EQ(c.B, 60);
  EXPECT_TRUE(plugin->mMakeWindowFunc);
}
} // namespace
