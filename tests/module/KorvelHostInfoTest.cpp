// Runs `korvel-host info` on the built module, as scripts/demo does.
#include "core/Korvel.h"
#include "tests/module/KorvelHostSupport.h"
#include "tests/module/KorvelModuleTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
// Captured text of a command and its exit status; status stays -1 unless run() sets it.
struct CommandResult
{
  std::string output;
  int status = -1;
};

CommandResult capture(const std::string& command)
{
  CommandResult result;
  result.status = yarvo::test::run(command, &result.output);
  return result;
}
} // namespace

TEST(KorvelHostInfo, PrintsTheIdentityPortsAndEveryParameter)
{
  const CommandResult info = capture(std::string(KORVEL_HOST_PATH) + " info " + KORVEL_CLAP_PATH);
  ASSERT_EQ(info.status, 0) << info.output;
  // Built from the parameter table, so the expected count follows it instead of a fixed number.
  const std::string count = "parameters " + std::to_string(yarvo::kNumParams) + " (" +
      std::to_string(automatableParamsInTable()) + " automatable)";
  // Each fragment only has to appear somewhere in the output; their order and the lines they sit
  // on are not checked.
  for (const char* expected :
       {"plug-in io.YarvoAudio.Korvel", "vendor       YarvoAudio", "version      1.3.0", "features     audio-effect",
        "CLAP version 1.2.7", "\"main in\" 2 channel(s) stereo main", "\"MIDI in\" dialects clap midi",
        "latency 0 samples", count.c_str(), "0xD5BA803F  main hz", "20.0 kHz", "sat type", "TASSYM", "pt tilt"})
    EXPECT_NE(info.output.find(expected), std::string::npos) << expected;
}

TEST(KorvelHostInfo, RefusesAMissingModule)
{
  const CommandResult info = capture(std::string(KORVEL_HOST_PATH) + " info /nonexistent/Korvel.clap");
  EXPECT_NE(info.status, 0);
  EXPECT_NE(info.output.find("cannot load"), std::string::npos) << info.output;
}

// A module named without a slash is the file of that name in the working folder, never a library
// on the library path.
TEST(KorvelHostInfo, AModuleNamedWithoutASlashIsTheFileWhereTheUserIs)
{
  yarvo::test::TempFolder folder;
  // Gives the built module a bare name in the temporary folder where the cases run.
  std::filesystem::create_symlink(KORVEL_CLAP_PATH, folder.path() / "Korvel.clap");
  const struct
  {
    const char* args;
    int code;
    const char* says;
  } cases[] = {
      {"info Korvel.clap", 0, "plug-in io.YarvoAudio.Korvel"},
      {"info ./Korvel.clap", 0, "plug-in io.YarvoAudio.Korvel"},
      {"presets Korvel.clap", 0, "  0  CLEAN MOOG"},
      {"info libc.so.6", 1, "cannot load libc.so.6: ./libc.so.6: cannot open shared object file"},
  };
  // For libc.so.6 the bare name is tried only as ./libc.so.6, which is absent here, so the library
  // on the library path is never loaded and the command fails.
  for (const auto& c : cases)
  {
    const yarvo::test::Outcome r = yarvo::test::runHost(folder, c.args);
    EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.out << r.err;
    EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << c.args << "\n" << r.out << r.err;
  }
}

TEST(KorvelHostPresets, ListsTheFactoryPresetsInOrder)
{
  const CommandResult presets = capture(std::string(KORVEL_HOST_PATH) + " presets " + KORVEL_CLAP_PATH);
  ASSERT_EQ(presets.status, 0) << presets.output;
  // rfind from position 0 matches only at the start, so the list must begin with these three
  // entries.
  EXPECT_EQ(presets.output.rfind("  0  CLEAN MOOG\n  1  SLAG\n  2  ARK\n", 0), 0u) << presets.output;
  EXPECT_NE(presets.output.find(" 72  FLEX\n"), std::string::npos);
}

// A user preset's file name may hold any byte but the slash: each entry stays one line, the control
// characters and the backslash written as escapes.
TEST(KorvelHostPresets, PrintsEveryEntryOnOneLine)
{
  // User presets live under XDG_DATA_HOME, which the test environment must set.
  const std::filesystem::path folder = std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "Korvel" / "Presets";
  std::filesystem::create_directories(folder);
  // A newline, a terminal escape, a backslash, a tab and U+0085 would each break or disguise a
  // printed line if written raw.
  const std::filesystem::path file = folder / "two\nlines\x1b[2J\\\t\u0085.fxp";
  Korvel maker{InstanceInfo{}};
  ASSERT_TRUE(maker.SavePresetAsFXP(file.c_str()));

  const CommandResult presets = capture(std::string(KORVEL_HOST_PATH) + " presets " + KORVEL_CLAP_PATH);
  // Removed before the checks, so a failure leaves no odd file behind.
  std::filesystem::remove(file);
  ASSERT_EQ(presets.status, 0) << presets.output;
  // 74 lines are factory entries 0 to 72 plus this user entry; a raw newline in the name would
  // make 75.
  EXPECT_EQ(std::count(presets.output.begin(), presets.output.end(), '\n'), 74) << presets.output;
  const std::string escaped = "two\\nlines\\x1B[2J\\\\\\t\\u0085";
  EXPECT_NE(presets.output.find(" 73  " + escaped + "  (" + folder.string() + "/" + escaped + ".fxp)\n"),
            std::string::npos)
      << presets.output;
}
