// A scanner's way with a module, for the module tests: loads it without keeping it mapped, has its
// editor drawn, and unloads it, as often as asked. A CLAP module's editor is drawn offscreen; a
// VST3 module's is shown in a window on the X server of DISPLAY. The program links FreeType (and
// uses it), as a host that draws with it does, but neither cairo nor librsvg nor GObject: after the
// unloads, whatever the module left behind is unreachable, and a sanitizer build's leak checker
// names it at exit; and each load of the module loads those libraries anew unless the module made
// them stay.
//   module_cycler MODULE LOADS OUT.png      (MODULE: a .clap file or a VST3 bundle's .so)
#include "framework/clap/ClapHostedPlugin.h"
#include "framework/clap/ClapModule.h"
#include "tests/module/Vst3TestHost.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
bool drawClapEditor(const char* path, const char* png, std::string& error)
{
  auto module = ClapModule::Load(path, error, /*keepMapped=*/false);
  const clap_plugin_descriptor_t* descriptor = module ? module->Descriptor(0) : nullptr;
  auto plugin = descriptor ? ClapHostedPlugin::Create(*module, descriptor->id, error) : nullptr;
  return plugin && plugin->EditorSnapshot(png, error);
}
} // namespace

int main(int argc, char** argv)
{
  if (argc != 4)
  {
    std::fprintf(stderr, "usage: module_cycler MODULE LOADS OUT.png\n");
    return 2;
  }
  const std::string path = argv[1];
  const bool clap = path.size() > 5 && path.compare(path.size() - 5, 5, ".clap") == 0;
  Display* display = clap ? nullptr : XOpenDisplay(nullptr);
  if (!clap && !display)
  {
    std::fprintf(stderr, "module_cycler: a VST3 editor needs an X server\n");
    return 1;
  }
  FT_Library ownUse = nullptr; // the host's own FreeType, which keeps the library loaded
  if (FT_Init_FreeType(&ownUse) != 0)
    return 1;
  const int loads = std::atoi(argv[2]);
  for (int load = 0; load < loads; ++load)
  {
    std::string error;
    if (!(clap ? drawClapEditor(argv[1], argv[3], error) : vst3test::ShowEditorOnce(argv[1], display, error)))
    {
      std::fprintf(stderr, "module_cycler: load %d: %s\n", load, error.c_str());
      return 1;
    }
  }
  FT_Done_FreeType(ownUse);
  if (display)
    XCloseDisplay(display);
  std::fprintf(stderr, "loaded %d times\n", loads); // stdout would not be flushed before the leak report
  return 0;
}
