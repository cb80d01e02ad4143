// Platform services as the controls reach them: file and folder prompts (answered now or later),
// the clipboard, URLs and cursors, through a platform that a test installs.
#include "EditorFixture.h"

#include "framework/plugin/WDL_String.h"

namespace
{
// Test platform that records each file prompt's arguments as one "|"-joined string. It answers
// either at once through the completion or, when mAnswerLater is set, later through a stored
// closure that holds only a copy of the completion.
class ScriptedPlatform : public IGraphicsPlatform
{
public:
  void PromptForFile(const std::string& fileName, const std::string& dir, EFileAction action,
                     const std::string& extensions, FileCompletion completion) override
  {
    mAsked = fileName + "|" + dir + "|" + (action == EFileAction::Save ? "save" : "open") + "|" + extensions;
    // In the deferred case the closure captures nothing of the caller's strings, so it can run
    // after they are destroyed.
    if (mAnswerLater)
      mLater = [completion] { completion("/home/u/b.fxp", "/home/u"); };
    else
      completion("/home/u/a.fxp", "/home/u");
  }
  std::string mAsked;
  bool mAnswerLater = false;
  // Runs the deferred answer; empty until a prompt is made with mAnswerLater set.
  std::function<void()> mLater;
};
} // namespace

TEST_F(EditorTest, FilePromptsAnswerThroughTheCompletion)
{
  ScriptedPlatform platform;
  G().SetPlatform(&platform);
  WDL_String file(""), dir("/start");
  std::string got;
  // The empty file name and "/start" reach the platform unchanged, and the chosen path is also
  // written back into the caller's file string.
  G().PromptForFile(file, dir, EFileAction::Save, "fxp",
                    [&](const WDL_String& f, const WDL_String& d) { got = std::string(f.Get()) + "|" + d.Get(); });
  EXPECT_EQ(platform.mAsked, "|/start|save|fxp");
  EXPECT_EQ(got, "/home/u/a.fxp|/home/u");
  EXPECT_STREQ(file.Get(), "/home/u/a.fxp");

  platform.mAnswerLater = true;
  {
    // These strings end with this block, before the answer arrives below.
    WDL_String shortLived, start("/s");
    G().PromptForFile(shortLived, start, EFileAction::Open, "yarvo",
                      [&](const WDL_String& f, const WDL_String&) { got = f.Get(); });
  }
  platform.mLater(); // the caller's strings are gone; only the completion hears
  EXPECT_EQ(got, "/home/u/b.fxp");
  // The platform is a local of this test, so the editor is detached from it before it goes out of
  // scope.
  G().SetPlatform(nullptr);
}

// With no platform installed, file and folder prompts complete at once with empty strings. The
// clipboard starts empty and returns what was stored. SetMouseCursor returns the previous cursor,
// here the arrow.
TEST_F(EditorTest, OffscreenServicesCancelPromptsAndKeepAClipboard)
{
  WDL_String file, dir;
  bool cancelled = false;
  G().PromptForFile(file, dir, EFileAction::Open, "fxp",
                    [&](const WDL_String& f, const WDL_String&) { cancelled = f.GetLength() == 0; });
  EXPECT_TRUE(cancelled);
  WDL_String chosen("x");
  G().PromptForDirectory(chosen, [&](const WDL_String&, const WDL_String& d) { cancelled = d.GetLength() == 0; });
  EXPECT_TRUE(cancelled);

  WDL_String text;
  EXPECT_FALSE(G().GetTextFromClipboard(text));
  EXPECT_TRUE(G().SetTextInClipboard("# yarvo v1\n[morph-rig]\n"));
  EXPECT_TRUE(G().GetTextFromClipboard(text));
  EXPECT_STREQ(text.Get(), "# yarvo v1\n[morph-rig]\n");

  EXPECT_EQ(G().SetMouseCursor(ECursor::HAND), ECursor::ARROW);
  EXPECT_EQ(G().GetPlatform().GetMouseCursor(), ECursor::HAND);
  EXPECT_FALSE(G().OpenURL("https://example.invalid")) << "nothing opens URLs offscreen";
}
