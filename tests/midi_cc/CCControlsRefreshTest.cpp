/*
 * Tests how the CC mediator's refreshUI and the plug-in's idle tick push binding, learn and
 * modulation state onto the editor's learnable controls. PushedState records every value pushed to
 * it, and its fields start at sentinel values so that each test can tell a pushed value from one
 * that was never sent. Each test attaches controls to the open editor first, then changes bindings
 * or parameters, and only then calls refreshUI or OnIdle.
 */
#include "KorvelCcFixture.h"

#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"
#include "midi_cc/CCControlsRefresh.h"
#include "midi_cc/IControllable.h"

#include <cmath>
#include <string>

using namespace yarvo;
using namespace yarvo::midi_cc;

namespace
{

// A learnable control that keeps what the plug-in pushed.
class PushedState : public IControl, public IControllable
{
public:
  // Every instance is a 10 by 10 control on the given parameter; its position plays no part in
  // these tests.
  PushedState(int param)
    : IControl(IRECT(0, 0, 10, 10), param)
  {}
  void Draw(IGraphics&) override {}
  void setCC(int c) override { cc = c; }
  // Resets the range to 0..1 as well as the controller, so an unbound control reads cc -1 rather
  // than the starting -7.
  void clearCC() override
  {
    cc = -1;
    min = 0.0;
    max = 1.0;
  }
  void setRange(double lo, double hi) override
  {
    min = lo;
    max = hi;
  }
  void setDepth(double d) override { depth = d; }
  void setBipolar(bool on) override { bipolar = on; }
  void setModulatedValue(double v) override { modulated = v; }
  void setMode(int m) override { mode = m; }
  void setModeLocked(bool on) override { locked = on; }
  bool isDepthDragging() const override { return false; }
  void setLearning(bool on) override { learning = on; }
  void setBadgeAnchor(float, float) override {}

  // Starting values that no push produces (-7, -1, -9, learning on), so a test can see whether a
  // setter ran at all.
  int cc = -7;
  double min = -1.0, max = -1.0;
  bool learning = true;
  double depth = -9.0, modulated = -9.0;
  int mode = -9;
  bool bipolar = false, locked = false;
};

// A control with no IControllable side, which the refresh has to pass over.
class PlainControl : public IControl
{
public:
  PlainControl(int param)
    : IControl(IRECT(0, 0, 10, 10), param)
  {}
  void Draw(IGraphics&) override {}
};

} // namespace

class CcControls : public KorvelCc
{
protected:
  void SetUp() override
  {
    // A live, opened editor on the fixture's plugin, so attached controls are the ones the
    // mediator reaches.
    ui = std::make_unique<IGraphics>(*plugin, 400, 300);
    ui->OpenEditor();
  }
  // The editor is released here, before the fixture itself is torn down.
  void TearDown() override { ui.reset(); }
  // Keeps a typed pointer to the new control so that tests can read the fields it recorded.
  PushedState* learnable(int param) { return static_cast<PushedState*>(ui->AttachControl(new PushedState(param))); }

  std::unique_ptr<IGraphics> ui;
};

TEST_F(CcControls, EveryLearnableControlOfABoundParameterShowsItsFirstBinding)
{
  ui->AttachControl(new PlainControl(13)); // a plain control first does not hide the binding
  PushedState* all = learnable(13);
  PushedState* user = learnable(13);
  PushedState* unbound = learnable(20);
  // Parameter 13 is bound twice; the binding on controller 3 comes before the one on 9, so both
  // learnable controls show controller 3 with its 0.2..0.8 range.
  bind({{13, 9, 0.1, 0.9, 0}, {13, 3, 0.2, 0.8, 0}});
  plugin->ccMediator().refreshUI();
  for (PushedState* c : {all, user})
  {
    EXPECT_EQ(c->cc, 3);
    EXPECT_EQ(c->min, 0.2);
    EXPECT_EQ(c->max, 0.8);
    EXPECT_FALSE(c->learning);
  }
  // -1 rather than the starting -7 shows that the unbound control was actively cleared.
  EXPECT_EQ(unbound->cc, -1);

  action(kCCClear, 13);
  plugin->ccMediator().refreshUI();
  EXPECT_EQ(all->cc, -1);
}

TEST_F(CcControls, TheArmedTargetBlinksUntilTheLearnBindsAtTheNextIdleTick)
{
  PushedState* target = learnable(13);
  PushedState* other = learnable(20);
  // Arming takes effect at once, with no idle tick, and only on the armed parameter's control.
  action(kCCLearn, 13);
  EXPECT_TRUE(target->learning);
  EXPECT_FALSE(other->learning);
  cc(5, 64);
  // The learn binds controller 5 at this idle tick, and the blink stops in the same tick.
  plugin->OnIdle();
  EXPECT_FALSE(target->learning);
  EXPECT_EQ(target->cc, 5);

  action(kCCLearn, 20);
  action(kCCCancelLearn, 20);
  EXPECT_FALSE(other->learning);
}

TEST_F(CcControls, ValuesSetByControllersReachTheControlsAtIdle)
{
  PushedState* control = learnable(13);
  bind({{13, 3, 0.0, 1.0, 0}});
  cc(3, 127);
  // The controller has set the parameter, but the control's own value waits for the idle tick.
  EXPECT_NE(control->GetValue(), 1.0);
  plugin->OnIdle();
  EXPECT_DOUBLE_EQ(control->GetValue(), 1.0);
}

TEST_F(CcControls, TheIdleTickPushesEachRowsModeDepthAndModulatedValue)
{
  PushedState* cutoff = learnable(par_main_cutoff_hz);
  PushedState* drive = learnable(par_main_drive);
  PushedState* tilt = learnable(par_main_pt_tilt); // no modulation row
  const IParam& hz = *plugin->GetParam(par_main_cutoff_hz);
  setValue(par_main_cutoff_hz, 1000.0);
  setValue(par_main_midi_note_on, 1.0);
  // Row 0 is the cutoff's row: with a depth of 1.0 at full amount, the cutoff at 1000 Hz is
  // modulated up one octave, to 2000 Hz.
  plugin->ccState().setModDepth(0, 1.0);
  plugin->ccState().setModAmount(0, 1.0);
  plugin->ccState().setModDepth(ccModRow(par_main_drive), -0.5);
  plugin->ccState().setModBipolar(ccModRow(par_main_drive), true);
  plugin->OnIdle();

  EXPECT_EQ(cutoff->mode, 1); // forced by the tracker
  EXPECT_TRUE(cutoff->locked);
  // The depth is pushed in normalized units: the distance from 1000 Hz to 2000 Hz on the cutoff's
  // scale.
  EXPECT_NEAR(cutoff->depth, hz.ToNormalized(2000.0) - hz.ToNormalized(1000.0), 1e-12);
  EXPECT_NEAR(cutoff->modulated, hz.ToNormalized(2000.0), 1e-12);
  EXPECT_EQ(drive->mode, 0);
  EXPECT_FALSE(drive->locked);
  EXPECT_EQ(drive->depth, -0.5);
  EXPECT_TRUE(drive->bipolar);
  EXPECT_EQ(drive->modulated, -9.0); // only in mode 1
  // -9 shows that setMode never ran for a parameter without a modulation row.
  EXPECT_EQ(tilt->mode, -9);
}
