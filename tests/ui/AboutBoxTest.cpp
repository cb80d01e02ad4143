// The about box's lines and layout, and the resize notifier's first-draw rule.
#include "tests/graphics/EditorFixture.h"

#include "framework/graphics/IAboutBoxControl.h"
#include "framework/graphics/ITextControl.h"
#include "ui/AboutBox.h"
#include "vocab/ControlTags.h"
#include "ui/EditorLook.h"
#include "ui/UIResizeNotifier.h"
#include "tests/common/TempFolder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

using namespace korvel::ui;

namespace
{
/// A shell command's standard output without its last line break; empty when it failed.
std::string output(const std::string& command)
{
  // Appends each chunk fgets returns; a nonzero exit status from pclose discards the text, and a
  // failed popen also leaves it empty, so "empty" covers both failures.
  std::string text;
  if (FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r"))
  {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe))
      text += buffer;
    if (pclose(pipe) != 0)
      return {};
  }
  // Strips every trailing line break, not only the last, so "abc\n\n" becomes "abc".
  while (!text.empty() && text.back() == '\n')
    text.pop_back();
  return text;
}

std::string git(const std::filesystem::path& tree, const std::string& args)
{
  // Uses -C so git acts on the given tree whatever the test's working directory; a failing git
  // call yields an empty string.
  return output("git -C '" + tree.string() + "' " + args);
}

/// The revision line and the date the build's script writes for a tree.
std::pair<std::string, std::string> revisionOf(const std::filesystem::path& tree, const std::filesystem::path& header)
{
  const std::string script = std::string(KORVEL_SOURCE_DIR) + "/cmake/SourceRevision.cmake";
  // Runs the build's revision script in cmake script mode with the tree and output header passed
  // as definitions; the status is checked, but the header is read either way.
  EXPECT_EQ(std::system(("'" KORVEL_CMAKE_COMMAND "' -DSOURCE_DIR='" + tree.string() + "' -DOUTPUT='" +
                         header.string() + "' -P '" + script + "' >/dev/null")
                            .c_str()),
            0);
  std::ifstream in(header);
  std::stringstream text;
  text << in.rdbuf();
  std::smatch m;
  const std::string body = text.str();
  // kSourceRevision must come before kSourceDate in the header; without a match the pair is "(no
  // header)" and an empty date, which no test expects.
  if (!std::regex_search(body, m, std::regex("kSourceRevision = \"([^\"]*)\";[^]*kSourceDate = \"([^\"]*)\";")))
    return {"(no header)", ""};
  return {m[1], m[2]};
}
} // namespace

class AboutBoxTest : public EditorTest
{
protected:
  void SetUp() override
  {
    EditorTest::SetUp();
    // Fonts load before the box is made, because the layout test compares link widths with
    // measured text.
    ASSERT_TRUE(loadEditorFonts(G()));
    // The window is 940 wide and the box gets the top 200 px, so a centred link's middle sits at x
    // 470.
    G().Resize(940, 620, 1.f);
    mBox = makeAboutBox({0, 0, 940, 200}, "CLAP");
    G().AttachControl(mBox, kTagAboutBox);
  }
  std::vector<std::string> Lines() const
  {
    std::vector<std::string> lines;
    // Assumes each child is an ITextControl; entry i of the vector is child i.
    mBox->ForAllChildrenFunc([&](int, IControl* c) { lines.emplace_back(static_cast<ITextControl*>(c)->GetStr()); });
    return lines;
  }
  IAboutBoxControl* mBox = nullptr;
};

TEST_F(AboutBoxTest, LinesStartHiddenWithTheHostInfoTagged)
{
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 7u);
  // rfind at position 0 is a starts-with check on the product and version prefix.
  EXPECT_EQ(lines[1].rfind("KORVEL v1.3.0 ", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2], "CLAP x64 release");
  // This build's checkout, as git tells it now (the tests run on the tree they were built from).
  const std::filesystem::path source = KORVEL_SOURCE_DIR;
  const std::string hash = git(source, "rev-parse --short=7 HEAD");
  // An empty hash means git failed or the source is not a checkout; the box then shows "unknown"
  // for both branch and date.
  if (hash.empty())
  {
    EXPECT_EQ(lines[3], "unknown");
    EXPECT_EQ(lines[4], "unknown");
  }
  else
  {
    const std::string branch = git(source, "rev-parse --abbrev-ref HEAD");
    // With a detached HEAD, abbrev-ref prints "HEAD", which the box shows as "detached".
    EXPECT_EQ(lines[3], (branch == "HEAD" ? "detached" : branch) + " " + hash); // a checkout of a commit
    EXPECT_EQ(lines[4], git(source, "log -1 --format=%cd --date=format:%Y.%m.%d"));
  }
  EXPECT_EQ(lines[5], "built on cairo, FreeType and Xlib") << "credits only what the product is built on";
  EXPECT_EQ(lines[6], "no info");
  EXPECT_NE(dynamic_cast<IURLControl*>(mBox->GetChild(0)), nullptr);
  EXPECT_EQ(dynamic_cast<IURLControl*>(mBox->GetChild(5)), nullptr) << "no link to another project";
  // The host info tag resolves to child 6, the "no info" line.
  EXPECT_EQ(G().GetControlWithTag(kTagHostInfo), mBox->GetChild(6));

  EXPECT_TRUE(mBox->IsHidden());
  mBox->ForAllChildrenFunc([](int i, IControl* c) { EXPECT_TRUE(c->IsHidden()) << i; });
  // After Show, every child is visible as well as the box.
  mBox->Show(true, false);
  mBox->ForAllChildrenFunc([](int i, IControl* c) { EXPECT_FALSE(c->IsHidden()) << i; });
}

TEST(SourceRevisionTest, TheBuildTakesRevisionAndDateFromTheCheckoutOrSaysUnknown)
{
  if (output("git --version").empty())
    GTEST_SKIP() << "no git on this machine";
  yarvo::test::TempFolder temp;
  const std::filesystem::path tree = temp.path() / "tree";
  const std::filesystem::path header = temp.path() / "SourceRevision.h";
  std::filesystem::create_directories(tree / "inner");
  // A plain folder gives "unknown" for both revision and date.
  EXPECT_EQ(revisionOf(tree, header), std::make_pair(std::string("unknown"), std::string("unknown")))
      << "not a checkout";

  // Identity and signing are set on each command, so commits work without any user git
  // configuration.
  const std::string quiet = " -c user.name=t -c user.email=t@t -c commit.gpgsign=false ";
  // "&& echo done" makes the output non-empty only when every step before it succeeded, since
  // these git steps print nothing.
  ASSERT_FALSE(output("git -C '" + tree.string() + "' init -q -b work && echo done").empty());
  // A fixed committer date makes the header's date predictable; the box writes it with dots.
  ASSERT_FALSE(output("cd '" + tree.string() + "' && GIT_COMMITTER_DATE='2025-03-04T10:00:00' git" + quiet +
                      "commit -q --allow-empty -m one && echo done")
                   .empty());
  const std::string first = git(tree, "rev-parse --short=7 HEAD");
  EXPECT_EQ(revisionOf(tree, header), std::make_pair("work " + first, std::string("2025.03.04")));
  // The inner folder gives "unknown", so only the checkout's top folder counts as a checkout.
  EXPECT_EQ(revisionOf(tree / "inner", header).first, "unknown") << "a folder inside a checkout is none";

  // A new HEAD: the next build's header follows it.
  ASSERT_FALSE(output("cd '" + tree.string() + "' && GIT_COMMITTER_DATE='2025-11-30T12:00:00' git" + quiet +
                      "commit -q --allow-empty -m two && echo done")
                   .empty());
  const std::string second = git(tree, "rev-parse --short=7 HEAD");
  // Two commits sharing a short hash would let the next check pass without the header changing.
  ASSERT_NE(first, second);
  EXPECT_EQ(revisionOf(tree, header), std::make_pair("work " + second, std::string("2025.11.30")));
}

TEST_F(AboutBoxTest, RowsFormACentredBlockAndLinksHugTheirText)
{
  // Seven lines of 16 px: rows of 19.2 px, a 134.4 px block centred in the 200 px top area.
  for (int i = 0; i < 7; ++i)
  {
    const IRECT& r = mBox->GetChild(i)->GetRECT();
    // 7 rows × 19.2 px = 134.4 px, half of which is 67.2; centred on y 100, row i starts at 32.8 +
    // 19.2·i, so row 6 starts at 148.
    EXPECT_NEAR(r.T, 100.f - 67.2f + 19.2f * static_cast<float>(i), 1e-3f) << i;
    EXPECT_NEAR(r.H(), 19.2f, 1e-3f) << i;
    if (dynamic_cast<IURLControl*>(mBox->GetChild(i)))
    {
      IRECT measured;
      const float w =
          G().MeasureText(aboutLineText(), static_cast<ITextControl*>(mBox->GetChild(i))->GetStr(), measured);
      // A link is its text width plus 8 px, centred at 470.
      EXPECT_NEAR(r.W(), w + 8.f, 1e-3f) << i;
      EXPECT_NEAR(r.MW(), 470.f, 1e-3f) << i;
    }
    else
    {
      // Rows that are not links span the full 940 px width.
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
  // The resize before the first OnFrame is not reported; after it, scale 2 is, with width and
  // height unchanged.
  EXPECT_TRUE(scales.empty()) << "a layout before the first draw is no resize";
  g.OnFrame();
  g.Resize(400, 300, 2.f);
  EXPECT_EQ(scales, std::vector<float>{2.f});

  g.AttachControl(new yarvo::ui::UIResizeNotifier(nullptr));
  g.OnFrame();
  // The first notifier still records scale 1, making two entries, while the notifier with no
  // callback must just skip it.
  g.Resize(400, 300, 1.f); // an empty callback is skipped, not thrown from the event handling
  EXPECT_EQ(scales.size(), 2u);
}
