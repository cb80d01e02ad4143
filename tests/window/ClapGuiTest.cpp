// The module's editor through the CLAP GUI extension, as a host uses it: embedded in a host window
// and driven by the host's main loop (timers and the X connection's descriptor).
#include <gtest/gtest.h> // before the X headers, whose macros (None, Bool) clash with it

#include "framework/clap/ClapHostedPlugin.h"
#include "framework/clap/ClapModule.h"
#include "framework/os/MainLoop.h"
#include "vocab/Params.h"
#include "tests/common/TempFolder.h"
#include "tests/window/X11TestSupport.h"

#include <cmath>

namespace
{
using yarvo::test::DragPointer;
using yarvo::test::HostWindow;

class ClapGuiTest : public yarvo::test::TempDataHome
{
protected:
  void SetUp() override
  {
    std::string error;
    mModule = ClapModule::Load(KORVEL_CLAP_PATH, error);
    ASSERT_TRUE(mModule) << error;
    mPlugin = ClapHostedPlugin::Create(*mModule, "io.YarvoAudio.Korvel", error);
    ASSERT_TRUE(mPlugin) << error;
    mPlugin->AttachMainLoop(&mLoop);
    ASSERT_TRUE(mPlugin->Gui());
  }
  void TearDown() override
  {
    mPlugin.reset();
    mModule.reset();
  }

  const clap_plugin_t* P() const { return &mPlugin->Plugin(); }
  /// Runs the host's main loop for a moment.
  void serve() { mLoop.Run(60.); }
  std::pair<int, int> size() const
  {
    const auto [w, h] = mPlugin->EditorSize();
    return {static_cast<int>(w), static_cast<int>(h)};
  }

  os::MainLoop mLoop;
  std::unique_ptr<ClapModule> mModule;
  std::unique_ptr<ClapHostedPlugin> mPlugin;
};

TEST_F(ClapGuiTest, OffersEmbeddedX11OnlyAndAFixedSize)
{
  const clap_plugin_gui_t& gui = *mPlugin->Gui();
  EXPECT_TRUE(gui.is_api_supported(P(), "x11", false));
  EXPECT_FALSE(gui.is_api_supported(P(), "x11", true));
  EXPECT_FALSE(gui.is_api_supported(P(), "win32", false));
  EXPECT_FALSE(gui.is_api_supported(P(), nullptr, false));
  EXPECT_FALSE(gui.can_resize(P()));
  uint32_t w = 0, h = 0;
  EXPECT_FALSE(gui.get_size(P(), &w, &h)) << "no size before the editor exists";

  ASSERT_TRUE(gui.create(P(), "x11", false));
  EXPECT_FALSE(gui.create(P(), "x11", false)) << "one editor at a time";
  ASSERT_TRUE(gui.get_size(P(), &w, &h));
  EXPECT_EQ(w, 940u);
  EXPECT_EQ(h, 620u) << "the morph is on by default";
  EXPECT_FALSE(gui.set_scale(P(), 2.0)) << "the user's own scale stays";
  ASSERT_TRUE(gui.get_size(P(), &w, &h));
  EXPECT_EQ(w, 940u);
  EXPECT_TRUE(gui.set_size(P(), 940, 620));
  EXPECT_FALSE(gui.set_size(P(), 500, 300));
  clap_window_t win32{};
  win32.api = "win32";
  win32.ptr = reinterpret_cast<void*>(1);
  EXPECT_FALSE(gui.set_parent(P(), &win32));
  gui.destroy(P());
  EXPECT_FALSE(gui.get_size(P(), &w, &h));
}

TEST_F(ClapGuiTest, IdleTimerRunsWithoutAnEditorAndTheFrameTimerOnlyWithOne)
{
  EXPECT_EQ(mPlugin->NTimers(), 1) << "the 20 ms idle timer from init";
  const clap_plugin_gui_t& gui = *mPlugin->Gui();
  ASSERT_TRUE(gui.create(P(), "x11", false));
  EXPECT_EQ(mPlugin->NTimers(), 2);
  gui.destroy(P());
  EXPECT_EQ(mPlugin->NTimers(), 1);
  EXPECT_EQ(mPlugin->NFds(), 0);
}

TEST_F(ClapGuiTest, ARestingEditorPausesItsFrameTimerUntilSomethingChanges)
{
  SKIP_WITHOUT_DISPLAY();
  HostWindow host;
  ASSERT_TRUE(host.Ok());
  std::string error;
  ASSERT_TRUE(mPlugin->OpenEditor(host.Id(), error)) << error;
  // (A busy machine runs the timers late: the loop is served until they rest, or for long.)
  const auto resting = [&] { return mLoop.RunUntil([&] { return mPlugin->NTimers() == 0; }, 10000.); };
  EXPECT_TRUE(resting()) << "neither the idle timer nor the frame timer runs while nothing changes";

  // The host moves a parameter: the plug-in asks for a callback on the main thread, whose idle
  // tick shows it, and both timers come back.
  ClapInputEventList in;
  in.AddParamValue(0, yarvo::kParamIds[yarvo::par_main_resonance], 0.9);
  ClapOutputEventList out;
  mPlugin->Flush(in, out);
  EXPECT_TRUE(mLoop.RunUntil([&] { return mPlugin->NTimers() == 2; }, 1000.));
  EXPECT_TRUE(resting()) << "and rests again";

  // A resting editor leaves its connection to the host's watch: an event that arrives on it (here
  // an exposure sent to the editor's window) brings the timers back.
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  ASSERT_TRUE(XQueryTree(host.GetDisplay(), host.Id(), &root, &parent, &children, &count));
  ASSERT_EQ(count, 1u);
  XEvent expose{};
  expose.xexpose.type = Expose;
  expose.xexpose.window = children[0];
  expose.xexpose.width = expose.xexpose.height = 10;
  XFree(children);
  ASSERT_TRUE(XSendEvent(host.GetDisplay(), expose.xexpose.window, False, 0, &expose));
  XFlush(host.GetDisplay());
  EXPECT_TRUE(mLoop.RunUntil([&] { return mPlugin->NTimers() == 2; }, 1000.));
  EXPECT_TRUE(resting());
  mPlugin->CloseEditor();
  EXPECT_TRUE(resting()) << "without an editor the idle timer rests too";
}

TEST_F(ClapGuiTest, SetParentWithoutADisplayFailsCleanly)
{
  const yarvo::test::ScopedEnv noServer("DISPLAY", ":9999");
  const clap_plugin_gui_t& gui = *mPlugin->Gui();
  ASSERT_TRUE(gui.create(P(), "x11", false));
  clap_window_t window{};
  window.api = "x11";
  window.x11 = 1234;
  EXPECT_FALSE(gui.set_parent(P(), &window));
  gui.destroy(P());
}

TEST_F(ClapGuiTest, EmbeddedEditorDrawsThePanelInTheHostWindow)
{
  SKIP_WITHOUT_DISPLAY();
  HostWindow host;
  ASSERT_TRUE(host.Ok());
  std::string error;
  ASSERT_TRUE(mPlugin->OpenEditor(host.Id(), error)) << error;
  EXPECT_EQ(mPlugin->NFds(), 1) << "the X connection is watched through posix-fd-support";
  mLoop.Run(300.);
  host.Drain();
  for (auto [x, y] : {std::pair{5, 5}, {720, 9}, {150, 190}}) // places the editor leaves empty
  {
    const IColor c = host.PixelAt(x, y);
    EXPECT_EQ(c.R, 60) << x << "," << y;
    EXPECT_EQ(c.G, 60);
    EXPECT_EQ(c.B, 60);
  }
  const IColor outside = host.PixelAt(960, 650);
  EXPECT_EQ(outside.R, 0x20) << "the editor covers exactly its size";
  mPlugin->CloseEditor();
  EXPECT_EQ(mPlugin->NFds(), 0);
}

// A corner drag asks the host to resize its window, and the editor ends at the size that window
// takes: the size it had when the host refuses, one that fits when the host grants less than asked
// (and says so through set_size); its own window is never larger than that.
TEST_F(ClapGuiTest, ACornerDragEndsAtTheSizeTheHostsWindowTakes)
{
  SKIP_WITHOUT_DISPLAY();
  const clap_plugin_gui_t& gui = *mPlugin->Gui();
  for (const float scale : {1.f, 1.25f}) // (the test screen is too narrow for 1.5)
    for (const bool refuse : {true, false})
    {
      SCOPED_TRACE(std::string(refuse ? "refused" : "granted in part") + " at scale " + std::to_string(scale));
      HostWindow host(1400, 1000);
      ASSERT_TRUE(host.Ok());
      std::string error;
      ASSERT_TRUE(mPlugin->OpenEditor(host.Id(), error)) << error;
      mPlugin->mOnEditorResize = nullptr; // the host takes any size: the user's scale
      const auto [w0, h0] = size();
      DragPointer(host, w0 - 5, h0 - 5, static_cast<int>(940.f * scale) - 5, static_cast<int>(620.f * scale) - 5,
                  [&] { serve(); });
      const std::pair<int, int> before = size();
      ASSERT_NEAR(before.first, 940.f * scale, 1.f);

      mPlugin->mOnEditorResize = [&](uint32_t, uint32_t) { return !refuse; };
      DragPointer(host, before.first - 5, before.second - 5, before.first + 95, before.second + 95, [&] { serve(); });
      const std::pair<int, int> granted{before.first + 40, before.second + 10};
      if (refuse)
        EXPECT_EQ(size(), before);
      else
      {
        EXPECT_GT(size().first, granted.first) << "the editor took the size it asked for";
        gui.set_size(P(), static_cast<uint32_t>(granted.first), static_cast<uint32_t>(granted.second));
        serve();
        EXPECT_LE(size().first, granted.first);
        EXPECT_LE(size().second, granted.second);
        EXPECT_GE(size().second, granted.second - 2) << "as large as the host's window takes";
      }
      EXPECT_EQ(yarvo::test::EmbeddedWindowSize(host), size());
      mPlugin->mOnEditorResize = nullptr;
      mPlugin->CloseEditor();
    }
}

// A host's window fits the editor without choosing its scale: the project is not marked, the
// editor grows back to the user's scale (no further) with the window, and the next opening takes
// the user's scale again, which get_size answers before set_parent. Embedded below a toolbar, all of
// the editor stays on the screen. A drag of its corner is the user's choice: the project is marked
// once, when it ends.
TEST_F(ClapGuiTest, AHostsWindowFitsTheEditorWithoutChangingTheUsersScale)
{
  SKIP_WITHOUT_DISPLAY();
  const clap_plugin_gui_t& gui = *mPlugin->Gui();
  const auto dirty = [&] { return mPlugin->GetRequests().stateDirty; };
  HostWindow host(1280, 1024);
  ASSERT_TRUE(host.Ok());
  const int screenW = DisplayWidth(host.GetDisplay(), DefaultScreen(host.GetDisplay()));
  const int screenH = DisplayHeight(host.GetDisplay(), DefaultScreen(host.GetDisplay()));
  constexpr float kUser = 1.2f;
  const int userW = static_cast<int>(std::ceil(940.f * kUser)), userH = static_cast<int>(std::ceil(620.f * kUser));
  ASSERT_TRUE(userW <= screenW && userH <= screenH) << "the test needs a screen of 1128 x 744 at least";
  std::string error;
  ASSERT_TRUE(mPlugin->OpenEditor(host.Id(), error)) << error;
  const auto [w0, h0] = size();
  const int marks = dirty();
  DragPointer(host, w0 - 5, h0 - 5, userW - 5, userH - 5, [&] { serve(); });
  serve();
  ASSERT_NEAR(size().first, userW, 1.f) << "the user's drag";
  EXPECT_EQ(dirty(), marks + 1) << "one mark, when the drag ends";

  const struct
  {
    uint32_t w, h; ///< the host's window
    int width; ///< the editor's width then
  } fits[] = {
      {1000, 700, 1000}, {static_cast<uint32_t>(screenW), static_cast<uint32_t>(screenH), userW}, {1000, 700, 1000}};
  for (const auto& f : fits)
  {
    SCOPED_TRACE(std::to_string(f.w) + " x " + std::to_string(f.h));
    gui.set_size(P(), f.w, f.h);
    serve();
    EXPECT_NEAR(size().first, f.width, 1.f);
    EXPECT_EQ(dirty(), marks + 1) << "nothing for the project to save";
  }
  mPlugin->CloseEditor();

  ASSERT_TRUE(gui.create(P(), "x11", false));
  EXPECT_NEAR(size().first, userW, 1.f) << "the user's scale, before set_parent";
  const int top = screenH - userH + 120; // a toolbar above leaves less room than the user's scale takes
  host.Place(0, top);
  clap_window_t window{};
  window.api = CLAP_WINDOW_API_X11;
  window.x11 = host.Id();
  ASSERT_TRUE(gui.set_parent(P(), &window));
  gui.show(P());
  serve();
  EXPECT_LT(size().second, userH);
  EXPECT_LE(top + size().second, screenH) << "the bottom and the corner handle are on the screen";
  EXPECT_EQ(yarvo::test::EmbeddedWindowSize(host), size());
  gui.destroy(P());
  EXPECT_EQ(dirty(), marks + 1);
}

TEST_F(ClapGuiTest, BadOrVanishedHostWindowsDoNotEndTheHost)
{
  SKIP_WITHOUT_DISPLAY();
  const clap_plugin_gui_t& gui = *mPlugin->Gui();
  ASSERT_TRUE(gui.create(P(), "x11", false));
  clap_window_t unknown{};
  unknown.api = "x11";
  unknown.x11 = 0x7FFFFF0; // no such window
  EXPECT_FALSE(gui.set_parent(P(), &unknown));
  gui.destroy(P());

  // The host destroys its window (and the editor's with it) before it destroys the editor.
  auto host = std::make_unique<HostWindow>();
  ASSERT_TRUE(host->Ok());
  std::string error;
  ASSERT_TRUE(mPlugin->OpenEditor(host->Id(), error)) << error;
  mLoop.Run(50.);
  host.reset();
  mLoop.Run(50.);
  mPlugin->CloseEditor();
  EXPECT_EQ(mPlugin->NFds(), 0);
}

TEST_F(ClapGuiTest, ClosingAndReopeningManyTimesLeavesNothingBehind)
{
  SKIP_WITHOUT_DISPLAY();
  HostWindow host;
  ASSERT_TRUE(host.Ok());
  for (int i = 0; i < 25; ++i)
  {
    std::string error;
    ASSERT_TRUE(mPlugin->OpenEditor(host.Id(), error)) << error;
    mLoop.Run(20.);
    mPlugin->CloseEditor();
    host.Drain();
  }
  EXPECT_EQ(mPlugin->NTimers(), 1);
  EXPECT_EQ(mPlugin->NFds(), 0);
  Window root, parent, *children = nullptr;
  unsigned n = 0;
  XQueryTree(host.GetDisplay(), host.Id(), &root, &parent, &children, &n);
  if (children)
    XFree(children);
  EXPECT_EQ(n, 0u) << "every editor window was destroyed";
}

} // namespace
