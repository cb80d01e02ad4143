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
  PushedState(int param) : IControl(IRECT(0, 0, 10, 10), param) {}
  void Draw(IGraphics&) override {}
  void setCC(int c) override { cc = c; }
  void clearCC() override { cc = -1; min = 0.0; max = 1.0; }
  void setRange(double lo, double hi) override { min = lo; max = hi; }
  void setDepth(double) override {}
  void setBipolar(bool) override {}
  void setModulatedValue(double) override {}
  void setMode(int) override {}
  void setModeLocked(bool) override {}
  bool isDepthDragging() const override { return false; }
  void setLearning(bool on) override { learning = on; }
  void setBadgeAnchor(float, float) override {}

  int cc = -7;
  double min = -1.0, max = -1.0;
  bool learning = true;
};

class PlainControl : public IControl
{
public:
  PlainControl(int param) : IControl(IRECT(0, 0, 10, 10), param) {}
  void Draw(IGraphics&) override {}
};

} // namespace

class CcControls : public KorvelCc
{
protected:
  void SetUp() override
  {
    ui = std::make_unique<IGraphics>(*plugin, 400, 300);
    ui->OpenEditor();
  }
  void TearDown() override { ui.reset(); }
  PushedState* learnable(int param) { return static_cast<PushedState*>(ui->AttachControl(new PushedState(param))); }

  std::unique_ptr<IGraphics> ui;
};

TEST_F(CcControls, EveryLearnableControlOfABoundParameterShowsItsFirstBinding)
{
  ui->AttachControl(new PlainControl(13)); // a plain control first does not hide the binding
  PushedState* all = learnable(13);
  PushedState* user = learnable(13);
  PushedState* unbound = learnable(20);
  bind({{13, 9, 0.1, 0.9, 0}, {13, 3, 0.2, 0.8, 0}});
  plugin->mCCMediator.refreshUI();
  for (PushedState* c : {all, user})
  {
    EXPECT_EQ(c->cc, 3);
    EXPECT_EQ(c->min, 0.2);
    EXPECT_EQ(c->max, 0.8);
    EXPECT_FALSE(c->learning);
  }
  EXPECT_EQ(unbound->cc, -1);

  action(kCCClear, 13);
  plugin->mCCMediator.refreshUI();
  EXPECT_EQ(all->cc, -1);
}

TEST_F(CcControls, TheArmedTargetBlinksUntilTheLearnBindsAtTheNextIdleTick)
{
  PushedState* target = learnable(13);
  PushedState* other = learnable(20);
  action(kCCLearn, 13);
  EXPECT_TRUE(target->learning);
  EXPECT_FALSE(other->learning);
  cc(5, 64);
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
  EXPECT_NE(control->GetValue(), 1.0);
  plugin->OnIdle();
  EXPECT_DOUBLE_EQ(control->GetValue(), 1.0);
}
