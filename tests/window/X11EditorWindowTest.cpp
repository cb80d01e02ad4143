// The X11 editor window: real X events (synthesised with XTest) reach the control under the
// pointer, the window follows the editor's size, and the platform services (clipboard, cursors,
// prompts) work against the X server.
#include <gtest/gtest.h> // before the X headers, whose macros (None, Bool) clash with it

#include "framework/os/X11Connect.h"
#include "framework/graphics/X11EditorWindow.h"

#include "core/Korvel.h"
#include "framework/graphics/IEventInjector.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/IPanelControl.h"
#include "framework/graphics/ITextEntryControl.h"
#include "framework/os/AtomicFileWrite.h"
#include "framework/os/FilePrompt.h"
#include "framework/plugin/WDL_String.h"
#include "tests/common/TempFolder.h"
#include "tests/graphics/EditorFixture.h"
#include "ui/PresetStripControl.h"
#include "vocab/ControlTags.h"
#include "vocab/Params.h"
// The X headers last: their macros clash with names above.
#include "framework/os/X11Clipboard.h"
#include "tests/window/X11TestSupport.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <atomic>
#include <thread>

namespace
{
using yarvo::test::HostWindow;
using yarvo::test::PumpUntil;

class DropRecorder : public RecordingControl
{
public:
  using RecordingControl::RecordingControl;
  void OnDrop(const char* path) override { mEvents.push_back(std::string("drop ") + path); }
  void OnTextEntryCompletion(const char* str, int) override { mEvents.push_back(std::string("text ") + str); }
};

/// An editor of 300 x 200 with a recording control at (50, 50)-(150, 150), embedded at the host
/// window's origin (which is the root's origin, so root and window coordinates agree).
class X11EditorWindowTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
      GTEST_SKIP() << "no DISPLAY: this test needs an X server";
    mDelegate.mMakeGraphicsFunc = [this] { return new IGraphics(mDelegate, 300, 200, 60, mScale); };
    mDelegate.mLayoutFunc = [this](IGraphics* g) {
      g->AttachPanelBackground(IColor(255, 60, 60, 60));
      g->EnableMouseOver(true);
      mControl = new DropRecorder(IRECT(50.f, 50.f, 150.f, 150.f));
      g->AttachControl(mControl);
      if (mCornerResizer)
      {
        g->SetScaleLimits(0.5f, 10.f); // room to grow past the screen
        g->AttachCornerResizer(20.f, EUIResizerMode::Scale);
      }
    };
    mHost = std::make_unique<HostWindow>();
    ASSERT_TRUE(mHost->Ok());
    mWindow = std::make_unique<X11EditorWindow>(mDelegate);
    ASSERT_TRUE(mWindow->Create());
    ASSERT_TRUE(mWindow->Open(mHost->Id()));
    ASSERT_TRUE(mWindow->Show(true));
    Frames(5);
  }
  void TearDown() override
  {
    mWindow.reset();
    mHost.reset();
  }

  /// Runs frames as the frame timer would.
  void Frames(int n)
  {
    for (int i = 0; i < n; ++i)
    {
      mWindow->OnFrameTimer();
      mHost->Drain();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  bool WaitForEvent(const std::string& event)
  {
    return PumpUntil([&] { return Has(event); }, [&] { Frames(1); });
  }
  bool Has(const std::string& event) const
  {
    return std::find(mControl->mEvents.begin(), mControl->mEvents.end(), event) != mControl->mEvents.end();
  }
  /// XTest input through the host's connection (another client, like the user's devices).
  void MoveTo(int x, int y)
  {
    XTestFakeMotionEvent(mHost->GetDisplay(), -1, x, y, CurrentTime);
    XFlush(mHost->GetDisplay());
  }
  void Button(unsigned button, bool press)
  {
    XTestFakeButtonEvent(mHost->GetDisplay(), button, press, CurrentTime);
    XFlush(mHost->GetDisplay());
  }
  void Key(KeySym sym)
  {
    Display* d = mHost->GetDisplay();
    const KeyCode code = XKeysymToKeycode(d, sym);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    XFlush(d);
  }

  /// A new editor window at the scale, with the corner resizer or without.
  void Reopen(float scale, bool cornerResizer)
  {
    mWindow.reset();
    mScale = scale;
    mCornerResizer = cornerResizer;
    mWindow = std::make_unique<X11EditorWindow>(mDelegate);
    ASSERT_TRUE(mWindow->Create());
    ASSERT_TRUE(mWindow->Open(mHost->Id()));
    ASSERT_TRUE(mWindow->Show(true));
    Frames(3);
  }
  /// The editor window's size as the X server has it.
  std::pair<int, int> XSize() const
  {
    XWindowAttributes attrs;
    XGetWindowAttributes(mWindow->GetDisplay(), mWindow->GetWindow(), &attrs);
    return {attrs.width, attrs.height};
  }

  FakeDelegate mDelegate;
  float mScale = 1.f;
  bool mCornerResizer = false;
  DropRecorder* mControl = nullptr;
  std::unique_ptr<HostWindow> mHost;
  std::unique_ptr<X11EditorWindow> mWindow;
};

TEST_F(X11EditorWindowTest, PointerEventsReachTheControlUnderThePointer)
{
  int baseline = 0;
  XTestQueryExtension(mHost->GetDisplay(), &baseline, &baseline, &baseline, &baseline);
  MoveTo(10, 10); // over the panel first
  Frames(3);
  MoveTo(100, 100);
  ASSERT_TRUE(WaitForEvent("over"));
  Button(1, true);
  ASSERT_TRUE(WaitForEvent("down"));
  MoveTo(120, 100);
  ASSERT_TRUE(WaitForEvent("drag"));
  EXPECT_FLOAT_EQ(mControl->mLastX, 120.f);
  MoveTo(250, 100); // the drag stays with the pressed control outside its bounds
  ASSERT_TRUE(PumpUntil([&] { return mControl->mLastX == 250.f; }, [&] { Frames(1); }));
  Button(1, false);
  ASSERT_TRUE(WaitForEvent("up"));
  MoveTo(100, 100);
  Button(4, true);
  Button(4, false);
  ASSERT_TRUE(WaitForEvent("wheel 1"));
  Button(5, true);
  Button(5, false);
  ASSERT_TRUE(WaitForEvent("wheel -1"));
}

TEST_F(X11EditorWindowTest, SecondQuickPressIsADoubleClick)
{
  MoveTo(90, 90);
  Frames(2);
  Button(1, true);
  Button(1, false);
  Button(1, true);
  Button(1, false);
  ASSERT_TRUE(WaitForEvent("dbl"));
  EXPECT_EQ(std::count(mControl->mEvents.begin(), mControl->mEvents.end(), "down"), 1);
}

TEST_F(X11EditorWindowTest, KeysTypedAfterAClickReachTheEditor)
{
  MoveTo(100, 100);
  Frames(2);
  Button(1, true);
  Button(1, false);
  ASSERT_TRUE(WaitForEvent("up"));
  Key(XK_Escape);
  ASSERT_TRUE(WaitForEvent("key 27 "));
  Key(XK_a);
  ASSERT_TRUE(WaitForEvent("key 65 a"));
}

TEST_F(X11EditorWindowTest, LosingTheFocusCommitsTheTextEntry)
{
  MoveTo(100, 100);
  Frames(2);
  Button(1, true);
  Button(1, false);
  ASSERT_TRUE(WaitForEvent("up"));
  IGraphics& g = *mWindow->GetGraphics();
  g.CreateTextEntry(*mControl, IText(12.f), mControl->GetRECT(), "4.5");
  Key(XK_7);
  ASSERT_TRUE(PumpUntil([&] { return g.GetTextEntryControl()->GetText() == "7"; }, [&] { Frames(1); }));
  XSetInputFocus(mHost->GetDisplay(), mHost->Id(), RevertToParent, CurrentTime);
  XFlush(mHost->GetDisplay());
  ASSERT_TRUE(WaitForEvent("text 7"));
  EXPECT_FALSE(g.IsTextEntryOpen());
}

TEST_F(X11EditorWindowTest, LeavingTheWindowEndsTheHover)
{
  MoveTo(100, 100);
  ASSERT_TRUE(WaitForEvent("over"));
  MoveTo(600, 600); // outside the editor, over the host window
  ASSERT_TRUE(WaitForEvent("out"));
}

TEST_F(X11EditorWindowTest, FramesRepaintOnlyWhatIsDirty)
{
  EXPECT_EQ(mHost->PixelAt(100, 100).R, 255) << "the recording control is red";
  EXPECT_EQ(mHost->PixelAt(20, 20).R, 60) << "the panel";
  IGraphics& g = *mWindow->GetGraphics();
  const int painted = g.PaintCount();
  const int draws = mControl->mDraws;
  Frames(3);
  EXPECT_EQ(g.PaintCount(), painted) << "nothing dirty, nothing painted";
  mControl->mColor = COLOR_GREEN;
  mControl->SetDirty(false);
  Frames(1);
  EXPECT_EQ(g.PaintCount(), painted + 1);
  EXPECT_EQ(mControl->mDraws, draws + 1);
  const IColor c = mHost->PixelAt(100, 100);
  EXPECT_EQ(c.R, 0);
  EXPECT_EQ(c.G, 255);
}

// An event that one of our own calls read into Xlib's queue leaves the connection unreadable, so no
// descriptor would announce it: the window does not rest while one waits there.
TEST_F(X11EditorWindowTest, AnEventWaitingInTheQueueKeepsTheWindowAwake)
{
  Frames(3);
  ASSERT_TRUE(mWindow->IsResting());
  XEvent expose{};
  expose.xexpose.type = Expose;
  expose.xexpose.display = mWindow->GetDisplay();
  expose.xexpose.window = mWindow->GetWindow();
  expose.xexpose.width = expose.xexpose.height = 10;
  XPutBackEvent(mWindow->GetDisplay(), &expose);
  EXPECT_FALSE(mWindow->IsResting());
  Frames(2); // a frame takes it
  EXPECT_TRUE(mWindow->IsResting());
}

TEST_F(X11EditorWindowTest, WindowFollowsTheEditorsSizeAndScale)
{
  uint32_t w = 0, h = 0;
  mWindow->GetPixelSize(w, h);
  EXPECT_EQ(w, 300u);
  EXPECT_EQ(h, 200u);
  uint32_t askedW = 0, askedH = 0;
  mWindow->mOnResize = [&](uint32_t width, uint32_t height) {
    askedW = width;
    askedH = height;
    return true;
  };
  ASSERT_TRUE(mWindow->SetScale(2.0));
  Frames(3);
  EXPECT_EQ(askedW, 600u);
  EXPECT_EQ(askedH, 400u);
  XWindowAttributes attrs;
  XGetWindowAttributes(mWindow->GetDisplay(), mWindow->GetWindow(), &attrs);
  EXPECT_EQ(attrs.width, 600);
  EXPECT_EQ(attrs.height, 400);
  // Events are in logical coordinates: pixel (200, 200) is the control's centre at scale 2.
  MoveTo(200, 200);
  ASSERT_TRUE(WaitForEvent("over"));
  // The control is drawn at twice the size.
  EXPECT_EQ(mHost->PixelAt(290, 290).R, 255);
  EXPECT_EQ(mHost->PixelAt(310, 310).R, 60);
}

// The corner follows the pointer without passing it on either side (the scale takes the smaller
// of the two ratios), and the window never grows past the screen: a drag to the screen's corner
// stops at its edge, and a scale kept from a larger screen shrinks when the window opens.
TEST_F(X11EditorWindowTest, CornerDragsScaleWithThePointerAndStayOnTheScreen)
{
  const int screenW = DisplayWidth(mHost->GetDisplay(), DefaultScreen(mHost->GetDisplay()));
  const int screenH = DisplayHeight(mHost->GetDisplay(), DefaultScreen(mHost->GetDisplay()));
  const float fit = std::min(static_cast<float>(screenW) / 300.f, static_cast<float>(screenH) / 200.f);
  ASSERT_LT(fit, 10.f) << "the test needs a screen smaller than 3000 x 2000";
  struct Drag
  {
    const char* name;
    int dx, dy; ///< pixels from the grab point; kToCorner: to the screen's corner
  };
  constexpr int kToCorner = 1 << 20;
  const Drag drags[] = {{"right", 90, 0}, {"down", 0, 60},           {"left", -60, 0},
                        {"up", 0, -40},   {"out", 90, 60},           {"out, more right", 150, 40},
                        {"in", -90, -20}, {"in, more up", -10, -60}, {"screen corner", kToCorner, kToCorner}};
  for (const float scale : {1.f, 1.5f})
    for (const Drag& d : drags)
    {
      SCOPED_TRACE(std::string(d.name) + " at scale " + std::to_string(scale));
      Reopen(scale, true);
      const int w0 = static_cast<int>(std::ceil(300.f * scale)), h0 = static_cast<int>(std::ceil(200.f * scale));
      ASSERT_EQ(XSize(), std::make_pair(w0, h0));
      const int grabX = w0 - 5, grabY = h0 - 5; // inside the handle, 5 px from the corner
      const int toX = d.dx == kToCorner ? screenW - 1 : grabX + d.dx;
      const int toY = d.dy == kToCorner ? screenH - 1 : grabY + d.dy;
      IGraphics& g = *mWindow->GetGraphics();
      MoveTo(grabX, grabY);
      Frames(2);
      Button(1, true);
      ASSERT_TRUE(PumpUntil([&] { return g.IsUserResizing(); }, [&] { Frames(1); }));
      MoveTo((grabX + toX) / 2, (grabY + toY) / 2);
      Frames(2);
      MoveTo(toX, toY);
      Frames(4);
      Button(1, false);
      ASSERT_TRUE(PumpUntil([&] { return !g.IsUserResizing(); }, [&] { Frames(1); }));
      const float want = std::min({static_cast<float>(toX + 5) / 300.f, static_cast<float>(toY + 5) / 200.f, fit});
      EXPECT_NEAR(g.GetDrawScale(), want, 1e-3f);
      EXPECT_EQ(g.GetUserScale(), g.GetDrawScale()) << "the drag chose the scale";
      const auto [w, h] = XSize();
      EXPECT_NEAR(w, 300.f * want, 1.f);
      EXPECT_NEAR(h, 200.f * want, 1.f);
      EXPECT_LE(w, screenW);
      EXPECT_LE(h, screenH);
    }
  // A scale kept from a larger screen: the window opens at the largest that fits.
  Reopen(8.f, true);
  EXPECT_NEAR(mWindow->GetGraphics()->GetDrawScale(), fit, 1e-3f);
  const auto [w, h] = XSize();
  EXPECT_LE(w, screenW);
  EXPECT_LE(h, screenH);
  EXPECT_TRUE(w == screenW || h == screenH) << w << " x " << h;
}

// The editor takes the room from its host window's place to the screen's edges (a window below a
// toolbar keeps its bottom and its corner handle on the screen), and answers that size before it is
// embedded, at least against the screen.
TEST_F(X11EditorWindowTest, AKeptScaleShrinksToTheRoomBelowAndRightOfTheHostsWindow)
{
  const int screenW = DisplayWidth(mHost->GetDisplay(), DefaultScreen(mHost->GetDisplay()));
  const int screenH = DisplayHeight(mHost->GetDisplay(), DefaultScreen(mHost->GetDisplay()));
  const auto fitted = [](int roomW, int roomH) {
    return std::min(static_cast<float>(roomW) / 300.f, static_cast<float>(roomH) / 200.f);
  };
  {
    mScale = 8.f;
    mCornerResizer = true; // (scales up to 10)
    X11EditorWindow window(mDelegate);
    ASSERT_TRUE(window.Create());
    uint32_t w = 0, h = 0;
    window.GetPixelSize(w, h);
    EXPECT_NEAR(w, 300.f * fitted(screenW, screenH), 1.f) << "before it is embedded: the screen's room";
    EXPECT_LE(w, static_cast<uint32_t>(screenW));
    EXPECT_LE(h, static_cast<uint32_t>(screenH));
  }
  const struct
  {
    int x, y; ///< the host window's place
  } places[] = {{0, 0}, {0, 300}, {500, 0}, {200, 600}};
  for (const auto& p : places)
  {
    SCOPED_TRACE("host window at " + std::to_string(p.x) + ", " + std::to_string(p.y));
    mHost->Place(p.x, p.y);
    Reopen(8.f, true);
    const float want = fitted(screenW - p.x, screenH - p.y);
    EXPECT_NEAR(mWindow->GetGraphics()->GetDrawScale(), want, 1e-3f);
    const auto [w, h] = XSize();
    EXPECT_LE(p.x + w, screenW);
    EXPECT_LE(p.y + h, screenH);
    EXPECT_FLOAT_EQ(mWindow->GetGraphics()->GetUserScale(), 8.f) << "the fit leaves the user's scale";
  }
}

// The host's window fits the editor: a smaller one shrinks it, a larger one gives back what a fit
// took, up to the user's scale and never past it; the user's scale itself stays.
TEST_F(X11EditorWindowTest, AHostsWindowFitsTheEditorUpToTheUsersScale)
{
  Reopen(1.5f, false);
  const struct
  {
    uint32_t w, h; ///< the host window's size
    float scale; ///< the editor's scale then
    bool exact; ///< the editor fills the window
  } steps[] = {{300, 200, 1.f, true},     {390, 260, 1.3f, true},  {330, 400, 1.1f, false},
               {2000, 2000, 1.5f, false}, {600, 300, 1.5f, false}, {450, 300, 1.5f, true}};
  for (const auto& s : steps)
  {
    SCOPED_TRACE(std::to_string(s.w) + " x " + std::to_string(s.h));
    EXPECT_EQ(mWindow->FitToHostSize(s.w, s.h), s.exact);
    Frames(1);
    EXPECT_NEAR(mWindow->GetGraphics()->GetDrawScale(), s.scale, 1e-3f);
    EXPECT_NEAR(XSize().first, 300.f * s.scale, 1.f);
    EXPECT_FLOAT_EQ(mWindow->GetGraphics()->GetUserScale(), 1.5f);
  }
}

TEST_F(X11EditorWindowTest, ClipboardRoundTripsTextWithAnotherClient)
{
  const std::string text = "layout ÿ ☃ 𝄞 line\nnext";
  WDL_String got;
  ASSERT_TRUE(mWindow->GetGraphics()->SetTextInClipboard(text.c_str()));

  // Another client reads it while the editor serves the request from its event loop.
  std::atomic<bool> done{false};
  std::string read;
  std::thread other([&] {
    Display* d = os::OpenX11Display();
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    {
      os::X11Clipboard clipboard(d, w);
      clipboard.GetText(read, 3000);
      // Now the other client owns the clipboard and serves it until the editor has read it.
      clipboard.SetText("from the other client ✓");
      done = true;
      while (done)
      {
        while (XPending(d) > 0)
        {
          XEvent e;
          XNextEvent(d, &e);
          clipboard.HandleEvent(e);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    }
    XDestroyWindow(d, w);
    XCloseDisplay(d);
  });
  const bool served = PumpUntil([&] { return done.load(); }, [&] { mWindow->ProcessEvents(); });
  bool pasted = false;
  if (served)
  {
    // The editor lost the selection; its next read asks the new owner.
    PumpUntil([&] { return !mWindow->GetGraphics()->GetTextFromClipboard(got) || std::string(got.Get()) != text; },
              [&] { mWindow->ProcessEvents(); }, 1000.);
    pasted = mWindow->GetGraphics()->GetTextFromClipboard(got);
  }
  done = false;
  other.join();
  ASSERT_TRUE(served);
  EXPECT_EQ(read, text);
  ASSERT_TRUE(pasted);
  EXPECT_STREQ(got.Get(), "from the other client ✓");
}

TEST_F(X11EditorWindowTest, TwoEditorsOfOneHostShareTheClipboard)
{
  // Both editors are served by the same thread, as in a host with two instances open.
  X11EditorWindow second(mDelegate);
  ASSERT_TRUE(second.Create());
  ASSERT_TRUE(second.Open(mHost->Id()));
  ASSERT_TRUE(mWindow->GetGraphics()->SetTextInClipboard("copied in the first"));
  WDL_String got;
  ASSERT_TRUE(second.GetGraphics()->GetTextFromClipboard(got));
  EXPECT_STREQ(got.Get(), "copied in the first");
}

// The editor lives only in a host's window: without one it does not open, and nothing is left
// behind that keeps it from opening in one afterwards.
TEST_F(X11EditorWindowTest, AWindowOpensOnlyInAHostsWindow)
{
  X11EditorWindow window(mDelegate);
  ASSERT_TRUE(window.Create());
  EXPECT_FALSE(window.Open(0));
  EXPECT_EQ(window.GetDisplay(), nullptr);
  ASSERT_TRUE(window.Open(mHost->Id()));
  EXPECT_TRUE(window.Show(true));
}

TEST_F(X11EditorWindowTest, ClipboardReadGivesUpWhenTheOwnerNeverAnswers)
{
  Display* d = mHost->GetDisplay();
  const Window silent = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(d, XInternAtom(d, "CLIPBOARD", False), silent, CurrentTime);
  XSync(d, False);
  os::X11Clipboard clipboard(mWindow->GetDisplay(), mWindow->GetWindow());
  std::string text = "stale";
  EXPECT_FALSE(clipboard.GetText(text, 100));
  EXPECT_TRUE(text.empty());
  XDestroyWindow(d, silent);
}

TEST_F(X11EditorWindowTest, PromptsGoToTheInstalledPrompter)
{
  struct Answering : os::IFilePrompter
  {
    os::PromptRequest last;
    std::vector<os::PromptCompletion> pending;
    bool Prompt(const os::PromptRequest& request, os::PromptCompletion completion) override
    {
      last = request;
      pending.push_back(std::move(completion));
      return true;
    }
    void Poll() override
    {
      auto list = std::move(pending);
      for (auto& c : list)
        c("/tmp/ünï côdé/preset 1.fxp");
    }
  } prompter;
  os::SetFilePrompterOverride(&prompter);
  std::string file, dir;
  WDL_String fileName("preset"), path("/start");
  mWindow->GetGraphics()->PromptForFile(fileName, path, EFileAction::Save, "fxp",
                                        [&](const WDL_String& f, const WDL_String& p) {
                                          file = f.Get();
                                          dir = p.Get();
                                        });
  EXPECT_EQ(prompter.last.kind, os::EPromptKind::SaveFile);
  EXPECT_EQ(prompter.last.dir, "/start");
  EXPECT_EQ(prompter.last.extensions, "fxp");
  EXPECT_TRUE(file.empty()) << "the answer comes later, from the frame";
  Frames(1);
  os::SetFilePrompterOverride(nullptr);
  EXPECT_EQ(file, "/tmp/ünï côdé/preset 1.fxp");
  EXPECT_EQ(dir, "/tmp/ünï côdé");
}

TEST_F(X11EditorWindowTest, WithoutADialogProgramThePathIsTypedInTheEditor)
{
  yarvo::test::TempFolder empty;
  const yarvo::test::ScopedEnv path("PATH", empty.path().string());
  IGraphics& g = *mWindow->GetGraphics();
  std::vector<std::string> answers;
  WDL_String dir("/home/me");
  // The start folder opens selected: typed text replaces it; after End it follows it; Ctrl+A
  // selects it all again.
  const struct
  {
    std::vector<IKeyPress> first; ///< before "/x" is typed
    const char* answer;
  } cases[] = {{{}, "/x"},
               {{IKeyPress("", kVK_END)}, "/home/me/x"},
               {{IKeyPress("", kVK_END), IKeyPress("a", kVK_A, false, true)}, "/x"}};
  for (const auto& c : cases)
  {
    answers.clear();
    g.PromptForDirectory(dir, [&](const WDL_String&, const WDL_String& chosen) { answers.push_back(chosen.Get()); });
    ASSERT_TRUE(g.IsTextEntryOpen());
    for (const IKeyPress& key : c.first)
      g.OnKeyDown(0.f, 0.f, key);
    g.OnKeyDown(0.f, 0.f, IKeyPress("/", '/'));
    g.OnKeyDown(0.f, 0.f, IKeyPress("x", kVK_A + ('x' - 'a')));
    g.OnKeyDown(0.f, 0.f, IKeyPress("", kVK_RETURN));
    Frames(2);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], c.answer);
  }

  // Esc cancels: the answer is empty, and the strip goes away.
  const int controls = g.NControls();
  g.PromptForDirectory(dir, [&](const WDL_String&, const WDL_String& chosen) { answers.push_back(chosen.Get()); });
  EXPECT_EQ(g.NControls(), controls + 1);
  g.OnKeyDown(0.f, 0.f, IKeyPress("", kVK_ESCAPE));
  Frames(2);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[1], "");
  EXPECT_EQ(g.NControls(), controls);
}

TEST_F(X11EditorWindowTest, WithoutADialogProgramASaveNeedsAFileName)
{
  yarvo::test::TempFolder empty;
  const yarvo::test::ScopedEnv path("PATH", empty.path().string());
  yarvo::test::TempFolder presets;
  const std::string folder = presets.path().string();
  IGraphics& g = *mWindow->GetGraphics();
  std::vector<std::string> answers;
  WDL_String file(""), dir(folder.c_str());
  g.PromptForFile(file, dir, EFileAction::Save, "fxp",
                  [&](const WDL_String& chosen, const WDL_String&) { answers.push_back(chosen.Get()); });
  ASSERT_TRUE(g.IsTextEntryOpen());
  EXPECT_EQ(g.GetTextEntryControl()->GetText(), folder + "/");

  // Return on the folder itself answers nothing: the entry stays open for the name.
  g.OnKeyDown(0.f, 0.f, IKeyPress("", kVK_RETURN));
  Frames(2);
  EXPECT_TRUE(answers.empty());
  ASSERT_TRUE(g.IsTextEntryOpen());
  EXPECT_EQ(g.GetTextEntryControl()->GetText(), folder + "/");

  g.OnKeyDown(0.f, 0.f, IKeyPress("x", kVK_A + ('x' - 'a')));
  g.OnKeyDown(0.f, 0.f, IKeyPress("", kVK_RETURN));
  Frames(2);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0], folder + "/x.fxp");
  EXPECT_FALSE(g.IsTextEntryOpen());
}

// What is typed follows the start folder (nothing of it is selected), and a bare name or a relative
// path answers inside the folder shown, never in the host's working folder, as a clean path with
// the expected extension.
TEST_F(X11EditorWindowTest, WithoutADialogProgramATypedNameGoesIntoTheFolderShown)
{
  yarvo::test::TempFolder empty;
  const yarvo::test::ScopedEnv path("PATH", empty.path().string());
  yarvo::test::TempFolder presets;
  const std::string folder = presets.path().string();
  IGraphics& g = *mWindow->GetGraphics();
  IEventInjector input(g);
  const struct
  {
    EFileAction action;
    std::string typed;
    bool eraseStart;
    std::string answer;
  } cases[] = {
      {EFileAction::Save, "Wobble", false, folder + "/Wobble.fxp"},
      {EFileAction::Open, "bad.fxp", false, folder + "/bad.fxp"},
      {EFileAction::Open, "My Bass", false, folder + "/My Bass.fxp"},
      {EFileAction::Open, "Old.FXP", false, folder + "/Old.FXP"},
      {EFileAction::Save, "My.Bass", false, folder + "/My.Bass.fxp"},
      {EFileAction::Save, "Wobble", true, folder + "/Wobble.fxp"},
      {EFileAction::Save, "sub/../Presets//./Lead", true, folder + "/Presets/Lead.fxp"},
      {EFileAction::Open, "/elsewhere/a.fxp", true, "/elsewhere/a.fxp"},
      {EFileAction::Open, "/elsewhere/x/../a", true, "/elsewhere/a.fxp"},
  };
  for (const auto& c : cases)
  {
    std::vector<std::string> answers;
    WDL_String file(""), dir(folder.c_str());
    g.PromptForFile(file, dir, c.action, "fxp",
                    [&](const WDL_String& chosen, const WDL_String&) { answers.push_back(chosen.Get()); });
    ASSERT_TRUE(g.IsTextEntryOpen());
    EXPECT_EQ(g.GetTextEntryControl()->GetText(), folder + "/") << "the folder, ready for a name";
    for (size_t i = 0; c.eraseStart && i <= folder.size(); ++i)
      input.Key(kVK_BACK);
    input.Type(c.typed);
    input.Key(kVK_RETURN);
    Frames(2);
    ASSERT_EQ(answers.size(), 1u) << c.typed;
    EXPECT_EQ(answers[0], c.answer);
  }
}

// A typed save onto an existing file asks first: Return again replaces it, Esc keeps it.
TEST_F(X11EditorWindowTest, WithoutADialogProgramASaveAsksBeforeReplacingAFile)
{
  yarvo::test::TempFolder empty;
  const yarvo::test::ScopedEnv path("PATH", empty.path().string());
  yarvo::test::TempFolder presets;
  const std::string folder = presets.path().string();
  ASSERT_TRUE(WriteFileAtomically(folder + "/Taken.fxp", "kept"));
  IGraphics& g = *mWindow->GetGraphics();
  IEventInjector input(g);
  for (const bool replace : {false, true})
  {
    std::vector<std::string> answers;
    WDL_String file(""), dir(folder.c_str());
    g.PromptForFile(file, dir, EFileAction::Save, "fxp",
                    [&](const WDL_String& chosen, const WDL_String&) { answers.push_back(chosen.Get()); });
    input.Type("Taken");
    input.Key(kVK_RETURN);
    Frames(2);
    EXPECT_TRUE(answers.empty()) << "no answer before the question";
    ASSERT_TRUE(g.IsTextEntryOpen());
    EXPECT_EQ(g.GetTextEntryControl()->GetText(), folder + "/Taken.fxp");
    input.Key(replace ? kVK_RETURN : kVK_ESCAPE);
    Frames(2);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], replace ? folder + "/Taken.fxp" : "");
    EXPECT_FALSE(g.IsTextEntryOpen());
  }
}

// The editor's own save and load prompts, typed into as a user without a dialog program does.
TEST(X11KorvelPrompts, ATypedPresetNameIsSavedInThePresetFolderAndShownOnTheStrip)
{
  SKIP_WITHOUT_DISPLAY();
  yarvo::test::TempFolder empty, home, work;
  const yarvo::test::ScopedEnv path("PATH", empty.path().string());
  const yarvo::test::ScopedEnv xdg("XDG_DATA_HOME", home.path().string());
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(work.path()); // where a save outside any folder would land
  {
    HostWindow host;
    ASSERT_TRUE(host.Ok());
    Korvel plugin{InstanceInfo{}};
    // Without the morph: with it the strip names the morph's sound and loads go into its points.
    plugin.SetParameterValueFromHost(yarvo::par_morph_active, 0.0, -1);
    plugin.OnIdle();
    X11EditorWindow window(plugin);
    ASSERT_TRUE(window.Create());
    ASSERT_TRUE(window.Open(host.Id()));
    IGraphics& g = *window.GetGraphics();
    IEventInjector input(g);
    auto* strip = dynamic_cast<yarvo::ui::PresetStripControl*>(g.GetControlWithTag(korvel::ui::kTagPresetStrip));
    ASSERT_NE(strip, nullptr);
    strip->collapsed = false;
    const auto answer = [&](int zone, const std::string& typed) {
      const IRECT r = strip->zoneRect(zone);
      input.Click(r.MW(), r.MH());
      ASSERT_TRUE(g.IsTextEntryOpen());
      input.Type(typed);
      input.Key(kVK_RETURN);
      for (int i = 0; i < 3; ++i)
        window.OnFrameTimer();
    };

    answer(yarvo::ui::PresetStripControl::kSaveZone, "Wobble");
    const std::filesystem::path presets = plugin.presetManager()->defaultFolder();
    EXPECT_TRUE(std::filesystem::is_regular_file(presets / "Wobble.fxp"));
    EXPECT_FALSE(std::filesystem::exists(work.path() / "Wobble.fxp"));
    EXPECT_EQ(strip->labelText(), "Wobble");

    answer(yarvo::ui::PresetStripControl::kLoadZone, "Wobble.fxp");
    EXPECT_EQ(strip->notice(), "") << "the load found the file in the folder shown";
    EXPECT_EQ(strip->labelText(), "Wobble");
    window.Close();
  }
  std::filesystem::current_path(before);
}

/// The source side of a drag and drop, on a connection of its own, driven step by step.
class XdndSource
{
public:
  XdndSource()
  {
    mDisplay = os::OpenX11Display();
    mWindow = XCreateSimpleWindow(mDisplay, DefaultRootWindow(mDisplay), 0, 0, 1, 1, 0, 0, 0);
    mUriList = Intern("text/uri-list");
    mSelection = Intern("XdndSelection");
    XSetSelectionOwner(mDisplay, mSelection, mWindow, CurrentTime);
    XSync(mDisplay, False);
  }
  ~XdndSource()
  {
    XDestroyWindow(mDisplay, mWindow);
    XCloseDisplay(mDisplay);
  }
  Atom Intern(const char* name) { return XInternAtom(mDisplay, name, False); }

  void Send(Window target, const char* type, long l1, long l2, long l3, long l4)
  {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = target;
    e.xclient.message_type = Intern(type);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(mWindow);
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(mDisplay, target, False, NoEventMask, &e);
    XFlush(mDisplay);
  }
  /// Answers requests for the dropped list and notes the target's replies.
  void Serve(const std::string& uriList)
  {
    while (XPending(mDisplay) > 0)
    {
      XEvent e;
      XNextEvent(mDisplay, &e);
      if (e.type == SelectionRequest)
      {
        const XSelectionRequestEvent& r = e.xselectionrequest;
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.requestor = r.requestor;
        reply.selection = r.selection;
        reply.target = r.target;
        reply.time = r.time;
        reply.property = r.target == mUriList ? r.property : None;
        if (reply.property != None)
          XChangeProperty(mDisplay, r.requestor, r.property, mUriList, 8, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(uriList.data()), static_cast<int>(uriList.size()));
        XSendEvent(mDisplay, r.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
        XFlush(mDisplay);
      }
      else if (e.type == ClientMessage && e.xclient.message_type == Intern("XdndStatus"))
        mAccepted = e.xclient.data.l[1] & 1;
      else if (e.type == ClientMessage && e.xclient.message_type == Intern("XdndFinished"))
        mFinished = true;
    }
  }

  Display* mDisplay;
  Window mWindow;
  Atom mUriList, mSelection;
  bool mAccepted = false;
  bool mFinished = false;
};

TEST_F(X11EditorWindowTest, DroppedFileReachesTheControlUnderThePointer)
{
  XdndSource source;
  const Window target = mWindow->GetWindow();
  const std::string list =
      "# dropped\r\nfile:///tmp/K%C3%B6rvel%20presets/bright%20lead.fxp\r\nfile:///tmp/second.fxp\r\n";
  auto step = [&] {
    mWindow->ProcessEvents();
    source.Serve(list);
  };
  source.Send(target, "XdndEnter", 5L << 24, static_cast<long>(source.mUriList), 0, 0);
  source.Send(target, "XdndPosition", 0, (120L << 16) | 80L, CurrentTime,
              static_cast<long>(source.Intern("XdndActionCopy")));
  ASSERT_TRUE(PumpUntil([&] { return source.mAccepted; }, step));
  source.Send(target, "XdndDrop", 0, CurrentTime, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return source.mFinished; }, step));
  ASSERT_TRUE(Has("drop /tmp/Körvel presets/bright lead.fxp"));

  // A drop outside the control does not reach it.
  mControl->mEvents.clear();
  source.mAccepted = source.mFinished = false;
  source.Send(target, "XdndEnter", 5L << 24, static_cast<long>(source.mUriList), 0, 0);
  source.Send(target, "XdndPosition", 0, (250L << 16) | 20L, CurrentTime,
              static_cast<long>(source.Intern("XdndActionCopy")));
  ASSERT_TRUE(PumpUntil([&] { return source.mAccepted; }, step));
  source.Send(target, "XdndDrop", 0, CurrentTime, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return source.mFinished; }, step));
  EXPECT_TRUE(mControl->mEvents.empty());
}

TEST_F(X11EditorWindowTest, OffersWithoutFilesAreRefused)
{
  XdndSource source;
  const Window target = mWindow->GetWindow();
  source.Send(target, "XdndEnter", 5L << 24, static_cast<long>(source.Intern("text/plain")), 0, 0);
  source.Send(target, "XdndPosition", 0, (100L << 16) | 100L, CurrentTime, 0);
  bool replied = false;
  PumpUntil([&] { return replied; },
            [&] {
              mWindow->ProcessEvents();
              while (XPending(source.mDisplay) > 0)
              {
                XEvent e;
                XNextEvent(source.mDisplay, &e);
                if (e.type == ClientMessage && e.xclient.message_type == source.Intern("XdndStatus"))
                {
                  replied = true;
                  source.mAccepted = e.xclient.data.l[1] & 1;
                }
              }
            });
  ASSERT_TRUE(replied);
  EXPECT_FALSE(source.mAccepted);
}

TEST_F(X11EditorWindowTest, CursorsAreSetOnTheWindow)
{
  IGraphics& g = *mWindow->GetGraphics();
  for (ECursor c : {ECursor::HAND, ECursor::SIZEALL, ECursor::IBEAM, ECursor::ARROW})
  {
    g.SetMouseCursor(c);
    EXPECT_EQ(mWindow->GetMouseCursor(), c);
  }
  g.HideMouseCursor(true, true);
  EXPECT_TRUE(mWindow->IsMouseCursorHidden());
  g.HideMouseCursor(false, true);
  EXPECT_FALSE(mWindow->IsMouseCursorHidden());
  Frames(1); // no X error on the way
}

} // namespace
