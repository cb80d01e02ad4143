// File prompts through zenity or kdialog: the argument vectors, and a whole prompt through a
// stand-in program on PATH.
#include "framework/os/FilePrompt.h"

#include "tests/common/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace
{
using os::EDialogTool;
using os::EPromptKind;
using yarvo::test::ScopedEnv;
using yarvo::test::TempFolder;

TEST(FilePromptTest, CommandsAskEachToolForTheRightThing)
{
  // Each case pairs a request with the exact argv expected: "fxp .txt" becomes "*.fxp *.txt" with
  // the dot dropped, "/p/ü" gains a trailing slash, "/p/" plus "my layout" gives "/p/my layout"
  // without a doubled slash, an empty title adds no title option, and kdialog asked for a folder
  // with none given gets ".".
  const struct
  {
    EDialogTool tool;
    os::PromptRequest request;
    std::vector<std::string> argv;
  } cases[] = {
      {EDialogTool::Zenity,
       {EPromptKind::OpenFile, "/p/ü", "", "fxp .txt", "Open"},
       {"zenity", "--file-selection", "--title=Open", "--filename=/p/ü/", "--file-filter=*.fxp *.txt"}},
      {EDialogTool::Zenity,
       {EPromptKind::SaveFile, "/p/", "my layout", "txt", ""},
       {"zenity", "--file-selection", "--save", "--filename=/p/my layout", "--file-filter=*.txt"}},
      {EDialogTool::Zenity,
       {EPromptKind::ChooseFolder, "", "", "fxp", ""},
       {"zenity", "--file-selection", "--directory"}},
      {EDialogTool::KDialog,
       {EPromptKind::OpenFile, "/p", "", "fxp", "Open"},
       {"kdialog", "--title", "Open", "--getopenfilename", "/p/", "*.fxp"}},
      {EDialogTool::KDialog, {EPromptKind::SaveFile, "/p", "a;b", "", ""}, {"kdialog", "--getsavefilename", "/p/a;b"}},
      {EDialogTool::KDialog, {EPromptKind::ChooseFolder, "", "", "", ""}, {"kdialog", "--getexistingdirectory", "."}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(os::BuildDialogCommand(c.tool, c.request), c.argv) << c.argv[0] << " " << c.argv[1];
}

class FakeDialogTest : public ::testing::Test
{
protected:
  /// A stand-in tool that answers with its exit code and the text given.
  void Install(const std::string& tool, const std::string& answer, int exitCode)
  {
    const std::string path = bin.file(tool);
    // The answer is put inside single quotes in the script, so it must not itself contain a single
    // quote.
    yarvo::test::writeBytes(path, "#!/bin/sh\nprintf '%s' '" + answer + "'\nexit " + std::to_string(exitCode) + "\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }
  /// Runs one prompt to its end; the completion's answer.
  std::optional<std::string> Run(os::DialogToolPrompter& prompter)
  {
    std::optional<std::string> answer;
    // Prompt returns false when no prompt could start; then there is no answer to wait for.
    if (!prompter.Prompt({EPromptKind::OpenFile, "/", "", "fxp", ""}, [&](const std::string& p) { answer = p; }))
      return std::nullopt;
    // The completion may only run from Poll, never during Prompt itself.
    EXPECT_FALSE(answer) << "never answered from inside Prompt";
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!answer && std::chrono::steady_clock::now() < end)
    {
      prompter.Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // std::nullopt here means Prompt failed or no answer came within 5 s.
    return answer;
  }

  TempFolder bin;
  // Members are built in the order declared, so bin exists before its path is put on PATH.
  ScopedEnv path{"PATH", bin.path().string()};
};

TEST_F(FakeDialogTest, ChosenPathComesBackWithoutTheLineEnd)
{
  Install("zenity", "/home/me/Körvel/bright lead.fxp\n", 0);
  os::DialogToolPrompter prompter;
  EXPECT_EQ(Run(prompter), "/home/me/Körvel/bright lead.fxp");
  EXPECT_FALSE(prompter.HasPending());
}

TEST_F(FakeDialogTest, KDialogServesWhenZenityIsMissing)
{
  // Only kdialog is installed, so the prompter must fall back to it.
  Install("kdialog", "/x.fxp\n", 0);
  os::DialogToolPrompter prompter;
  EXPECT_EQ(Run(prompter), "/x.fxp");
}

TEST_F(FakeDialogTest, CancelAndOddAnswersGiveAnEmptyPath)
{
  os::DialogToolPrompter prompter;
  // The same prompter serves both runs, so it must take a new prompt after the first one ends;
  // exit status 1 with no output stands for cancel.
  Install("zenity", "", 1); // cancelled
  EXPECT_EQ(Run(prompter), "");
  Install("zenity", "/a.fxp\n/b.fxp\n", 0); // two paths where one was asked for
  EXPECT_EQ(Run(prompter), "");
}

TEST_F(FakeDialogTest, NoToolMeansNoPrompt)
{
  os::DialogToolPrompter prompter;
  bool called = false;
  // With no tool on PATH, Prompt fails and its completion is never called, not even by a later
  // Poll.
  EXPECT_FALSE(prompter.Prompt({}, [&](const std::string&) { called = true; }));
  prompter.Poll();
  EXPECT_FALSE(called);
}

} // namespace
