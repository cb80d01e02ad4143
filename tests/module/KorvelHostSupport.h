// Running korvel-host from the tests and reading the WAV files it writes.
#pragma once

#include "../common/TempFolder.h"

#include <spawn.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace yarvo::test
{

/// korvel-host, and its words that load the built CLAP module.
inline const std::string kHostPath = KORVEL_HOST_PATH;
inline const std::string kModule = std::string(" --module ") + KORVEL_CLAP_PATH;

/// The names in the folder that end in ".tmp".
inline std::vector<std::string> temporaries(const TempFolder& folder)
{
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    if (entry.path().extension() == ".tmp")
      names.push_back(entry.path().filename().string());
  return names;
}

inline int run(const std::string& command, std::string* output = nullptr)
{
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe)
    return -1;
  char buffer[4096];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
    if (output)
      output->append(buffer, n);
  return pclose(pipe);
}

struct Outcome
{
  int code = -1; ///< the exit status, -1 when a signal ended the process
  std::string out, err;
};

/// Runs `korvel-host ARGS` in folder (with no display, so that nothing opens a window) after the
/// shell words in prefix; stdout and stderr apart.
inline Outcome runHost(const TempFolder& folder, const std::string& args, const std::string& prefix = "")
{
  const std::string errFile = folder.file("stderr.txt");
  Outcome outcome;
  // The braces keep the command's own stderr in errFile.
  const int status = run("{ cd " + folder.path().string() + " && " + prefix + "env -u DISPLAY " + KORVEL_HOST_PATH +
                             " " + args + " 2>" + errFile + "; }",
                         &outcome.out);
  outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.err = readBytes(errFile);
  return outcome;
}

/// Starts korvel-host with words after the program, in this process's environment and extra
/// ("NAME=VALUE"), with a stand-in for a file system that holds no unnamed files preloaded (so
/// that its temporary files have names from the start; KORVEL_STALL_TEMPORARY in extra stalls
/// one) and SIGINT, SIGTERM and SIGHUP acting as from a terminal even where this test runs with
/// them ignored, as SIGPIPE. Its stdout and stderr are output where that is a descriptor. Its
/// process id, or -1.
inline pid_t spawnHostNamingTemporaries(std::vector<std::string> words, std::vector<std::string> extra = {},
                                        int output = -1)
{
  words.insert(words.begin(), KORVEL_HOST_PATH);
  std::vector<char*> argv, envp;
  for (std::string& w : words)
    argv.push_back(w.data());
  argv.push_back(nullptr);
  // A sanitizer build's runtime would refuse to come after the preloaded library.
  const char* asanOptions = std::getenv("ASAN_OPTIONS");
  extra.push_back(std::string("LD_PRELOAD=") + KORVEL_NO_TMPFILE_SHIM);
  extra.push_back(std::string("ASAN_OPTIONS=") + (asanOptions ? asanOptions : "") + ":verify_asan_link_order=0");
  for (char** e = environ; *e; ++e)
    if (std::string_view(*e).substr(0, 13) != "ASAN_OPTIONS=")
      envp.push_back(*e);
  for (std::string& e : extra)
    envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
    sigaddset(&defaults, signal);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (output >= 0)
    for (const int fd : {1, 2})
      posix_spawn_file_actions_adddup2(&actions, output, fd);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, KORVEL_HOST_PATH, &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return spawned == 0 ? pid : -1;
}

/// The first channel of a 32-bit float WAV file (what korvel-host writes); empty when unreadable.
inline std::vector<float> readFloatWav(const std::string& path)
{
  std::ifstream file(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const auto u16 = [&](size_t at) {
    uint16_t v;
    std::memcpy(&v, bytes.data() + at, 2);
    return v;
  };
  const auto u32 = [&](size_t at) {
    uint32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  };
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    return {};
  int channels = 0;
  for (size_t pos = 12; pos + 8 <= bytes.size();)
  {
    const uint32_t size = u32(pos + 4);
    if (std::memcmp(bytes.data() + pos, "fmt ", 4) == 0 && pos + 12 <= bytes.size())
      channels = u16(pos + 10);
    if (std::memcmp(bytes.data() + pos, "data", 4) == 0 && channels > 0)
    {
      std::vector<float> samples;
      for (size_t at = pos + 8;
           at + 4 * static_cast<size_t>(channels) <= std::min<size_t>(bytes.size(), pos + 8 + size);
           at += 4 * static_cast<size_t>(channels))
      {
        float v;
        std::memcpy(&v, bytes.data() + at, 4);
        samples.push_back(v);
      }
      return samples;
    }
    pos += 8 + size + (size & 1);
  }
  return {};
}

} // namespace yarvo::test
