// The preset extensions of the built module: listing the presets and loading one by name or file;
// what the host hears of a load (the values rescanned, a refusal with its reason, a preset chosen in
// the plug-in's editor).
#include "core/Korvel.h"
#include "vocab/Params.h"
#include "framework/clap/ClapEventLists.h"
#include "framework/clap/ClapHostedPlugin.h"
#include "framework/clap/ClapModule.h"
#include "framework/clap/ClapPluginWrapper.h"
#include "framework/clap/ClapPresetAbi.h"
#include "framework/plugin/FxpProgram.h"
#include "presets/PresetManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{

/// A load the plug-in refuses: its location kind, location and key, and the line the host hears.
struct Refused
{
  uint32_t kind;
  const char* location;
  const char* key;
  const char* heard;
};

/// A preset file of a sound with the main cutoff at 333 Hz; the folder is made.
void savePresetFile(const std::string& file)
{
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  Korvel maker{InstanceInfo{}};
  maker.SetParameterValueFromHost(yarvo::par_morph_active, 0, -1);
  maker.GetParam(yarvo::par_main_cutoff_hz)->Set(333);
  ASSERT_TRUE(maker.SavePresetAsFXP(file.c_str()));
}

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
  const std::string file = (folder / "Low.fxp").string();
  savePresetFile(file);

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
  const int rescans = plugin->GetRequests().paramsRescanValues;
  ASSERT_TRUE(load->from_location(p, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "SLAG"));
  EXPECT_NEAR(*plugin->ParamValue(mainHz), 741.573207, 1e-9);
  EXPECT_EQ(plugin->ParamValue(yarvo::kParamIds[yarvo::par_morph_active]), 0.0);
  // The host reads the new values again at once, with no timer run; it is not told of the load it
  // asked for.
  EXPECT_EQ(plugin->GetRequests().paramsRescanValues, rescans + 1);
  EXPECT_TRUE(plugin->GetRequests().presetLoad.empty());

  // Each refusal reaches the host's on_error with its reason.
  const Refused refused[] = {
      {CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "NO SUCH PRESET",
       "error 1 - NO SUCH PRESET: no preset of that name"},
      {CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, nullptr, "error 1 - -: no preset name was given"},
      {CLAP_PRESET_DISCOVERY_LOCATION_FILE, "/no/such/file.fxp", nullptr,
       "error 0 /no/such/file.fxp -: the file is missing, damaged or not a preset of this plug-in"},
      {CLAP_PRESET_DISCOVERY_LOCATION_FILE, "", nullptr, "error 0  -: no preset file was given"},
      {7, "x", "y", "error 7 x y: the plug-in keeps presets only in files and in itself"},
  };
  for (const Refused& r : refused)
  {
    EXPECT_FALSE(load->from_location(p, r.kind, r.location, r.key));
    ASSERT_FALSE(plugin->GetRequests().presetLoad.empty());
    EXPECT_EQ(plugin->GetRequests().presetLoad.back(), r.heard);
  }
  EXPECT_EQ(plugin->GetRequests().presetLoad.size(), std::size(refused));
  EXPECT_NEAR(*plugin->ParamValue(mainHz), 741.573207, 1e-9);
  EXPECT_EQ(plugin->GetRequests().paramsRescanValues, rescans + 1);
}

// A preset the host asks for again is loaded again once the host moved a value, by a flush or by
// automation in a block, or a bound controller did: the values come back and the host rescans
// them. A preset without edits asked for again stays as it is.
TEST_F(PresetExtensions, APresetAskedForAgainAfterAHostEditIsLoadedAgain)
{
  const clap_plugin_t* p = &plugin->Plugin();
  const clap_id mainHz = yarvo::kParamIds[yarvo::par_main_cutoff_hz];
  {
    // Controller 74 sets the main cutoff (the binding stays through preset loads).
    Korvel source{InstanceInfo{}};
    yarvo::midi_cc::CCBindings bindings;
    bindings[74].push_back({yarvo::par_main_cutoff_hz, 74, 0.0, 1.0, 0});
    source.ccMediator().map().replace(std::move(bindings));
    IByteChunk chunk;
    ASSERT_TRUE(source.SerializeState(chunk));
    ASSERT_TRUE(plugin->LoadState(std::vector<uint8_t>(chunk.GetData(), chunk.GetData() + chunk.Size())));
  }
  setParam(yarvo::par_morph_active, 0);
  const auto inBlock = [&](const std::function<void(ClapInputEventList&)>& add) {
    if (!plugin->IsActive())
    {
      ASSERT_TRUE(plugin->Activate(48000, 64, 64));
    }
    std::vector<float> l(64), r(64);
    float* io[] = {l.data(), r.data()};
    ClapInputEventList in;
    add(in);
    ClapOutputEventList out;
    plugin->Process(io, 2, io, 2, 64, in, out);
  };
  const auto byFlush = [&] { setParam(yarvo::par_main_cutoff_hz, 5000); };
  const auto byAutomation = [&] { inBlock([&](ClapInputEventList& in) { in.AddParamValue(10, mainHz, 5000); }); };
  const auto byController = [&] { inBlock([](ClapInputEventList& in) { in.AddMidi(10, 0xB0, 74, 127); }); };
  double top = 0.0;
  for (const clap_param_info_t& info : plugin->ParamInfos())
    if (info.id == mainHz)
      top = info.max_value;
  const struct
  {
    const char* how;
    std::function<void()> edit;
    double moved; ///< the main cutoff after the edit
  } edits[] = {{"flush", byFlush, 5000.0}, {"automation", byAutomation, 5000.0}, {"controller", byController, top}};
  for (const auto& [how, edit, moved] : edits)
  {
    ASSERT_TRUE(load->from_location(p, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "SLAG")) << how;
    int rescans = plugin->GetRequests().paramsRescanValues;
    ASSERT_TRUE(load->from_location(p, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "SLAG")) << how;
    EXPECT_EQ(plugin->GetRequests().paramsRescanValues, rescans) << how << ": a clean preset is not loaded again";
    edit();
    ASSERT_EQ(plugin->ParamValue(mainHz), moved) << how;
    ASSERT_TRUE(load->from_location(p, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "SLAG")) << how;
    EXPECT_NEAR(*plugin->ParamValue(mainHz), 741.573207, 1e-9) << how;
    EXPECT_EQ(plugin->GetRequests().paramsRescanValues, rescans + 1) << how;
  }
}

// A preset file with a sound header and a damaged state is refused, and the refusal is all the
// host hears: the project is not marked changed, nothing is rescanned, the state stays as it was.
TEST_F(PresetExtensions, ARefusedPresetFileChangesNothingTheHostCanSee)
{
  const clap_plugin_t* p = &plugin->Plugin();
  const std::string file = (std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "damaged" / "Cut.fxp").string();
  savePresetFile(file);
  {
    std::fstream bytes(file, std::ios::in | std::ios::out | std::ios::binary);
    const double count = 1025.0; // the state's parameter count: the header, the chunk header, 16 bytes in
    bytes.seekp(kFxpHeaderSize + 8 + 16);
    bytes.write(reinterpret_cast<const char*>(&count), sizeof(count));
  }
  setParam(yarvo::par_morph_active, 0);
  setParam(yarvo::par_main_cutoff_hz, 4000);
  plugin->RunMainThreadCallback();
  plugin->RunTimers();
  const ClapHostedPlugin::Requests before = plugin->GetRequests();
  const auto state = plugin->SaveState();

  EXPECT_FALSE(load->from_location(p, CLAP_PRESET_DISCOVERY_LOCATION_FILE, file.c_str(), nullptr));
  plugin->RunMainThreadCallback();
  plugin->RunTimers();
  EXPECT_EQ(plugin->GetRequests().presetLoad.size(), before.presetLoad.size() + 1) << "the refusal";
  EXPECT_EQ(plugin->GetRequests().stateDirty, before.stateDirty);
  EXPECT_EQ(plugin->GetRequests().paramsRescanValues, before.paramsRescanValues);
  EXPECT_EQ(plugin->GetRequests().paramsRescan, before.paramsRescan);
  EXPECT_EQ(plugin->SaveState(), state);
  std::filesystem::remove_all(std::filesystem::path(file).parent_path());
}

// A new instance plays the morph with no point chosen: it takes no preset, and says why; a load
// that fails for a reason of its own says that reason.
TEST_F(PresetExtensions, ALoadTheMorphRefusesTellsTheHostWhy)
{
  const clap_plugin_t* p = &plugin->Plugin();
  const double cutoff = *plugin->ParamValue(yarvo::kParamIds[yarvo::par_main_cutoff_hz]);
  const Refused refused[] = {
      {CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "SLAG",
       "error 1 - SLAG: the morph is on: pick a point or turn morph off"},
      {CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "NO SUCH PRESET",
       "error 1 - NO SUCH PRESET: no preset of that name"},
      {CLAP_PRESET_DISCOVERY_LOCATION_FILE, "/no/such/file.fxp", nullptr,
       "error 0 /no/such/file.fxp -: the file is missing, damaged or not a preset of this plug-in"},
  };
  for (const Refused& r : refused)
  {
    EXPECT_FALSE(load->from_location(p, r.kind, r.location, r.key));
    ASSERT_FALSE(plugin->GetRequests().presetLoad.empty());
    EXPECT_EQ(plugin->GetRequests().presetLoad.back(), r.heard);
  }
  EXPECT_EQ(plugin->ParamValue(yarvo::kParamIds[yarvo::par_main_cutoff_hz]), cutoff);
  EXPECT_EQ(plugin->GetRequests().paramsRescanValues, 0);
}

// A preset chosen in the plug-in (its editor's preset strip and file prompt go through the preset
// manager) reaches the host's browser through preset-load's loaded: a preset of the plug-in by its
// name, a file by its path.
TEST(PresetExtensionsInProcess, APresetChosenInThePluginReachesTheHostsBrowser)
{
  static constexpr clap_plugin_descriptor_t kDescriptor = {
      CLAP_VERSION_INIT, "test.korvel", "Korvel", "", "", "", "", "1", "", nullptr};
  Korvel* korvel = nullptr;
  std::string error;
  auto hosted = ClapHostedPlugin::CreateWith(
      [&](const clap_host_t* host) {
        auto owned = std::make_unique<Korvel>(InstanceInfo{});
        korvel = owned.get();
        return (new ClapPluginWrapper(&kDescriptor, host, std::move(owned)))->GetClapPlugin();
      },
      error);
  ASSERT_TRUE(hosted) << error;
  korvel->SendParameterValueFromUI(yarvo::par_morph_active, 0.0);
  hosted->RunTimers(); // the switch-off bakes the blend at the idle tick
  yarvo::PresetManager& manager = *korvel->presetManager();
  ASSERT_TRUE(manager.loadIndex(2));
  const std::string name = manager.identityAt(2).name;
  const std::string file = (std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "chosen" / "Low.fxp").string();
  savePresetFile(file);
  ASSERT_TRUE(manager.loadFile(file));
  EXPECT_EQ(hosted->GetRequests().presetLoad,
            (std::vector<std::string>{"loaded 1 - " + name, "loaded 0 " + file + " -"}));
  std::filesystem::remove_all(std::filesystem::path(file).parent_path());
}
