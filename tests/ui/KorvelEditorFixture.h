// A real Korvel with its editor open offscreen, the morph off so that edits reach the sound itself,
// and an event injector to drive it. UI thread (the test's).
#pragma once

#include "core/Korvel.h"
#include "vocab/Params.h"
#include "framework/graphics/IEventInjector.h"
#include "framework/graphics/IGraphics.h"

#include <gtest/gtest.h>

#include <memory>

class KorvelEditorTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    plugin.SetParameterValueFromHost(yarvo::par_morph_active, 0.0, -1);
    plugin.OnIdle();
    graphics.reset(plugin.mMakeGraphicsFunc());
    input = std::make_unique<IEventInjector>(*graphics);
    graphics->OpenEditor();
  }
  void TearDown() override { graphics->CloseEditor(); }

  double value(int param) const { return plugin.GetParam(param)->Value(); }

  Korvel plugin{InstanceInfo{}};
  std::unique_ptr<IGraphics> graphics;
  std::unique_ptr<IEventInjector> input;
};
