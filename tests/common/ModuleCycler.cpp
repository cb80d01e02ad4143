// A scanner's way with the CLAP module, for the module tests: loads it without keeping it mapped,
// has its editor drawn offscreen, and unloads it, as often as asked. The program links FreeType
// (and uses it), as a host that draws with it does, but not cairo: after the unloads, whatever the
// module left behind is unreachable, and a sanitizer build's leak checker names it at exit.
//   module_cycler MODULE.clap LOADS OUT.png
#include "framework/clap/ClapHostedPlugin.h"
#include "framework/clap/ClapModule.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
  if (argc != 4)
  {
    std::fprintf(stderr, "usage: module_cycler MODULE.clap LOADS OUT.png\n");
    return 2;
  }
  FT_Library ownUse = nullptr; // the host's own FreeType, which keeps the library loaded
  if (FT_Init_FreeType(&ownUse) != 0)
    return 1;
  const int loads = std::atoi(argv[2]);
  for (int load = 0; load < loads; ++load)
  {
    std::string error;
    auto module = ClapModule::Load(argv[1], error, /*keepMapped=*/false);
    const clap_plugin_descriptor_t* descriptor = module ? module->Descriptor(0) : nullptr;
    auto plugin = descriptor ? ClapHostedPlugin::Create(*module, descriptor->id, error) : nullptr;
    if (!plugin || !plugin->EditorSnapshot(argv[3], error))
    {
      std::fprintf(stderr, "module_cycler: load %d: %s\n", load, error.c_str());
      return 1;
    }
  }
  FT_Done_FreeType(ownUse);
  std::fprintf(stderr, "loaded %d times\n", loads); // stdout would not be flushed before the leak report
  return 0;
}
