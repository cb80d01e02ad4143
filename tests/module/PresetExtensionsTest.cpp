// The preset extensions of the built module: listing the presets and loading one by name or file.
#include "core/Korvel.h"
#include "vocab/Params.h"
#include "framework/clap/ClapEventLists.h"
#include "framework/clap/ClapHostedPlugin.h"
#include "framework/clap/ClapModule.h"
#include "framework/clap/ClapPresetAbi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

class PresetExtensions : public testing::Test
{
protected:
  void SetUp() override
  {
    std::string error;
    module = ClapModule::Load(KORVEL_CLAP_PATH, error);
    ASSERT_TRUE(module) << error;
    plugin = ClapHostedPlugin::Create(*module, "io.YarvoAudio.Korvel", error);
    ASSERT_TRUE(plugin) << error;
    const clap_plugin_t& p = plugin->Plugin();
    load = static_cast<const clap_plugin_preset_load_t*>(p.get_extension(&p, CLAP_EXT_PRESET_LOAD));
    list = static_cast<const yarvo_plugin_preset_list_t*>(p.get_extension(&p, YARVO_EXT_PRESET_LIST));
    ASSERT_NE(load, nullptr);
    ASSERT_NE(list, nullptr);
  }

  void setParam(yarvo::EParams param, double value)
  {
    ClapInputEventList in;
    in.AddParamValue(0, yarvo::kParamIds[param], value);
    ClapOutputEventList out;
    plugin->Flush(in, out);
  }

  std::pair<std::string, std::string> entry(uint32_t index)
  {
    char name[256], path[1024];
    EXPECT_TRUE(list->get(&plugin->Plugin(), index, name, sizeof(name), path, sizeof(path)));
    return {name, path};
  }

  std::unique_ptr<ClapModule> module;
  std::unique_ptr<ClapHostedPlugin> plugin;
  const clap_plugin_preset_load_t* load = nullptr;
  const yarvo_plugin_preset_list_t* list = nullptr;
};

} // namespace

TEST_F(PresetExtensions, ListsFactoryPresetsThenUserFiles)
{
  const clap_plugin_t* p = &plugin->Plugin();
  ASSERT_EQ(list->count(p), 73u);
  EXPECT_EQ(entry(0), (std::pair<std::string, std::string>{"CLEAN MOOG", ""}));
  EXPECT_EQ(entry(72).first, "FLEX");
  char tiny[4];
  EXPECT_TRUE(list->get(p, 2, tiny, sizeof(tiny), nullptr, 0));
  EXPECT_STREQ(tiny, "ARK");
  EXPECT_FALSE(list->get(p, 73, tiny, sizeof(tiny), nullptr, 0));

  // A user preset in the default folder appears after the factory presets and loads by its path.
  const std::filesystem::path folder =
      std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "Korvel" / "Presets" / "Bass";
  std::filesystem::create_directories(folder);
  Korvel maker{InstanceInfo{}};
  maker.SetParameterValueFromHost(yarvo::par_morph_active, 0, -1);
  maker.GetParam(yarvo::par_main_cutoff_hz)->Set(333);
  const std::string file = (folder / "Low.fxp").string();
  ASSERT_TRUE(maker.SavePresetAsFXP(file.c_str()));

  ASSERT_EQ(list->count(p), 74u);
  EXPECT_EQ(entry(73), (std::pair<std::string, std::string>{"Bass/Low", file}));
  setParam(yarvo::par_morph_active, 0);
  ASSERT_TRUE(load->from_location(p, CLAP_PRESET_DISCOVERY_LOCATION_FILE, file.c_str(), nullptr));
  EXPECT_EQ(plugin->ParamValue(yarvo::kParamIds[yarvo::par_main_cutoff_hz]), 333.0);
  std::filesystem::remove_all(folder);
}

// Hosts ask for preset-load by its published id or by the id of its last draft; both reach the same
// interface, and ids of no published version reach nothing.
TEST_F(PresetExtensions, PresetLoadAnswersToItsPublishedAndDraftIds)
{
  const clap_plugin_t& p = plugin->Plugin();
  EXPECT_EQ(p.get_extension(&p, "clap.preset-load/2"), load);
  EXPECT_EQ(p.get_extension(&p, "clap.preset-load.draft/2"), load);
  for (const char* id : {"clap.preset-load", "clap.preset-load/1", "clap.preset-load.draft/1", "clap.preset-load/2 "})
    EXPECT_EQ(p.get_extension(&p, id), nullptr) << id;
}

TEST_F(PresetExtensions, LoadsByName)
{
  const clap_plugin_t* p = &plugin->Plugin();
  const clap_id mainHz = yarvo::kParamIds[yarvo::par_main_cutoff_hz];
  setParam(yarvo::par_morph_active, 0);
  ASSERT_TRUE(load->from_location(p, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "SLAG"));
  EXPECT_NEAR(*plugin->ParamValue(mainHz), 741.573207, 1e-9);
  EXPECT_EQ(plugin->ParamValue(yarvo::kParamIds[yarvo::par_morph_active]), 0.0);

  EXPECT_FALSE(load->from_location(p, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "NO SUCH PRESET"));
  EXPECT_FALSE(load->from_location(p, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, nullptr));
  EXPECT_FALSE(load->from_location(p, CLAP_PRESET_DISCOVERY_LOCATION_FILE, "/no/such/file.fxp", nullptr));
  EXPECT_FALSE(load->from_location(p, 7, "x", "y"));
  EXPECT_NEAR(*plugin->ParamValue(mainHz), 741.573207, 1e-9);
}
