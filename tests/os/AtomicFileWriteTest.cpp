// Whole-file writes that a killed writer cannot leave half done, nor leave its temporary file behind
// for good.
#include "framework/os/AtomicFileWrite.h"
#include "tests/common/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using yarvo::test::endedProcess;
using yarvo::test::readBytes;
using yarvo::test::TempFolder;
using yarvo::test::writeBytes;

namespace
{
std::set<std::string> namesIn(const TempFolder& folder)
{
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    names.insert(entry.path().filename().string());
  return names;
}
} // namespace

// A writer killed part way (the file size limit ends it mid-write with a signal that, like SIGKILL,
// leaves it no chance to clean up) changes nothing, and after the next write only the target is left.
TEST(AtomicFileWrite, AWriterKilledPartWayLeavesNothingAfterTheNextWrite)
{
  TempFolder folder;
  const std::string target = folder.file("state.bin");
  ASSERT_TRUE(WriteFileAtomically(target, "old"));
  for (int kill = 0; kill < 3; ++kill)
  {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
      std::signal(SIGXFSZ, SIG_DFL);
      const rlimit limit{64 * 1024, 64 * 1024};
      setrlimit(RLIMIT_FSIZE, &limit);
      WriteFileAtomically(target, std::string(1 << 20, 'x'));
      _exit(0); // not reached: the write is killed
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(readBytes(target), "old");
  }
  ASSERT_TRUE(WriteFileAtomically(target, "new"));
  EXPECT_EQ(readBytes(target), "new");
  EXPECT_EQ(namesIn(folder), std::set<std::string>{"state.bin"});
}

// Temporary files of writers that are gone (left where a folder cannot hold unnamed files, or by a
// kill between linking and renaming) are removed before a write, also those with this process's id
// and a number it never gave (an earlier process with this id left them: the first process of a
// container); a file whose lock is held (a live writer, also one whose process id means nothing
// here), one this process named and files of other names stay.
TEST(AtomicFileWrite, AWriteRemovesOnlyTheTemporaryFilesOfWritersThatAreGone)
{
  TempFolder folder;
  const std::string gone = std::to_string(endedProcess());
  const std::string self = std::to_string(getpid());
  ASSERT_TRUE(WriteFileAtomically(folder.file("first.txt"), "x")); // this process has named ".write-PID-0.tmp"
  const struct
  {
    std::string name;
    bool locked;
    bool stays;
  } cases[] = {
      {".write-" + gone + "-0.tmp", false, false},      {".write-" + gone + "-17.tmp", false, false},
      {".write-" + gone + "-1.tmp", true, true}, // a live writer in another process namespace
      {".write-" + self + "-0.tmp", false, true}, // this process's: its writer may be alive
      {".write-" + self + "-900000.tmp", false, false}, // a number this process never gave
      {".write-" + gone + ".tmp", false, true},         {".write-" + gone + "-x.tmp", false, true},
      {"x.write-" + gone + "-2.tmp", false, true},      {".write-" + gone + "-3.tmp.keep", false, true},
  };
  std::vector<int> locks;
  for (const auto& c : cases)
  {
    writeBytes(folder.file(c.name), "partial");
    if (c.locked)
    {
      locks.push_back(open(folder.file(c.name).c_str(), O_RDONLY | O_CLOEXEC));
      ASSERT_EQ(flock(locks.back(), LOCK_EX), 0);
    }
  }
  ASSERT_TRUE(WriteFileAtomically(folder.file("prefs.txt"), "a=1\n"));
  const std::set<std::string> left = namesIn(folder);
  for (const auto& c : cases)
    EXPECT_EQ(left.count(c.name), c.stays ? 1u : 0u) << c.name;
  EXPECT_EQ(left.count("prefs.txt"), 1u);
  for (const int fd : locks)
    close(fd);
}

// A write-protected file is refused by its mode, for the superuser too, and left as it was; a file
// the superuser replaces stays its owner's.
TEST(AtomicFileWrite, AWriteProtectedFileIsRefusedAndAReplacedOneKeepsItsOwner)
{
  TempFolder folder;
  const std::string target = folder.file("mine.fxp");
  writeBytes(target, "old");
  for (const mode_t mode : {0444, 0400, 0555})
  {
    ASSERT_EQ(chmod(target.c_str(), mode), 0);
    errno = 0;
    EXPECT_FALSE(WriteFileAtomically(target, "new")) << std::oct << mode;
    EXPECT_EQ(errno, EACCES) << std::oct << mode;
    EXPECT_EQ(readBytes(target), "old") << std::oct << mode;
    EXPECT_EQ(namesIn(folder), std::set<std::string>{"mine.fxp"}) << std::oct << mode;
  }
  if (geteuid() != 0)
    return; // only the superuser gives a file away
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  ASSERT_EQ(chown(target.c_str(), 65534, 65534), 0);
  ASSERT_TRUE(WriteFileAtomically(target, "new"));
  struct stat st = {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A file replaced keeps its permissions; a new file gets the usual ones.
TEST(AtomicFileWrite, AReplacedFileKeepsItsMode)
{
  TempFolder folder;
  const std::string target = folder.file("private.txt");
  writeBytes(target, "old");
  for (const mode_t mode : {0600, 0640, 0755})
  {
    ASSERT_EQ(chmod(target.c_str(), mode), 0);
    ASSERT_TRUE(WriteFileAtomically(target, "new"));
    struct stat st = {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
    EXPECT_EQ(readBytes(target), "new");
  }
}
