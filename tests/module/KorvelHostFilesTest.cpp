// The files korvel-host writes and loads, as odd as users and systems make them: outputs that are
// links, FIFOs, devices or write-protected, outputs past 4 GiB, modules that are FIFOs, signals in
// the middle of a write, file-size limits and temporary files left by earlier processes.
#include "../common/TempFolder.h"
#include "KorvelHostSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

using yarvo::test::kModule;
using yarvo::test::Outcome;
using yarvo::test::runHost;
using yarvo::test::TempFolder;
using yarvo::test::temporaries;

namespace
{

const std::string kQuietMorphOff = " --quiet --set \"morph active=off\"";
/// A writer or loader that waits on a FIFO is ended by this limit instead of hanging the run.
const std::string kNoHang = "timeout 60 ";

/// Every name in the folder with its kind, permissions and (for a file) content; stderr.txt aside.
std::map<std::string, std::string> folderState(const TempFolder& folder)
{
  std::map<std::string, std::string> state;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
  {
    const std::string name = entry.path().filename().string();
    struct stat st
    {};
    if (name == "stderr.txt" || ::lstat(entry.path().c_str(), &st) != 0)
      continue;
    const std::string what = S_ISLNK(st.st_mode) ? std::filesystem::read_symlink(entry.path()).string()
        : S_ISREG(st.st_mode)                    ? yarvo::test::readBytes(entry.path().string())
                                                 : std::string();
    state[name] = std::to_string(st.st_mode) + ": " + what;
  }
  return state;
}

mode_t modeOf(const std::string& path)
{
  struct stat st
  {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

/// Waits until ready() holds or the process ends; false (the process killed) after a minute.
bool waitUntil(pid_t pid, const std::function<bool()>& ready)
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int status = 0;
  while (!ready())
  {
    if (::waitpid(pid, &status, WNOHANG) != 0 || std::chrono::steady_clock::now() > deadline)
    {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

} // namespace

TEST(KorvelHostFiles, OddOutputsAreWrittenThroughARefusedOrKeepTheirMode)
{
  TempFolder folder;
  ASSERT_EQ(runHost(folder, "gen in.wav --seconds 0.05 --sine 440").code, 0);
  for (const char* name : {"real.wav", "ro.wav", "ro.state", "private.wav", "private.state", "private.png"})
    yarvo::test::writeBytes(folder.file(name), "old");
  std::filesystem::create_symlink("real.wav", folder.path() / "link.wav");
  std::filesystem::create_symlink("nothing.wav", folder.path() / "dangling.wav");
  for (const char* name : {"fifo.wav", "fifo.state", "fifo.events", "fifo.png"})
    ASSERT_EQ(::mkfifo(folder.file(name).c_str(), 0600), 0);
  for (const char* name : {"ro.wav", "ro.state"})
    ::chmod(folder.file(name).c_str(), 0444);
  for (const char* name : {"private.wav", "private.state", "private.png"})
    ::chmod(folder.file(name).c_str(), 0600);
  // A user's file that the superuser replaces stays the user's.
  yarvo::test::writeBytes(folder.file("theirs.wav"), "old");
  const bool root = ::geteuid() == 0;
  if (root)
  {
    ASSERT_EQ(::chown(folder.file("theirs.wav").c_str(), 65534, 65534), 0);
  }
  // A device node of its own (as the superuser can make one): /dev/null, here to lose nothing.
  const bool device = ::mknod(folder.file("null.state").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;

  const std::string render = "render in.wav new.wav" + kQuietMorphOff + kModule;
  const struct
  {
    std::string args;
    int code;
    const char* err;
    std::function<void()> check; ///< for a command that writes: what it wrote
  } cases[] = {
      // Refused with the reason, everything as it was, and nothing written: no output either.
      {"render in.wav fifo.wav" + kQuietMorphOff + kModule, 1, "cannot write fifo.wav: not a regular file", nullptr},
      {render + " --save-state fifo.state", 1, "cannot write fifo.state: not a regular file", nullptr},
      {render + " --save-state null.state", device ? 1 : 0, device ? "cannot write null.state: not a regular file" : "",
       nullptr},
      {"gen fifo.wav --seconds 0.05", 1, "cannot write fifo.wav: not a regular file", nullptr},
      {"gen new.wav --seconds 0.05 --events fifo.events", 1, "cannot write fifo.events: not a regular file", nullptr},
      {std::string("screenshot fifo.png ") + KORVEL_CLAP_PATH, 1, "cannot write fifo.png: not a regular file", nullptr},
      {"render in.wav ro.wav" + kQuietMorphOff + kModule, 1, "cannot write ro.wav: the file is write-protected",
       nullptr},
      {render + " --save-state ro.state", 1, "cannot write ro.state: the file is write-protected", nullptr},
      {"render in.wav dangling.wav" + kQuietMorphOff + kModule, 1,
       "cannot write dangling.wav: it is a symbolic link to no", nullptr},
      // Written through a link to the file it names; a replaced file keeps its permissions.
      {"render in.wav link.wav" + kQuietMorphOff + kModule, 0, "",
       [&] {
         EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / "link.wav"));
         EXPECT_EQ(yarvo::test::readFloatWav(folder.file("real.wav")).size(), 2400u + 24000u);
       }},
      {"render in.wav private.wav --save-state private.state" + kQuietMorphOff + kModule, 0, "",
       [&] {
         EXPECT_EQ(modeOf(folder.file("private.wav")), 0600u);
         EXPECT_EQ(modeOf(folder.file("private.state")), 0600u);
         EXPECT_GT(std::filesystem::file_size(folder.path() / "private.state"), 1000u);
       }},
      {"render in.wav theirs.wav" + kQuietMorphOff + kModule, 0, "",
       [&] {
         struct stat st
         {};
         ASSERT_EQ(::stat(folder.file("theirs.wav").c_str(), &st), 0);
         EXPECT_EQ(st.st_uid, root ? 65534u : ::geteuid());
         EXPECT_EQ(st.st_gid, root ? 65534u : ::getegid());
       }},
      {std::string("screenshot private.png ") + KORVEL_CLAP_PATH, 0, "",
       [&] {
         EXPECT_EQ(modeOf(folder.file("private.png")), 0600u);
         EXPECT_EQ(yarvo::test::readBytes(folder.file("private.png")).substr(1, 3), "PNG");
       }},
  };
  for (const auto& c : cases)
  {
    const auto before = folderState(folder);
    const Outcome o = runHost(folder, c.args, kNoHang);
    EXPECT_EQ(o.code, c.code) << c.args << "\n" << o.err;
    EXPECT_NE(o.err.find(c.err), std::string::npos) << c.args << "\n" << o.err;
    if (c.check)
      c.check();
    else if (c.code != 0)
    {
      EXPECT_TRUE(folderState(folder) == before) << c.args;
    }
    EXPECT_EQ(temporaries(folder), std::vector<std::string>{}) << c.args;
    std::filesystem::remove(folder.path() / "new.wav");
  }
}

// Messages to a pipe that nobody reads any more (korvel-host ... 2>&1 | head) are lost, but the
// work goes on: each writer finishes its files, succeeds and leaves no temporary file.
TEST(KorvelHostFiles, AClosedPipeForTheMessagesStopsNoWrite)
{
  TempFolder folder;
  ASSERT_EQ(runHost(folder, "gen in.wav --seconds 0.05 --sine 440 --amplitude 1").code, 0);
  const std::string in = folder.file("in.wav");
  const struct
  {
    std::vector<std::string> words;
    std::vector<const char*> writes;
  } writers[] = {
      // A warning while the output is written (the morph's random sounds), and the note of the file.
      {{"render", in, folder.file("random.wav"), "--module", KORVEL_CLAP_PATH}, {"random.wav"}},
      // A warning after the output is complete (clipping), then the state.
      {{"render", in, folder.file("loud.flac"), "--set", "morph active=off", "--set", "gain=12 dB", "--save-state",
        folder.file("loud.state"), "--module", KORVEL_CLAP_PATH},
       {"loud.flac", "loud.state"}},
      {{"gen", folder.file("g.wav"), "--seconds", "0.05", "--events", folder.file("g.events")}, {"g.wav", "g.events"}},
  };
  for (const auto& w : writers)
  {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    const pid_t pid = yarvo::test::spawnHostNamingTemporaries(w.words, {}, ends[1]);
    ::close(ends[1]);
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << w.words[2] << " " << status;
    for (const char* name : w.writes)
      EXPECT_FALSE(yarvo::test::readBytes(folder.file(name)).empty()) << name;
    EXPECT_EQ(temporaries(folder), std::vector<std::string>{}) << w.words[2];
  }
}

TEST(KorvelHostFiles, RefusesModulesThatAreNoFilesAndGenOptionsThatCannotTakeEffect)
{
  TempFolder folder;
  ASSERT_EQ(runHost(folder, "gen in.wav --seconds 0.05 --sine 440").code, 0);
  // A FIFO with no writer would block the loader's open for ever.
  ASSERT_EQ(::mkfifo(folder.file("fifo").c_str(), 0600), 0);
  const struct
  {
    std::string args;
    int code;
    const char* err;
    const char* absent; ///< no file of this name afterwards
    std::string prefix;
  } cases[] = {
      {"info ./fifo", 1, "cannot load ./fifo: not a regular file", nullptr, kNoHang},
      {"presets ./fifo", 1, "cannot load ./fifo: not a regular file", nullptr, kNoHang},
      {"screenshot shot.png ./fifo", 1, "korvel-host: cannot load ./fifo: not a regular file", "shot.png", kNoHang},
      {"render in.wav out.wav --quiet --module ./fifo", 1, "cannot load ./fifo: not a regular file", "out.wav",
       kNoHang},
      // gen finds its event file unwritable before it writes the audio, and says why.
      {"gen g.wav --events nofolder/g.events", 1, "cannot write nofolder/g.events: No such file or directory", "g.wav",
       ""},
      {"gen g.wav --rate 48000 --sine 24000", 2, "--sine 24000 Hz is not below half the rate (24000 Hz)", "g.wav", ""},
      {"gen g.wav --sine 440 --events g.events", 2, "a sine has none; leave out --events or --sine", "g.wav", ""},
      // A file-size limit is a failure with its reason, not a silent end.
      {"render in.wav big.wav" + kQuietMorphOff + kModule, 1, "cannot write big.wav: File too large", "big.wav",
       "ulimit -f 8; "},
  };
  for (const auto& c : cases)
  {
    const Outcome o = runHost(folder, c.args, c.prefix);
    EXPECT_EQ(o.code, c.code) << c.args << "\n" << o.err;
    EXPECT_NE(o.err.find(c.err), std::string::npos) << c.args << "\n" << o.err;
    if (c.absent)
    {
      EXPECT_FALSE(std::filesystem::exists(folder.path() / c.absent)) << c.args;
    }
  }
}

namespace
{
/// A 48 kHz mono 32-bit float WAV whose samples fill nearly all of the 4 GiB a RIFF header counts,
/// as a sparse file of silence: a render of it with its tail outgrows what RIFF and AIFF hold.
void writeSparseLongWav(const std::string& path)
{
  const uint32_t dataBytes = 0xFFFFFF00u;
  std::string header = "RIFF....WAVEfmt ";
  const auto put32 = [&](uint32_t v) { header.append(reinterpret_cast<const char*>(&v), 4); };
  const auto put16 = [&](uint16_t v) { header.append(reinterpret_cast<const char*>(&v), 2); };
  put32(16);
  put16(3); // IEEE float
  put16(1);
  put32(48000);
  put32(48000 * 4);
  put16(4);
  put16(32);
  header += "data";
  put32(dataBytes);
  const uint32_t riff = static_cast<uint32_t>(header.size() - 8) + dataBytes;
  std::memcpy(header.data() + 4, &riff, 4);
  yarvo::test::writeBytes(path, header);
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(header.size()) + dataBytes), 0);
}
} // namespace

// What a render or gen cannot hold in a RIFF or AIFF header is decided from its length before
// anything is written: a .wav file is started as RF64, an AIFF file refused with the formats that
// hold it. Long outputs are streamed: an hour at 384 kHz never sits in memory.
TEST(KorvelHostFiles, TheLengthDecidesTheContainerBeforeTheRenderStarts)
{
  TempFolder folder;
  writeSparseLongWav(folder.file("long.wav"));
  const struct
  {
    std::string args;
    const char* err;
  } refusals[] = {
      {"gen hour.aiff --seconds 3600 --rate 384000", "cannot write hour.aiff: 1382400000 frames make 10.30 GiB"},
      {"render long.wav long.aiff" + kQuietMorphOff + kModule,
       "cannot write long.aiff: 1073765760 frames make 4.00 GiB"},
  };
  for (const auto& c : refusals)
  {
    const Outcome o = runHost(folder, c.args);
    EXPECT_EQ(o.code, 1) << c.args << "\n" << o.err;
    EXPECT_NE(o.err.find(c.err), std::string::npos) << c.args << "\n" << o.err;
    EXPECT_NE(o.err.find("more than the 4 GiB an AIFF file holds; name a .wav file (written as RF64), .flac or .ogg"),
              std::string::npos)
        << o.err;
    EXPECT_EQ(temporaries(folder), std::vector<std::string>{}) << c.args;
  }

  // The header is on the disk as soon as the file is opened: its first word tells the container.
  const struct
  {
    std::vector<std::string> words;
    const char* container;
  } starts[] = {
      {{"gen", folder.file("hour.wav"), "--seconds", "3600", "--rate", "384000"}, "RF64"},
      {{"gen", folder.file("minutes.wav"), "--seconds", "600", "--rate", "384000"}, "RIFF"},
      {{"render", folder.file("long.wav"), folder.file("long-out.wav"), "--quiet", "--set", "morph active=off",
        "--module", KORVEL_CLAP_PATH},
       "RF64"},
  };
  for (const auto& c : starts)
  {
    const pid_t pid = yarvo::test::spawnHostNamingTemporaries(c.words);
    ASSERT_GT(pid, 0);
    std::string head;
    ASSERT_TRUE(waitUntil(pid, [&] {
      const auto names = temporaries(folder);
      head.assign(4, '\0');
      std::ifstream file(names.empty() ? std::string() : folder.file(names[0]), std::ios::binary);
      head.resize(file.read(head.data(), 4) ? 4 : 0);
      return head.size() == 4;
    })) << c.words[1];
    EXPECT_EQ(head, c.container) << c.words[1];
    ::kill(pid, SIGTERM);
    int status = 0;
    rusage usage{};
    ASSERT_EQ(::wait4(pid, &status, 0, &usage), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << c.words[1] << " " << status;
#if !defined(__SANITIZE_ADDRESS__) // the sanitizer's shadow memory alone is hundreds of MB
    EXPECT_LT(usage.ru_maxrss, 256 * 1024) << c.words[1]; // kB: far below the gigabytes of samples
#endif
    EXPECT_EQ(temporaries(folder), std::vector<std::string>{}) << c.words[1];
  }
}

// A signal while the state file or gen's event file is written removes its temporary file, as it
// does while the audio is written; the writer is held in the middle of that file's first write.
TEST(KorvelHostFiles, ASignalDuringTheStateOrEventWriteLeavesNothing)
{
  TempFolder folder;
  ASSERT_EQ(runHost(folder, "gen in.wav --seconds 0.05 --sine 440").code, 0);
  const struct
  {
    std::vector<std::string> words;
    const char* audio; ///< written first
    const char* second; ///< the file whose write is held
  } writers[] = {
      {{"render", folder.file("in.wav"), folder.file("out.wav"), "--quiet", "--set", "morph active=off", "--module",
        KORVEL_CLAP_PATH, "--save-state", folder.file("s.state")},
       "out.wav",
       "s.state"},
      {{"gen", folder.file("g.wav"), "--seconds", "0.05", "--events", folder.file("g.events")}, "g.wav", "g.events"},
  };
  for (const auto& w : writers)
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
    {
      std::filesystem::remove(folder.path() / w.audio);
      const pid_t pid = yarvo::test::spawnHostNamingTemporaries(w.words, {"KORVEL_STALL_TEMPORARY=2"});
      ASSERT_GT(pid, 0);
      ASSERT_TRUE(waitUntil(pid, [&] {
        return std::filesystem::exists(folder.path() / w.audio) && !temporaries(folder).empty();
      })) << w.second;
      ::kill(pid, signal);
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << w.second << " " << signal << " " << status;
      EXPECT_EQ(temporaries(folder), std::vector<std::string>{}) << w.second << " " << signal;
      EXPECT_FALSE(std::filesystem::exists(folder.path() / w.second)) << w.second << " " << signal;
    }
}

// Temporary files of writers that are gone go with the next output into their folder, whichever
// writer left them; so do those named with this process's own id, which an earlier process with
// that id left (korvel-host as the first process of a container meets them on every run).
TEST(KorvelHostFiles, LeftoversOfGoneWritersAndOfThisProcessIdAreSwept)
{
  TempFolder folder;
  ASSERT_EQ(runHost(folder, "gen in.wav --seconds 0.05 --sine 440").code, 0);
  const std::string gone = std::to_string(yarvo::test::endedProcess());
  for (const std::string& name : {".write-" + gone + "-0.tmp", ".korvel-host-" + gone + "-0.tmp"})
    yarvo::test::writeBytes(folder.file(name), "partial");
  ASSERT_EQ(runHost(folder, "gen g.wav --seconds 0.05").code, 0);
  EXPECT_EQ(temporaries(folder), std::vector<std::string>{});

  // The shell's own id is the host's: exec keeps it.
  const std::string ownLeftovers = "touch .korvel-host-$$-0.tmp .korvel-host-$$-1.tmp .write-$$-0.tmp && exec ";
  const std::string namedTemporaries = std::string("env LD_PRELOAD=") + KORVEL_NO_TMPFILE_SHIM +
      " ASAN_OPTIONS=${ASAN_OPTIONS}:verify_asan_link_order=0 ";
  for (const std::string& prefix : {ownLeftovers, ownLeftovers + namedTemporaries})
  {
    std::filesystem::remove(folder.path() / "out.wav");
    std::filesystem::remove(folder.path() / "s.state");
    const Outcome o = runHost(folder, "render in.wav out.wav --save-state s.state" + kQuietMorphOff + kModule, prefix);
    EXPECT_EQ(o.code, 0) << prefix << "\n" << o.err;
    EXPECT_EQ(temporaries(folder), std::vector<std::string>{}) << prefix;
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "out.wav")) << prefix;
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "s.state")) << prefix;
  }
}

// The editor's picture replaces the file at the path whole or not at all: a write stopped by a
// file-size limit (as by a full disk) leaves the old picture as it was.
TEST(KorvelHostFiles, AScreenshotReplacesItsPictureWholeOrNotAtAll)
{
  TempFolder folder;
  const std::string shot = std::string("screenshot shot.png ") + KORVEL_CLAP_PATH;
  ASSERT_EQ(runHost(folder, shot).code, 0);
  const std::string picture = yarvo::test::readBytes(folder.file("shot.png"));
  ASSERT_GT(picture.size(), 16u * 1024u);
  const Outcome o = runHost(folder, shot, "ulimit -f 8; ");
  EXPECT_EQ(o.code, 1) << o.err;
  EXPECT_NE(o.err.find("could not be rendered into shot.png: File too large"), std::string::npos) << o.err;
  EXPECT_TRUE(yarvo::test::readBytes(folder.file("shot.png")) == picture);
  EXPECT_EQ(temporaries(folder), std::vector<std::string>{});
}
