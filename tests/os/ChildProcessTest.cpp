// Helper programs run without a shell: arguments arrive verbatim, output is collected, programs
// are found on PATH, and xdg-open gets exactly the URL or path.
#include "framework/os/ChildProcess.h"

#include "tests/common/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <unistd.h>
#include <filesystem>
#include <thread>

namespace
{
using yarvo::test::ScopedEnv;
using yarvo::test::TempFolder;

/// Writes an executable script into folder.
void writeScript(const TempFolder& folder, const std::string& name, const std::string& body)
{
  // Builds the script from a shebang line plus the given body, so a body like "ls /proc/self/fd\n"
  // runs under /bin/sh, which is found by its absolute path whatever PATH holds.
  const std::string path = folder.file(name);
  yarvo::test::writeBytes(path, "#!/bin/sh\n" + body);
  // Owner read, write and execute only; without the execute bit the script cannot be started, as
  // the "not-executable" case below relies on.
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

TEST(ChildProcessTest, ArgumentsReachTheProgramVerbatim)
{
  TempFolder bin;
  // Each argument is printed in brackets so its bounds show: "a b" kept whole gives "[a b]", where
  // splitting by a shell would give "[a][b]".
  writeScript(bin, "echo-args", "for a in \"$@\"; do printf '[%s]' \"$a\"; done\n");
  const ScopedEnv path("PATH", bin.path().string());
  os::ChildProcess child;
  ASSERT_TRUE(child.Start({"echo-args", "a b", "$(touch pwned)", "; rm -rf x", "ünï", "*"}, true));
  ASSERT_TRUE(child.Wait());
  EXPECT_EQ(child.Output(), "[a b][$(touch pwned)][; rm -rf x][ünï][*]");
  EXPECT_EQ(child.ExitCode(), 0);
  // Had a shell run the arguments, "$(touch pwned)" would have made this file in the current
  // folder.
  EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST(ChildProcessTest, TheProgramGetsNoneOfOurDescriptors)
{
  TempFolder bin;
  writeScript(bin, "list-fds", "ls /proc/self/fd\n");
  // /usr/bin and /bin follow the script folder so that the script itself can find ls.
  const ScopedEnv path("PATH", bin.path().string() + ":/usr/bin:/bin");
  // Opened without O_CLOEXEC: if the child inherited it, ls would list one more number than the
  // four expected.
  const int kept = ::open("/dev/null", O_RDONLY); // without close-on-exec, like many a host's
  os::ChildProcess child;
  ASSERT_TRUE(child.Start({"list-fds"}, true));
  ASSERT_TRUE(child.Wait());
  ::close(kept);
  // 0, 1, 2 and the descriptor ls opened for the listing itself
  EXPECT_EQ(child.Output(), "0\n1\n2\n3\n");
}

TEST(ChildProcessTest, PollCollectsOutputWithoutBlockingAndReportsTheExitCode)
{
  TempFolder bin;
  writeScript(bin, "slow", "sleep 0.2; echo done; exit 3\n");
  const ScopedEnv path("PATH", bin.path().string() + ":/usr/bin:/bin"); // the script needs sleep
  os::ChildProcess child;
  ASSERT_TRUE(child.Start({"slow"}, true));
  // The script sleeps 0.2 s first, so right after Start it cannot have ended, and Poll must return
  // false without waiting for it.
  EXPECT_FALSE(child.Poll());
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Poll is retried every 5 ms until it reports the end or 5 s pass; the output and the script's
  // exit code 3 are read only after that.
  while (!child.Poll() && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(child.Output(), "done\n");
  EXPECT_EQ(child.ExitCode(), 3);
}

TEST(ChildProcessTest, MissingProgramsDoNotStart)
{
  TempFolder bin;
  // Written without the execute bit, so FindExecutable treats it like a missing program.
  yarvo::test::writeBytes(bin.file("not-executable"), "#!/bin/sh\n");
  const ScopedEnv path("PATH", bin.path().string());
  EXPECT_EQ(os::FindExecutable("nothing-here"), "");
  EXPECT_EQ(os::FindExecutable("not-executable"), "");
  EXPECT_EQ(os::FindExecutable(""), "");
  os::ChildProcess child;
  EXPECT_FALSE(child.Start({"nothing-here"}, true));
  // An empty argument vector names no program, so nothing starts.
  EXPECT_FALSE(child.Start({}, false));
}

TEST(ChildProcessTest, OpenWithDesktopHandsTheUrlToXdgOpenAlone)
{
  TempFolder bin;
  const std::string log = bin.file("log");
  writeScript(bin, "xdg-open", "printf '%s|' \"$#\" \"$@\" > '" + log + "'\n");
  const ScopedEnv path("PATH", bin.path().string());
  const struct
  {
    std::string given, logged;
  } cases[] = {
      {"https://example.org/a?b=1&c=$(x);d", "1|https://example.org/a?b=1&c=$(x);d|"},
      {"/home/me/Körvel presets", "1|/home/me/Körvel presets|"},
      {"-n", "1|./-n|"}, // never taken for an option
  };
  for (const auto& c : cases)
  {
    // Removing the log first keeps the previous case's output from satisfying the wait below.
    std::filesystem::remove(log);
    ASSERT_TRUE(os::OpenWithDesktop(c.given));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // OpenWithDesktop returns without waiting for xdg-open, so the test polls until the log has
    // content or 5 s pass.
    while (yarvo::test::readBytes(log).empty() && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(yarvo::test::readBytes(log), c.logged);
  }
  EXPECT_FALSE(os::OpenWithDesktop(""));
  os::ReapDetached();
}

} // namespace
