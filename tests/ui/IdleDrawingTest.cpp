// The real editor, offscreen, driven as a wrapper drives it in a host's main loop (the frame timer
// and the 20 ms idle timer, each paced as the wrappers pace them, on a fake clock): with nothing
// changing it paints nothing after its first frames and its timers rest, so the loop hardly wakes,
// on every page, with the morph on or off and with the pointer resting on a slot of the user tab in
// edit mode; a change (a host automation, a value the audio thread stores, a knob drag, the
// morph's position, the pointer) still paints, as soon as a running timer would have. The idle
// tick's passes over the controls run only when something they read changed, whatever thread or
// path changed it (a value stored on another thread, a CC setting, a preset or state load).
#include "tests/common/RecordEdits.h"
#include "core/HoverHelp.h"
#include "core/Korvel.h"
#include "vocab/Params.h"
#include "framework/graphics/IEventInjector.h"
#include "framework/graphics/IGraphics.h"
#include "framework/plugin/FrameTimerPacer.h"
#include "framework/plugin/IdleTimerPacer.h"
#include "midi_cc/CCBinding.h"
#include "vocab/ControlTags.h"
#include "ui/PresetStripControl.h"
#include "ui/TooltipBubbleControl.h"
#include "ui/UserTabPanel.h"

#include <functional>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <typeinfo>

namespace
{

struct IdleCase
{
  const char* name;
  int tab;
  bool morph;
  bool editingUserTab = false;
  bool pointerOnSlot = false; ///< the pointer rests on a slot's overlay (edit mode)
};

void PrintTo(const IdleCase& c, std::ostream* os) { *os << c.name; }

/// The host's side: its main-thread callback, asked for by the plug-in's RequestIdleTick (from any
/// thread), runs at the loop's next wake-up.
class FakeHost : public IPluginHost
{
public:
  void InformHostOfParamChange(int, double) override {}
  void BeginInformHostOfParamChange(int) override {}
  void EndInformHostOfParamChange(int) override {}
  void InformHostOfLatencyChange(int) override {}
  void InformHostOfStateChange(bool) override {}
  void RequestIdleTick() override
  {
    if (callbacks)
      callbackRequested.store(true);
  }

  /// False for a host that offers no such callback from other threads (VST3).
  bool callbacks = true;
  std::atomic<bool> callbackRequested{false};
};

/// The editor's window without a display: a frame paints the dirty area of the test's graphics.
class OffscreenWindow : public IEditorWindow
{
public:
  explicit OffscreenWindow(IGraphics& g)
    : mGraphics(g)
  {}
  bool Create() override { return true; }
  bool Open(uintptr_t) override { return true; }
  void Close() override {}
  bool Show(bool) override { return true; }
  bool SetScale(double) override { return false; }
  void GetPixelSize(uint32_t& width, uint32_t& height) const override { width = height = 0; }
  int ConnectionFd() const override { return -1; }
  void ProcessEvents() override {}
  void OnFrameTimer() override { mPainted = !mGraphics.OnFrame().Empty(); }
  int FramePeriodMs() const override { return 1000 / mGraphics.FPS(); }
  bool IsResting() const override { return !mPainted && mGraphics.IsResting(); }
  bool RenderToPNG(const char*) override { return false; }

private:
  IGraphics& mGraphics;
  bool mPainted = false;
};

class IdleEditor : public ::testing::TestWithParam<IdleCase>
{
protected:
  /// restingPeriodMs: the idle timer's slow period while it rests, 0 for none (IdleTimerPacer).
  explicit IdleEditor(int restingPeriodMs = 0)
    : mRestingPeriodMs(restingPeriodMs)
  {}

  void open(int tab, bool morph, bool editingUserTab = false)
  {
    plugin.SetHost(&host);
    plugin.SetParameterValueFromHost(yarvo::par_morph_active, morph ? 1.0 : 0.0, -1);
    yarvo::test::changeView(plugin.editor(), [&](yarvo::editor::StoredView& v) {
      v.currentTab = tab;
      v.userTabEditing = editingUserTab;
    });
    plugin.OnIdle();
    graphics.reset(plugin.mMakeGraphicsFunc());
    input = std::make_unique<IEventInjector>(*graphics);
    plugin.setClock([this] { return input->NowMs(); });
    graphics->OpenEditor();
    plugin.OnUIOpen();
    window = std::make_unique<OffscreenWindow>(*graphics);
    ASSERT_TRUE(frames.Start());
    ASSERT_TRUE(idle.Start());
  }
  void TearDown() override
  {
    idle.Stop();
    frames.Stop();
    if (graphics)
      graphics->CloseEditor();
    plugin.SetHost(nullptr);
  }

  // ---- the host's main loop on a fake clock ----
  struct Timer
  {
    bool on = false;
    int periodMs = 0;
    double dueMs = 0.;
  };
  bool startTimer(Timer& t, int periodMs)
  {
    t = {true, periodMs, input->NowMs() + periodMs};
    return true;
  }
  /// Serves the loop for ms of clock time: it sleeps until a timer is due or the plug-in asked for
  /// its main-thread callback, and counts each wake-up. Returns the frames painted.
  int run(double ms)
  {
    const int before = graphics->PaintCount();
    const double end = input->NowMs() + ms;
    for (;;)
    {
      const bool callback = host.callbackRequested.load();
      double next = callback ? input->NowMs() : end;
      for (const Timer* t : {&idleTimer, &frameTimer})
        if (t->on)
          next = std::min(next, t->dueMs);
      if (next >= end && !callback)
        break;
      input->Advance(next - input->NowMs());
      ++wakes;
      if (host.callbackRequested.exchange(false))
        idle.Wake();
      if (idleTimer.on && idleTimer.dueMs <= input->NowMs())
      {
        idleTimer.dueMs += idleTimer.periodMs;
        idle.OnTimer();
      }
      if (frameTimer.on && frameTimer.dueMs <= input->NowMs())
      {
        frameTimer.dueMs += frameTimer.periodMs;
        frames.OnFrameTimer();
      }
    }
    input->Advance(end - input->NowMs());
    mLastDirty = dirtyControls();
    return graphics->PaintCount() - before;
  }
  /// Events arrived on the window's connection: the loop wakes and hands them over.
  void events()
  {
    ++wakes;
    frames.OnEvents();
    idle.Wake();
  }
  /// Clock time until the next frame that paints (at most limitMs).
  double msUntilPainted(double limitMs = 200.)
  {
    const double start = input->NowMs();
    while (input->NowMs() - start < limitMs)
      if (run(1.) > 0)
        return input->NowMs() - start - 1.;
    return limitMs;
  }
  /// Wake-ups of the loop per second over ms of clock time (the editor must paint nothing).
  double wakesPerSecond(double ms)
  {
    const int before = wakes;
    EXPECT_EQ(run(ms), 0) << "still dirty: " << mLastDirty;
    return (wakes - before) * 1000. / ms;
  }
  /// Lets the editor settle until both timers rest.
  void settle()
  {
    run(1500.);
    EXPECT_TRUE(idle.Resting());
    EXPECT_TRUE(frames.Paused());
  }

  /// The n-th slot overlay of the user tab in edit mode (null when there are fewer).
  const yarvo::ui::UserTabPanel::CellOverlay* slotOverlay(int n)
  {
    const yarvo::ui::UserTabPanel::CellOverlay* found = nullptr;
    graphics->ForAllControls([&](IControl& c) {
      auto* overlay = dynamic_cast<const yarvo::ui::UserTabPanel::CellOverlay*>(&c);
      if (!found && overlay && !overlay->IsHidden() && !overlay->isColumnOverlay() && n-- == 0)
        found = overlay;
    });
    return found;
  }
  /// Moves the pointer onto a slot, away from its remove box.
  void restOn(const IControl& slot)
  {
    const IRECT r = slot.GetRECT();
    input->MoveTo(r.L + 0.3f * r.W(), r.MH());
    events();
  }

  /// The kinds of the controls that asked to be painted in the last frame (for failure messages).
  std::string dirtyControls()
  {
    std::string names;
    graphics->ForAllControls([&names](IControl& c) {
      if (!c.IsHidden() && c.IsDirty())
        names += std::string(typeid(c).name()) + " ";
    });
    return names;
  }

  /// A resting editor's loop wakes at most this often.
  static constexpr double kRestingWakesPerSecond = 2.;

  FakeHost host;
  Korvel plugin{InstanceInfo{}};
  std::unique_ptr<IGraphics> graphics;
  std::unique_ptr<IEventInjector> input;
  std::unique_ptr<OffscreenWindow> window;
  Timer idleTimer, frameTimer;
  const int mRestingPeriodMs;
  FrameTimerPacer frames{{[this] { return window.get(); },
                          [this] { return startTimer(frameTimer, window->FramePeriodMs()); },
                          [this] { return !(frameTimer.on = false); }, [] { return true; }}};
  IdleTimerPacer idle{plugin,
                      {[this](int periodMs) { return startTimer(idleTimer, periodMs); },
                       [this] { return !(idleTimer.on = false); },
                       [this] {
                         plugin.RunIdleTick();
                         frames.OnIdleTick();
                       },
                       [this] { return frames.Paused(); }},
                      mRestingPeriodMs};
  int wakes = 0;
  std::string mLastDirty;
};

TEST_P(IdleEditor, PaintsNothingAfterItsFirstFrames)
{
  open(GetParam().tab, GetParam().morph, GetParam().editingUserTab);
  if (GetParam().pointerOnSlot)
  {
    const auto* slot = slotOverlay(0);
    ASSERT_NE(slot, nullptr);
    restOn(*slot);
    ASSERT_TRUE(slot->isHovered());
  }
  EXPECT_GT(run(500.), 0); // the first frame paints everything
  EXPECT_EQ(run(1000.), 0) << "still dirty: " << mLastDirty;
  EXPECT_TRUE(idle.Resting()) << "the idle timer rests";
  EXPECT_TRUE(frames.Paused()) << "the frame timer rests";
  EXPECT_LE(wakesPerSecond(5000.), kRestingWakesPerSecond);
}

INSTANTIATE_TEST_SUITE_P(PagesAndMorph, IdleEditor,
                         ::testing::Values(IdleCase{"All", 0, false}, IdleCase{"Freqs", 1, false},
                                           IdleCase{"User", 2, false}, IdleCase{"UserEditing", 2, false, true},
                                           IdleCase{"UserEditingPointerOnSlot", 2, false, true, true},
                                           IdleCase{"AllMorph", 0, true}, IdleCase{"UserMorph", 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IdleEditor, AChangePaintsAndThenTheEditorRestsAgain)
{
  open(0, false);
  run(500.);
  plugin.SetParameterValueFromHost(yarvo::par_main_resonance, 0.9, -1); // host automation
  EXPECT_GT(run(100.), 0);
  EXPECT_EQ(run(1000.), 0) << "still dirty: " << mLastDirty;

  // A knob drag paints on every frame that moved it.
  IControl* knob = graphics->GetControlWithParamIdx(yarvo::par_main_cutoff_hz);
  ASSERT_NE(knob, nullptr);
  const IRECT r = knob->GetRECT();
  const int before = graphics->PaintCount();
  input->Press(r.MW(), r.MH());
  events();
  for (int step = 1; step <= 5; ++step)
  {
    graphics->OnMouseDrag(r.MW(), r.MH() - 4.f * step, 0.f, -4.f, IMouseMod(true));
    events();
    run(1000. / 60.);
  }
  input->Release(r.MW(), r.MH() - 20.f);
  events();
  EXPECT_GE(graphics->PaintCount() - before, 5);
  run(500.);
  EXPECT_EQ(run(1000.), 0) << "still dirty: " << mLastDirty;
}

TEST_F(IdleEditor, TheMorphsPositionPaintsThePadOnEveryMove)
{
  open(0, true);
  run(500.);
  for (int step = 1; step <= 5; ++step)
  {
    plugin.SetParameterValueFromHost(yarvo::par_morph_x, 0.1 * step, -1);
    EXPECT_GT(run(40.), 0) << "step " << step;
  }
  run(500.);
  EXPECT_EQ(run(1000.), 0) << "still dirty: " << mLastDirty;
}

// The outline that follows the pointer from slot to slot in edit mode still moves with it.
TEST_F(IdleEditor, ThePointerMovingToAnotherSlotPaintsAndThenRests)
{
  open(2, false, true);
  const auto* first = slotOverlay(0);
  const auto* second = slotOverlay(1);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  restOn(*first);
  run(500.);
  restOn(*second);
  ASSERT_TRUE(second->isHovered());
  EXPECT_GT(run(100.), 0);
  EXPECT_EQ(run(1000.), 0) << "still dirty: " << mLastDirty;
  input->MoveTo(1.f, 1.f); // off the slots: the outline goes
  events();
  EXPECT_GT(run(100.), 0);
  EXPECT_EQ(run(1000.), 0) << "still dirty: " << mLastDirty;
}

struct WakeCase
{
  const char* name;
  std::function<void(Korvel&)> change;
};

// A resting editor answers a change no later than a running 20 ms idle timer would have: the
// change asks for a tick, which wakes the loop at once, whichever thread made it.
TEST_F(IdleEditor, ARestingEditorAnswersAChangeAsFastAsARunningTimer)
{
  open(0, false);
  settle();
  const WakeCase cases[] = {
      {"a host parameter change on the main thread",
       [](Korvel& k) { k.SetParameterValueFromHost(yarvo::par_main_resonance, 0.9, -1); }},
      {"host automation inside a block (audio thread)",
       [](Korvel& k) {
         std::thread([&k] {
           k.SetParameterValueFromHost(yarvo::par_main_drive, 3.0, 0);
           k.AfterProcessBlock();
         }).join();
       }},
      {"a controller bound to a knob (audio thread)",
       [](Korvel& k) {
         k.ccMediator().map().replace(yarvo::midi_cc::CCBindings{{7, {{yarvo::par_main_resonance, 7}}}});
         k.OnIdle(); // as the editor's learn would, on the UI thread
         std::thread([&k] {
           k.ccMediator().applyMidiCC(IMidiMsg(0, 0xB0, 7, 30));
           k.AfterProcessBlock();
         }).join();
       }},
      {"a state load",
       [](Korvel& k) {
         Korvel other{InstanceInfo{}};
         other.SetParameterValueFromHost(yarvo::par_morph_active, 0.0, -1);
         other.GetParam(yarvo::par_main_resonance)->SetNormalized(0.6);
         IByteChunk chunk;
         ASSERT_TRUE(other.SerializeState(chunk));
         ASSERT_GT(k.RestoreStateChunk(chunk, 0), 0);
       }},
  };
  for (const WakeCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(idle.Resting());
    c.change(plugin);
    EXPECT_LE(msUntilPainted(), IdleTimerPacer::kPeriodMs);
    settle();
  }
}

TEST_F(IdleEditor, ARestingEditorAnswersThePointerWithinAFrame)
{
  open(2, false, true);
  settle();
  const auto* slot = slotOverlay(1);
  ASSERT_NE(slot, nullptr);
  restOn(*slot);
  EXPECT_LE(msUntilPainted(), window->FramePeriodMs()) << "the outline follows the pointer";
  settle();
}

// Hover help follows the pointer and a notice goes by itself, though the editor rests in between.
TEST_F(IdleEditor, BubblesAndNoticesStillComeAndGo)
{
  yarvo::hoverHelpEnabled = true;
  open(0, false);
  settle();
  korvel::ui::TooltipBubbleControl* bubble = nullptr;
  graphics->ForMatchingControls<korvel::ui::TooltipBubbleControl>(
      [&bubble](korvel::ui::TooltipBubbleControl* b) { bubble = bubble ? bubble : b; });
  ASSERT_NE(bubble, nullptr);
  for (const int param : {yarvo::par_main_resonance, yarvo::par_main_drive})
  {
    const IRECT r = graphics->GetControlWithParamIdx(param)->GetRECT();
    input->MoveTo(r.MW(), r.MH());
    events();
    EXPECT_LE(msUntilPainted(), window->FramePeriodMs());
    EXPECT_TRUE(bubble->isRequested());
    settle();
    EXPECT_TRUE(bubble->isRequested()) << "the bubble stays while the pointer rests";
  }

  auto* strip = dynamic_cast<yarvo::ui::PresetStripControl*>(graphics->GetControlWithTag(korvel::ui::kTagPresetStrip));
  ASSERT_NE(strip, nullptr);
  strip->showNotice("could not read the file");
  events();
  EXPECT_GT(run(100.), 0);
  run(yarvo::ui::PresetStripControl::kNoticeMs - 200.);
  EXPECT_GT(run(400.), 0) << "the preset's name comes back";
  settle();
}

// A host that cannot be asked for a tick from the audio thread (VST3): the resting idle timer goes
// on slowly, and its next slow tick finds what the audio thread changed.
class IdleEditorWithoutCallbacks : public IdleEditor
{
protected:
  static constexpr int kSlowMs = 200;
  IdleEditorWithoutCallbacks()
    : IdleEditor(kSlowMs)
  {
    host.callbacks = false;
  }
};

TEST_F(IdleEditorWithoutCallbacks, RestsOnASlowTickThatFindsWhatTheAudioThreadChanged)
{
  open(0, false);
  settle();
  EXPECT_LE(wakesPerSecond(5000.), 1000. / kSlowMs + 0.2);
  std::thread([this] {
    plugin.SetParameterValueFromHost(yarvo::par_main_drive, 3.0, 0);
    plugin.AfterProcessBlock();
  }).join();
  EXPECT_LE(msUntilPainted(2. * kSlowMs), kSlowMs);
  settle();
}

struct InputChange
{
  const char* name;
  std::function<void(Korvel&)> apply;
};

// The randomize button is enabled by the tick's pass while the morph is off; disabling it by hand
// shows whether a tick ran the passes (it enables it again) or skipped them.
TEST_F(IdleEditor, TheTicksPassesRunOnlyWhenSomethingTheyReadChanged)
{
  open(0, false);
  run(200.);
  // Fetched anew each time: a change that reshapes the editor (a state with the morph on) builds
  // its controls again.
  const auto randomize = [this] { return graphics->GetControlWithTag(korvel::ui::kTagRandomize); };
  ASSERT_NE(randomize(), nullptr);
  ASSERT_FALSE(randomize()->IsDisabled());

  const InputChange changes[] = {
      {"a parameter", [](Korvel& k) { k.SetParameterValueFromHost(yarvo::par_main_drive, 3.0, -1); }},
      {"a CC binding",
       [](Korvel& k) {
         k.ccMediator().map().replace(yarvo::midi_cc::CCBindings{{7, {{yarvo::par_main_drive, 7}}}});
       }},
      {"a value stored on another thread (the audio thread's CC, morph or smoothing)",
       [](Korvel& k) { std::thread([&k] { k.GetParam(yarvo::par_main_drive)->Set(0.5); }).join(); }},
      {"a CC modulation depth", [](Korvel& k) { k.ccState().setModDepth(0, 0.25); }},
      {"a CC modulation amount", [](Korvel& k) { std::thread([&k] { k.ccState().setModAmount(0, 0.75); }).join(); }},
      {"a CC mode", [](Korvel& k) { k.ccState().setCcMode(yarvo::par_main_drive, 1); }},
      {"a CC absolute flag", [](Korvel& k) { k.ccState().setCcAbsolute(yarvo::par_main_drive, true); }},
      {"a preset load", [](Korvel& k) { ASSERT_TRUE(k.presetManager()->loadIndex(4)); }},
      {"a state load",
       [](Korvel& k) {
         Korvel other{InstanceInfo{}};
         other.GetParam(yarvo::par_main_drive)->Set(0.25);
         IByteChunk chunk;
         ASSERT_TRUE(other.SerializeState(chunk));
         ASSERT_GT(k.UnserializeState(chunk, 0), 0);
       }},
      {"a tracked note's readout", [](Korvel& k) { k.noteModeController().tracker(0).readoutHz = 220.0; }},
      {"the morph's selection", [](Korvel& k) { k.morph()->setSelection(2); }},
      {"a morph point",
       [](Korvel& k) { yarvo::test::changeRig(*k.morph(), [](yarvo::morph::MorphRig& r) { r.points[3].x = 0.25; }); }},
      {"the page",
       [](Korvel& k) { yarvo::test::changeView(k.editor(), [](yarvo::editor::StoredView& v) { v.currentTab = 1; }); }},
  };
  for (const InputChange& change : changes)
  {
    SCOPED_TRACE(change.name);
    randomize()->SetDisabled(true);
    plugin.OnIdle();
    EXPECT_TRUE(randomize()->IsDisabled()) << "nothing changed, yet the passes ran";
    change.apply(plugin);
    plugin.OnIdle();
    ASSERT_NE(randomize(), nullptr);
    EXPECT_FALSE(randomize()->IsDisabled()) << "the change did not bring the passes back";
    plugin.OnIdle(); // what the passes changed themselves settles
  }
}

} // namespace
