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
#include <cstring>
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

bool isHelp(const std::string& word) { return word == "-h" || word == "--help"; }

/// True when the name ends in ".png" in any case.
bool isPngName(const std::string& name)
{
  return name.size() > 4 && equalsIgnoringCase(name.substr(name.size() - 4), ".png");
}

/// The module a command that takes only files names in its word at `at`, else the first found
/// where an install puts it; empty, and said, when there is none.
std::string moduleOf(const char* command, int words, char** word, int at)
{
  const std::string module = at < words ? std::string(word[at]) : defaultModulePath();
  if (module.empty())
    say(stderr, "korvel-host {}: {}\n", command, moduleNotFoundMessage("PATH after the command"));
  return module;
}

int screenshot(int words, char** word)
{
  if (!isPngName(word[0]))
  {
    say(stderr, "korvel-host screenshot: {} does not end in .png; the editor is written as a PNG file\n", word[0]);
    return 2;
  }
  const std::string module = moduleOf("screenshot", words, word, 1);
  return module.empty() ? 1 : runScreenshotCommand(word[0], module);
}

struct Command
{
  const char* name;
  const char* (*usage)();
  /// The words after the command for the commands that take only files, at least and at most;
  /// maxWords -1: the command reads its words with its own parser.
  int minWords, maxWords;
  /// Runs the command on the words after it; the process's exit code.
  int (*run)(int words, char** word);
};

constexpr Command kCommands[] = {
    {"info", infoUsage, 0, 1,
     [](int words, char** word) {
       const std::string module = moduleOf("info", words, word, 0);
       return module.empty() ? 1 : runInfoCommand(module, stdout);
     }},
    {"presets", presetsUsage, 0, 1,
     [](int words, char** word) {
       const std::string module = moduleOf("presets", words, word, 0);
       return module.empty() ? 1 : runPresetsCommand(module, stdout);
     }},
    {"render", renderUsage, 0, -1,
     [](int words, char** word) { return runRenderCommand(words, word, defaultModulePath()); }},
    {"gen", genUsage, 0, -1, runGenCommand},
    {"editor", editorUsage, 0, 1,
     [](int words, char** word) {
       const std::string module = moduleOf("editor", words, word, 0);
       return module.empty() ? 1 : runEditorCommand(module);
     }},
    {"screenshot", screenshotUsage, 1, 2, screenshot},
};

void printUsage(std::FILE* out)
{
  say(out, "usage:\n");
  for (const Command& c : kCommands)
    say(out, "{}", Verbatim{c.usage()});
  say(out, "  -h or --help after a command prints that command's usage\n");
}
/// The command's exit code, made a failure when what it wrote to stdout did not all arrive (a
/// full disk); a closed pipe (korvel-host presets | head) stays quiet.
int finish(const std::string& command, int code)
{
  const int failure = endOfOutput();
  if (failure == 0)
    return code;
  say(stderr, "korvel-host {}: cannot write to the standard output: {}\n", command, std::strerror(failure));
  return code != 0 ? code : 1;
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
    return finish(command, 0);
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
      say("usage:\n{}", Verbatim{found->usage()});
      return finish(command, 0);
    }
  const int words = argc - 2;
  if (found->maxWords >= 0)
  {
    for (int i = 2; i < argc; ++i)
      if (argv[i][0] == '-')
      {
        say(stderr, "korvel-host {}: unknown option {}\nusage:\n{}", command, argv[i], Verbatim{found->usage()});
        return 2;
      }
    if (words > found->maxWords || words < found->minWords)
    {
      say(stderr, "korvel-host {}: {} arguments\nusage:\n{}", command, words < found->minWords ? "too few" : "too many",
          Verbatim{found->usage()});
      return 2;
    }
  }
  return finish(command, found->run(words, argv + 2));
}
