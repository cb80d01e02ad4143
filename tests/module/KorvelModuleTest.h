// A test fixture holding the built Korvel.clap, loaded through its entry point as a host does.
#pragma once

#include "core/Korvel.h"
#include "core/ParamDefinitions.h"
#include "framework/clap/ClapHostedPlugin.h"
#include "framework/clap/ClapModule.h"
#include "framework/plugin/IParam.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

/// The sample rate the module tests run at.
constexpr double kRate = 48000.0;

/// How many parameters the parameter table lets a host automate.
inline int automatableParamsInTable()
{
  int count = 0;
  for (int i = 0; i < yarvo::kNumParams; ++i)
    count += (yarvo::paramDefinition(i).def.flags & IParam::kFlagCannotAutomate) ? 0 : 1;
  return count;
}

class KorvelModuleTest : public testing::Test
{
protected:
  static constexpr const char* kId = "io.YarvoAudio.Korvel";

  void SetUp() override
  {
    std::string error;
    module = ClapModule::Load(KORVEL_CLAP_PATH, error);
    ASSERT_TRUE(module) << error;
  }

  std::unique_ptr<ClapHostedPlugin> makePlugin()
  {
    std::string error;
    auto plugin = ClapHostedPlugin::Create(*module, kId, error);
    EXPECT_TRUE(plugin) << error;
    return plugin;
  }

  /// A state with a parameter (the main cutoff) bound to a controller (74), absolute over the full
  /// range, and the morph off.
  static std::vector<uint8_t> StateWithCcBinding(int param = yarvo::par_main_cutoff_hz, int cc = 74)
  {
    Korvel source(InstanceInfo{});
    source.SetParameterValueFromHost(yarvo::par_morph_active, 0.0, -1);
    yarvo::midi_cc::CCBindings bindings;
    bindings[cc].push_back({param, cc, 0.0, 1.0, 0});
    source.ccMediator().map().replace(std::move(bindings));
    IByteChunk chunk;
    EXPECT_TRUE(source.SerializeState(chunk));
    return std::vector<uint8_t>(chunk.GetData(), chunk.GetData() + chunk.Size());
  }

  std::unique_ptr<ClapModule> module;
};
