// The real editor, offscreen, driven as a window drives it (a frame every 1/60 s, the idle tick
// every 20 ms): with nothing changing it paints nothing after its first frame, on every page, with
// the morph on or off and with the pointer resting on a slot of the user tab in edit mode; a change (a host automation, a knob drag, the morph's position) still
// paints. The idle tick's passes over the controls run only when something they read changed,
// whatever thread or path changed it (a value stored on another thread, a CC setting, a preset or
// state load).
#include "core/Korvel.h"
#include "vocab/Params.h"
#include "framework/graphics/IEventInjector.h"
#include "framework/graphics/IGraphics.h"
#include "midi_cc/CCBinding.h"
#include "vocab/ControlTags.h"
#include "ui/UserTabPanel.h"

#include <functional>

#include <gtest/gtest.h>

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

class IdleEditor : public ::testing::TestWithParam<IdleCase>
{
protected:
  void open(int tab, bool morph, bool editingUserTab = false)
  {
    plugin.SetParameterValueFromHost(yarvo::par_morph_active, morph ? 1.0 : 0.0, -1);
    plugin.mCurrentTab = tab;
    plugin.mUserTabEditing = editingUserTab;
    plugin.OnIdle();
    graphics.reset(plugin.mMakeGraphicsFunc());
    input = std::make_unique<IEventInjector>(*graphics);
    graphics->OpenEditor();
    plugin.OnUIOpen();
  }
  void TearDown() override
  {
    if (graphics)
      graphics->CloseEditor();
  }

  /// Runs the window's two timers for ms of clock time; returns the number of frames painted.
  int run(double ms)
  {
    const int before = graphics->PaintCount();
    const double frameMs = 1000. / graphics->FPS();
    for (double t = 0.; t < ms; t += frameMs)
    {
      input->Advance(frameMs);
      mSinceIdleMs += frameMs;
      if (mSinceIdleMs >= 20.)
      {
        mSinceIdleMs -= 20.;
        plugin.RunIdleTick();
      }
      mLastDirty = dirtyControls();
      graphics->OnFrame();
    }
    return graphics->PaintCount() - before;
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

  Korvel plugin{InstanceInfo{}};
  std::unique_ptr<IGraphics> graphics;
  std::unique_ptr<IEventInjector> input;
  double mSinceIdleMs = 0.;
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
  for (int step = 1; step <= 5; ++step)
  {
    graphics->OnMouseDrag(r.MW(), r.MH() - 4.f * step, 0.f, -4.f, IMouseMod(true));
    run(1000. / 60.);
  }
  input->Release(r.MW(), r.MH() - 20.f);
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
  EXPECT_GT(run(100.), 0);
  EXPECT_EQ(run(1000.), 0) << "still dirty: " << mLastDirty;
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
         k.mCCMediator.map().replace(yarvo::midi_cc::CCBindings{{7, {{yarvo::par_main_drive, 7}}}});
       }},
      {"a value stored on another thread (the audio thread's CC, morph or smoothing)",
       [](Korvel& k) { std::thread([&k] { k.GetParam(yarvo::par_main_drive)->Set(0.5); }).join(); }},
      {"a CC modulation depth", [](Korvel& k) { k.setModDepth(0, 0.25); }},
      {"a CC modulation amount", [](Korvel& k) { std::thread([&k] { k.setModAmount(0, 0.75); }).join(); }},
      {"a CC mode", [](Korvel& k) { k.setCcMode(yarvo::par_main_drive, 1); }},
      {"a CC absolute flag", [](Korvel& k) { k.setCcAbsolute(yarvo::par_main_drive, true); }},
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
      {"the morph's selection", [](Korvel& k) { k.mMorphController->state().selection = 2; }},
      {"a morph point", [](Korvel& k) { k.mMorphController->state().rig.points[3].x = 0.25; }},
      {"the page", [](Korvel& k) { k.mCurrentTab = 1; }},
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
