// Runs `korvel-host info` on the built module, as scripts/demo does.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{
struct CommandResult
{
  std::string output;
  int status = -1;
};

CommandResult run(const std::string& command)
{
  CommandResult result;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe)
    return result;
  char buffer[4096];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
    result.output.append(buffer, n);
  result.status = pclose(pipe);
  return result;
}
} // namespace

TEST(KorvelHostInfo, PrintsTheIdentityPortsAndEveryParameter)
{
  const CommandResult info = run(std::string(KORVEL_HOST_PATH) + " info " + KORVEL_CLAP_PATH);
  ASSERT_EQ(info.status, 0) << info.output;
  for (const char* expected : {"plug-in io.YarvoAudio.Korvel", "vendor       YarvoAudio", "version      1.3.0",
                               "features     audio-effect", "CLAP version 1.2.7", "\"main in\" 2 channel(s) stereo main",
                               "\"MIDI in\" dialects clap midi", "latency 0 samples", "parameters 79 (63 automatable)",
                               "0xD5BA803F  main hz", "20.0 kHz", "sat type", "TASSYM", "pt tilt"})
    EXPECT_NE(info.output.find(expected), std::string::npos) << expected;
}

TEST(KorvelHostInfo, RefusesAMissingModule)
{
  const CommandResult info = run(std::string(KORVEL_HOST_PATH) + " info /nonexistent/Korvel.clap");
  EXPECT_NE(info.status, 0);
  EXPECT_NE(info.output.find("cannot load"), std::string::npos) << info.output;
}

TEST(KorvelHostPresets, ListsTheFactoryPresetsInOrder)
{
  const CommandResult presets = run(std::string(KORVEL_HOST_PATH) + " presets " + KORVEL_CLAP_PATH);
  ASSERT_EQ(presets.status, 0) << presets.output;
  EXPECT_EQ(presets.output.rfind("  0  CLEAN MOOG\n  1  SLAG\n  2  ARK\n", 0), 0u) << presets.output;
  EXPECT_NE(presets.output.find(" 72  FLEX\n"), std::string::npos);
}
