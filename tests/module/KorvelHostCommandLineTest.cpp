// korvel-host's command line as a user meets it: help, options that could not take effect, names
// and values, output formats and paths, bad event files, and outputs written as they are rendered.
#include "../common/TempFolder.h"
#include "KorvelHostSupport.h"
#include "tools/korvel-host/EventFile.h"
#include "core/Korvel.h"
#include "files/AppDataFolder.h"
#include "presets/PresetManager.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

extern char** environ;

using yarvo::test::kHostPath;
using yarvo::test::kModule;
using yarvo::test::Outcome;
using yarvo::test::runHost;
using yarvo::test::temporaries;

namespace
{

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
  // Files that are no preset, event or state file, and special files that must never block a read.
  std::ofstream(folder.file("empty.fxp"));
  std::filesystem::create_directory(folder.path() / "afolder.fxp");
  std::filesystem::create_symlink("loop.fxp", folder.path() / "loop.fxp");
  std::filesystem::create_symlink("/dev/zero", folder.path() / "zero.fxp");
  ASSERT_EQ(mkfifo(folder.file("fifo").c_str(), 0600), 0);
  std::filesystem::create_symlink("fifo", folder.path() / "fifo.fxp");
  const std::string lemon = yarvo::test::readBytes(yarvo::appDataPath("Presets") + "/My Lemon.fxp");
  yarvo::test::writeBytes(folder.file("cut.fxp"), lemon.substr(0, 100));
  yarvo::test::writeBytes(folder.file("text.fxp"), "a preset");
  yarvo::test::writeBytes(folder.file("two.fxp"), lemon.substr(0, 24) + std::string("\0\0\0\2", 4) + lemon.substr(28));
  yarvo::test::writeBytes(folder.file("long.events"), std::string(kMaxEventLineBytes + 1, ' '));
  std::string big;
  while (big.size() <= static_cast<size_t>(kMaxEventFileBytes))
    big += "0.000 cc 74 64\n";
  yarvo::test::writeBytes(folder.file("big.events"), big);
  // A FIFO with no writer would block a reader that waits on it: the time limit ends such a run.
  const std::string noHang = "timeout 60 ";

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
      {render, 0, "", "differs from run to run; to repeat it", nullptr, ""},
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
      // The index korvel-host presets lists is a handle too.
      {render + " --preset 20", 0, "", "", nullptr, ""},
      {render + " --preset 999", 1, "", "no preset named \"999\"", nullptr, ""},
      // A preset, state or input file refused says why, and a special file never blocks.
      {render + " --preset empty.fxp", 1, "", "cannot load the preset file empty.fxp: the file is empty", nullptr, ""},
      {render + " --preset cut.fxp", 1, "", "cannot load the preset file cut.fxp: it is cut short", nullptr, ""},
      {render + " --preset text.fxp", 1, "", "text.fxp: it is no .fxp program file", nullptr, ""},
      {render + " --preset two.fxp", 1, "", "two.fxp: it counts 2 programs, not one", nullptr, ""},
      {render + " --preset afolder.fxp", 1, "", "afolder.fxp: Is a directory", nullptr, ""},
      {render + " --preset loop.fxp", 1, "", "loop.fxp: Too many levels of symbolic links", nullptr, ""},
      {render + " --preset zero.fxp", 1, "", "zero.fxp: not a regular file", nullptr, ""},
      {render + " --preset fifo.fxp", 1, "", "fifo.fxp: not a regular file", nullptr, noHang},
      {render + " --preset nothing.fxp", 1, "", "nothing.fxp: No such file or directory", nullptr, ""},
      {render + " --load-state nothing.state", 1, "", "cannot read the state file nothing.state: No such file", nullptr,
       ""},
      {render + " --load-state fifo", 1, "", "cannot read the state file fifo: not a regular file", nullptr, noHang},
      {"render fifo out.wav" + kModule, 1, "", "cannot read fifo: not a regular file", nullptr, noHang},
      {render + " --events fifo", 1, "", "cannot read the event file fifo: not a regular file", nullptr, noHang},
      // The output format follows the name.
      {"render in.wav out.mp3" + kModule + morphOff, 2, "", "cannot write out.mp3: korvel-host writes .wav, .flac",
       "out.mp3", ""},
      {"gen out.txt", 2, "", "cannot write out.txt", "out.txt", ""},
      // Bad event files, numbers with junk, and outputs that cannot be written, with the reason,
      // found before the render.
      {render + " --events afolder", 1, "", "cannot read the event file afolder: Is a directory", nullptr, ""},
      {render + " --events /dev/zero", 1, "", "cannot read the event file /dev/zero: not a regular file", nullptr,
       noHang},
      {render + " --events long.events", 1, "", "long.events:1: the line is longer than 4096 bytes", nullptr, ""},
      {render + " --events big.events", 1, "", "the event file big.events is larger than 4 MiB", nullptr, ""},
      {render + " --block 512abc", 2, "", "--block takes 1 to 65536 frames, got 512abc", nullptr, ""},
      {render + " --tail 1x", 2, "", "--tail takes 0 to 600 seconds", nullptr, ""},
      {render + " --morph 0.5x,0.5", 2, "", "--morph wants X,Y", nullptr, ""},
      // Every number gen takes is refused with its range.
      {"gen g.wav --seconds 1s", 2, "", "--seconds takes 0.01 to 3600 seconds, got 1s", "g.wav", ""},
      {"gen g.wav --rate 4000", 2, "", "--rate takes 8000 to 384000 Hz, got 4000", "g.wav", ""},
      {"gen g.wav --bpm 0", 2, "", "--bpm takes 20 to 400, got 0", "g.wav", ""},
      {"gen g.wav --sine -1", 2, "", "--sine takes 1 to 100000 Hz, got -1", "g.wav", ""},
      {"gen g.wav --amplitude 2", 2, "", "--amplitude takes 0 to 1, got 2", "g.wav", ""},
      {"gen g.wav --amplitude", 2, "", "--amplitude takes 0 to 1, got no value", "g.wav", ""},
      // The editor is written as a PNG file: no other name is taken.
      {std::string("screenshot shot.jpg ") + KORVEL_CLAP_PATH, 2, "", "shot.jpg does not end in .png", "shot.jpg", ""},
      {"render in.wav nofolder/out.wav" + kModule + morphOff, 1, "",
       "cannot write nofolder/out.wav: No such file or directory", nullptr, ""},
      {"render in.wav unwritten.wav" + kModule + morphOff + " --save-state nofolder/s.state", 1, "",
       "cannot write nofolder/s.state: No such file or directory", "unwritten.wav", ""},
      {"render in.wav big.wav" + kModule + morphOff, 1, "", "cannot write big.wav: File too large", "big.wav",
       "trap '' XFSZ; ulimit -f 8; "},
      {"render tiny.wav tiny-out.wav --tail 0" + kModule + morphOff + " --save-state big.state", 1, "",
       "tiny-out.wav is written, but its state is not: cannot write the state file big.state: File too large",
       "big.state", "trap '' XFSZ; ulimit -f 8; "},
      // A listing that does not reach a full disk fails; a closed pipe stays quiet.
      {std::string("presets ") + KORVEL_CLAP_PATH + " >/dev/full", 1, "",
       "korvel-host presets: cannot write to the standard output: No space left on device", nullptr, ""},
      {std::string("info ") + KORVEL_CLAP_PATH + " >/dev/full", 1, "",
       "korvel-host info: cannot write to the standard output: No space left on device", nullptr, ""},
      {"--help >/dev/full", 1, "", "cannot write to the standard output", nullptr, ""},
      {std::string("presets ") + KORVEL_CLAP_PATH + " | true", 0, "", "", nullptr, ""},
      // Control characters from the command line reach the terminal escaped.
      {render + morphOff + " --set \"$(printf 'ga\\033]0;pwned\\007in=1')\"", 1, "",
       "no parameter with the key or name \"ga\\x1B]0;pwned\\x07in\"", nullptr, ""},
      {"render \"$(printf 'a\\033[2Jb')\" o.wav" + kModule, 1, "", "cannot read a\\x1B[2Jb: No such file", nullptr, ""},
      {render + morphOff + " --set \"gain=nan\"", 1, "", "nan is not a number; \"gain\" takes -24 .. 24", nullptr, ""},
  };
  for (const auto& c : cases)
  {
    const Outcome o = runHost(folder, c.args, c.prefix);
    EXPECT_EQ(o.code, c.code) << c.args << "\n" << o.err;
    EXPECT_NE(o.out.find(c.out), std::string::npos) << c.args << "\n" << o.out;
    EXPECT_NE(o.err.find(c.err), std::string::npos) << c.args << "\n" << o.err;
    EXPECT_EQ(o.err.find_first_of("\x1B\x07"), std::string::npos) << c.args << "\n" << o.err;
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

namespace
{
/// Every name in the folder with what it holds (a link's target), to show that nothing changed.
std::map<std::string, std::string> folderContents(const yarvo::test::TempFolder& folder)
{
  std::map<std::string, std::string> contents;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
  {
    const std::string name = entry.path().filename().string();
    if (name == "stderr.txt")
      continue;
    contents[name] = entry.is_symlink() ? "-> " + std::filesystem::read_symlink(entry.path()).string()
        : entry.is_directory()          ? "folder"
                                        : yarvo::test::readBytes(entry.path().string());
  }
  return contents;
}
} // namespace

TEST(KorvelHostCommandLine, RefusesToNameOneFileForTwoRolesAndLeavesEveryFileAsItWas)
{
  yarvo::test::TempFolder folder;
  ASSERT_EQ(runHost(folder, "gen dry.wav --seconds 0.1 --events notes.events").code, 0);
  ASSERT_EQ(
      runHost(folder, "render dry.wav o.wav --quiet --set \"morph active=off\" --save-state s.state" + kModule).code,
      0);
  std::filesystem::create_hard_link(folder.path() / "dry.wav", folder.path() / "hard.wav");
  std::filesystem::create_symlink("dry.wav", folder.path() / "sym.wav");
  std::filesystem::create_directory(folder.path() / "sub");
  // Files the render reads besides its input: a preset file and a module (stand-ins: the clash is
  // found before either is read, and a slip that wrote through a link reaches no real module).
  yarvo::test::writeBytes(folder.file("p.fxp"), "a preset");
  std::filesystem::create_symlink("p.fxp", folder.path() / "preset-link.wav");
  yarvo::test::writeBytes(folder.file("m.clap"), "a module");
  std::filesystem::create_symlink("m.clap", folder.path() / "module-link.wav");
  std::filesystem::create_symlink("m.clap", folder.path() / "module-link.png");
  const std::map<std::string, std::string> before = folderContents(folder);
  const std::string render = " --quiet --set \"morph active=off\"" + kModule;
  const struct
  {
    std::string args;
    const char* err;
  } cases[] = {
      {"render dry.wav dry.wav --preset \"ACID SPIT\"" + kModule, "the input dry.wav and the output dry.wav"},
      {"render dry.wav ./hard.wav" + render, "the input dry.wav and the output ./hard.wav"},
      {"render sym.wav dry.wav" + render, "the input sym.wav and the output dry.wav"},
      {"render dry.wav o.wav --save-state ./o.wav" + render, "the output o.wav and --save-state ./o.wav"},
      {"render dry.wav new.wav --save-state sub/../new.wav" + render,
       "the output new.wav and --save-state sub/../new.wav"},
      {"render dry.wav new.wav --events ./dry.wav" + render, "the input dry.wav and --events ./dry.wav"},
      {"render dry.wav new.wav --load-state s.state --save-state sub/../s.state" + render,
       "--load-state s.state and --save-state sub/../s.state"},
      {"render dry.wav new.wav --save-state notes.events --events notes.events" + render,
       "--events notes.events and --save-state notes.events"},
      {"gen new.wav --events ./new.wav", "the output new.wav and --events ./new.wav"},
      {"render dry.wav new.wav --events new.wav" + render, "the output new.wav and --events new.wav"},
      {"render dry.wav o.wav --load-state ./o.wav" + render, "the output o.wav and --load-state ./o.wav"},
      {"render dry.wav new.wav --save-state ./dry.wav" + render, "the input dry.wav and --save-state ./dry.wav"},
      {"render dry.wav preset-link.wav --preset p.fxp" + render, "the output preset-link.wav and --preset p.fxp"},
      {"render dry.wav new.wav --preset p.fxp --save-state ./p.fxp" + render,
       "--save-state ./p.fxp and --preset p.fxp"},
      {"render dry.wav module-link.wav --quiet --module ./m.clap", "the output module-link.wav and --module ./m.clap"},
      {"render dry.wav new.wav --quiet --module m.clap --save-state ./m.clap",
       "--save-state ./m.clap and --module m.clap"},
      {"screenshot module-link.png ./m.clap", "the output module-link.png and the module ./m.clap"},
  };
  for (const auto& c : cases)
  {
    const Outcome o = runHost(folder, c.args);
    EXPECT_EQ(o.code, 2) << c.args << "\n" << o.err;
    EXPECT_NE(o.err.find(std::string(c.err) + " are one file"), std::string::npos) << c.args << "\n" << o.err;
    EXPECT_TRUE(folderContents(folder) == before) << c.args;
  }
}

TEST(KorvelHostCommandLine, ARenderWarnsOfRandomSoundsExactlyWhenTwoRunsDiffer)
{
  yarvo::test::TempFolder folder;
  const yarvo::test::ScopedEnv dataHome{"XDG_DATA_HOME", (folder.path() / "data").string()};
  ASSERT_EQ(runHost(folder, "gen in.wav --seconds 0.2").code, 0);
  saveUserPreset("Morph On"); // a new instance's: the morph on, with the points' sounds in the file
  ASSERT_EQ(runHost(folder, "render in.wav s.wav --quiet --save-state saved.state" + kModule).code, 0);
  std::ofstream(folder.file("on-later.events")) << "0.1 param \"morph active\" on\n";
  const char* warning = "differs from run to run";
  const char* switchOff = "--set \"morph active=off\"";
  const struct
  {
    const char* args;
    bool random;
    const char* advice; ///< the note holds this
    const char* notAdvice; ///< the note does not hold this: it would not make the render repeatable
  } cases[] = {
      {"", true, switchOff, ""},
      {" --set \"morph active=off\"", false, "", ""},
      {" --preset \"acid spit\"", false, "", ""},
      {" --preset \"acid spit\" --set \"morph active=on\"", true, "--load-state FILE", switchOff},
      {" --preset \"acid spit\" --events on-later.events", true, "--load-state FILE", switchOff},
      {" --preset \"morph on\"", false, "", ""},
      {" --load-state saved.state", false, "", ""},
      {" --load-state saved.state --preset \"acid spit\" --set \"morph active=on\"", false, "", ""},
  };
  for (const auto& c : cases)
  {
    std::string bytes[2], err;
    for (int run = 0; run < 2; ++run)
    {
      const Outcome o = runHost(folder, std::string("render in.wav out.wav --quiet") + c.args + kModule);
      ASSERT_EQ(o.code, 0) << c.args << "\n" << o.err;
      bytes[run] = yarvo::test::readBytes(folder.file("out.wav"));
      err = o.err;
    }
    const bool warned = err.find(warning) != std::string::npos;
    EXPECT_EQ(warned, bytes[0] != bytes[1]) << c.args << "\n" << err;
    EXPECT_EQ(warned, c.random) << c.args << "\n" << err;
    EXPECT_NE(err.find(c.advice), std::string::npos) << c.args << "\n" << err;
    if (*c.notAdvice)
    {
      EXPECT_EQ(err.find(c.notAdvice), std::string::npos) << c.args << "\n" << err;
    }
  }
}

TEST(KorvelHostCommandLine, AMissingModuleNamesEveryPlaceSearched)
{
  yarvo::test::TempFolder folder;
  // A korvel-host with no module beside it, none in ../lib/clap and none in $HOME/.clap.
  std::filesystem::create_directory(folder.path() / "bin");
  std::filesystem::copy_file(kHostPath, folder.path() / "bin" / "korvel-host");
  const std::string host = folder.file("bin/korvel-host");
  const std::string places[] = {folder.file("bin/Korvel.clap"), folder.file("lib/clap/Korvel.clap"),
                                folder.file(".clap/Korvel.clap")};
  const struct
  {
    std::string args;
    const char* way; ///< how to name the module
  } cases[] = {{"info", "PATH after the command"},
               {"render " + folder.file("in.wav") + " " + folder.file("out.wav"), "--module PATH"}};
  ASSERT_EQ(yarvo::test::run(host + " gen " + folder.file("in.wav") + " --seconds 0.1"), 0);
  for (const auto& c : cases)
  {
    std::string output;
    EXPECT_NE(yarvo::test::run("HOME=" + folder.path().string() + " " + host + " " + c.args, &output), 0) << c.args;
    for (const std::string& place : places)
      EXPECT_NE(output.find(place), std::string::npos) << c.args << "\n" << output;
    EXPECT_NE(output.find(c.way), std::string::npos) << c.args << "\n" << output;
  }
}

// A render killed while its output is written: SIGINT and SIGTERM remove its temporary file; what a
// SIGKILL leaves where the folder holds no unnamed files (a preloaded stand-in for FUSE, NFS or SMB),
// or a kill between linking the unnamed file in and renaming it (the temporary files of a process
// that is gone), the next write to that folder removes, the output's and the state file's.
TEST(KorvelHostCommandLine, AKilledRenderLeavesNoTemporaryFileThatTheNextRunKeeps)
{
  yarvo::test::TempFolder folder;
  ASSERT_EQ(runHost(folder, "gen in.wav --seconds 0.1 --sine 440").code, 0);
  const struct
  {
    int signal;
    bool left; ///< the kill leaves the temporary file
  } cases[] = {{SIGINT, false}, {SIGTERM, false}, {SIGKILL, true}};
  for (const auto& c : cases)
  {
    // Ten minutes of output: the render is still writing when the signal comes.
    const pid_t pid =
        yarvo::test::spawnHostNamingTemporaries({"render", folder.file("in.wav"), folder.file("out.wav"), "--module",
                                                 KORVEL_CLAP_PATH, "--quiet", "--preset", "SLUDGE", "--tail", "600"});
    ASSERT_GT(pid, 0);
    // The temporary file is named from the start here: wait for it (or the process's end, a failure).
    int status = 0;
    pid_t ended = 0;
    while (temporaries(folder).empty() && (ended = waitpid(pid, &status, WNOHANG)) == 0)
      usleep(2000);
    ASSERT_EQ(ended, 0) << "the render ended before it was signalled";
    kill(pid, c.signal);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << c.signal << " " << status;
    EXPECT_EQ(temporaries(folder).size(), c.left ? 1u : 0u) << c.signal;
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "out.wav")) << c.signal;
  }
  // What a kill between the link and the rename leaves, for both writers; another process's name stays.
  const std::string gone = std::to_string(yarvo::test::endedProcess());
  for (const std::string& name :
       {".korvel-host-" + gone + "-0.tmp", ".write-" + gone + "-0.tmp", ".write-" + gone + "-3.tmp.keep"})
    yarvo::test::writeBytes(folder.file(name), "partial");
  ASSERT_EQ(runHost(folder, "render in.wav out.wav --quiet --preset SLUDGE --save-state s.state" + kModule).code, 0);
  EXPECT_EQ(temporaries(folder), std::vector<std::string>{});
  EXPECT_TRUE(std::filesystem::exists(folder.path() / (".write-" + gone + "-3.tmp.keep")));
}
