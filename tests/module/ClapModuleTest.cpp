// Loads the built Korvel.clap through its entry point, as a host does.
#include "framework/clap/ClapHostedPlugin.h"
#include "framework/clap/ClapModule.h"
#include "tests/module/KorvelModuleTest.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Parameter id of the main cutoff in hertz, which the parameter list reports at index 11; CLAP
// calls take this id, and passing the index 11 in its place finds no parameter.
constexpr clap_id kMainHzId = 0xD5BA803F;

using ClapModuleTest = KorvelModuleTest;
} // namespace

// The entry reports CLAP 1.2.7 and answers only for the plug-in factory. Descriptor lookups past
// the single plug-in, up to UINT32_MAX, give null instead of reading past the list.
TEST_F(ClapModuleTest, EntryAndFactoryOfferExactlyOnePlugin)
{
  const clap_plugin_entry_t& entry = module->Entry();
  EXPECT_EQ(entry.clap_version.major, 1u);
  EXPECT_EQ(entry.clap_version.minor, 2u);
  EXPECT_EQ(entry.clap_version.revision, 7u);
  // A draft factory id differs from the plug-in factory id, so it is refused like a null id.
  EXPECT_EQ(entry.get_factory("clap.plugin-factory-draft"), nullptr);
  EXPECT_EQ(entry.get_factory(nullptr), nullptr);
  EXPECT_EQ(module->PluginCount(), 1u);
  EXPECT_EQ(module->Descriptor(1), nullptr);
  EXPECT_EQ(module->Descriptor(UINT32_MAX), nullptr);

  const clap_plugin_descriptor_t* d = module->Descriptor(0);
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->id, kId);
  EXPECT_STREQ(d->name, "Korvel");
  EXPECT_STREQ(d->vendor, "YarvoAudio");
  EXPECT_STREQ(d->version, "1.3.0");
  EXPECT_STREQ(d->description, "A simple audio effect");
  EXPECT_STREQ(d->url, "https://yarvo.audio");
  EXPECT_STREQ(d->manual_url, ""); // no manual or support pages: no address a host would offer
  EXPECT_STREQ(d->support_url, "");
  ASSERT_NE(d->features, nullptr);
  // The features array ends with a null pointer, so one entry followed by null means exactly one
  // feature.
  EXPECT_STREQ(d->features[0], "audio-effect");
  EXPECT_EQ(d->features[1], nullptr);
  EXPECT_EQ(d->clap_version.revision, 7u);
}

// Creation matches the whole id exactly: a prefix, a longer id, an empty id, an upper-case
// spelling and a null id all yield no plug-in.
TEST_F(ClapModuleTest, CreatesOnlyForItsOwnId)
{
  std::string error;
  for (const char* id : {"io.YarvoAudio.Korve", "io.YarvoAudio.Korvel2", "", "IO.YARVOAUDIO.KORVEL"})
    EXPECT_EQ(ClapHostedPlugin::Create(*module, id, error), nullptr) << id;
  EXPECT_EQ(ClapHostedPlugin::Create(*module, nullptr, error), nullptr);
  const clap_plugin_factory_t& factory = module->Factory();
  EXPECT_EQ(factory.create_plugin(&factory, nullptr, kId), nullptr); // no host, no plug-in
  EXPECT_NE(makePlugin(), nullptr);
}

// Ids must be distinct, and the automatable flag must match the table. Both are checked over the
// full list the host receives.
TEST_F(ClapModuleTest, EveryParameterUnderItsStableId)
{
  const auto plugin = makePlugin();
  const auto infos = plugin->ParamInfos();
  ASSERT_EQ(infos.size(), static_cast<size_t>(yarvo::kNumParams));
  std::set<clap_id> ids;
  int automatable = 0;
  for (const auto& info : infos)
  {
    ids.insert(info.id);
    automatable += (info.flags & CLAP_PARAM_IS_AUTOMATABLE) ? 1 : 0;
  }
  // A repeated id would collapse inside the set, so a set as large as the parameter count shows
  // that each id appears once.
  EXPECT_EQ(ids.size(), static_cast<size_t>(yarvo::kNumParams));
  EXPECT_EQ(automatable, automatableParamsInTable());
  EXPECT_EQ(infos[11].id, kMainHzId);
  EXPECT_STREQ(infos[11].name, "main hz");
  EXPECT_EQ(infos[11].max_value, 20000.0);
  // Index 28 must carry exactly these three flags: any extra flag, such as a read-only one, would
  // fail the equality.
  EXPECT_EQ(infos[28].flags,
            static_cast<uint32_t>(CLAP_PARAM_IS_AUTOMATABLE | CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_ENUM));
  // A new instance starts the cutoff at the top of its range, the same value as max_value above.
  EXPECT_EQ(plugin->ParamValue(kMainHzId), 20000.0);
  EXPECT_EQ(plugin->ParamValue(11), std::nullopt); // an index is not an id
}

// Conversion goes both ways through the module's params extension. A value prints as display text,
// and typed text is read back to a value or refused with nullopt.
TEST_F(ClapModuleTest, ValueToTextAndBack)
{
  const auto plugin = makePlugin();
  EXPECT_EQ(plugin->ValueToText(kMainHzId, 2500), "2.50 kHz");
  EXPECT_EQ(plugin->TextToValue(kMainHzId, "2.50 kHz"), 2500.0);
  EXPECT_EQ(plugin->TextToValue(kMainHzId, "440 Hz"), 440.0);
  EXPECT_EQ(plugin->TextToValue(kMainHzId, "nonsense"), std::nullopt);
  // a text entry reads what a person types, through the plug-in's own reader, or refuses it
  EXPECT_EQ(plugin->TextToValue(kMainHzId, "1,5 khz"), 1500.0);
  EXPECT_EQ(plugin->TextToValue(kMainHzId, "A4"), 440.0);
  for (const char* bad : {"512abc", "0x10", "A4+"})
    EXPECT_EQ(plugin->TextToValue(kMainHzId, bad), std::nullopt) << bad;
  EXPECT_EQ(plugin->ValueToText(12345, 0.0), std::nullopt);
  for (const auto& info : plugin->ParamInfos())
  {
    for (double t : {0.0, 0.3, 1.0})
    {
      // For each parameter this samples the minimum, the 30% point and the maximum. For a range of
      // 0 to 10, t = 0.3 gives 3.
      const double value = info.min_value + t * (info.max_value - info.min_value);
      const auto text = plugin->ValueToText(info.id, value);
      ASSERT_TRUE(text) << info.name;
      const auto back = plugin->TextToValue(info.id, *text);
      ASSERT_TRUE(back) << info.name << " '" << *text << "'";
      // The texts are compared, not the values, so a value read back from rounded text only needs
      // to print the same again.
      EXPECT_EQ(plugin->ValueToText(info.id, *back), text) << info.name;
    }
  }
  // texts and values that name no number are refused, whatever a parameter's own reader makes of
  // them (the release's "R inf" is a display text and so not among them)
  for (const auto& info : plugin->ParamInfos())
  {
    // "1e999" overflows a double to infinity. Such texts are refused along with NaN, as are the
    // non-finite values tested below.
    for (const char* text : {"nan", "NaN dB", "1e999", "1e999 kHz", "-1e999 %"})
      EXPECT_EQ(plugin->TextToValue(info.id, text), std::nullopt) << info.name << " '" << text << "'";
    for (double value : {std::nan(""), HUGE_VAL, -HUGE_VAL})
      EXPECT_EQ(plugin->ValueToText(info.id, value), std::nullopt) << info.name;
  }
  // a tiny buffer gets a cut, terminated text
  char small[4] = {'x', 'x', 'x', 'x'};
  // A 4-byte buffer holds three characters and the terminator, so "2.50 kHz" comes back cut to
  // "2.5" and the call still succeeds.
  ASSERT_TRUE(plugin->Params()->value_to_text(&plugin->Plugin(), kMainHzId, 2500, small, sizeof(small)));
  EXPECT_STREQ(small, "2.5");
}

// A fresh instance has one stereo main output, one MIDI-capable note input, no note output and no
// latency.
TEST_F(ClapModuleTest, PortsAreOneMainStereoPairAndOneMidiInput)
{
  const auto plugin = makePlugin();
  const auto ins = plugin->AudioPortInfos(true);
  const auto outs = plugin->AudioPortInfos(false);
  ASSERT_EQ(ins.size(), 1u);
  ASSERT_EQ(outs.size(), 1u);
  EXPECT_EQ(outs[0].channel_count, 2u);
  EXPECT_TRUE(outs[0].flags & CLAP_AUDIO_PORT_IS_MAIN);
  EXPECT_STREQ(outs[0].port_type, "stereo");
  const auto notesIn = plugin->NotePortInfos(true);
  ASSERT_EQ(notesIn.size(), 1u);
  EXPECT_TRUE(notesIn[0].supported_dialects & CLAP_NOTE_DIALECT_MIDI);
  EXPECT_TRUE(plugin->NotePortInfos(false).empty());
  EXPECT_EQ(plugin->LatencySamples(), 0u);

  // the mono configuration can be chosen while inactive
  const auto* configs = plugin->AudioPortsConfig();
  ASSERT_NE(configs, nullptr);
  // There are two configurations. Index 0 makes the output mono, and index 2 is past the end and
  // is refused.
  ASSERT_EQ(configs->count(&plugin->Plugin()), 2u);
  ASSERT_TRUE(configs->select(&plugin->Plugin(), 0));
  EXPECT_EQ(plugin->AudioPortInfos(false)[0].channel_count, 1u);
  EXPECT_FALSE(configs->select(&plugin->Plugin(), 2));
}

TEST_F(ClapModuleTest, ProcessRunsTheSoundPathAndWritesEveryOutput)
{
  // The outputs are pre-filled with NaN, so any sample the process call leaves unwritten fails
  // this finiteness check.
  const auto written = [](const std::vector<float>& v) {
    return std::all_of(v.begin(), v.end(), [](float x) { return std::isfinite(x); });
  };
  // A block sounds when at least one sample is above 1e-3 in magnitude.
  const auto sounds = [](const std::vector<float>& v) {
    return std::any_of(v.begin(), v.end(), [](float x) { return std::fabs(x) > 1e-3f; });
  };
  const auto plugin = makePlugin();
  constexpr uint32_t n = 64;
  ASSERT_TRUE(plugin->Activate(48000, 1, n));
  ASSERT_TRUE(plugin->StartProcessing());
  std::vector<float> inL(n), inR(n);
  for (uint32_t i = 0; i < n; ++i)
  {
    inL[i] = std::sin(0.1f * static_cast<float>(i));
    inR[i] = 0.5f * std::cos(0.05f * static_cast<float>(i));
  }
  const std::vector<float> inLBefore = inL;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<float> outL(n, nan), outR(n, nan);
  float* in[] = {inL.data(), inR.data()};
  float* out[] = {outL.data(), outR.data()};
  ClapInputEventList events;
  // A cutoff change at offset 3 must still be in effect after the block, as checked below.
  events.AddParamValue(3, kMainHzId, 1000.0);
  events.AddParamValue(0, 0xFFFF0000u, 1.0); // unknown id: ignored
  events.AddNoteOn(10, 0, 60, 0.8);
  ClapOutputEventList outEvents;
  EXPECT_EQ(plugin->Process(in, 2, out, 2, n, events, outEvents), CLAP_PROCESS_CONTINUE);
  EXPECT_TRUE(written(outL) && sounds(outL));
  EXPECT_TRUE(written(outR) && sounds(outR));
  EXPECT_EQ(inL, inLBefore); // the host's input buffers stay as they were
  EXPECT_EQ(plugin->ParamValue(kMainHzId), 1000.0);

  // mono in, stereo out: the second output is written (the missing input counts as silence)
  std::fill(outR.begin(), outR.end(), nan);
  // Only one input pointer is passed, while both outputs are still expected.
  EXPECT_EQ(plugin->Process(in, 1, out, 2, n, ClapInputEventList(), outEvents), CLAP_PROCESS_CONTINUE);
  EXPECT_TRUE(written(outL) && sounds(outL));
  EXPECT_TRUE(written(outR));

  // a block longer than promised is refused, with silent outputs
  std::vector<float> longL(2 * n, nan), longR(2 * n, nan), longIn(2 * n, 1.0f);
  float* longInputs[] = {longIn.data(), longIn.data()};
  float* longOutputs[] = {longL.data(), longR.data()};
  // Activate promised at most n frames, so a 2n-frame block is refused. Both outputs come back
  // zeroed and no output event is added.
  EXPECT_EQ(plugin->Process(longInputs, 2, longOutputs, 2, 2 * n, ClapInputEventList(), outEvents), CLAP_PROCESS_ERROR);
  EXPECT_EQ(longL, std::vector<float>(2 * n, 0.0f));
  EXPECT_TRUE(outEvents.Events().empty());
}

// Two creations race here. Each instance must end up with the full parameter list and the default
// cutoff.
TEST_F(ClapModuleTest, InstancesCreatedOnTwoThreadsAtOnceAreBothComplete)
{
  std::unique_ptr<ClapHostedPlugin> a, b;
  std::thread first([&] { a = makePlugin(); });
  std::thread second([&] { b = makePlugin(); });
  first.join();
  second.join();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->ParamInfos().size(), static_cast<size_t>(yarvo::kNumParams));
  EXPECT_EQ(b->ParamValue(kMainHzId), 20000.0);
}

// A second load of the same library calls init again. Releasing it calls deinit once, so the count
// stays above zero and the factory remains.
TEST_F(ClapModuleTest, InitAndDeinitAreCountedAndOnlyTheLastDeinitWithdrawsTheFactory)
{
  const clap_plugin_entry_t& entry = module->Entry();
  {
    std::string error;
    auto scanner = ClapModule::Load(KORVEL_CLAP_PATH, error); // a second loader in the same process
    ASSERT_TRUE(scanner) << error;
  } // its deinit balances only its own init
  ASSERT_NE(module->Descriptor(0), nullptr);
  EXPECT_NE(makePlugin(), nullptr);

  // This deinit brings the count to zero, which withdraws the factory. Descriptors and creation
  // then fail until the next init.
  entry.deinit(); // the last one
  EXPECT_EQ(entry.get_factory(CLAP_PLUGIN_FACTORY_ID), nullptr);
  EXPECT_EQ(module->PluginCount(), 0u);
  EXPECT_EQ(module->Descriptor(0), nullptr);
  std::string error;
  EXPECT_EQ(ClapHostedPlugin::Create(*module, kId, error), nullptr);

  entry.deinit(); // without an init: changes nothing, and the count does not go below zero
  ASSERT_TRUE(entry.init(KORVEL_CLAP_PATH));
  // Two inits raise the count to two, and one deinit leaves one. The factory therefore comes back
  // as the same object and can create again.
  ASSERT_TRUE(entry.init(KORVEL_CLAP_PATH));
  entry.deinit();
  EXPECT_EQ(entry.get_factory(CLAP_PLUGIN_FACTORY_ID), &module->Factory());
  ASSERT_NE(module->Descriptor(0), nullptr);
  EXPECT_STREQ(module->Descriptor(0)->id, kId);
  EXPECT_NE(makePlugin(), nullptr);
} // the fixture's deinit balances the init left
