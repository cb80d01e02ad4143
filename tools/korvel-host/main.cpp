// korvel-host: a small command-line host that loads Korvel.clap through its public entry point.
// Runs everything on its main thread.
#include "EditorCommand.h"
#include "GenCommand.h"
#include "InfoCommand.h"
#include "ModulePath.h"
#include "PresetsCommand.h"
#include "RenderCommand.h"
#include "Say.h"
#include "TextMatch.h"

#include <fmt/format.h>

#include <csignal>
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
         "         lists the plug-in's presets: its own, then the user preset files; render --preset takes\n"
         "         a listed name or index\n";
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
  say(out, "usage:\n");
  for (const Command& c : kCommands)
    say(out, "{}", c.usage());
  say(out, "  -h or --help after a command prints that command's usage\n");
}

bool isHelp(const std::string& word) { return word == "-h" || word == "--help"; }

/// True when the name ends in ".png" in any case.
bool isPngName(const std::string& name)
{
  return name.size() > 4 && equalsIgnoringCase(name.substr(name.size() - 4), ".png");
}
} // namespace

int main(int argc, char** argv)
{
  if (argc < 2)
  {
    printUsage(stderr);
    return 2;
  }
  // A file-size limit (ulimit -f) fails the write that passes it, which says so, rather than
  // ending the process without a word.
  std::signal(SIGXFSZ, SIG_IGN);
  // A closed pipe for the messages (korvel-host render ... 2>&1 | head) fails their writes, which
  // are dropped, rather than ending the process part way through a file.
  std::signal(SIGPIPE, SIG_IGN);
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
    say(stderr, "korvel-host: unknown command \"{}\"\n", command);
    printUsage(stderr);
    return 2;
  }
  // Help anywhere after the command: no option value or file name is ever "-h" or "--help".
  for (int i = 2; i < argc; ++i)
    if (isHelp(argv[i]))
    {
      say("usage:\n{}", found->usage());
      return 0;
    }
  const int words = argc - 2;
  if (found->maxWords >= 0)
  {
    for (int i = 2; i < argc; ++i)
      if (argv[i][0] == '-')
      {
        say(stderr, "korvel-host {}: unknown option {}\nusage:\n{}", command, argv[i], found->usage());
        return 2;
      }
    if (words > found->maxWords || (command == "screenshot" && words < 1))
    {
      say(stderr, "korvel-host {}: {} arguments\nusage:\n{}", command, words < 1 ? "too few" : "too many",
          found->usage());
      return 2;
    }
  }
  if (command == "render")
    return runRenderCommand(words, argv + 2, defaultModulePath());
  if (command == "gen")
    return runGenCommand(words, argv + 2);
  if (command == "screenshot" && !isPngName(argv[2]))
  {
    say(stderr, "korvel-host screenshot: {} does not end in .png; the editor is written as a PNG file\n", argv[2]);
    return 2;
  }
  // The module: the word after the files, else the first found where an install puts it.
  const int moduleWord = command == "screenshot" ? 3 : 2;
  const std::string module = moduleWord < argc ? std::string(argv[moduleWord]) : defaultModulePath();
  if (module.empty())
  {
    say(stderr, "korvel-host {}: {}\n", command, moduleNotFoundMessage("PATH after the command"));
    return 1;
  }
  if (command == "info")
    return runInfoCommand(module, stdout);
  if (command == "presets")
    return runPresetsCommand(module, stdout);
  if (command == "editor")
    return runEditorCommand(module);
  return runScreenshotCommand(argv[2], module);
}
