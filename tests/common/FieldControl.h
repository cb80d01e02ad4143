// An offscreen stand-in for the morph pad's drawing of the field: a delegate without parameters
// and a control that fills its rectangle, then updates and draws the field renderer as the pad's
// Draw will. Shared by the field tests and the field bench. UI thread (the caller's).
#pragma once

#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"
#include "framework/plugin/IEditorDelegate.h"
#include "morph/pad/MorphFieldRenderer.h"
#include "morph/MorphState.h"

class NoParamsDelegate : public IEditorDelegate
{
public:
  int NParams() const override { return 0; }
  IParam* GetParam(int) override { return nullptr; }
  const IParam* GetParam(int) const override { return nullptr; }
  void SendParameterValueFromUI(int, double) override {}
  void BeginInformHostOfParamChangeFromUI(int) override {}
  void EndInformHostOfParamChangeFromUI(int) override {}
  void SendArbitraryMsgFromUI(int, int, int, const void*) override {}
  void SendCurrentParamValuesFromDelegate() override {}
};

class FieldControl : public IControl
{
public:
  FieldControl(const IRECT& r, const yarvo::morph::MorphState& state, IColor background)
    : IControl(r),
      mState(state),
      mBackground(background)
  {}
  void Draw(IGraphics& g) override
  {
    g.FillRect(mBackground, GetRECT());
    renderer.update(mState, GetRECT());
    renderer.draw(g, nullptr);
  }
  yarvo::morph::MorphFieldRenderer renderer;

private:
  const yarvo::morph::MorphState& mState;
  IColor mBackground;
};
