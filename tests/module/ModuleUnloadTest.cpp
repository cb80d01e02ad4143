// Both modules loaded, used and unloaded again and again, as scanners do, in a process that keeps
// cairo and FreeType loaded after the modules are gone. The test runs in a process of its own, in
// which no module was ever loaded to stay mapped.
#include "core/Korvel.h"
#include "framework/clap/ClapHostedPlugin.h"
#include "framework/clap/ClapModule.h"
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
#include <map>
#include <sstream>
#include <string>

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

bool mapped(const char* path)
{
  void* handle = dlopen(path, RTLD_LAZY | RTLD_NOLOAD);
  if (handle)
    dlclose(handle);
  return handle != nullptr;
}

/// One CLAP load: an instance draws its editor offscreen (text in several fonts and sizes).
void useClapModule(const korvel::test::TempFolder& folder)
{
  std::string error;
  auto module = ClapModule::Load(KORVEL_CLAP_PATH, error, /*keepMapped=*/false);
  ASSERT_TRUE(module) << error;
  auto plugin = ClapHostedPlugin::Create(*module, "io.YarvoAudio.Korvel", error);
  ASSERT_TRUE(plugin) << error;
  ASSERT_TRUE(plugin->EditorSnapshot(folder.file("editor.png"), error)) << error;
}

/// One VST3 load: an instance's editor is shown in a window on the X server, then closed.
void useVst3Module(Display* display)
{
  std::string error;
  auto module = vst3test::Module::Load(KORVEL_VST3_PATH, error);
  ASSERT_TRUE(module) << error;
  vst3test::Context context;
  auto instance = vst3test::Instance::Create(*module->Factory(), &context, error);
  ASSERT_TRUE(instance) << error;
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1000, 700, 0, 0, 0);
  XSync(display, False);
  vst3test::Frame frame(&context);
  vst3::PlugView* view = instance->controller->createView("editor");
  ASSERT_TRUE(view);
  ASSERT_EQ(view->setFrame(&frame), vst3::kOk);
  EXPECT_EQ(view->attached(reinterpret_cast<void*>(window), vst3::kPlatformX11), vst3::kOk);
  for (int tick = 0; tick < 3; ++tick)
    context.Fire();
  EXPECT_EQ(view->removed(), vst3::kOk);
  view->release();
  instance.reset();
  XDestroyWindow(display, window);
  XSync(display, False);
}
} // namespace

// FreeType's library and faces go with the module, and cairo keeps nothing that would call back into
// the unmapped module. Under AddressSanitizer no allocation of the loads is left unreachable.
TEST(ModuleUnload, TheFontsGoWithTheModule)
{
  if (!std::getenv(kInChild))
  {
    const int status = runInChild("ModuleUnload.TheFontsGoWithTheModule");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child ended with status " << status;
    return;
  }
  korvel::test::TempFolder folder;
  Display* display = XOpenDisplay(nullptr); // the VST3 editor needs an X server; without one only CLAP runs
  for (int load = 0; load < 3; ++load)
  {
    useClapModule(folder);
    EXPECT_FALSE(mapped(KORVEL_CLAP_PATH)) << "the CLAP module stays mapped: this test shows nothing";
    if (display)
    {
      useVst3Module(display);
      EXPECT_FALSE(mapped(KORVEL_VST3_PATH)) << "the VST3 module stays mapped: this test shows nothing";
    }
  }
  if (display)
    XCloseDisplay(display);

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
// allowed. One load: a second one in such a host stops inside librsvg, which cannot be loaded again
// in a process it was unloaded from (it registers its types in GObject, which stays).
TEST(ModuleUnload, NothingOfTheModulesFreeTypeOutlivesItInAHostWithoutCairo)
{
#if !defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "needs the sanitizer build's leak checker";
#endif
  korvel::test::TempFolder folder;
  const std::string command = std::string("ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 ") + KORVEL_MODULE_CYCLER_PATH + " " +
                              KORVEL_CLAP_PATH + " 1 " + folder.file("editor.png") + " 2>&1";
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_TRUE(pipe);
  char buffer[4096];
  for (size_t n = 0; (n = fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
    output.append(buffer, n);
  pclose(pipe);
  ASSERT_NE(output.find("loaded 1 times"), std::string::npos) << output;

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
