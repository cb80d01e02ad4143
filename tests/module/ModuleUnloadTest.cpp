// Both modules loaded, used and unloaded again and again, as scanners do, in a process that keeps
// cairo and FreeType loaded after the modules are gone. The test runs in a process of its own, in
// which no module was ever loaded to stay mapped.
#include "core/Korvel.h"
#include "framework/clap/ClapHostedPlugin.h"
#include "framework/clap/ClapModule.h"
#include "framework/os/SharedPages.h"
#include "tests/common/TempFolder.h"
#include "tests/module/Vst3TestHost.h"

#include <gtest/gtest.h>
// After gtest: Xlib's macros (None among them) would break its headers.
#include <X11/Xlib.h>

#include <cairo.h>
#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

extern char** environ;

namespace
{
constexpr const char* kInChild = "KORVEL_UNLOAD_TEST_CHILD";

/// Runs this test again in a new process of this program; its exit status.
int runInChild(const char* testName)
{
  const std::string filter = std::string("--gtest_filter=") + testName;
  setenv(kInChild, "1", 1);
  char* const args[] = {const_cast<char*>("/proc/self/exe"), const_cast<char*>(filter.c_str()), nullptr};
  pid_t child = 0;
  const int spawned = posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, args, environ);
  unsetenv(kInChild);
  int status = -1;
  if (spawned != 0 || waitpid(child, &status, 0) != child)
    return -1;
  return status;
}

// The lines of this process's memory map that show the saturation curves' copy (one per run of
// its pages mapped together).
int sharedPageMappings()
{
  std::ifstream maps("/proc/self/maps");
  const std::string name = std::string("/memfd:") + yarvo::kSharedPagesName + " ";
  int count = 0;
  for (std::string line; std::getline(maps, line);)
    count += line.find(name) != std::string::npos ? 1 : 0;
  return count;
}

bool mapped(const char* path)
{
  void* handle = dlopen(path, RTLD_LAZY | RTLD_NOLOAD);
  if (handle)
    dlclose(handle);
  return handle != nullptr;
}

/// One CLAP load: an instance draws its editor offscreen (text in several fonts and sizes).
void useClapModule(const yarvo::test::TempFolder& folder)
{
  std::string error;
  auto module = ClapModule::Load(KORVEL_CLAP_PATH, error, /*keepMapped=*/false);
  ASSERT_TRUE(module) << error;
  auto plugin = ClapHostedPlugin::Create(*module, "io.YarvoAudio.Korvel", error);
  ASSERT_TRUE(plugin) << error;
  ASSERT_TRUE(plugin->EditorSnapshot(folder.file("editor.png"), error)) << error;
}

/// The output (stdout and stderr) of module_cycler run on a module; status is its own wait status
/// (the shell gives way to it).
std::string runCycler(const char* module, int loads, const std::string& png, int& status)
{
  const std::string command = std::string("exec env ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 ") +
      KORVEL_MODULE_CYCLER_PATH + " " + module + " " + std::to_string(loads) + " " + png + " 2>&1";
  std::string output;
  status = -1;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe)
    return output;
  char buffer[4096];
  for (size_t n = 0; (n = fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
    output.append(buffer, n);
  status = pclose(pipe);
  return output;
}
} // namespace

// FreeType's library and faces go with the module, and cairo keeps nothing that would call back into
// the unmapped module, nor does each load leave its copy of the saturation curves mapped. Under
// AddressSanitizer no allocation of the loads is left unreachable.
TEST(ModuleUnload, TheFontsGoWithTheModule)
{
  if (!std::getenv(kInChild))
  {
    const int status = runInChild("ModuleUnload.TheFontsGoWithTheModule");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child ended with status " << status;
    return;
  }
  yarvo::test::TempFolder folder;
  const int ownMappings = sharedPageMappings(); // this program's own copy
  Display* display = XOpenDisplay(nullptr); // the VST3 editor needs an X server; without one only CLAP runs
  for (int load = 0; load < 3; ++load)
  {
    useClapModule(folder);
    EXPECT_FALSE(mapped(KORVEL_CLAP_PATH)) << "the CLAP module stays mapped: this test shows nothing";
    if (display)
    {
      std::string error;
      ASSERT_TRUE(vst3test::ShowEditorOnce(KORVEL_VST3_PATH, display, error)) << error;
      EXPECT_FALSE(mapped(KORVEL_VST3_PATH)) << "the VST3 module stays mapped: this test shows nothing";
    }
  }
  if (display)
    XCloseDisplay(display);
  EXPECT_EQ(sharedPageMappings(), ownMappings);

  // cairo ends the scaled fonts it held over for reuse as new ones come and go: one still holding a
  // face of a module would end it by calling into the unmapped module.
  cairo_font_face_t* face = cairo_user_font_face_create();
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_matrix_t ctm;
  cairo_matrix_init_identity(&ctm);
  for (int i = 0; i < 1024; ++i)
  {
    cairo_matrix_t size;
    cairo_matrix_init_scale(&size, 1.0 + i, 1.0 + i);
    cairo_scaled_font_destroy(cairo_scaled_font_create(face, &size, &ctm, options));
  }
  cairo_font_options_destroy(options);
  cairo_font_face_destroy(face);

#if defined(__SANITIZE_ADDRESS__)
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "the report above names what the loads left";
#endif
}

// A host that keeps FreeType loaded but not cairo (as hosts that draw with FreeType themselves): what
// the module's load leaves behind is unreachable once it is unloaded, and the leak checker lists it
// at exit. None of it may be the module's FreeType library or a face of it. cairo's own FreeType
// library (made by its FreeType font map, a static of cairo's that only goes with cairo) is the one
// allowed (the module's first SVG keeps librsvg, and with it cairo, loaded for good, so it may be
// reachable still).
TEST(ModuleUnload, NothingOfTheModulesFreeTypeOutlivesItInAHostWithoutCairo)
{
#if !defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "needs the sanitizer build's leak checker";
#endif
  yarvo::test::TempFolder folder;
  int status = 0;
  const std::string output = runCycler(KORVEL_CLAP_PATH, 3, folder.file("editor.png"), status);
  ASSERT_NE(output.find("loaded 3 times"), std::string::npos) << output;

  // Objects per leak record ("... leak of B byte(s) in N object(s) allocated from:" and its frames)
  // whose allocating frame is one of FreeType's.
  std::map<std::string, long> leaked;
  std::istringstream lines(output);
  long objects = 0;
  for (std::string line; std::getline(lines, line);)
  {
    if (const size_t in = line.find(" leak of "); in != std::string::npos)
      objects = std::atol(line.c_str() + line.find(" in ", in) + 4);
    else if (line.find("    #1 ") == 0)
      for (const char* function : {"FT_New_Library", "FT_New_Size", "FT_New_Memory_Face", "FT_Open_Face"})
        if (line.find(std::string(" in ") + function + " ") != std::string::npos)
          leaked[function] += objects;
  }
  EXPECT_LE(leaked["FT_New_Library"], 1) << output;
  EXPECT_EQ(leaked["FT_New_Size"] + leaked["FT_New_Memory_Face"] + leaked["FT_Open_Face"], 0) << output;
}

// A host that links neither librsvg nor GObject loads each module, has its editor drawn and unloads
// it, again and again. librsvg registers its types in GObject, which stays loaded: a librsvg that
// went with the module and came back with its next load would find them registered and abort the
// host at the next drawing. Under AddressSanitizer the host runs with leak detection on, and the
// loads leave nothing unreachable.
TEST(ModuleUnload, ModulesDrawTheirEditorsLoadAfterLoadInAHostWithoutLibrsvg)
{
  yarvo::test::TempFolder folder;
  Display* display = XOpenDisplay(nullptr); // the VST3 editor needs an X server; without one only CLAP runs
  std::vector<const char*> modules{KORVEL_CLAP_PATH};
  if (display)
  {
    modules.push_back(KORVEL_VST3_PATH);
    XCloseDisplay(display);
  }
  for (const char* module : modules)
  {
    SCOPED_TRACE(module);
    int status = 0;
    const std::string output = runCycler(module, 4, folder.file("editor.png"), status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the host ended with status " << status << ":\n"
                                                               << output;
    EXPECT_NE(output.find("loaded 4 times"), std::string::npos) << output;
  }
}
