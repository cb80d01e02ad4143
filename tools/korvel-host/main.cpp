// korvel-host: a small command-line host that loads Korvel.clap through its public entry point.
// Runs everything on its main thread.
#include "EditorCommand.h"
#include "GenCommand.h"
#include "InfoCommand.h"
#include "ModulePath.h"
#include "PresetsCommand.h"
#include "RenderCommand.h"

#include <fmt/format.h>

#include <cstdio>
#include <string>

namespace
{
const char* infoUsage()
{
  return "  korvel-host info [PATH]\n"
         "         prints the module's plug-ins: descriptor, ports, latency and every parameter with\n"
         "         its key (PATH defaults to Korvel.clap beside korvel-host, else where cmake --install put it)\n";
}

const char* presetsUsage()
{
  return "  korvel-host presets [PATH]\n"
         "         lists the plug-in's presets: its own, then the user preset files\n";
}

struct Command
{
  const char* name;
  const char* (*usage)();
  int maxWords; ///< the words after the command for the commands that take only files; -1: its own parser
};

constexpr Command kCommands[] = {
    {"info", infoUsage, 1}, {"presets", presetsUsage, 1}, {"render", renderUsage, -1},
    {"gen", genUsage, -1},  {"editor", editorUsage, 1},   {"screenshot", screenshotUsage, 2},
};

void printUsage(std::FILE* out)
{
  fmt::print(out, "usage:\n");
  for (const Command& c : kCommands)
    fmt::print(out, "{}", c.usage());
  fmt::print(out, "  -h or --help after a command prints that command's usage\n");
}

bool isHelp(const std::string& word) { return word == "-h" || word == "--help"; }
} // namespace

int main(int argc, char** argv)
{
  if (argc < 2)
  {
    printUsage(stderr);
    return 2;
  }
  const std::string command = argv[1];
  if (isHelp(command) || command == "help")
  {
    printUsage(stdout);
    return 0;
  }
  const Command* found = nullptr;
  for (const Command& c : kCommands)
    if (command == c.name)
      found = &c;
  if (!found)
  {
    fmt::print(stderr, "korvel-host: unknown command \"{}\"\n", command);
    printUsage(stderr);
    return 2;
  }
  // Help anywhere after the command: no option value or file name is ever "-h" or "--help".
  for (int i = 2; i < argc; ++i)
    if (isHelp(argv[i]))
    {
      fmt::print("usage:\n{}", found->usage());
      return 0;
    }
  const int words = argc - 2;
  if (found->maxWords >= 0)
  {
    for (int i = 2; i < argc; ++i)
      if (argv[i][0] == '-')
      {
        fmt::print(stderr, "korvel-host {}: unknown option {}\nusage:\n{}", command, argv[i], found->usage());
        return 2;
      }
    if (words > found->maxWords || (command == "screenshot" && words < 1))
    {
      fmt::print(stderr, "korvel-host {}: {} arguments\nusage:\n{}", command, words < 1 ? "too few" : "too many",
                 found->usage());
      return 2;
    }
  }
  const auto wordOr = [&](int i, const std::string& fallback) { return i < argc ? std::string(argv[i]) : fallback; };
  if (command == "info")
    return runInfoCommand(wordOr(2, defaultModulePath()), stdout);
  if (command == "presets")
    return runPresetsCommand(wordOr(2, defaultModulePath()), stdout);
  if (command == "render")
    return runRenderCommand(words, argv + 2, defaultModulePath());
  if (command == "gen")
    return runGenCommand(words, argv + 2);
  if (command == "editor")
    return runEditorCommand(wordOr(2, defaultModulePath()));
  return runScreenshotCommand(argv[2], wordOr(3, defaultModulePath()));
}
