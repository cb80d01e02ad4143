// See EditorCommand.h.
#include "EditorCommand.h"

#include "OutputFile.h"
#include "SameFile.h"
#include "Say.h"

#include "framework/os/X11Connect.h"
#include "framework/clap/ClapHostedPlugin.h"
#include "framework/clap/ClapModule.h"
#include "framework/os/MainLoop.h"

#include <fmt/format.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <memory>
#include <poll.h>

namespace
{
constexpr const char* kPluginId = "io.YarvoAudio.Korvel";

volatile std::sig_atomic_t gInterrupted = 0;

/// Loads the module and creates its plug-in; null after printing the reason.
std::unique_ptr<ClapHostedPlugin> loadPlugin(const std::string& modulePath, std::unique_ptr<ClapModule>& module)
{
  std::string error;
  module = ClapModule::Load(modulePath, error);
  if (!module)
  {
    say(stderr, "korvel-host: {}\n", error); // the loader names the module
    return nullptr;
  }
  auto plugin = ClapHostedPlugin::Create(*module, kPluginId, error);
  if (!plugin)
    say(stderr, "korvel-host: {}\n", error);
  return plugin;
}

/// The host's own top-level window that the editor is embedded in.
class HostWindow
{
public:
  explicit HostWindow(Display* display)
    : mDisplay(display)
  {
    mWindow = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 100, 100, 0, 0, 0);
    mDeleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, mWindow, &mDeleteWindow, 1);
    XStoreName(display, mWindow, "Korvel");
    XSelectInput(display, mWindow, StructureNotifyMask);
  }
  ~HostWindow() { XDestroyWindow(mDisplay, mWindow); }
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  Window Id() const { return mWindow; }
  /// A fixed size: the editor does not resize with the window.
  void SetSize(uint32_t width, uint32_t height)
  {
    XSizeHints* hints = XAllocSizeHints();
    hints->flags = PMinSize | PMaxSize;
    hints->min_width = hints->max_width = static_cast<int>(width);
    hints->min_height = hints->max_height = static_cast<int>(height);
    XSetWMNormalHints(mDisplay, mWindow, hints);
    XFree(hints);
    XResizeWindow(mDisplay, mWindow, width, height);
    XFlush(mDisplay);
  }
  void Show()
  {
    XMapRaised(mDisplay, mWindow);
    XFlush(mDisplay);
  }
  /// Handles what arrived; false once the user closed the window.
  bool Serve()
  {
    while (XPending(mDisplay) > 0)
    {
      XEvent e;
      XNextEvent(mDisplay, &e);
      if (e.type == ClientMessage && static_cast<Atom>(e.xclient.data.l[0]) == mDeleteWindow)
        mOpen = false;
      if (e.type == DestroyNotify && e.xdestroywindow.window == mWindow)
        mOpen = false;
    }
    return mOpen;
  }

private:
  Display* mDisplay;
  Window mWindow;
  Atom mDeleteWindow;
  bool mOpen = true;
};
} // namespace

const char* editorUsage()
{
  return "  korvel-host editor [PATH]\n"
         "         opens the plug-in's editor in a window (no audio) until the window is closed\n";
}

const char* screenshotUsage()
{
  return "  korvel-host screenshot OUT.png [PATH]\n"
         "         renders the plug-in's editor into a PNG file (no display needed)\n";
}

int runEditorCommand(const std::string& modulePath)
{
  Display* display = os::OpenX11Display();
  if (!display)
  {
    say(stderr, "korvel-host: cannot open the X display (is DISPLAY set?)\n");
    return 1;
  }
  int status = 1;
  {
    std::unique_ptr<ClapModule> module;
    std::unique_ptr<ClapHostedPlugin> plugin = loadPlugin(modulePath, module);
    if (plugin)
    {
      os::MainLoop loop;
      plugin->AttachMainLoop(&loop);
      HostWindow window(display);
      plugin->mOnEditorResize = [&window, &loop](uint32_t width, uint32_t height) {
        window.SetSize(width, height);
        if (!window.Serve())
          loop.Stop();
        return true;
      };
      std::string error;
      if (plugin->OpenEditor(window.Id(), error))
      {
        const auto [width, height] = plugin->EditorSize();
        window.SetSize(width, height);
        window.Show();
        std::signal(SIGINT, [](int) { gInterrupted = 1; });
        std::signal(SIGTERM, [](int) { gInterrupted = 1; });
        auto serve = [&] {
          if (!window.Serve() || gInterrupted)
            loop.Stop();
        };
        loop.AddFd(ConnectionNumber(display), POLLIN, [&](int, int) { serve(); });
        // Events Xlib read into its queue during our own calls (a resize) do not wake the
        // descriptor: served after a resize and, as a net, twice a second (an idle editor should
        // not wake the process more than it must).
        loop.AddTimer(500, serve);
        say("korvel-host: editor open ({} x {}); close the window to quit\n", width, height);
        loop.Run();
        plugin->CloseEditor();
        status = 0;
      }
      else
        say(stderr, "korvel-host: {}\n", error);
      plugin->mOnEditorResize = nullptr;
      plugin->AttachMainLoop(nullptr);
    }
  }
  XCloseDisplay(display);
  return status;
}

int runScreenshotCommand(const std::string& outPath, const std::string& modulePath)
{
  std::string error, target;
  if (const auto clash = sameFileClash({{"the output", outPath}, {"the module", modulePath}}))
  {
    say(stderr, "korvel-host screenshot: {}\n", *clash);
    return 2;
  }
  if (!outputTarget(outPath, target, error))
  {
    say(stderr, "korvel-host screenshot: {}\n", error);
    return 1;
  }
  std::unique_ptr<ClapModule> module;
  std::unique_ptr<ClapHostedPlugin> plugin = loadPlugin(modulePath, module);
  if (!plugin)
    return 1;
  const clap_plugin_gui_t* gui = plugin->Gui();
  // The editor is created as for a window, but never given one: no display is needed.
  if (!gui || !gui->create(&plugin->Plugin(), CLAP_WINDOW_API_X11, false))
  {
    say(stderr, "korvel-host: the plug-in could not create its editor\n");
    return 1;
  }
  // The plug-in replaces the file whole or not at all.
  const bool ok = plugin->EditorSnapshot(target, error);
  const auto [width, height] = plugin->EditorSize();
  gui->destroy(&plugin->Plugin());
  if (!ok)
  {
    say(stderr, "korvel-host: {}\n", error);
    return 1;
  }
  say("korvel-host: editor ({} x {}) written to {}\n", width, height, outPath);
  return 0;
}
