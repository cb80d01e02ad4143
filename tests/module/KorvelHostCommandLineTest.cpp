// korvel-host's command line as a user meets it: help, options that could not take effect, names
// and values, output formats and paths, bad event files, and outputs written as they are rendered.
#include "../common/TempFolder.h"
#include "KorvelHostSupport.h"
#include "core/Korvel.h"
#include "files/AppDataFolder.h"
#include "presets/PresetManager.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace
{

const std::string kHostPath = KORVEL_HOST_PATH;
const std::string kModule = std::string(" --module ") + KORVEL_CLAP_PATH;

struct Outcome
{
  int code = -1;
  std::string out, err;
};

/// Runs `korvel-host ARGS` in folder (with no display, so that nothing opens a window) after the
/// shell words in prefix; stdout and stderr apart.
Outcome runHost(const yarvo::test::TempFolder& folder, const std::string& args, const std::string& prefix = "")
{
  const std::string errFile = folder.file("stderr.txt");
  Outcome outcome;
  // The braces keep the command's own stderr in errFile.
  const int status = yarvo::test::run("{ cd " + folder.path().string() + " && " + prefix + "env -u DISPLAY " +
                                          kHostPath + " " + args + " 2>" + errFile + "; }",
                                      &outcome.out);
  outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.err = yarvo::test::readBytes(errFile);
  return outcome;
}

/// A user preset file in the data home's preset folder, as the plug-in's save writes it.
void saveUserPreset(const std::string& name)
{
  Korvel plugin{InstanceInfo{}};
  ASSERT_TRUE(plugin.presetManager()->saveFile(yarvo::appDataPath("Presets") + "/" + name + ".fxp"));
}

} // namespace

TEST(KorvelHostCommandLine, EachCommandAnswersWithItsExitCodeAndMessage)
{
  yarvo::test::TempFolder folder;
  // The user preset below stays in this test's own data home, out of the other tests' preset lists.
  const yarvo::test::ScopedEnv dataHome{"XDG_DATA_HOME", (folder.path() / "data").string()};
  ASSERT_EQ(runHost(folder, "gen in.wav --seconds 0.1 --sine 440").code, 0);
  ASSERT_EQ(runHost(folder, "gen tiny.wav --seconds 0.01 --rate 8000 --sine 440").code, 0);
  std::ofstream(folder.file("morph.events")) << "0.05 morph 0.2 0.3\n";
  std::ofstream(folder.file("off-later.events")) << "0.05 param \"morph active\" off\n";
  std::filesystem::create_directory(folder.path() / "afolder");
  saveUserPreset("My Lemon");

  const std::string render = "render in.wav out.wav" + kModule + " --quiet";
  const std::string morphOff = " --set \"morph active=off\"";
  const struct
  {
    std::string args;
    int code;
    const char* out; ///< stdout holds this
    const char* err; ///< stderr holds this
    const char* absent; ///< no file of this name in the folder afterwards
    std::string prefix; ///< shell words before the command
  } cases[] = {
      // Help: the command's usage on stdout, exit 0; "--help" is never a file name.
      {"--help", 0, "korvel-host render IN.wav", "", nullptr, ""},
      {"screenshot --help", 0, "korvel-host screenshot OUT.png", "", "--help", ""},
      {"info --help", 0, "korvel-host info [PATH]", "", nullptr, ""},
      {"presets -h", 0, "korvel-host presets [PATH]", "", nullptr, ""},
      {"render in.wav out.wav --help", 0, "korvel-host render IN.wav", "", "out.wav", ""},
      {"editor --help", 0, "korvel-host editor [PATH]", "", nullptr, ""},
      {"gen --help", 0, "korvel-host gen OUT.wav", "", "--help", ""},
      {"frobnicate", 2, "", "unknown command \"frobnicate\"", nullptr, ""},
      // Options the morph would make ineffective are refused with the way out.
      {render + " --set \"main hz=300\"", 1, "", "switch the morph off first with --set \"morph active=off\"", nullptr,
       ""},
      {render + " --preset \"ACID SPIT\" --morph 0.2,0.3", 1, "", "--morph 0.2,0.3 changes nothing: the morph is off",
       nullptr, ""},
      {render + " --preset \"ACID SPIT\" --events morph.events", 1, "",
       "morph.events:1 (par_morph_x 0.2) changes nothing: the morph is off (--preset", nullptr, ""},
      {render + " --set \"main hz=300\" --events off-later.events", 0, "", "", nullptr, ""},
      // A render of the random start sounds says so.
      {render, 0, "", "differs from run to run; --preset NAME, --load-state FILE", nullptr, ""},
      // Text values are read as a host's value entry reads them; outside the range they are refused
      // like numbers, and a text that names no value says what the parameter takes.
      {render + morphOff + " --set \"mix=50%\" --set \"main hz=1,5 khz\" --set \"preFlt B hz=A4\"" +
           " --set \"gain=-24,0 dB\"",
       0, "", "", nullptr, ""},
      {render + morphOff + " --set \"mix=150%\"", 1, "", "\"150%\" is outside 0.000 .. 1.000", nullptr, ""},
      {render + morphOff + " --set \"main hz=512abc\"", 1, "",
       "\"512abc\" is no value of \"main hz\"; it takes a plain number 1 .. 20000 or a text", nullptr, ""},
      {render + morphOff + " --set \"main hz=50000 Hz\"", 1, "", "\"50000 Hz\" is outside 1.0 Hz .. 20.0 kHz", nullptr,
       ""},
      {render + morphOff + " --set \"main hz=20 kHz\" --set \"gain=-24 dB\"", 0, "", "", nullptr, ""},
      // Names: keys shown, any case, the nearest names, an enum's values, user presets by name.
      {std::string("info ") + KORVEL_CLAP_PATH, 0, "par_main_cutoff_hz", "", nullptr, ""},
      {render + " --set \"MORPH ACTIVE=off\" --set \"PAR_MAIN_CUTOFF_HZ=300\"", 0, "", "", nullptr, ""},
      {render + morphOff + " --set \"main hzz=300\"", 1, "", "nearest: \"main hz\"", nullptr, ""},
      {render + morphOff + " --set \"main pass type=XX\"", 1, "", "it takes \"LP\", \"HP\"", nullptr, ""},
      {render + " --preset \"acid spit\"", 0, "", "", nullptr, ""},
      {render + " --preset \"acid spt\"", 1, "", "nearest: \"ACID SPIT\"", nullptr, ""},
      {render + " --preset \"my lemon\"", 0, "", "", nullptr, ""},
      // The output format follows the name.
      {"render in.wav out.mp3" + kModule + morphOff, 2, "", "cannot write out.mp3: korvel-host writes .wav, .flac",
       "out.mp3", ""},
      {"gen out.txt", 2, "", "cannot write out.txt", "out.txt", ""},
      // Bad event files, numbers with junk, and outputs that cannot be written, with the reason,
      // found before the render.
      {render + " --events afolder", 1, "", "cannot read the event file afolder: Is a directory", nullptr, ""},
      {render + " --events /dev/zero", 1, "", "/dev/zero:1: the line is longer than 4096 bytes", nullptr, ""},
      {render + " --block 512abc", 2, "", "--block takes 1 to 65536 frames, got 512abc", nullptr, ""},
      {render + " --tail 1x", 2, "", "--tail takes 0 to 600 seconds", nullptr, ""},
      {render + " --morph 0.5x,0.5", 2, "", "--morph wants X,Y", nullptr, ""},
      {"gen g.wav --seconds 1s", 2, "", "bad argument --seconds", "g.wav", ""},
      {"render in.wav nofolder/out.wav" + kModule + morphOff, 1, "",
       "cannot write nofolder/out.wav: No such file or directory", nullptr, ""},
      {"render in.wav unwritten.wav" + kModule + morphOff + " --save-state nofolder/s.state", 1, "",
       "cannot write nofolder/s.state: No such file or directory", "unwritten.wav", ""},
      {"render in.wav big.wav" + kModule + morphOff, 1, "", "cannot write big.wav: File too large", "big.wav",
       "trap '' XFSZ; ulimit -f 8; "},
      {"render tiny.wav tiny-out.wav --tail 0" + kModule + morphOff + " --save-state big.state", 1, "",
       "cannot write the state file big.state: File too large", "big.state", "trap '' XFSZ; ulimit -f 8; "},
  };
  for (const auto& c : cases)
  {
    const Outcome o = runHost(folder, c.args, c.prefix);
    EXPECT_EQ(o.code, c.code) << c.args << "\n" << o.err;
    EXPECT_NE(o.out.find(c.out), std::string::npos) << c.args << "\n" << o.out;
    EXPECT_NE(o.err.find(c.err), std::string::npos) << c.args << "\n" << o.err;
    if (c.absent)
    {
      EXPECT_FALSE(std::filesystem::exists(folder.path() / c.absent)) << c.args;
    }
  }
}

TEST(KorvelHostCommandLine, RepeatedRendersGiveIdenticalFilesInTheFormatOfTheName)
{
  yarvo::test::TempFolder folder;
  ASSERT_EQ(runHost(folder, "gen in.wav --seconds 0.2").code, 0);
  const struct
  {
    const char* name;
    const char* magic;
  } formats[] = {
      {"out.wav", "RIFF"}, {"out.flac", "fLaC"}, {"out.aiff", "FORM"}, {"out.ogg", "OggS"}, {"OUT.WAV", "RIFF"}};
  for (const auto& f : formats)
  {
    std::string first;
    for (int run = 0; run < 2; ++run)
    {
      const Outcome o =
          runHost(folder, std::string("render in.wav ") + f.name + kModule + " --quiet --preset \"ACID SPIT\"");
      ASSERT_EQ(o.code, 0) << f.name << "\n" << o.err;
      EXPECT_EQ(o.err, "") << f.name; // a preset's render repeats: no note about it
      const std::string bytes = yarvo::test::readBytes(folder.file(f.name));
      EXPECT_EQ(bytes.substr(0, 4), f.magic) << f.name;
      if (run == 0)
        first = bytes;
      else
      {
        EXPECT_TRUE(bytes == first) << f.name; // no time stamp, no random stream number
      }
    }
  }
}

TEST(KorvelHostCommandLine, AStoppedRenderLeavesNoTemporaryFileBehind)
{
  yarvo::test::TempFolder folder;
  ASSERT_EQ(runHost(folder, "gen in.wav --seconds 0.5 --sine 1000").code, 0);
  // The file-size limit stops the process in the middle of writing the output (SIGXFSZ).
  EXPECT_NE(runHost(folder, "render in.wav out.wav" + kModule + " --quiet --preset SLUDGE", "ulimit -f 8; ").code, 0);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"in.wav", "stderr.txt"}));
}

TEST(KorvelHostCommandLine, MemoryStaysBoundedAsTheOutputGrows)
{
  // The peak memory of a render with two minutes of output against one with one second: the
  // output goes to its file as it is rendered, so the difference stays far below the 46 MB the
  // longer output holds.
  yarvo::test::TempFolder folder;
  ASSERT_EQ(runHost(folder, "gen in.wav --seconds 0.1 --sine 440").code, 0);
  const auto peakKilobytes = [&](const char* tail) {
    const std::string in = folder.file("in.wav"), out = folder.file("out.wav");
    std::vector<std::string> words = {kHostPath, "render",   in,       out,      "--module", KORVEL_CLAP_PATH,
                                      "--quiet", "--preset", "SLUDGE", "--tail", tail};
    std::vector<char*> argv;
    for (std::string& w : words)
      argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, kHostPath.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
      return -1L;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      return -1L;
    return static_cast<long>(usage.ru_maxrss);
  };
  const long shortPeak = peakKilobytes("1"), longPeak = peakKilobytes("120");
  ASSERT_GT(shortPeak, 0);
  ASSERT_GT(longPeak, 0);
  EXPECT_LT(longPeak - shortPeak, 16 * 1024) << shortPeak << " kB against " << longPeak << " kB";
}
