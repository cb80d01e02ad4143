// The calls a host makes on its audio thread (start and stop processing, process, flush while
// active, reset), made on the built module and counted by RealTimeProbe: none allocates or locks.
#include "KorvelModuleTest.h"

#include "vocab/Params.h"
#include "framework/clap/ClapEventLists.h"
#include "framework/clap/ClapPresetAbi.h"
#include "tests/common/RealTimeProbe.h"

#include <vector>

using namespace yarvo;

class AudioThreadThroughModule : public KorvelModuleTest
{};

TEST_F(AudioThreadThroughModule, TheProbeSeesTheModulesOwnAllocationsAndLocks)
{
  auto plugin = makePlugin();
  ASSERT_TRUE(plugin);
  const clap_plugin_t& p = plugin->Plugin();
  const auto* list = static_cast<const yarvo_plugin_preset_list_t*>(p.get_extension(&p, YARVO_EXT_PRESET_LIST));
  ASSERT_NE(list, nullptr);
  RealTimeProbe probe;
  EXPECT_GT(list->count(&p), 0u); // builds the list inside the module
  EXPECT_GT(probe.Allocations(), 0);

  RealTimeProbe lockProbe;
  EXPECT_TRUE(makePlugin()); // the module's creation lock
  EXPECT_GT(lockProbe.Locks(), 0);
}

TEST_F(AudioThreadThroughModule, AudioThreadCallsNeitherAllocateNorLock)
{
  auto plugin = makePlugin();
  ASSERT_TRUE(plugin);
  ASSERT_TRUE(plugin->LoadState(StateWithCcBinding())); // a bound controller tells the host from process
  constexpr uint32_t n = 256;
  ASSERT_TRUE(plugin->Activate(48000, 1, n));

  std::vector<float> inL(n, 0.25f), inR(n, -0.25f), outL(n), outR(n);
  float* in[] = {inL.data(), inR.data()};
  float* out[] = {outL.data(), outR.data()};
  ClapInputEventList events;
  events.AddParamValue(0, kParamIds[par_oversampling], 3.0); // 8x
  events.AddParamValue(5, kParamIds[par_main_resonance], 0.7);
  events.AddNoteOn(10, 0, 60, 0.8);
  events.AddMidi(20, 0xB0, 74, 100);
  events.AddMidi(30, 0xE0, 0, 90);
  events.AddNoteOff(200, 0, 60);
  ClapInputEventList flushEvents;
  flushEvents.AddParamValue(0, kParamIds[par_main_drive], 0.5);
  const ClapInputEventList none;
  ClapOutputEventList outEvents;
  outEvents.Reserve(64, 4096);

  const clap_plugin_t& p = plugin->Plugin();
  {
    RealTimeProbe probe;
    ASSERT_TRUE(plugin->StartProcessing());
    EXPECT_EQ(plugin->Process(in, 2, out, 2, n, events, outEvents), CLAP_PROCESS_CONTINUE);
    for (uint32_t frames : {n, 1u, 17u})
      EXPECT_EQ(plugin->Process(in, 2, out, 2, frames, none, outEvents), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ(plugin->Process(in, 1, out, 2, n, none, outEvents), CLAP_PROCESS_CONTINUE);
    plugin->Flush(flushEvents, outEvents);
    p.reset(&p);
    plugin->StopProcessing();
    EXPECT_EQ(probe.Allocations(), 0);
    EXPECT_EQ(probe.Locks(), 0);
  }
  EXPECT_FALSE(outEvents.Events().empty()); // the controller's edit went out with its block
  EXPECT_EQ(plugin->ParamValue(kParamIds[par_oversampling]), 3.0);
}
