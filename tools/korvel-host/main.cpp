// korvel-host: a small command-line host that loads Korvel.clap through its public entry point.
// Runs everything on its main thread.
#include "EditorCommand.h"
#include "GenCommand.h"
#include "InfoCommand.h"
#include "ModulePath.h"
#include "PresetsCommand.h"
#include "RenderCommand.h"

#include <fmt/format.h>

#include <string>

namespace
{
void printUsage()
{
  fmt::print(stderr,
             "usage:\n"
             "  korvel-host info [PATH]\n"
             "         prints the module's plug-ins: descriptor, ports, latency and every parameter\n"
             "         (PATH defaults to Korvel.clap beside korvel-host, else where cmake --install put it)\n"
             "  korvel-host presets [PATH]\n"
             "         lists the plug-in's presets: its own, then the user preset files\n"
             "{}{}{}",
             renderUsage(), genUsage(), editorUsage());
}
} // namespace

int main(int argc, char** argv)
{
  if (argc < 2)
  {
    printUsage();
    return 2;
  }
  const std::string command = argv[1];
  if (command == "info" && argc <= 3)
    return runInfoCommand(argc == 3 ? argv[2] : defaultModulePath(), stdout);
  if (command == "presets" && argc <= 3)
    return runPresetsCommand(argc == 3 ? argv[2] : defaultModulePath(), stdout);
  if (command == "render")
    return runRenderCommand(argc - 2, argv + 2, defaultModulePath());
  if (command == "gen")
    return runGenCommand(argc - 2, argv + 2);
  if (command == "editor" && argc <= 3)
    return runEditorCommand(argc == 3 ? argv[2] : defaultModulePath());
  if (command == "screenshot" && (argc == 3 || argc == 4))
    return runScreenshotCommand(argv[2], argc == 4 ? argv[3] : defaultModulePath());
  printUsage();
  return 2;
}
