// A test fixture holding the built Korvel.clap, loaded through its entry point as a host does.
#pragma once

#include "framework/clap/ClapHostedPlugin.h"
#include "framework/clap/ClapModule.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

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

  std::unique_ptr<ClapModule> module;
};
